// Text measurement and single lines of text.
#include <cmath>

#include "uPDFPainter.h"

namespace {
// Measures as if every glyph were 0 wide, for layout without a font.
class TZeroWidths final : public TPDFGlyphWidths {
 public:
  int32_t GlyphWidth(unsigned char) const override { return 0; }
};
const TZeroWidths kZeroWidths;

// Render modes 1, 2, 5 and 6 stroke the glyph outlines, so only they need the stroke state.
bool IsStrokingRenderMode(int32_t mode) { return mode == 1 || mode == 2 || mode == 5 || mode == 6; }
}  // namespace

TPDFTextMeasure TPDFPainter::Measure() const {
  // Measures with the font's glyph widths, or zero widths when there is no font, plus the current
  // spacing.
  return TPDFTextMeasure(Font_ ? static_cast<const TPDFGlyphWidths&>(*Font_) : kZeroWidths, TextSpacing());
}

double TPDFPainter::GetTextWidth(std::string_view text) const {
  if (!Font_) return 0;
  return Measure().TextWidth(text);
}

double TPDFPainter::LineWidthOf(std::string_view text) const {
  if (!Font_) return 0;
  return Measure().TextLineWidth(text);
}

// Font metrics are in 1000ths of the font size: ascent 750 at size 12 gives 9.
double TPDFPainter::GetTextAscent() const { return Font_ ? Font_->Ascent * FontSize_ / 1000 : 0; }
double TPDFPainter::GetTextDescent() const { return Font_ ? Font_->Descent * FontSize_ / 1000 : 0; }

double TPDFPainter::GetTextHeight() const {
  // Box top minus box bottom: 900 and -200 at size 10 give 11.
  return Font_ ? (static_cast<double>(Font_->BoxTop) - Font_->BoxBottom) * FontSize_ / 1000 : 0;
}

// Sides 1 to 4 are the glyph box's left, top, right and bottom edges; any other value gives 0.
double TPDFPainter::GetTextBound(int32_t side) const {
  if (!Font_) return 0;
  switch (side) {
    case 1: return Font_->BoxLeft * FontSize_ / 1000;
    case 2: return Font_->BoxTop * FontSize_ / 1000;
    case 3: return Font_->BoxRight * FontSize_ / 1000;
    case 4: return Font_->BoxBottom * FontSize_ / 1000;
    default: return 0;
  }
}

std::string TPDFPainter::ShownText(std::string_view text) const {
  // Composite fonts need their own encoding of the text; other fonts take the bytes as they are.
  if (Font_ && Font_->IsComposite()) return Font_->EncodeText(text);
  return std::string(text);
}

void TPDFPainter::ShowText(std::string_view text, std::string_view op) {
  // Font_ is dereferenced, so callers must have checked that a font is set.
  if (!Font_->Shaper) {
    AddString(ShownText(text), op);
    return;
  }
  // A shaped line is shown as TJ arrays, in the faces and at the rises it needs; the font and
  // rise of the text state are set back afterwards.
  if (op == "'") AddLine("T*");
  std::string_view face = Font_->ResourceName;
  double rise = Rise_;
  for (const TPDFShownRun& run : Font_->Shaper->ShowLine(text)) {
    if (run.Face->ResourceName != face) {
      face = run.Face->ResourceName;
      AddLine(TPDFName(nullptr, TBytes(face)).ToText() + " " + NumText(FontSize_) + "Tf");
    }
    // A run's rise is in 1000ths of the font size and is added to the text state's rise.
    const double runRise = Rise_ + run.Rise * FontSize_ / 1000;
    if (runRise != rise) {
      rise = runRise;
      AddLine(NumText(rise) + "Ts");
    }
    Content_.push_back('[');
    Content_.append(run.Items);
    AddLine("] TJ");
  }
  // Writes the pending font operator again to go back to the painter's own face.
  if (face != Font_->ResourceName) AddLine(Pending_[kPendFont]);
  if (rise != Rise_) AddLine(NumText(Rise_) + "Ts");
}

void TPDFPainter::DrawHighlight(double left, double baseline, double width) {
  // The highlight colour is swapped into the pending fill colour for the box, then the saved fill
  // is put back and marked dirty.
  std::string fill = Pending_[kPendFillColor];
  Pending_[kPendFillColor] = HighlightColor_;
  SetDirty(kPendFillColor);
  // The box spans the glyph box from its top at this baseline and rise, and is widened by 0.5 on
  // each side.
  double top = baseline + GetTextBound(2) + Rise_;
  double height = GetTextHeight();
  if (HighlightKind_ == kHighlightRoundedBox)
    DrawRoundedBox(true, false, left - 0.5, top, width + 1, height, height / 4);
  else
    DrawBox(true, false, left - 0.5, top, width + 1, height);
  Pending_[kPendFillColor] = std::move(fill);
  SetDirty(kPendFillColor);
  SetDirty(kPendTextColor);
}

void TPDFPainter::DrawUnderline(double left, double baseline, double width) {
  std::string stroke = Pending_[kPendStrokeColor];
  std::string dash = Pending_[kPendDash];
  double lineWidth = LineWidth_;
  Pending_[kPendStrokeColor] = UnderlineColor_;
  SetDirty(kPendStrokeColor);
  SetLineWidth(UnderlineWidth_);
  // The dash lengths are multiples of the underline width: on 3 and off 2 at width 0.5 give 1.5
  // and 1. If either is zero, the line is solid.
  if (UnderlineDashOn_ != 0 && UnderlineDashOff_ != 0) {
    SetLineDash(UnderlineDashOn_ * UnderlineWidth_, UnderlineDashOff_ * UnderlineWidth_);
  } else {
    Pending_[kPendDash] = "[] 0 d";
    SetDirty(kPendDash);
  }
  double size = FontSize_, offset = UnderlineOffset_;
  auto rule = [&](double y) { DrawLine(left, y, left + width, y); };
  switch (UnderlineKind_) {
    // Example at size 12 with offset 0: single at baseline - 1.5, double adds baseline - 3,
    // through at baseline + 3.6, and above at ascent + 1.5.
    case kUnderlineSingle: rule(baseline - size * 12.5 / 100 - offset); break;
    case kUnderlineDouble:
      rule(baseline - size * 12.5 / 100 - offset);
      rule(baseline - size * 25 / 100 - 2 * offset);
      break;
    case kUnderlineThrough: rule(baseline + size * 0.3 + offset); break;
    case kUnderlineAbove: rule(baseline + GetTextAscent() + size * 12.5 / 100 + offset); break;
    default: break;
  }
  // Line width, dash and stroke colour are restored and marked dirty so later shapes write them
  // again.
  SetLineWidth(lineWidth);
  Pending_[kPendDash] = std::move(dash);
  SetDirty(kPendDash);
  Pending_[kPendStrokeColor] = std::move(stroke);
  SetDirty(kPendStrokeColor);
}

void TPDFPainter::WriteTextState() {
  WritePending(kPendRenderMode);
  if (IsStrokingRenderMode(RenderMode_)) {
    WritePending(kPendStrokeColor);
    WritePending(kPendLineStyle);
    WritePending(kPendDash);
  }
  WritePending(kPendFont);
  WritePending(kPendTextColor);
  WritePending(kPendScaling);
  WritePending(kPendRise);
  WritePending(kPendSpacing);
}

void TPDFPainter::BeginText() {
  // Text right after another text object continues it.
  if (Content_.size() >= 3 && Content_.compare(Content_.size() - 3, 3, "ET\n") == 0)
    Content_.resize(Content_.size() - 3);
  else
    AddLine("BT");
}

void TPDFPainter::EndText(bool spacingDirty) {
  AddLine("ET");
  // The text operators written before BT now match the stream, so their states are marked clean.
  Dirty_[kPendFont] = Dirty_[kPendTextColor] = Dirty_[kPendScaling] = Dirty_[kPendRise] = false;
  Dirty_[kPendSpacing] = spacingDirty;
}

bool TPDFPainter::DrawText(std::string_view text, double x, double y) {
  if (!Font_) return false;
  double w = 0;
  // The width is measured only when alignment, underline or highlight need it.
  if (UnderlineKind_ || HighlightKind_ || Alignment_ == kAlignCenter || Alignment_ == kAlignRight)
    w = LineWidthOf(text);
  if (Alignment_ == kAlignCenter) x -= w / 2;
  if (Alignment_ == kAlignRight) x -= w;
  if (HighlightKind_) DrawHighlight(x, y, w);
  WriteTextState();
  BeginText();
  AddLine("1 0 0 1 " + NumText(x) + NumText(y) + "Tm");
  // Kerning is skipped for empty text and shaping fonts; otherwise each run between kerned pairs
  // is shown in one TJ array with the pair's kerning value after it.
  if (!Kerning_ || text.empty() || Font_->Shaper) {
    ShowText(text, "Tj");
  } else {
    AddLine("[");
    size_t runStart = 0;
    for (size_t i = 1; i < text.size(); ++i) {
      int32_t k = Font_->GetKerning(static_cast<unsigned char>(text[i - 1]), static_cast<unsigned char>(text[i]));
      if (k == 0) continue;
      AddString(ShownText(text.substr(runStart, i - runStart)), "");
      AddNumber(k);
      runStart = i;
    }
    AddString(ShownText(text.substr(runStart)), "] TJ");
  }
  EndText(false);
  // The end point is where AppendText continues.
  TextEndX_ = x + GetTextWidth(text);
  TextEndY_ = y;
  if (UnderlineKind_) DrawUnderline(x, y, w);
  Notify();
  return true;
}

bool TPDFPainter::AppendText(std::string_view text) {
  uint8_t align = Alignment_;
  // Left alignment is forced so the text starts exactly at the end point; the caller's alignment
  // is restored afterwards.
  Alignment_ = kAlignLeft;
  bool drawn = DrawText(text, TextEndX_, TextEndY_);
  Alignment_ = align;
  return drawn;
}

void TPDFPainter::AppendSpace(double width) { TextEndX_ += width; }

bool TPDFPainter::DrawRotatedText(std::string_view text, double x, double y, double angle) {
  if (!Font_) return false;
  // Text is drawn at the origin of a rotated system; the rotation and then the translation are
  // undone afterwards.
  AddLine(RotationText(angle) + " " + NumText(x) + NumText(y) + "cm");
  DrawText(text, 0, 0);
  AddLine(RotationText(-angle) + " 0 0 cm");
  AddLine("1 0 0 1 " + NumText(-x) + NumText(-y) + "cm");
  Notify();
  return true;
}

namespace {
// The characters of text for the font: bytes, or UTF-8 sequences for a shaping font.
std::vector<std::string_view> CharactersOf(std::string_view text, const TPDFTextMeasure& measure) {
  std::vector<std::string_view> out;
  for (size_t pos = 0; pos < text.size();) {
    // Each character is as long as the measure says: one byte, or a UTF-8 sequence for a shaping
    // font.
    const size_t len = measure.CharLength(text, pos);
    out.push_back(text.substr(pos, len));
    pos += len;
  }
  return out;
}
}  // namespace

bool TPDFPainter::DrawSpacedText(std::string_view text, double x, double y, double pitch) {
  if (!Font_) return false;
  const TPDFTextMeasure measure = Measure();
  const std::vector<std::string_view> chars = CharactersOf(text, measure);
  if (chars.empty()) return true;
  // Characters are placed at a fixed pitch, and the block ends at the far edge of the last one: 4
  // characters at pitch 10 with a last width of 6 give 36.
  const double span = static_cast<double>(chars.size() - 1) * pitch;
  const double w = span + measure.TextLineWidth(chars.back());
  if (Alignment_ == kAlignCenter) x -= w / 2;
  if (Alignment_ == kAlignRight) x -= w;
  if (HighlightKind_) DrawHighlight(x, y, w);
  WriteTextState();
  BeginText();
  for (size_t i = 0; i < chars.size(); ++i) {
    AddLine("1 0 0 1 " + NumText(x + static_cast<double>(i) * pitch) + NumText(y) + "Tm");
    ShowText(chars[i], "Tj");
  }
  EndText(false);
  TextEndX_ = x + span + measure.TextWidth(chars.back());
  TextEndY_ = y;
  if (UnderlineKind_) DrawUnderline(x, y, w);
  Notify();
  return true;
}

bool TPDFPainter::DrawTextArc(std::string_view text, double x, double y, double radius, double angle, bool inside) {
  // The radius must be positive; the negated comparison also rejects NaN.
  if (!Font_ || !(radius > 0)) return false;
  const TPDFTextMeasure measure = Measure();
  const std::vector<std::string_view> chars = CharactersOf(text, measure);
  if (chars.empty()) return true;
  std::vector<double> widths;
  double length = 0;
  for (std::string_view ch : chars) {
    widths.push_back(measure.Width(measure.CharRun(ch)));
    length += widths.back();
  }
  length -= Scaling_ / 100 * CharSpacing_;  // no spacing after the last character
  double along = 0;                         // arc length from the anchor to the current character's start
  if (Alignment_ == kAlignCenter) along = -length / 2;
  if (Alignment_ == kAlignRight) along = -length;
  const double start = angle * M_PI / 180;
  WriteTextState();
  BeginText();
  double endX = x, endY = y;
  for (size_t i = 0; i < chars.size(); ++i) {
    // The character's middle sits on the circle; its baseline runs along the tangent there.
    const double half = widths[i] / 2;
    // Arc length divided by the radius gives the turn to the character's middle. Inside text goes
    // counter-clockwise with its tops towards the centre; outside text goes clockwise with its
    // tops outward.
    const double turn = (along + half) / radius;
    const double theta = inside ? start + turn : start - turn;
    const double dir = inside ? theta + M_PI / 2 : theta - M_PI / 2;
    const double c = std::cos(dir), s = std::sin(dir);
    // The origin is moved back half a width along the baseline so that the character's middle sits
    // on the circle.
    const double ox = x + radius * std::cos(theta) - half * c;
    const double oy = y + radius * std::sin(theta) - half * s;
    // The matrix turns the text space by dir and puts its origin at (ox, oy).
    AddLine(NumText(c) + NumText(s) + NumText(-s) + NumText(c) + NumText(ox) + NumText(oy) + "Tm");
    ShowText(chars[i], "Tj");
    endX = ox + widths[i] * c;
    endY = oy + widths[i] * s;
    along += widths[i];
  }
  EndText(false);
  TextEndX_ = endX;
  TextEndY_ = endY;
  Notify();
  return true;
}
