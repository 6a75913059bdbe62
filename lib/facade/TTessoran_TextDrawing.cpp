// Text on the selected page beyond single lines: boxes, wrapped, rotated, spaced and arc
// text, measuring, the text settings, named styles and HTML-like styled text.
#include <array>
#include <cmath>
#include <memory>
#include <optional>

#include "TTessoran.h"
#include "uPDFDocument.h"
#include "uPDFHtmlText.h"
#include "uPDFStandardFonts.h"
#include "uPDFUnicodeFont.h"
#include "uPDFUnicodeText.h"

using namespace tessoran;

namespace {

constexpr int32_t kDefaultFontIndex = 4;  // Helvetica
// The size used when the painter has no font: SaveStyle selects at this size, and LayoutHtml lays
// text out at it.
constexpr double kDefaultHtmlSize = 12;
// Farther than this (in points) is no place on any page; such numbers are refused.
constexpr double kMaxPoints = 1e7;
constexpr double kMaxScaling = 1000;
constexpr int32_t kMaxTextMode = 7;
constexpr int32_t kMaxBoxOptions = 5;
constexpr int32_t kMaxAlign = 5;
constexpr int32_t kMaxHighlight = 2;
constexpr int32_t kMaxUnderline = 4;
// GetTextBound accepts sides 1 through this value.
constexpr int32_t kLastBoundSide = 4;
// The standard fonts that stand in for unset HTML faces: regular, bold, italic, bold italic.
constexpr std::array<int, kHtmlFaceCount> kHtmlStandardFonts = {4, 5, 7, 6};

// A value must be finite and at most 1e7 in magnitude, so 2e7 and NaN are refused.
bool Usable(double points) { return std::isfinite(points) && std::fabs(points) <= kMaxPoints; }

// Checks each argument in turn and stops at the first one that fails.
template <class... T>
bool Usable(double first, T... rest) {
  return Usable(first) && Usable(rest...);
}

// Only finiteness is checked here; the range of a component is not.
bool Colour(double v) { return std::isfinite(v); }

template <class... T>
bool Colour(double first, T... rest) {
  return Colour(first) && Colour(rest...);
}

// Metrics of a standard font without a document, to lay out before the font is added.
const TPDFFont* StandardStandIn(size_t face) {
  // Built once, on the first call, as fonts with no document, in the face order of
  // kHtmlStandardFonts. face must be below kHtmlFaceCount.
  static const std::array<std::unique_ptr<TPDFFont>, kHtmlFaceCount> fonts = [] {
    std::array<std::unique_ptr<TPDFFont>, kHtmlFaceCount> out;
    for (size_t i = 0; i < kHtmlFaceCount; ++i) {
      out[i] = std::make_unique<TPDFFont>(nullptr, std::string());
      out[i]->InitStandardMetrics(kHtmlStandardFonts[i]);
    }
    return out;
  }();
  return fonts[face].get();
}

// A standard font of the document (one it has, else a new one).
TPDFFont* StandardFontOf(TPDFDocument& doc, int index) {
  // A standard font is matched by kind and base-font name, so a document that has it already is
  // not given a second copy. AddStandardFont is reached only when none matches, and it may return
  // null.
  for (int32_t i = 0; i < doc.FontCount(); ++i) {
    TPDFFont* font = doc.FontAt(i);
    if (font->Kind == kFontStandard && font->BaseFont == StandardFontName(index)) return font;
  }
  return doc.AddStandardFont(index);
}

// Writes one 16-bit unit high byte first; callers pass values no larger than 0xFFFF.
void AppendUtf16(std::string& out, uint32_t unit) {
  out.push_back(static_cast<char>(unit >> 8));
  out.push_back(static_cast<char>(unit & 0xFF));
}

}  // namespace

// ---- text conversion ----

std::optional<std::string> TTessoran::ShownText(const std::string& hostText) {
  // Encoding follows the painter's current font, not SelectedFont_, and with no painter font all
  // text is refused.
  const TPDFFont* font = Doc().PageTree().Painter().Font();
  if (!font) return std::nullopt;
  const std::optional<std::u32string> chars = HostTextToUnicode(hostText, Coding());
  if (!chars) return std::nullopt;
  // A shaping font takes any text: ask its faces for each character's glyph.
  if (const auto* shaped = dynamic_cast<const TPDFUnicodeFont*>(font->Shaper)) {
    // Characters below 0x20 are not checked against the faces, so line breaks and tabs pass.
    for (char32_t cp : *chars)
      if (cp >= 0x20 && !shaped->CanShow(cp)) return std::nullopt;
    // Such a font takes UTF-8, which valid host text already is.
    if (Coding() == TTextCoding::Utf8) return hostText;
  }
  // Reached for fonts that do not shape, and for shaping fonts when the host coding is not UTF-8.
  std::string shown;
  if (!font->EncodeUnicode(*chars, shown)) return std::nullopt;
  return shown;
}

std::string TTessoran::ToPDFUnicode(const std::string& text) {
  return Guarded(std::string(), [&] {
    const std::optional<std::u32string> chars = HostTextToUnicode(text, Coding());
    if (!chars) return std::string();
    // A big-endian UTF-16 string starts with the byte-order mark FE FF.
    std::string out = "\xFE\xFF";
    for (char32_t cp : *chars) {
      // Characters above the 16-bit range become a surrogate pair. For example, U+1F600 gives v =
      // 0xF600, so the high unit is 0xD800 + 0x3D = 0xD83D and the low unit is 0xDC00 + 0x200 =
      // 0xDE00.
      if (cp > 0xFFFF) {
        const uint32_t v = static_cast<uint32_t>(cp) - 0x10000;
        AppendUtf16(out, 0xD800 + (v >> 10));
        AppendUtf16(out, 0xDC00 + (v & 0x3FF));
      } else {
        AppendUtf16(out, static_cast<uint32_t>(cp));
      }
    }
    return out;
  });
}

// ---- drawing ----

template <class F>
int32_t TTessoran::DrawBox(double left, double top, double width, double height, double angle, const std::string& text,
                           int32_t options, F&& draw) {
  // Shared by the four box methods. Coordinates are converted to points before they are checked,
  // width and height must be positive, and options must lie in 0..5.
  return Changing(0, [&] {
    const double x = FromUnitsX(left), y = FromUnitsY(top), w = FromUnits(width), h = FromUnits(height);
    if (!Usable(x, y, w, h, angle) || !(w > 0) || !(h > 0) || options < 0 || options > kMaxBoxOptions) return 0;
    // The break string goes through the same font as the text, so a break string the font cannot
    // show makes the whole draw fail.
    const std::optional<std::string> shown = ShownText(text), breakText = ShownText(BreakString_);
    if (!shown || !breakText) return 0;
    return draw(Doc().PageTree().Painter(), *shown, x, y, w, h, *breakText);
  });
}

int32_t TTessoran::DrawTextBox(double left, double top, double width, double height, const std::string& text,
                               int32_t options) {
  // Passes angle 0 only to satisfy the shared check; this lambda does not use it.
  return DrawBox(left, top, width, height, 0, text, options,
                 [&](TPDFPainter& painter, const std::string& shown, double x, double y, double w, double h,
                     const std::string& breakText) { return painter.DrawTextBox(shown, options, x, y, w, h, breakText); });
}

int32_t TTessoran::DrawRotatedTextBox(double left, double top, double width, double height, double angle,
                                      const std::string& text, int32_t options) {
  return DrawBox(left, top, width, height, angle, text, options,
                 [&](TPDFPainter& painter, const std::string& shown, double x, double y, double w, double h,
                     const std::string& breakText) {
                   return painter.DrawRotatedTextBox(shown, options, x, y, w, h, angle, breakText);
                 });
}

int32_t TTessoran::FitTextBox(double left, double top, double width, double height, const std::string& text,
                              int32_t options) {
  return DrawBox(left, top, width, height, 0, text, options,
                 [&](TPDFPainter& painter, const std::string& shown, double x, double y, double w, double h,
                     const std::string& breakText) { return painter.FitTextBox(shown, options, x, y, w, h, breakText); });
}

int32_t TTessoran::FitRotatedTextBox(double left, double top, double width, double height, double angle,
                                     const std::string& text, int32_t options) {
  return DrawBox(left, top, width, height, angle, text, options,
                 [&](TPDFPainter& painter, const std::string& shown, double x, double y, double w, double h,
                     const std::string& breakText) {
                   return painter.FitRotatedTextBox(shown, options, x, y, w, h, angle, breakText);
                 });
}

int32_t TTessoran::DrawTextArc(double x, double y, double radius, double angle, int32_t placement,
                               const std::string& text) {
  return Changing(0, [&] {
    const double px = FromUnitsX(x), py = FromUnitsY(y), r = FromUnits(radius);
    // placement must be 0 or 1, and 1 becomes the painter's true flag.
    if (!Usable(px, py, r, angle) || !(r > 0) || placement < 0 || placement > 1) return 0;
    const std::optional<std::string> shown = ShownText(text);
    if (!shown) return 0;
    return Doc().PageTree().Painter().DrawTextArc(*shown, px, py, r, angle, placement == 1) ? 1 : 0;
  });
}

int32_t TTessoran::DrawWrappedText(double left, double top, double width, const std::string& text) {
  return Changing(0, [&] {
    const double x = FromUnitsX(left), y = FromUnitsY(top), w = FromUnits(width);
    TPDFPainter& painter = Doc().PageTree().Painter();
    // Font() is checked before GetTextWidth is used. The box must be at least as wide as "W" in
    // that font, measured as raw bytes rather than through ShownText.
    if (!Usable(x, y, w) || !painter.Font() || !(w > 0) || w < painter.GetTextWidth("W")) return 0;
    const std::optional<std::string> shown = ShownText(text);
    if (!shown) return 0;
    // Lines break at CR LF here, not at BreakString_.
    return painter.DrawWrappedText(*shown, "\r\n", x, y, w) ? 1 : 0;
  });
}

int32_t TTessoran::DrawMultiLineText(double x, double y, const std::string& separator, const std::string& text) {
  return Changing(0, [&] {
    const double px = FromUnitsX(x), py = FromUnitsY(y);
    if (!Usable(px, py)) return 0;
    // The separator is encoded like the text, so a separator the font cannot show fails the call.
    const std::optional<std::string> shown = ShownText(text), cut = ShownText(separator);
    if (!shown || !cut) return 0;
    return Doc().PageTree().Painter().DrawMultiLineText(*cut, *shown, px, py) ? 1 : 0;
  });
}

int32_t TTessoran::DrawRotatedText(double x, double y, double angle, const std::string& text) {
  return Changing(0, [&] {
    const double px = FromUnitsX(x), py = FromUnitsY(y);
    if (!Usable(px, py, angle)) return 0;
    const std::optional<std::string> shown = ShownText(text);
    if (!shown) return 0;
    return Doc().PageTree().Painter().DrawRotatedText(*shown, px, py, angle) ? 1 : 0;
  });
}

int32_t TTessoran::DrawSpacedText(double x, double y, double spacing, const std::string& text) {
  return Changing(0, [&] {
    const double px = FromUnitsX(x), py = FromUnitsY(y), pitch = FromUnits(spacing);
    if (!Usable(px, py, pitch) || !(pitch > 0)) return 0;
    const std::optional<std::string> shown = ShownText(text);
    if (!shown) return 0;
    return Doc().PageTree().Painter().DrawSpacedText(*shown, px, py, pitch) ? 1 : 0;
  });
}

int32_t TTessoran::AppendText(const std::string& text) {
  return Changing(0, [&] {
    const std::optional<std::string> shown = ShownText(text);
    if (!shown) return 0;
    return Doc().PageTree().Painter().AppendText(*shown) ? 1 : 0;
  });
}

int32_t TTessoran::AppendSpace(double width) {
  return Changing(0, [&] {
    const double w = FromUnits(width);
    // Only the magnitude limit applies, so zero and negative widths are accepted.
    if (!Usable(w)) return 0;
    Doc().PageTree().Painter().AppendSpace(w);
    return 1;
  });
}

// ---- wrapping and measuring ----

std::optional<std::string> TTessoran::WrappedHostText(double width, const std::string& separator,
                                                      const std::string& text, const std::string& breakText) {
  // Wraps in font codes through the painter, then maps each line back to host text.
  const TPDFPainter& painter = Doc().PageTree().Painter();
  const TPDFFont* font = painter.Font();
  const double w = FromUnits(width);
  if (!font || !Usable(w) || !(w > 0)) return std::nullopt;
  const std::optional<std::string> shown = ShownText(text), cut = ShownText(breakText);
  const std::optional<std::u32string> chars = HostTextToUnicode(text, Coding());
  if (!shown || !cut || !chars) return std::nullopt;
  // The characters back from the codes the font gave them (one byte each, or UTF-8).
  std::array<char32_t, 256> back{};
  if (!font->Utf8Text()) {
    for (char32_t cp : *chars) {
      std::string code;
      if (font->EncodeUnicode(std::u32string_view(&cp, 1), code) && code.size() == 1)
        back[static_cast<unsigned char>(code[0])] = cp;
    }
  }
  std::string out;
  // Every line, the last one included, is followed by separator; for example, lines "ab" and "cd"
  // with "|" give "ab|cd|".
  for (const TPDFWrappedLine& line : painter.WrapText(*shown, *cut, w)) {
    std::u32string lineChars;
    if (font->Utf8Text()) {
      if (!DecodeUtf8(line.Text, lineChars)) return std::nullopt;
    } else {
      for (char b : line.Text) lineChars.push_back(back[static_cast<unsigned char>(b)]);
    }
    const std::optional<std::string> host = UnicodeToHostText(lineChars, Coding());
    if (!host) return std::nullopt;
    out += *host;
    out += separator;
  }
  return out;
}

std::string TTessoran::GetWrappedText(double width, const std::string& separator, const std::string& text) {
  // This method breaks at CR LF, while GetWrappedTextBreakString below breaks at BreakString_.
  return Guarded(std::string(), [&] { return WrappedHostText(width, separator, text, "\r\n").value_or(""); });
}

std::string TTessoran::GetWrappedTextBreakString(double width, const std::string& separator, const std::string& text) {
  return Guarded(std::string(), [&] { return WrappedHostText(width, separator, text, BreakString_).value_or(""); });
}

double TTessoran::GetWrappedTextHeight(double width, const std::string& text) {
  return Guarded(0.0, [&] {
    const double w = FromUnits(width);
    const std::optional<std::string> shown = ShownText(text), cut = ShownText(BreakString_);
    if (!Usable(w) || !(w > 0) || !shown || !cut) return 0.0;
    return ToUnits(Doc().PageTree().Painter().GetWrappedTextHeight(*shown, *cut, w));
  });
}

int32_t TTessoran::GetWrappedTextLineCount(double width, const std::string& text) {
  return Guarded(0, [&] {
    const double w = FromUnits(width);
    const std::optional<std::string> shown = ShownText(text), cut = ShownText(BreakString_);
    if (!Usable(w) || !(w > 0) || !shown || !cut) return 0;
    return Doc().PageTree().Painter().GetWrappedTextLineCount(*shown, *cut, w);
  });
}

int32_t TTessoran::SetBreakString(const std::string& breakText) {
  return Changing(0, [&] {
    // Only checks that the text decodes in the current coding. The raw host text is stored and
    // encoded through the font on each use, so a later font may still refuse it.
    if (!HostTextToUnicode(breakText, Coding())) return 0;
    BreakString_ = breakText;
    return 1;
  });
}

double TTessoran::GetTextWidth(const std::string& text) {
  LastError_ = kErrorNone;
  return Guarded(0.0, [&] {
    const std::optional<std::string> shown = ShownText(text);
    return shown ? ToUnits(Doc().PageTree().Painter().GetTextWidth(*shown)) : 0.0;
  });
}

double TTessoran::GetTextHeight() {
  LastError_ = kErrorNone;
  return Guarded(0.0, [&] { return ToUnits(Doc().PageTree().Painter().GetTextHeight()); });
}

double TTessoran::GetTextAscent() {
  LastError_ = kErrorNone;
  return Guarded(0.0, [&] { return ToUnits(Doc().PageTree().Painter().GetTextAscent()); });
}

double TTessoran::GetTextDescent() {
  LastError_ = kErrorNone;
  return Guarded(0.0, [&] { return ToUnits(Doc().PageTree().Painter().GetTextDescent()); });
}

double TTessoran::GetTextBound(int32_t side) {
  LastError_ = kErrorNone;
  // The side is checked before the guard, so an out-of-range side returns 0 with LastError_ still
  // cleared.
  if (side < 1 || side > kLastBoundSide) return 0;
  return Guarded(0.0, [&] { return ToUnits(Doc().PageTree().Painter().GetTextBound(side)); });
}

// ---- text settings ----

namespace {
// Runs a setting on the selected page's painter.
template <class F>
int32_t Setting(bool accepted, F&& apply) {
  // apply runs only when the value was accepted; the result, 1 or 0, is what each setter returns.
  if (!accepted) return 0;
  apply();
  return 1;
}
}  // namespace

int32_t TTessoran::SetTextAlign(int32_t align) {
  return Changing(0, [&] {
    return Setting(align >= 0 && align <= kMaxAlign, [&] { Doc().PageTree().Painter().SetTextAlign(align); });
  });
}

int32_t TTessoran::SetTextColor(double r, double g, double b) {
  return Changing(0,
                  [&] { return Setting(Colour(r, g, b), [&] { Doc().PageTree().Painter().SetTextColor(r, g, b); }); });
}

int32_t TTessoran::SetTextColorCMYK(double c, double m, double y, double k) {
  return Changing(
      0, [&] { return Setting(Colour(c, m, y, k), [&] { Doc().PageTree().Painter().SetTextColorCMYK(c, m, y, k); }); });
}

int32_t TTessoran::SetTextMode(int32_t mode) {
  return Changing(0, [&] {
    return Setting(mode >= 0 && mode <= kMaxTextMode, [&] { Doc().PageTree().Painter().SetTextMode(mode); });
  });
}

int32_t TTessoran::SetTextRise(double rise) {
  return Changing(0, [&] {
    const double v = FromUnits(rise);
    return Setting(Usable(v), [&] { Doc().PageTree().Painter().SetTextRise(v); });
  });
}

int32_t TTessoran::SetTextScaling(double percent) {
  return Changing(0, [&] {
    // A percentage is not a length, so it is not converted. The test refuses 0, negatives, NaN and
    // anything above 1000.
    return Setting(percent > 0 && percent <= kMaxScaling, [&] { Doc().PageTree().Painter().SetTextScaling(percent); });
  });
}

int32_t TTessoran::SetTextSpacing(double leading) {
  return Changing(0, [&] {
    const double v = FromUnits(leading);
    return Setting(Usable(v), [&] { Doc().PageTree().Painter().SetTextSpacing(v); });
  });
}

int32_t TTessoran::SetTextCharSpacing(double spacing) {
  return Changing(0, [&] {
    const double v = FromUnits(spacing);
    return Setting(Usable(v), [&] { Doc().PageTree().Painter().SetTextCharSpacing(v); });
  });
}

int32_t TTessoran::SetTextWordSpacing(double spacing) {
  return Changing(0, [&] {
    const double v = FromUnits(spacing);
    return Setting(Usable(v), [&] { Doc().PageTree().Painter().SetTextWordSpacing(v); });
  });
}

int32_t TTessoran::SetTextHighlight(int32_t kind) {
  return Changing(0, [&] {
    return Setting(kind >= 0 && kind <= kMaxHighlight, [&] { Doc().PageTree().Painter().SetTextHighlight(kind); });
  });
}

int32_t TTessoran::SetTextHighlightColor(double r, double g, double b) {
  return Changing(
      0, [&] { return Setting(Colour(r, g, b), [&] { Doc().PageTree().Painter().SetTextHighlightColor(r, g, b); }); });
}

int32_t TTessoran::SetTextHighlightColorCMYK(double c, double m, double y, double k) {
  return Changing(0, [&] {
    return Setting(Colour(c, m, y, k), [&] { Doc().PageTree().Painter().SetTextHighlightColorCMYK(c, m, y, k); });
  });
}

int32_t TTessoran::SetTextUnderline(int32_t kind) {
  return Changing(0, [&] {
    return Setting(kind >= 0 && kind <= kMaxUnderline, [&] { Doc().PageTree().Painter().SetTextUnderline(kind); });
  });
}

int32_t TTessoran::SetTextUnderlineColor(double r, double g, double b) {
  return Changing(
      0, [&] { return Setting(Colour(r, g, b), [&] { Doc().PageTree().Painter().SetTextUnderlineColor(r, g, b); }); });
}

int32_t TTessoran::SetTextUnderlineColorCMYK(double c, double m, double y, double k) {
  return Changing(0, [&] {
    return Setting(Colour(c, m, y, k), [&] { Doc().PageTree().Painter().SetTextUnderlineColorCMYK(c, m, y, k); });
  });
}

int32_t TTessoran::SetTextUnderlineDash(double on, double off) {
  return Changing(0, [&] {
    // Dash lengths are passed on as given, without FromUnits, and must be non-negative.
    return Setting(Usable(on, off) && on >= 0 && off >= 0,
                   [&] { Doc().PageTree().Painter().SetTextUnderlineDash(on, off); });
  });
}

int32_t TTessoran::ClearTextFormatting() {
  return Changing(0, [&] {
    Doc().PageTree().Painter().ClearTextFormatting();
    return 1;
  });
}

// ---- named styles ----

int32_t TTessoran::SaveStyle(const std::string& name) {
  return Changing(0, [&] {
    if (name.empty()) return 0;
    TPDFPainter& painter = Doc().PageTree().Painter();
    // With no painter font, SetTextSize adds and selects Helvetica at 12, so the saved style
    // always carries a font.
    if (!painter.Font() && !SetTextSize(kDefaultHtmlSize)) return 0;
    Doc().TextStyles().Save(name, painter.GetTextStyle());
    return 1;
  });
}

int32_t TTessoran::ApplyStyle(const std::string& name) {
  return Changing(0, [&] {
    const TPDFTextStyle* style = Doc().TextStyles().Find(name);
    if (!style) return 0;
    TPDFPageTree& tree = Doc().PageTree();
    // The style's font is used only if the document still has it. Otherwise the rest of the style
    // is applied and SelectedFont_ is left unchanged.
    if (style->Font && Doc().IndexOfFont(style->Font) >= 0) {
      tree.AddFontResource(*style->Font);
      SelectedFont_ = style->Font;
    }
    tree.Painter().ApplyTextStyle(*style);
    return 1;
  });
}

int32_t TTessoran::RemoveStyle(const std::string& name) {
  return Changing(0, [&] { return Doc().TextStyles().Remove(name) ? 1 : 0; });
}

// ---- HTML text ----

int32_t TTessoran::SetHTMLFont(size_t face, int32_t fontHandle) {
  return Changing(0, [&] {
    // Same handle rule as SelectFont. face is not range-checked; the four wrappers below pass the
    // face constants.
    TPDFFont* font = fontHandle >= 1 ? Doc().FontAt(fontHandle - 1) : nullptr;
    if (!font) return 0;
    // operator[] creates the four-face set for Selected_ on first use.
    auto& faces = HtmlFonts_[Selected_];
    faces[face] = font;
    return 1;
  });
}

int32_t TTessoran::SetHTMLNormalFont(int32_t fontHandle) { return SetHTMLFont(kHtmlRegular, fontHandle); }
int32_t TTessoran::SetHTMLBoldFont(int32_t fontHandle) { return SetHTMLFont(kHtmlBold, fontHandle); }
int32_t TTessoran::SetHTMLItalicFont(int32_t fontHandle) { return SetHTMLFont(kHtmlItalic, fontHandle); }
int32_t TTessoran::SetHTMLBoldItalicFont(int32_t fontHandle) { return SetHTMLFont(kHtmlBoldItalic, fontHandle); }

std::optional<TPDFHtmlBlock> TTessoran::LayoutHtml(const std::u32string& html, double width) {
  if (!Usable(width) || !(width > 0)) return std::nullopt;
  std::array<const TPDFFont*, kHtmlFaceCount> faces{};
  auto set = HtmlFonts_.find(Selected_);
  for (size_t i = 0; i < kHtmlFaceCount; ++i) {
    TPDFFont* font = set == HtmlFonts_.end() ? nullptr : set->second[i];
    faces[i] = font && Doc().IndexOfFont(font) >= 0 ? font : StandardStandIn(i);
  }
  const TPDFPainter& painter = Doc().PageTree().Painter();
  TPDFTextSpacing spacing = painter.TextSpacing();
  // With no painter font, the layout size falls back to 12.
  if (!painter.Font()) spacing.Size = kDefaultHtmlSize;
  return LayoutHtmlText(html, faces, spacing, painter.Leading(), width);
}

std::optional<std::u32string> TTessoran::DrawHtml(double left, double top, double width, double height,
                                                  const std::string& html, double& used) {
  // Reset first, so every failure reports 0.
  used = 0;
  const double x = FromUnitsX(left), y = FromUnitsY(top), w = FromUnits(width);
  // A negative height means unbounded. -1 bypasses FromUnits so that it stays negative under any
  // unit factor.
  const double h = height < 0 ? -1 : FromUnits(height);
  if (!Usable(x, y, w, h)) return std::nullopt;
  const std::optional<std::u32string> chars = HostTextToUnicode(html, Coding());
  const std::optional<TPDFHtmlBlock> block = chars ? LayoutHtml(*chars, w) : std::nullopt;
  if (!block) return std::nullopt;
  // The lines that fit, and the faces they use: only those are added to the document.
  size_t fit = 0;
  std::array<bool, kHtmlFaceCount> needed{};
  for (const TPDFHtmlLine& line : block->Lines) {
    // Stops at the first line whose bottom passes h, with a 1e-9 tolerance. For example, with h =
    // 30 and 12-point lines at tops 0, 12 and 24, the third ends at 36, so fit = 2 and used = 24.
    if (h >= 0 && line.Top + line.Height > h + 1e-9) break;
    for (const TPDFHtmlSegment& seg : line.Segments) needed[seg.Face] = true;
    used = line.Top + line.Height;
    ++fit;
  }
  TPDFDocument& doc = Doc();
  std::array<TPDFFont*, kHtmlFaceCount>& faces = HtmlFonts_[Selected_];
  for (size_t i = 0; i < kHtmlFaceCount; ++i) {
    // Stale fonts are dropped. Only faces used by the lines that fit get a document font and a
    // page resource, and unset ones are filled with the matching standard font.
    if (faces[i] && doc.IndexOfFont(faces[i]) < 0) faces[i] = nullptr;
    if (!needed[i]) continue;
    if (!faces[i]) faces[i] = StandardFontOf(doc, kHtmlStandardFonts[i]);
    if (!faces[i]) return std::nullopt;
    doc.PageTree().AddFontResource(*faces[i]);
  }
  // Nothing is drawn when not even the first line fits, but the rest is still returned.
  if (fit > 0) DrawHtmlBlock(doc.PageTree().Painter(), *block, faces, x, y, w, h);
  // used is kept in points inside the loop and converted once here.
  used = ToUnits(used);
  if (fit == block->Lines.size()) return std::u32string();
  const TPDFHtmlLine& next = block->Lines[fit];
  // The next line's Reopen text is put before the source from that line's Source offset, giving
  // the part of the text that was not drawn.
  return next.Reopen + chars->substr(next.Source);
}

double TTessoran::DrawHTMLText(double left, double top, double width, const std::string& html) {
  return Changing(0.0, [&] {
    double used = 0;
    // Height -1 lays out every line, so the whole text is drawn and its height in units is
    // returned.
    return DrawHtml(left, top, width, -1, html, used) ? used : 0.0;
  });
}

std::string TTessoran::DrawHTMLTextBox(double left, double top, double width, double height, const std::string& html) {
  return Changing(std::string(), [&] {
    double used = 0;
    // Only positive heights are taken, so the unbounded mode of DrawHtml is never reached from
    // here.
    if (!(height > 0)) return std::string();
    const std::optional<std::u32string> rest = DrawHtml(left, top, width, height, html, used);
    if (!rest) return std::string();
    return UnicodeToHostText(*rest, Coding()).value_or("");
  });
}

double TTessoran::GetHTMLTextHeight(double width, const std::string& html) {
  return Guarded(0.0, [&] {
    // Nothing can be drawn on a document that takes no changes.
    if (!ChangeAllowed()) return 0.0;
    const std::optional<std::u32string> chars = HostTextToUnicode(html, Coding());
    // LayoutHtml refuses a width that is not positive after conversion, giving 0.
    const std::optional<TPDFHtmlBlock> block = chars ? LayoutHtml(*chars, FromUnits(width)) : std::nullopt;
    return block ? ToUnits(block->Height) : 0.0;
  });
}
