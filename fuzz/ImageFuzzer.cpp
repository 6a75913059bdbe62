// Image files of any kind through the readers, and what was read written out again: samples
// as a PNG file, JPEG data decoded, CCITT code decoded. The first byte picks the TIFF page.
// Nothing may crash, hang or take more memory than the readers' bounds.
#include <cstdint>
#include <string>

#include "uPDFImage.h"

using namespace tessoran;

namespace {

constexpr int32_t kPages = 4;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int32_t page = 1 + data[0] % kPages;
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  ImagePageCount(bytes);
  TPDFImageData image;
  if (!ReadImage(bytes, TImageFormat::Unknown, page, image, nullptr)) return 0;
  switch (image.Coding) {
    case TImageCoding::Samples:
      WritePNG(image);
      if (image.Bits == 8 && image.PaletteCount == 0) WriteJPEG(image, 50);
      break;
    case TImageCoding::DCT: {
      TPDFImageData samples;
      DecodeJPEG(image.Data, samples);
      break;
    }
    case TImageCoding::CCITT: {
      TBytes out;
      DecodeCCITT(image.Data, image.Width, image.Height, -1, image.BlackIs1, out);
      break;
    }
  }
  return 0;
}
