// Painter content, pending operators and the graphics and text settings.
#include "uPDFPainter.h"

#include <cmath>

#include "uPDFTextUtils.h"

using namespace tessoran;

namespace {

// Default operator texts that Reset and ClearTextFormatting put back into the pending slots. Text
// and underline default to black, fill to white and the highlight to mid grey.
constexpr std::string_view kDefaultTextColor = "0 0 0 rg";
constexpr std::string_view kDefaultFillColor = "1 1 1 rg";
constexpr std::string_view kDefaultStrokeColor = "0 0 0 RG";
constexpr std::string_view kDefaultLineStyle = "1 w";
constexpr std::string_view kSolidDash = "[] 0 d";
constexpr std::string_view kDefaultScaling = "100 Tz";
constexpr std::string_view kDefaultRise = "0 Ts";
constexpr std::string_view kDefaultSpacing = "0 Tw 0 Tc";
// The same zero spacings as kDefaultSpacing, in the Tc-then-Tw order that the spacing setters
// write.
constexpr std::string_view kClearedSpacing = "0 Tc 0 Tw";
constexpr std::string_view kDefaultHighlightColor = "0.5 0.5 0.5 rg";
constexpr std::string_view kDefaultUnderlineColor = "0 0 0 RG";
// Dash lengths below this draw solid: shorter dashes are invisible.
constexpr double kMinDashLength = 0.1;
// Highest values the integer setters accept. Anything outside 0 (or 1 for underline and highlight)
// up to these limits falls back to the default.
constexpr int32_t kMaxRenderMode = 7;
constexpr int32_t kMaxLineCapOrJoin = 2;
constexpr int32_t kMaxAlign = kAlignJustifyParagraph;
constexpr int32_t kMaxUnderline = kUnderlineAbove;
constexpr int32_t kMaxHighlight = kHighlightRoundedBox;

// Colour components are clamped into 0..1, so -0.2 gives 0 and 1.5 gives 1. The negated test also
// sends NaN to 0.
double Clamp01(double v) {
  if (!(v >= 0)) return 0;  // also NaN
  return v > 1 ? 1 : v;
}

// '\0' counts as a separator, so embedded nul bytes split tokens the same way blanks do.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0'; }

// The stroking form of a colour operator text ("0.5 g" -> "0.5 G", "/CS0 cs 1 scn" ->
// "/CS0 CS 1 SCN"), for the underline colour that text colours also set.
std::string StrokingForm(std::string_view op) {
  std::string out(op);
  size_t i = 0;
  // Each pass skips blanks and then takes one token. Only whole tokens that exactly match a
  // lowercase colour operator are changed, so numbers and names such as /CS0 stay as they are.
  while (i < out.size()) {
    while (i < out.size() && IsSpace(out[i])) ++i;
    size_t start = i;
    while (i < out.size() && !IsSpace(out[i])) ++i;
    std::string_view token(out.data() + start, i - start);
    if (token == "g" || token == "rg" || token == "k" || token == "cs" || token == "sc" || token == "scn")
      for (size_t j = start; j < i; ++j) out[j] = static_cast<char>(out[j] - 'a' + 'A');
  }
  return out;
}

}  // namespace

// Reset does not touch the path or the recorded line width, cap and join, so the constructor sets
// them itself. OnChange is still empty here, so Reset's Notify calls nothing.
TPDFPainter::TPDFPainter() {
  Reset();
  PathLines_.clear();
  PathOpen_ = false;
  LineWidth_ = 1;
  LineCap_ = 0;
  LineJoin_ = 0;
}

void TPDFPainter::SetPrecision(int32_t digits) {
  // For example, 10 becomes 8, 0 becomes 2 and 5 stays 5.
  Precision_ = digits < kMinPrecision ? kMinPrecision : digits > kMaxPrecision ? kMaxPrecision : digits;
}

void TPDFPainter::Notify() {
  // In this file only Reset, SaveState and LoadState notify. An unset OnChange makes this a no-op.
  if (OnChange) OnChange(*this);
}

void TPDFPainter::Reset() {
  // The font and render-mode slots start empty. No Tf is written until SetFont, and the render
  // mode is written from RenderMode_ rather than from its slot.
  Pending_[kPendFont].clear();
  Pending_[kPendTextColor] = kDefaultTextColor;
  Pending_[kPendFillColor] = kDefaultFillColor;
  Pending_[kPendStrokeColor] = kDefaultStrokeColor;
  Pending_[kPendLineStyle] = kDefaultLineStyle;
  Pending_[kPendDash] = kSolidDash;
  Pending_[kPendScaling] = kDefaultScaling;
  Pending_[kPendRise] = kDefaultRise;
  Pending_[kPendSpacing] = kDefaultSpacing;
  Pending_[kPendRenderMode].clear();
  HighlightColor_ = kDefaultHighlightColor;
  UnderlineColor_ = kDefaultUnderlineColor;
  // The numeric mirrors are reset alongside their operator texts, so GetTextStyle, which reads the
  // numbers, matches what drawing writes.
  WordSpacing_ = CharSpacing_ = Rise_ = 0;
  Scaling_ = 100;
  Alignment_ = kAlignLeft;
  Leading_ = 0;
  UnderlineKind_ = kUnderlineNone;
  HighlightKind_ = kHighlightNone;
  RenderMode_ = 0;
  Kerning_ = false;
  UnderlineDashOn_ = UnderlineDashOff_ = 0;
  UnderlineWidth_ = UnderlineOffset_ = 0;
  TextEndX_ = TextEndY_ = 0;
  Font_ = nullptr;
  FontSize_ = 0;
  Content_.clear();
  // With every slot dirty, the first drawing operation writes the full default state.
  MarkAllDirty();
  Notify();
}

void TPDFPainter::MarkAllDirty() {
  for (bool& d : Dirty_) d = true;
}

void TPDFPainter::AppendNum(std::string& out, double v) const {
  // The trailing space lets a number be concatenated straight before an operator, as in
  // NumText(size) + "Tf".
  AppendPDFNumber(out, v, Precision_);
  out.push_back(' ');
}

std::string TPDFPainter::NumText(double value) const {
  std::string out;
  AppendNum(out, value);
  return out;
}

void TPDFPainter::AddLine(std::string_view text) {
  Content_.append(text);
  Content_.push_back('\n');
}

void TPDFPainter::AddNumber(double value) { AppendNum(Content_, value); }

void TPDFPainter::AddString(std::string_view text, std::string_view suffix) {
  // Only a size hint; the literal string writer may still grow the buffer.
  Content_.reserve(Content_.size() + text.size() + suffix.size() + 4);
  AppendLiteralString(Content_, text);
  Content_.append(suffix);
  Content_.push_back('\n');
}

std::string TPDFPainter::GetContent() const {
  // Empty content yields a lone "\n". Otherwise a missing final line feed is added to the returned
  // copy, and Content_ itself is left unchanged.
  if (!Content_.empty() && Content_.back() == '\n') return Content_;
  return Content_ + "\n";
}

void TPDFPainter::SetContent(std::string_view text) {
  Content_.assign(text);
  // The appended space keeps the next appended number or operator from fusing with the last token
  // of text.
  if (!Content_.empty() && Content_.back() != ' ') Content_.push_back(' ');
}

void TPDFPainter::SaveState() {
  AddLine("q");
  Notify();
}

void TPDFPainter::LoadState() {
  AddLine("Q");
  MarkAllDirty();
  Notify();
}

void TPDFPainter::ApplyGraphicsState(std::string_view resourceName) {
  // The resource name goes through TPDFName, so it is written as a PDF name followed by the gs
  // operator.
  TPDFName name(nullptr, std::string(resourceName));
  AddLine(name.ToText() + " gs");
}

std::string TPDFPainter::RotationText(double angle) const {
  // Converts degrees to radians. The four numbers form the matrix [cos sin -sin cos], so 90
  // degrees gives about 0 1 -1 0.
  double a = angle * M_PI / 180;
  double c = std::cos(a), s = std::sin(a);
  std::string out;
  AppendNum(out, c);
  AppendNum(out, s);
  AppendNum(out, -s);
  AppendNum(out, c);
  return out;
}

void TPDFPainter::Rotate(double tx, double ty, double angle) {
  // RotationText already ends in a space, so this line holds the six matrix numbers (rotation,
  // then translation by tx, ty). The cm operator follows on its own line.
  AddLine(RotationText(angle) + " " + NumText(tx) + NumText(ty));
  AddLine("cm");
}

void TPDFPainter::WritePendingAlways(TPending p) {
  // The render mode has no stored operator text. It is always built from RenderMode_, so mode 2
  // gives "2 Tr".
  if (p == kPendRenderMode)
    AddLine(std::to_string(RenderMode_) + " Tr");
  else if (!Pending_[p].empty())
    AddLine(Pending_[p]);
  // The flag is cleared even when the slot is empty and nothing was written, as with the font slot
  // when no font is set.
  Dirty_[p] = false;
  // Text and fill colour are both the non-stroking colour: writing one overwrites the other.
  if (p == kPendTextColor) Dirty_[kPendFillColor] = true;
  if (p == kPendFillColor) Dirty_[kPendTextColor] = true;
}

void TPDFPainter::WritePending(TPending p) {
  // Drawing operations call this so unchanged settings are not repeated; WritePendingAlways forces
  // the write.
  if (Dirty_[p]) WritePendingAlways(p);
}

// ---- Colours ----

std::string TPDFPainter::ColorText(double a, double b, double c, std::string_view op) const {
  std::string out;
  // Each component is clamped and followed by a space, so (1, 0.5, 0, "rg") gives "1 0.5 0 rg".
  AppendNum(out, Clamp01(a));
  AppendNum(out, Clamp01(b));
  AppendNum(out, Clamp01(c));
  out.append(op);
  return out;
}

std::string TPDFPainter::CMYKText(double c, double m, double y, double k, std::string_view op) const {
  // Reuses ColorText with an empty operator for c, m and y, then adds k and the operator, so black
  // is "0 0 0 1 k".
  std::string out = ColorText(c, m, y, "");
  AppendNum(out, Clamp01(k));
  out.append(op);
  return out;
}

std::string TPDFPainter::SepText(std::string_view colorSpace, double tint, bool stroking) const {
  TPDFName name(nullptr, std::string(colorSpace));
  // Selects the named colour space with CS or cs, then sets the clamped tint with SCN or scn. A
  // tint of 0.3 gives the name, then "cs 0.3 scn".
  std::string out = name.ToText() + (stroking ? " CS " : " cs ");
  AppendNum(out, Clamp01(tint));
  out += stroking ? "SCN" : "scn";
  return out;
}

void TPDFPainter::SetNonStroking(std::string_view op) {
  // Fill and text colour share the non-stroking colour, so the text slot is dirtied too and the
  // next text writes its own colour back.
  Pending_[kPendFillColor] = op;
  SetDirty(kPendFillColor);
  SetDirty(kPendTextColor);
}

void TPDFPainter::SetFillColor(double r, double g, double b) { SetNonStroking(ColorText(r, g, b, "rg")); }
void TPDFPainter::SetFillColorCMYK(double c, double m, double y, double k) { SetNonStroking(CMYKText(c, m, y, k, "k")); }
void TPDFPainter::SetFillColorSep(std::string_view colorSpace, double tint) {
  SetNonStroking(SepText(colorSpace, tint, false));
}
void TPDFPainter::SetFillColorRaw(std::string_view op) { SetNonStroking(op); }

void TPDFPainter::SetLineColor(double r, double g, double b) { SetLineColorRaw(ColorText(r, g, b, "RG")); }
void TPDFPainter::SetLineColorCMYK(double c, double m, double y, double k) { SetLineColorRaw(CMYKText(c, m, y, k, "K")); }
void TPDFPainter::SetLineColorSep(std::string_view colorSpace, double tint) {
  SetLineColorRaw(SepText(colorSpace, tint, true));
}
void TPDFPainter::SetLineColorRaw(std::string_view op) {
  Pending_[kPendStrokeColor] = op;
  SetDirty(kPendStrokeColor);
}

void TPDFPainter::SetTextAndUnderline(std::string op, std::string underline) {
  // Both strings are taken by value and moved into place.
  Pending_[kPendTextColor] = std::move(op);
  UnderlineColor_ = std::move(underline);
  SetDirty(kPendTextColor);
  SetDirty(kPendFillColor);
}

void TPDFPainter::SetTextColor(double r, double g, double b) {
  // The same components are used twice: the non-stroking rg for the glyphs and the stroking RG for
  // the underline.
  SetTextAndUnderline(ColorText(r, g, b, "rg"), ColorText(r, g, b, "RG"));
}
void TPDFPainter::SetTextColorCMYK(double c, double m, double y, double k) {
  SetTextAndUnderline(CMYKText(c, m, y, k, "k"), CMYKText(c, m, y, k, "K"));
}
void TPDFPainter::SetTextColorSep(std::string_view colorSpace, double tint) {
  SetTextAndUnderline(SepText(colorSpace, tint, false), SepText(colorSpace, tint, true));
}
void TPDFPainter::SetTextColorRaw(std::string_view op) { SetTextAndUnderline(std::string(op), StrokingForm(op)); }

// Highlight and underline colours live outside the pending slots and carry no dirty flag.
void TPDFPainter::SetTextHighlightColor(double r, double g, double b) { HighlightColor_ = ColorText(r, g, b, "rg"); }
void TPDFPainter::SetTextHighlightColorCMYK(double c, double m, double y, double k) {
  HighlightColor_ = CMYKText(c, m, y, k, "k");
}
void TPDFPainter::SetTextHighlightColorSep(std::string_view colorSpace, double tint) {
  HighlightColor_ = SepText(colorSpace, tint, false);
}
void TPDFPainter::SetTextHighlightColorRaw(std::string_view op) { HighlightColor_ = op; }

void TPDFPainter::SetTextUnderlineColor(double r, double g, double b) { UnderlineColor_ = ColorText(r, g, b, "RG"); }
void TPDFPainter::SetTextUnderlineColorCMYK(double c, double m, double y, double k) {
  UnderlineColor_ = CMYKText(c, m, y, k, "K");
}
void TPDFPainter::SetTextUnderlineColorSep(std::string_view colorSpace, double tint) {
  UnderlineColor_ = SepText(colorSpace, tint, true);
}
void TPDFPainter::SetTextUnderlineColorRaw(std::string_view op) { UnderlineColor_ = op; }

// ---- Line style ----

void TPDFPainter::RebuildLineStyle() {
  // Width, cap and join are rebuilt together, so changing one keeps the other two. Width 2 with
  // cap 1 and join 0 gives the width, w, 1 J, 0 j.
  Pending_[kPendLineStyle] = NumText(LineWidth_) + " w " + std::to_string(LineCap_) + " J " + std::to_string(LineJoin_) + " j";
  SetDirty(kPendLineStyle);
}

void TPDFPainter::SetLineWidth(double width) {
  LineWidth_ = width;
  RebuildLineStyle();
}

void TPDFPainter::SetLineCap(int32_t cap) {
  // A cap outside 0..2 falls back to 0 rather than being rejected; SetLineJoin does the same.
  LineCap_ = cap >= 0 && cap <= kMaxLineCapOrJoin ? cap : 0;
  RebuildLineStyle();
}

void TPDFPainter::SetLineJoin(int32_t join) {
  LineJoin_ = join >= 0 && join <= kMaxLineCapOrJoin ? join : 0;
  RebuildLineStyle();
}

void TPDFPainter::SetLineDash(double on, double off) {
  // The negated tests also make NaN lengths solid. With on 3 and off 2, the result is the array of
  // 3 and 2 with phase 0.
  if (!(on >= kMinDashLength) || !(off >= kMinDashLength))
    Pending_[kPendDash] = kSolidDash;
  else
    Pending_[kPendDash] = "[ " + NumText(on) + NumText(off) + "] 0 d";
  SetDirty(kPendDash);
}

void TPDFPainter::SetLineDashRaw(std::string_view op) {
  Pending_[kPendDash] = op;
  SetDirty(kPendDash);
}

// ---- Text settings ----

void TPDFPainter::SetFont(TPDFFont* font, double size) {
  // The negated test also turns NaN into 1.
  if (!(size > 0)) size = 1;
  Font_ = font;
  FontSize_ = size;
  // The underline width is 6.25% of the size, so 12 points gives 0.75. The offset is reset as
  // well, so custom underline settings must be applied after SetFont.
  UnderlineWidth_ = size * 6.25 / 100;
  UnderlineOffset_ = 0;
  if (font) {
    TPDFName name(nullptr, font->ResourceName);
    // NumText ends with a space, giving the name, the size and Tf.
    Pending_[kPendFont] = name.ToText() + " " + NumText(size) + "Tf";
  } else {
    Pending_[kPendFont].clear();
  }
  SetDirty(kPendFont);
  // The colour slots are dirtied along with the font, so the next text also writes the
  // non-stroking colour again.
  SetDirty(kPendTextColor);
  SetDirty(kPendFillColor);
}

void TPDFPainter::SetTextMode(int32_t mode) {
  // For example, 9 or -1 give 0.
  RenderMode_ = mode >= 0 && mode <= kMaxRenderMode ? mode : 0;
  SetDirty(kPendRenderMode);
}

// Leading is only stored; it writes no operator.
void TPDFPainter::SetTextSpacing(double leading) { Leading_ = leading; }

void TPDFPainter::SetTextScaling(double percent) {
  Scaling_ = percent;
  Pending_[kPendScaling] = NumText(percent) + "Tz";
  SetDirty(kPendScaling);
}

void TPDFPainter::SetTextRise(double rise) {
  Rise_ = rise;
  Pending_[kPendRise] = NumText(rise) + "Ts";
  SetDirty(kPendRise);
}

void TPDFPainter::SetTextWordSpacing(double value) {
  WordSpacing_ = value;
  // Both spacings are rewritten from the stored pair, so setting word spacing keeps the current
  // character spacing.
  Pending_[kPendSpacing] = NumText(CharSpacing_) + "Tc " + NumText(WordSpacing_) + "Tw";
  SetDirty(kPendSpacing);
}

void TPDFPainter::SetTextCharSpacing(double value) {
  CharSpacing_ = value;
  Pending_[kPendSpacing] = NumText(CharSpacing_) + "Tc " + NumText(WordSpacing_) + "Tw";
  SetDirty(kPendSpacing);
}

void TPDFPainter::SetTextAlign(int32_t align) {
  // Out-of-range values give left.
  Alignment_ = static_cast<uint8_t>(align >= 0 && align <= kMaxAlign ? align : kAlignLeft);
}

void TPDFPainter::SetTextUnderline(int32_t kind) {
  // Both 0 and out-of-range values give none.
  UnderlineKind_ = static_cast<uint8_t>(kind >= 1 && kind <= kMaxUnderline ? kind : kUnderlineNone);
}

void TPDFPainter::SetTextHighlight(int32_t kind) {
  HighlightKind_ = static_cast<uint8_t>(kind >= 1 && kind <= kMaxHighlight ? kind : kHighlightNone);
}

void TPDFPainter::SetTextUnderlineDash(double on, double off) {
  UnderlineDashOn_ = on;
  UnderlineDashOff_ = off;
}

void TPDFPainter::SetUnderlineWidth(double width) { UnderlineWidth_ = width; }
void TPDFPainter::SetUnderlineOffset(double offset) { UnderlineOffset_ = offset; }
void TPDFPainter::UseKerning(bool on) { Kerning_ = on; }

void TPDFPainter::ClearTextFormatting() {
  // Resets text colour, spacings, scaling, rise, render mode and the decoration settings. Font,
  // size, kerning, underline width and offset, line style and the stroke slot are kept; the fill
  // slot is only dirtied.
  Pending_[kPendTextColor] = kDefaultTextColor;
  Scaling_ = 100;
  Pending_[kPendScaling] = kDefaultScaling;
  CharSpacing_ = WordSpacing_ = 0;
  Pending_[kPendSpacing] = kClearedSpacing;
  Rise_ = 0;
  Pending_[kPendRise] = kDefaultRise;
  RenderMode_ = 0;
  // The render mode is written from RenderMode_, so dirtying its slot is enough for "0 Tr" to be
  // written.
  for (TPending p : {kPendTextColor, kPendFillColor, kPendScaling, kPendSpacing, kPendRise, kPendRenderMode}) SetDirty(p);
  UnderlineDashOn_ = UnderlineDashOff_ = 0;
  HighlightColor_ = kDefaultHighlightColor;
  UnderlineColor_ = kDefaultUnderlineColor;
  Alignment_ = kAlignLeft;
  Leading_ = 0;
  UnderlineKind_ = kUnderlineNone;
  HighlightKind_ = kHighlightNone;
}

// ---- Text styles ----

TPDFTextStyle TPDFPainter::GetTextStyle() const {
  // The text colour comes from its pending operator text; every other setting comes from the
  // stored values.
  TPDFTextStyle s;
  s.Font = Font_;
  s.Size = FontSize_;
  s.TextColor = Pending_[kPendTextColor];
  s.HighlightColor = HighlightColor_;
  s.UnderlineColor = UnderlineColor_;
  s.Alignment = Alignment_;
  s.UnderlineKind = UnderlineKind_;
  s.HighlightKind = HighlightKind_;
  s.Leading = Leading_;
  s.WordSpacing = WordSpacing_;
  s.CharSpacing = CharSpacing_;
  s.Scaling = Scaling_;
  s.Rise = Rise_;
  s.RenderMode = RenderMode_;
  s.Kerning = Kerning_;
  s.UnderlineDashOn = UnderlineDashOn_;
  s.UnderlineDashOff = UnderlineDashOff_;
  s.UnderlineWidth = UnderlineWidth_;
  s.UnderlineOffset = UnderlineOffset_;
  return s;
}

void TPDFPainter::ApplyTextStyle(const TPDFTextStyle& s) {
  // A style with no font leaves the current font and size in place.
  if (s.Font) SetFont(s.Font, s.Size);
  SetTextColorRaw(s.TextColor);
  // This must come after SetTextColorRaw, which sets the underline colour to the text colour's
  // stroking form; this call then restores the style's own underline colour.
  SetTextUnderlineColorRaw(s.UnderlineColor);
  SetTextHighlightColorRaw(s.HighlightColor);
  SetTextAlign(s.Alignment);
  SetTextUnderline(s.UnderlineKind);
  SetTextHighlight(s.HighlightKind);
  SetTextSpacing(s.Leading);
  // Each spacing setter rebuilds both spacings, so after these two calls the slot holds the
  // style's pair.
  SetTextWordSpacing(s.WordSpacing);
  SetTextCharSpacing(s.CharSpacing);
  SetTextScaling(s.Scaling);
  SetTextRise(s.Rise);
  SetTextMode(s.RenderMode);
  UseKerning(s.Kerning);
  SetTextUnderlineDash(s.UnderlineDashOn, s.UnderlineDashOff);
  // These calls must follow the font, because SetFont resets the underline width and offset.
  SetUnderlineWidth(s.UnderlineWidth);
  SetUnderlineOffset(s.UnderlineOffset);
}
