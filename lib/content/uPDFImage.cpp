// Image file kinds, the bounds every reader keeps, and the choice of reader.
#include "uPDFImage.h"

#include "uPDFImage_Readers.h"

using namespace tessoran;

// Bits of a row rounded up to whole bytes: width 10 at 1 component of 1 bit gives (10 + 7) / 8 =
// 2.
uint64_t TPDFImageData::RowBytes() const { return (uint64_t(Width) * uint64_t(Components) * uint64_t(Bits) + 7) / 8; }

// Rejects any side, component count or bit depth out of range before the byte total is formed.
bool imagereaders::SizeAcceptable(int64_t width, int64_t height, int64_t components, int64_t bits, std::string* why) {
  if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide || components < 1 || components > 4 ||
      bits < 1 || bits > 16) {
    if (why) *why = "image size out of range";
    return false;
  }
  // Sides below 2^16 and at most 64 bits a pixel: the product fits in 64 bits.
  const uint64_t bytes = (uint64_t(width) * uint64_t(components) * uint64_t(bits) + 7) / 8 * uint64_t(height);
  // The bound is on decoded samples, so a small file cannot ask for a huge allocation.
  if (bytes > kMaxImageBytes) {
    if (why) *why = "image too large";
    return false;
  }
  return true;
}

// The kind is chosen by the leading signature bytes; a file shorter than a signature never matches
// it.
TImageFormat tessoran::DetectImageFormat(std::string_view bytes) {
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xFF\xD8\xFF") return TImageFormat::JPEG;
  if (bytes.size() >= 8 && bytes.substr(0, 8) == "\x89PNG\r\n\x1A\n") return TImageFormat::PNG;
  if (bytes.size() >= 4 &&
      (bytes.substr(0, 4) == std::string_view("II*\0", 4) || bytes.substr(0, 4) == std::string_view("MM\0*", 4) ||
       bytes.substr(0, 4) == std::string_view("II+\0", 4) || bytes.substr(0, 4) == std::string_view("MM\0+", 4)))
    return TImageFormat::TIFF;
  if (bytes.size() >= 2 && bytes.substr(0, 2) == "BM") return TImageFormat::BMP;
  return TImageFormat::Unknown;
}

int32_t tessoran::ImagePageCount(std::string_view bytes) {
  switch (DetectImageFormat(bytes)) {
    case TImageFormat::TIFF: return imagereaders::TiffPageCount(bytes);
    case TImageFormat::Unknown: return 0;
    default: {
      TPDFImageData probe;
      // Any other kind counts as one page only if a full read of it succeeds.
      return ReadImage(bytes, TImageFormat::Unknown, 1, probe, nullptr) ? 1 : 0;
    }
  }
}

bool tessoran::ReadImage(std::string_view bytes, TImageFormat expect, int32_t page, TPDFImageData& out,
                         std::string* why) {
  // Cleared first, so every failure leaves out in its default state.
  out = TPDFImageData();
  const TImageFormat format = DetectImageFormat(bytes);
  if (format == TImageFormat::Unknown || (expect != TImageFormat::Unknown && expect != format)) {
    if (why) *why = "not an image file of a kind the library reads";
    return false;
  }
  // Only TIFF has pages beyond the first; page 0 or less is refused for every kind.
  if (page < 1 || (page > 1 && format != TImageFormat::TIFF)) {
    if (why) *why = "no such image in the file";
    return false;
  }
  bool read = false;
  switch (format) {
    case TImageFormat::JPEG: read = imagereaders::ReadJPEG(bytes, out, why); break;
    case TImageFormat::PNG: read = imagereaders::ReadPNG(bytes, out, why); break;
    case TImageFormat::TIFF: read = imagereaders::ReadTIFF(bytes, page, out, why); break;
    case TImageFormat::BMP: read = imagereaders::ReadBMP(bytes, out, why); break;
    case TImageFormat::Unknown: break;
  }
  if (!read) {
    // Cleared again, so whatever a failed reader filled in is not left behind.
    out = TPDFImageData();
    return false;
  }
  // The format is recorded only once the reader has succeeded.
  out.Format = format;
  return true;
}
