// BMP files through stb_image: 8-bit gray or RGB samples (palettes are expanded by the reader),
// with alpha when a 32-bit file has any that is not opaque.
#include <algorithm>
#include <climits>

#include <stb/stb_image.h>

#include "uPDFImage.h"
#include "uPDFImage_Readers.h"

using namespace tessoran;

namespace {

uint32_t LittleEndian32(std::string_view bytes, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v |= uint32_t(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return v;
}

uint32_t LittleEndian16(std::string_view bytes, size_t at) {
  return uint32_t(static_cast<unsigned char>(bytes[at])) | uint32_t(static_cast<unsigned char>(bytes[at + 1])) << 8;
}

constexpr size_t kPixelOffsetAt = 10;
constexpr size_t kInfoHeaderAt = 14;
constexpr size_t kInfoHeaderSize = 40;
constexpr size_t kCoreHeaderSize = 12;
constexpr size_t kXPelsAt = kInfoHeaderAt + 24;
constexpr uint32_t kUncompressed = 0, kBitFields = 3, kAlphaBitFields = 6;

// Whether the file holds all the plain rows its header promises: the reader would fill missing
// rows with zeros rather than fail, so a few bytes could claim hundreds of megabytes.
bool RowsPresent(std::string_view bytes) {
  if (bytes.size() < kInfoHeaderAt + 4) return false;
  const uint32_t headerSize = LittleEndian32(bytes, kInfoHeaderAt);
  if (bytes.size() < kInfoHeaderAt + std::min<uint64_t>(headerSize, kInfoHeaderSize)) return false;
  int64_t width = 0, height = 0, bits = 0;
  if (headerSize < kInfoHeaderSize) {
    // The old OS/2 header: 16-bit sizes, no coding.
    if (bytes.size() < kInfoHeaderAt + kCoreHeaderSize) return false;
    width = LittleEndian16(bytes, kInfoHeaderAt + 4);
    height = LittleEndian16(bytes, kInfoHeaderAt + 6);
    bits = LittleEndian16(bytes, kInfoHeaderAt + 10);
  } else {
    // The reader takes only plain rows, and it reads rows of any other coding as plain ones.
    const uint32_t compression = LittleEndian32(bytes, kInfoHeaderAt + 16);
    if (compression != kUncompressed && compression != kBitFields && compression != kAlphaBitFields) return false;
    width = static_cast<int32_t>(LittleEndian32(bytes, kInfoHeaderAt + 4));
    height = static_cast<int32_t>(LittleEndian32(bytes, kInfoHeaderAt + 8));
    bits = LittleEndian16(bytes, kInfoHeaderAt + 14);
  }
  if (width <= 0 || width > kMaxImageSide || height == 0 || height < -kMaxImageSide || height > kMaxImageSide)
    return false;
  const int64_t stride = (width * bits + 31) / 32 * 4;
  return int64_t(bytes.size()) >=
         int64_t(LittleEndian32(bytes, kPixelOffsetAt)) + stride * (height < 0 ? -height : height);
}

}  // namespace

bool imagereaders::ReadBMP(std::string_view bytes, TPDFImageData& out, std::string* why) {
  if (bytes.size() > size_t(INT_MAX)) return false;
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int length = static_cast<int>(bytes.size());
  int width = 0, height = 0, channels = 0;
  if (!stbi_info_from_memory(data, length, &width, &height, &channels)) {
    if (why) *why = "not a readable BMP image";
    return false;
  }
  if (!SizeAcceptable(width, height, 4, 8, why)) return false;
  if (!RowsPresent(bytes)) {
    if (why) *why = "the BMP file ends early";
    return false;
  }
  stbi_uc* pixels = stbi_load_from_memory(data, length, &width, &height, &channels, 0);
  if (!pixels) {
    if (why) *why = stbi_failure_reason() ? stbi_failure_reason() : "not a readable BMP image";
    return false;
  }
  const size_t count = size_t(width) * size_t(height);
  const bool alpha = channels == 2 || channels == 4;
  out.Width = width;
  out.Height = height;
  out.Bits = 8;
  out.Components = channels >= 3 ? 3 : 1;
  const size_t colorBytes = size_t(out.Components);
  out.Data.resize(count * colorBytes);
  if (alpha) out.Alpha.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const stbi_uc* p = pixels + i * size_t(channels);
    std::copy(p, p + colorBytes, out.Data.begin() + static_cast<std::ptrdiff_t>(i * colorBytes));
    if (alpha) out.Alpha[i] = static_cast<char>(p[colorBytes]);
  }
  stbi_image_free(pixels);
  if (std::all_of(out.Alpha.begin(), out.Alpha.end(), [](char c) { return static_cast<unsigned char>(c) == 0xFF; }))
    out.Alpha.clear();
  if (bytes.size() >= kXPelsAt + 8 && LittleEndian32(bytes, kInfoHeaderAt) >= kInfoHeaderSize) {
    const auto x = static_cast<int32_t>(LittleEndian32(bytes, kXPelsAt));
    const auto y = static_cast<int32_t>(LittleEndian32(bytes, kXPelsAt + 4));
    if (x > 0 && y > 0) {
      // Pixels per metre in the file.
      out.Units = TImageUnits::Centimetre;
      out.XResolution = x / 100.0;
      out.YResolution = y / 100.0;
    }
  }
  return true;
}
