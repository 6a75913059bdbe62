// JPEG files through libjpeg: read to prove them sound and learn their layout (the file itself
// goes into the PDF as DCT data), decoded for export and re-encoding, and written.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

#include "uPDFImage.h"
#include "uPDFImage_Readers.h"

using namespace tessoran;

namespace {

// libjpeg reports fatal errors through error_exit, which must not return: it jumps back to
// the setjmp of the call that started the work. Everything that call changes lives in this
// record, outside the jumping frame.
struct TJpegError {
  jpeg_error_mgr Manager{};
  std::jmp_buf Jump{};
  bool Truncated = false;
  char Message[JMSG_LENGTH_MAX] = {};
};

void OnJpegError(j_common_ptr info) {
  auto* error = reinterpret_cast<TJpegError*>(info->err);
  (*info->err->format_message)(info, error->Message);
  std::longjmp(error->Jump, 1);
}

void OnJpegMessage(j_common_ptr info, int level) {
  auto* error = reinterpret_cast<TJpegError*>(info->err);
  // A file that ends early decodes with grey filler: refused rather than shown so.
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) error->Truncated = true;
}

struct TJpegRead {
  jpeg_decompress_struct Info{};
  TJpegError Error;
  TPDFImageData* Out = nullptr;
  bool KeepSamples = false;
  std::vector<unsigned char> Row;
};

bool RunRead(TJpegRead& r, std::string_view bytes) {
  if (setjmp(r.Error.Jump)) return false;
  jpeg_mem_src(&r.Info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&r.Info, TRUE) != JPEG_HEADER_OK) return false;
  TPDFImageData& out = *r.Out;
  const int components = r.Info.num_components;
  if (r.Info.data_precision != 8 || (components != 1 && components != 3 && components != 4)) return false;
  if (!imagereaders::SizeAcceptable(r.Info.image_width, r.Info.image_height, components, 8, nullptr)) return false;
  out.Width = static_cast<int32_t>(r.Info.image_width);
  out.Height = static_cast<int32_t>(r.Info.image_height);
  out.Components = components;
  out.Bits = 8;
  // Adobe writes CMYK and YCCK inverted.
  out.Inverted = components == 4 && r.Info.saw_Adobe_marker;
  if (r.Info.density_unit == 1 || r.Info.density_unit == 2) {
    out.Units = r.Info.density_unit == 1 ? TImageUnits::Inch : TImageUnits::Centimetre;
    out.XResolution = r.Info.X_density;
    out.YResolution = r.Info.Y_density;
  } else if (r.Info.X_density > 0 && r.Info.Y_density > 0) {
    out.XResolution = r.Info.X_density;
    out.YResolution = r.Info.Y_density;
  }
  // Decoded into the colour space of the file's components, as a PDF reader does.
  if (components == 1) r.Info.out_color_space = JCS_GRAYSCALE;
  if (components == 3) r.Info.out_color_space = JCS_RGB;
  if (components == 4) r.Info.out_color_space = JCS_CMYK;
  jpeg_start_decompress(&r.Info);
  const size_t rowBytes = size_t(r.Info.output_width) * size_t(r.Info.output_components);
  r.Row.resize(rowBytes);
  if (r.KeepSamples) out.Data.reserve(rowBytes * r.Info.output_height);
  while (r.Info.output_scanline < r.Info.output_height) {
    JSAMPROW row = r.Row.data();
    if (jpeg_read_scanlines(&r.Info, &row, 1) != 1) return false;
    if (r.KeepSamples) out.Data.append(reinterpret_cast<const char*>(r.Row.data()), rowBytes);
    if (r.Error.Truncated) return false;
  }
  jpeg_finish_decompress(&r.Info);
  return !r.Error.Truncated;
}

bool ReadJpegFile(std::string_view bytes, TPDFImageData& out, bool keepSamples, std::string* why) {
  TJpegRead r;
  r.Out = &out;
  r.KeepSamples = keepSamples;
  r.Info.err = jpeg_std_error(&r.Error.Manager);
  r.Error.Manager.error_exit = OnJpegError;
  r.Error.Manager.emit_message = OnJpegMessage;
  jpeg_create_decompress(&r.Info);
  const bool read = RunRead(r, bytes);
  jpeg_destroy_decompress(&r.Info);
  if (!read && why) *why = r.Error.Message[0] ? r.Error.Message : "not a sound JPEG file";
  return read;
}

struct TJpegWrite {
  jpeg_compress_struct Info{};
  TJpegError Error;
  unsigned char* Buffer = nullptr;
  unsigned long Size = 0;
};

bool RunWrite(TJpegWrite& w, const TPDFImageData& image, int32_t quality) {
  if (setjmp(w.Error.Jump)) return false;
  jpeg_mem_dest(&w.Info, &w.Buffer, &w.Size);
  w.Info.image_width = static_cast<JDIMENSION>(image.Width);
  w.Info.image_height = static_cast<JDIMENSION>(image.Height);
  w.Info.input_components = image.Components;
  w.Info.in_color_space = image.Components == 1 ? JCS_GRAYSCALE : image.Components == 3 ? JCS_RGB : JCS_CMYK;
  jpeg_set_defaults(&w.Info);
  jpeg_set_quality(&w.Info, quality, TRUE);
  jpeg_start_compress(&w.Info, TRUE);
  const size_t rowBytes = size_t(image.Width) * size_t(image.Components);
  while (w.Info.next_scanline < w.Info.image_height) {
    // libjpeg takes rows as non-const pointers but only reads them.
    auto* row = reinterpret_cast<JSAMPLE*>(const_cast<char*>(image.Data.data() + rowBytes * w.Info.next_scanline));
    jpeg_write_scanlines(&w.Info, &row, 1);
  }
  jpeg_finish_compress(&w.Info);
  return true;
}

}  // namespace

bool imagereaders::ReadJPEG(std::string_view bytes, TPDFImageData& out, std::string* why) {
  if (!ReadJpegFile(bytes, out, false, why)) return false;
  out.Coding = TImageCoding::DCT;
  out.Data.assign(bytes.data(), bytes.size());
  return true;
}

bool tessoran::DecodeJPEG(std::string_view bytes, TPDFImageData& out) {
  out = TPDFImageData();
  if (!ReadJpegFile(bytes, out, true, nullptr)) return false;
  out.Format = TImageFormat::JPEG;
  return true;
}

TBytes tessoran::WriteJPEG(const TPDFImageData& image, int32_t quality) {
  if (image.Coding != TImageCoding::Samples || image.Bits != 8 || image.PaletteCount > 0 ||
      (image.Components != 1 && image.Components != 3 && image.Components != 4) ||
      !imagereaders::SizeAcceptable(image.Width, image.Height, image.Components, 8, nullptr) ||
      image.Data.size() < image.RowBytes() * uint64_t(image.Height))
    return {};
  TJpegWrite w;
  w.Info.err = jpeg_std_error(&w.Error.Manager);
  w.Error.Manager.error_exit = OnJpegError;
  w.Error.Manager.emit_message = OnJpegMessage;
  jpeg_create_compress(&w.Info);
  const bool written = RunWrite(w, image, quality < 1 ? 1 : quality > 100 ? 100 : quality);
  jpeg_destroy_compress(&w.Info);
  TBytes result;
  if (written && w.Buffer) result.assign(reinterpret_cast<const char*>(w.Buffer), w.Size);
  std::free(w.Buffer);
  return result;
}
