// Fonts of the selected document and text on the selected page.
#include <cmath>
#include <optional>

#include "TTessoran.h"
#include "uPDFDocument.h"
#include "uPDFUnicodeText.h"

using namespace tessoran;

namespace {

// Used only by SetTextSize, when the document has no fonts at all, so that a size can be set on a
// document that has none yet.
constexpr int32_t kDefaultFontIndex = 4;  // Helvetica
constexpr double kSelectedFontSize = 12;
// Farther than this (in points) is no place on any page.
constexpr double kMaxPoints = 1e7;

}  // namespace

// Every method that dereferences SelectedFont_ calls this first. A selection the document no
// longer lists is cleared here, so the member read right after the call is either a live font or
// null.
TPDFFont* TTessoran::CurrentFont() {
  // A document that was emptied and read again (encryption set-up) has new fonts.
  if (SelectedFont_ && Doc().IndexOfFont(SelectedFont_) < 0) SelectedFont_ = nullptr;
  return SelectedFont_;
}

int32_t TTessoran::AddStandardFont(int32_t index) {
  return Changing(0, [&] {
    TPDFFont* font = Doc().AddStandardFont(index);
    if (!font) return 0;
    // Handles are one-based: font index 0 becomes handle 1. This leaves 0 free as the failure
    // value, which SelectFont rejects.
    const int32_t handle = Doc().IndexOfFont(font) + 1;
    // The new font is also selected. If selecting fails, 0 is returned, yet the font stays in the
    // document.
    return SelectFont(handle) ? handle : 0;
  });
}

int32_t TTessoran::FontCount() { return Doc().FontCount(); }

int32_t TTessoran::SelectFont(int32_t fontHandle) {
  // Selecting enters the font in the page's resources.
  return Changing(0, [&] {
    // Handles below 1 are refused before FontAt, so the failure value 0 never turns into index -1.
    TPDFFont* font = fontHandle >= 1 ? Doc().FontAt(fontHandle - 1) : nullptr;
    if (!font) return 0;
    SelectedFont_ = font;
    TPDFPageTree& tree = Doc().PageTree();
    tree.AddFontResource(*font);
    // Selecting always resets the painter to size 12, so a size set earlier is lost; SetTextSize
    // must follow SelectFont.
    tree.Painter().SetFont(font, kSelectedFontSize);
    return 1;
  });
}

// The handle is worked out again from the font's current index on each call, rather than stored.
int32_t TTessoran::SelectedFont() { return CurrentFont() ? Doc().IndexOfFont(SelectedFont_) + 1 : 0; }

int32_t TTessoran::SetTextSize(double size) {
  return Changing(0, [&] {
    // The negated test also refuses NaN, which fails every comparison.
    if (!(size > 0) || size > kMaxPoints) return 0;
    // On an empty document, AddStandardFont(4) adds and selects handle 1 at size 12. The next line
    // then finds a selection, and the SetFont below applies the requested size.
    if (Doc().FontCount() == 0 && !AddStandardFont(kDefaultFontIndex)) return 0;
    if (!CurrentFont() && !SelectFont(1)) return 0;
    Doc().PageTree().Painter().SetFont(SelectedFont_, size);
    return 1;
  });
}

// The painter's value is returned as is, without ToUnits.
double TTessoran::GetTextSize() { return Doc().PageTree().Painter().FontSize(); }

int32_t TTessoran::DrawText(double x, double y, const std::string& text) {
  return Changing(0, [&] {
    const double px = FromUnitsX(x), py = FromUnitsY(y);
    // The check is made after conversion to points, so a unit factor or origin that yields an
    // infinite or far-off value is refused too.
    if (!std::isfinite(px) || !std::isfinite(py) || std::fabs(px) > kMaxPoints || std::fabs(py) > kMaxPoints) return 0;
    const std::optional<std::string> shown = ShownText(text);
    if (!shown) return 0;
    return Doc().PageTree().Painter().DrawText(*shown, px, py) ? 1 : 0;
  });
}

// ---- metrics and kerning of the selected font ----

namespace {

// The two Windows-1252 codes of a pair of host characters.
std::optional<std::string> KerningPair(const std::string& pair, TTextCoding coding) {
  // The pair must be exactly two characters in the host coding, and each must map to one
  // Windows-1252 byte. For example "AV" gives two bytes, while a character with no Windows-1252
  // code makes the pair fail.
  const std::optional<std::u32string> chars = HostTextToUnicode(pair, coding);
  if (!chars || chars->size() != 2) return std::nullopt;
  std::optional<std::string> codes = UnicodeToHostText(*chars, TTextCoding::Windows1252);
  if (!codes || codes->size() != 2) return std::nullopt;
  return codes;
}

}  // namespace

int32_t TTessoran::CharWidth(int32_t code) {
  // Codes are single bytes, so anything outside 0..255 gives 0 before any font is looked at.
  if (code < 0 || code > 255) return 0;
  return Guarded(0, [&] { return CurrentFont() ? SelectedFont_->CharWidth(static_cast<unsigned char>(code)) : 0; });
}

int32_t TTessoran::GetKerning(const std::string& pair) {
  return Guarded(0, [&] {
    const std::optional<std::string> codes = KerningPair(pair, Coding());
    if (!codes || !CurrentFont()) return 0;
    return SelectedFont_->GetKerning(static_cast<unsigned char>((*codes)[0]), static_cast<unsigned char>((*codes)[1]));
  });
}

int32_t TTessoran::SetKerning(const std::string& pair, int32_t adjustment) {
  return Changing(0, [&] {
    const std::optional<std::string> codes = KerningPair(pair, Coding());
    if (!codes || !CurrentFont()) return 0;
    SelectedFont_->SetKerning(static_cast<unsigned char>((*codes)[0]), static_cast<unsigned char>((*codes)[1]),
                              adjustment);
    return 1;
  });
}

int32_t TTessoran::UseKerning(int32_t on) {
  return Changing(0, [&] {
    // Any nonzero value turns kerning on.
    Doc().PageTree().Painter().UseKerning(on != 0);
    return 1;
  });
}
