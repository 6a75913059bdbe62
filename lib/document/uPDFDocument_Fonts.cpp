// The document's font list and its generated resource names.
#include <cstdint>

#include "uPDFDocument.h"
#include "uPDFFontFallback.h"
#include "uPDFResourceNames.h"
#include "uPDFFontData.h"

using namespace tessoran;

// An index outside 0..kStandardFontCount-1, or a font whose InitStandard fails, gives nullptr and
// leaves the list unchanged. The resource name is drawn before InitStandard runs.
TPDFFont* TPDFDocument::AddStandardFont(int32_t index) {
  if (index < 0 || index >= kStandardFontCount) return nullptr;
  auto font = std::make_unique<TPDFFont>(Parser_.get(), NewResourceName(kFontNamePrefix));
  if (!font->InitStandard(index)) return nullptr;
  Fonts_.push_back(std::move(font));
  return Fonts_.back().get();
}

// The document takes ownership. The returned pointer stays valid as the list grows, because the
// vector moves only the owning pointers. A null font adds nothing.
TPDFFont* TPDFDocument::AddFont(std::unique_ptr<TPDFFont> font) {
  if (!font) return nullptr;
  Fonts_.push_back(std::move(font));
  return Fonts_.back().get();
}

TPDFFont* TPDFDocument::FontAt(int32_t i) const {
  if (i < 0 || i >= FontCount()) return nullptr;
  return Fonts_[static_cast<size_t>(i)].get();
}

int32_t TPDFDocument::IndexOfFont(const TPDFFont* font) const {
  for (size_t i = 0; i < Fonts_.size(); ++i)
    if (Fonts_[i].get() == font) return static_cast<int32_t>(i);
  return -1;
}

std::string TPDFDocument::NewResourceName(std::string_view prefix) {
  // The document's address tells documents apart within the process.
  return NewDocumentResourceName(prefix, ResourceCounter_, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(this)));
}

// The fallback is made on first use. Its lambda captures this, so fallback fonts take names from
// the same source as other fonts, and the fallback must not outlive the document.
TPDFFontFallback& TPDFDocument::FontFallback() {
  if (!FontFallback_)
    FontFallback_ = std::make_unique<TPDFFontFallback>(Parser_.get(), [this] { return NewResourceName(kFontNamePrefix); });
  return *FontFallback_;
}
