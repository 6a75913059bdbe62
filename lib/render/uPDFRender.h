// Pages of a PDF file drawn into pixels and read as text, by poppler. The renderer knows
// nothing of the library's documents: it is given a file's bytes (or a file name) and a
// password, so that it can be used from any thread while the library object stays with its
// own.
//
// Threads: one TPDFRenderSource may be used from several threads; its calls take turns, since
// one poppler document must not be used by two threads at once. Separate sources work in
// parallel.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

// An RGB picture: 3 bytes a pixel, rows from the top, no padding.
struct TPDFRaster {
  int32_t Width = 0;
  int32_t Height = 0;
  std::string Rgb;
};

// The order text is read in: as a reader reads it (columns and lines), as it stands on the page
// (spaces keep the layout), or as the content stream draws it.
enum class TPDFTextLayout { Reading, Physical, Raw };

// Resolutions a page is drawn at, in dots per inch, and the largest picture drawn (pixels).
constexpr double kMinRenderDpi = 1;
constexpr double kMaxRenderDpi = 2400;
constexpr int64_t kMaxRenderPixels = int64_t{1} << 26;

class TPDFRenderSource {
 public:
  ~TPDFRenderSource();
  TPDFRenderSource(const TPDFRenderSource&) = delete;
  TPDFRenderSource& operator=(const TPDFRenderSource&) = delete;

  // Nothing, with why set, when the bytes are no PDF file poppler can open, the password does
  // not open them, or rendering is not built in. The password is tried as owner and as user
  // password.
  static std::shared_ptr<TPDFRenderSource> FromBytes(std::string bytes, const std::string& password, std::string& why);
  static std::shared_ptr<TPDFRenderSource> FromFile(const std::string& path, const std::string& password,
                                                    std::string& why);

  int32_t PageCount() const { return PageCount_; }
  // Page (1-based) at dpi, its crop box rotated as the page says, white paper, smoothed; the
  // size is the box times dpi / 72 rounded up. False outside the pages, for dpi outside
  // kMinRenderDpi..kMaxRenderDpi or a picture of more than kMaxRenderPixels.
  bool Render(int32_t page, double dpi, TPDFRaster& out) const;
  // The page's text as UTF-8, lines ended by "\n"; empty outside the pages.
  std::string Text(int32_t page, TPDFTextLayout layout) const;

 private:
  struct TState;
  explicit TPDFRenderSource(std::unique_ptr<TState> state);
  static std::shared_ptr<TPDFRenderSource> Open(std::unique_ptr<TState> state, std::string& why);
  std::unique_ptr<TState> State_;
  int32_t PageCount_ = 0;
  mutable std::mutex Mutex_;
};

namespace tessoran {

// Whether the library was built with its renderer (poppler) and printing (CUPS).
bool RenderingBuiltIn();
// The pixel size of a box of width x height points at dpi, as the renderer draws it; false
// when it is no picture (zero, negative or not finite) or larger than kMaxRenderPixels.
bool RasterSize(double width, double height, double dpi, int32_t& pixelsWide, int32_t& pixelsHigh);
// The picture as a PNG file's bytes (8-bit RGB); empty for an empty picture.
std::string EncodePng(const TPDFRaster& raster);
// The picture as a binary PPM file (P6): a short header with width and height, then the RGB
// bytes.
std::string EncodePpm(const TPDFRaster& raster);
// The file name for page of a pattern: "%d" is the page number, "%Nd" and "%0Nd" the number
// padded to N places with blanks or zeros, "%%" a percent sign; a pattern without a number
// place gets "-" and the number before its extension ("out.png": "out-3.png"). Empty for a
// pattern that is empty or has another "%" sequence.
std::string PageFileName(std::string_view pattern, int32_t page);

}  // namespace tessoran
