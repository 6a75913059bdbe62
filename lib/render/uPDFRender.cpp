// The renderer over poppler's C++ interface.
#include "uPDFRender.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <climits>
#include <utility>

using namespace tessoran;

namespace {

// poppler reports every flaw of a damaged file on standard error; the caller only wants to
// know whether the page could be drawn.
void QuietPoppler() {
  // Installed once per process, however many documents are opened.
  static std::once_flag once;
  std::call_once(once, [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
}

}  // namespace

// Bytes is declared before Document, so it is destroyed after it and stays valid while poppler
// reads from it.
struct TPDFRenderSource::TState {
  std::string Bytes;  // poppler reads the file from here for the document's lifetime
  std::unique_ptr<poppler::document> Document;
};

TPDFRenderSource::TPDFRenderSource(std::unique_ptr<TState> state) : State_(std::move(state)) {
  // Open has already rejected a null Document, so pages() is safe here.
  PageCount_ = State_->Document->pages();
}

TPDFRenderSource::~TPDFRenderSource() = default;

std::shared_ptr<TPDFRenderSource> TPDFRenderSource::Open(std::unique_ptr<TState> state, std::string& why) {
  if (!state->Document) {
    why = "poppler cannot read the document";
    return nullptr;
  }
  // A locked document has no pages to show; poppler would crash on them.
  if (state->Document->is_locked()) {
    why = "the password does not open the document";
    return nullptr;
  }
  return std::shared_ptr<TPDFRenderSource>(new TPDFRenderSource(std::move(state)));
}

std::shared_ptr<TPDFRenderSource> TPDFRenderSource::FromBytes(std::string bytes, const std::string& password,
                                                              std::string& why) {
  QuietPoppler();
  // load_from_raw_data takes an int length, so larger buffers are refused before loading.
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) {
    why = bytes.empty() ? "no document to draw" : "the document is too large to draw";
    return nullptr;
  }
  auto state = std::make_unique<TState>();
  state->Bytes = std::move(bytes);
  state->Document.reset(poppler::document::load_from_raw_data(
      state->Bytes.data(), static_cast<int>(state->Bytes.size()), password, password));
  return Open(std::move(state), why);
}

std::shared_ptr<TPDFRenderSource> TPDFRenderSource::FromFile(const std::string& path, const std::string& password,
                                                             std::string& why) {
  QuietPoppler();
  auto state = std::make_unique<TState>();
  state->Document.reset(poppler::document::load_from_file(path, password, password));
  return Open(std::move(state), why);
}

bool TPDFRenderSource::Render(int32_t page, double dpi, TPDFRaster& out) const {
  // page is 1-based and bounded by the count read at opening; poppler's index is page - 1.
  if (page < 1 || page > PageCount_ || !(dpi >= kMinRenderDpi && dpi <= kMaxRenderDpi)) return false;
  // Calls on one source are serialized because every caller of these const methods shares the same
  // poppler document.
  std::lock_guard<std::mutex> lock(Mutex_);
  std::unique_ptr<poppler::page> p(State_->Document->create_page(page - 1));
  if (!p) return false;
  const poppler::rectf box = p->page_rect(poppler::crop_box);
  double width = box.width();
  double height = box.height();
  const poppler::page::orientation_enum turn = p->orientation();
  // For landscape and seascape pages the picture's width and height are the box's height and
  // width, so they swap before RasterSize.
  if (turn == poppler::page::landscape || turn == poppler::page::seascape) std::swap(width, height);
  int32_t wide = 0;
  int32_t high = 0;
  if (!RasterSize(width, height, dpi, wide, high)) return false;
  poppler::page_renderer renderer;
  renderer.set_render_hints(poppler::page_renderer::antialiasing | poppler::page_renderer::text_antialiasing);
  renderer.set_paper_color(0xffffffff);
  renderer.set_image_format(poppler::image::format_bgr24);
  // Renders exactly the wide by high area from the top left corner, at dpi in both directions.
  const poppler::image image = renderer.render_page(p.get(), dpi, dpi, 0, 0, wide, high);
  // A picture of another size or format would overrun out.Rgb in the copy below, so it is refused
  // instead.
  if (!image.is_valid() || image.width() != wide || image.height() != high ||
      image.format() != poppler::image::format_bgr24 || image.bytes_per_row() < wide * 3)
    return false;
  out.Width = wide;
  out.Height = high;
  out.Rgb.resize(static_cast<size_t>(wide) * static_cast<size_t>(high) * 3);
  const auto* from = reinterpret_cast<const unsigned char*>(image.const_data());
  auto* to = reinterpret_cast<unsigned char*>(out.Rgb.data());
  for (int32_t y = 0; y < high; ++y) {
    // Rows are stepped by bytes_per_row, which may be more than wide * 3.
    const unsigned char* row = from + static_cast<size_t>(y) * static_cast<size_t>(image.bytes_per_row());
    for (int32_t x = 0; x < wide; ++x, row += 3, to += 3) {
      // The three bytes of each pixel are written to Rgb in reverse order.
      to[0] = row[2];
      to[1] = row[1];
      to[2] = row[0];
    }
  }
  return true;
}

std::string TPDFRenderSource::Text(int32_t page, TPDFTextLayout layout) const {
  if (page < 1 || page > PageCount_) return {};
  std::lock_guard<std::mutex> lock(Mutex_);
  std::unique_ptr<poppler::page> p(State_->Document->create_page(page - 1));
  if (!p) return {};
  // The layout used for any TPDFTextLayout other than Physical and Raw.
  poppler::page::text_layout_enum mode = poppler::page::non_raw_non_physical_layout;
  if (layout == TPDFTextLayout::Physical) mode = poppler::page::physical_layout;
  if (layout == TPDFTextLayout::Raw) mode = poppler::page::raw_order_layout;
  const poppler::byte_array utf8 = p->text(poppler::rectf(), mode).to_utf8();
  std::string text(utf8.begin(), utf8.end());
  // poppler ends the page with a form feed; pages are the caller's to separate.
  while (!text.empty() && text.back() == '\f') text.pop_back();
  return text;
}

// This build renders with poppler, so rendering is always available.
bool tessoran::RenderingBuiltIn() { return true; }
