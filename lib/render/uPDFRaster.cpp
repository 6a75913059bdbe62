// Pictures of pages written as PNG and PPM files, and the sizes and file names of rendered
// pages; nothing here needs the renderer itself.
#include <zlib.h>

#include <cmath>
#include <cstring>

#include "uPDFRender.h"

using namespace tessoran;

namespace {

constexpr double kPointsPerInch = 72;

void AppendUint32(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xff));
}

void AppendChunk(std::string& out, const char* type, std::string_view data) {
  AppendUint32(out, static_cast<uint32_t>(data.size()));
  // The CRC covers type and data but not the length, which is why start is taken after the length.
  const size_t start = out.size();
  out.append(type, 4);
  out.append(data);
  const auto* bytes = reinterpret_cast<const Bytef*>(out.data() + start);
  AppendUint32(out, static_cast<uint32_t>(crc32(0, bytes, static_cast<uInt>(out.size() - start))));
}

// Rgb must hold exactly three bytes per pixel, row after row; otherwise both encoders return an
// empty string.
bool Usable(const TPDFRaster& raster) {
  return raster.Width > 0 && raster.Height > 0 &&
         raster.Rgb.size() == static_cast<size_t>(raster.Width) * static_cast<size_t>(raster.Height) * 3;
}

}  // namespace

bool tessoran::RasterSize(double width, double height, double dpi, int32_t& pixelsWide, int32_t& pixelsHigh) {
  // As pdftoppm sizes its pictures, so that both give the same size for a page.
  const double wide = std::ceil(width * (dpi / kPointsPerInch));
  const double high = std::ceil(height * (dpi / kPointsPerInch));
  if (!(wide >= 1 && high >= 1) || !std::isfinite(wide * high) || wide * high > static_cast<double>(kMaxRenderPixels))
    return false;
  pixelsWide = static_cast<int32_t>(wide);
  pixelsHigh = static_cast<int32_t>(high);
  return true;
}

std::string tessoran::EncodePng(const TPDFRaster& raster) {
  if (!Usable(raster)) return {};
  const size_t row = static_cast<size_t>(raster.Width) * 3;
  // Each row as its difference from the row above (filter "Up"): pages are mostly runs of
  // equal rows, which deflate then takes for almost nothing.
  std::string filtered((row + 1) * static_cast<size_t>(raster.Height), '\0');
  const auto* rgb = reinterpret_cast<const unsigned char*>(raster.Rgb.data());
  for (size_t y = 0; y < static_cast<size_t>(raster.Height); ++y) {
    char* to = filtered.data() + y * (row + 1);
    to[0] = 2;
    const unsigned char* cur = rgb + y * row;
    // The first row has nothing above it, so its Up difference is its own bytes.
    if (y == 0) {
      std::memcpy(to + 1, cur, row);
      continue;
    }
    const unsigned char* above = cur - row;
    // Differences wrap modulo 256; the decoder adds them back the same way.
    for (size_t i = 0; i < row; ++i) to[1 + i] = static_cast<char>(static_cast<unsigned char>(cur[i] - above[i]));
  }
  // compressBound sizes the buffer for the worst case; packedSize then holds what compress2
  // actually wrote.
  uLongf packedSize = compressBound(static_cast<uLong>(filtered.size()));
  std::string packed(packedSize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(filtered.data()),
                static_cast<uLong>(filtered.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
    return {};
  packed.resize(packedSize);
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  AppendUint32(header, static_cast<uint32_t>(raster.Width));
  AppendUint32(header, static_cast<uint32_t>(raster.Height));
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, filters, no interlace
  AppendChunk(png, "IHDR", header);
  AppendChunk(png, "IDAT", packed);
  AppendChunk(png, "IEND", {});
  return png;
}

std::string tessoran::EncodePpm(const TPDFRaster& raster) {
  if (!Usable(raster)) return {};
  // Binary P6 header with maximum sample 255, followed by the samples unchanged.
  std::string ppm = "P6\n" + std::to_string(raster.Width) + " " + std::to_string(raster.Height) + "\n255\n";
  ppm += raster.Rgb;
  return ppm;
}

// Each %d, with an optional zero flag and width below 100, becomes the page number: "p%03d.png"
// with page 7 gives "p007.png", "%3d" gives "  7"; "%%" is a literal percent, and any other
// conversion returns an empty string.
std::string tessoran::PageFileName(std::string_view pattern, int32_t page) {
  if (pattern.empty()) return {};
  const std::string number = std::to_string(page);
  std::string name;
  bool placed = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      name.push_back(pattern[i]);
      continue;
    }
    size_t at = i + 1;
    if (at < pattern.size() && pattern[at] == '%') {
      name.push_back('%');
      i = at;
      continue;
    }
    const bool zeros = at < pattern.size() && pattern[at] == '0';
    if (zeros) ++at;
    size_t places = 0;
    while (at < pattern.size() && pattern[at] >= '0' && pattern[at] <= '9' && places < 100)
      places = places * 10 + static_cast<size_t>(pattern[at++] - '0');
    if (at >= pattern.size() || pattern[at] != 'd' || places >= 100) return {};
    if (number.size() < places) name.append(places - number.size(), zeros ? '0' : ' ');
    name += number;
    placed = true;
    i = at;
  }
  // Without %d the number goes before the extension: "out.png" and 3 give "out-3.png", and
  // "a.b/out" gives "a.b/out-3".
  if (placed) return name;
  // The extension is what follows the last dot of the last path element.
  const size_t slash = name.rfind('/');
  const size_t dot = name.rfind('.');
  // A dot that opens the last element is no extension, so ".png" gives ".png-3".
  const bool hasExtension = dot != std::string::npos && dot > (slash == std::string::npos ? 0 : slash + 1);
  const size_t at = hasExtension ? dot : name.size();
  return name.substr(0, at) + "-" + number + name.substr(at);
}
