// Text layout: wrapped text, blocks of lines, text boxes and boxes fitted by font size.
#include <algorithm>
#include <cmath>

#include "uPDFPainter.h"

using namespace tessoran;

namespace {

// Separator for the kept lines in DrawTextBox; it is also passed as the break text to
// GetWrappedTextHeight and as the separator to DrawLines.
constexpr std::string_view kCRLF = "\r\n";
// The font-size searches stop refining once the step falls below this.
constexpr double kFitFinestStep = 0.009;
// The first step of the font-size search in FitTextBox. Each refinement divides the step by ten,
// giving 10, 1, 0.1 and 0.01; the next step, 0.001, is below kFitFinestStep, so sizes are found to
// 0.01.
constexpr double kFitFirstStep = 10;

// Lines of text cut at CR, LF or CR LF; a line end at the very end starts no further line.
std::vector<std::string> SplitAtLineEnds(std::string_view text) {
  // Empty input gives no lines at all. For example, "a\r\nb\n" gives "a" and "b", and "\n\n" gives
  // two empty lines.
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    out.emplace_back(text.substr(start, i - start));
    // A CR directly followed by LF is one line end, so no empty line is produced between them.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // Text after the last line end forms a final line.
  if (start < text.size()) out.emplace_back(text.substr(start));
  return out;
}

}  // namespace

std::vector<TPDFWrappedLine> TPDFPainter::WrapText(std::string_view text, std::string_view breakText,
                                                   double width) const {
  // Measure() falls back to zero glyph widths when there is no font, so wrapping still runs.
  return ::WrapText(text, breakText, width, Measure());
}

double TPDFPainter::GetWrappedTextHeight(std::string_view text, std::string_view breakText, double width) const {
  size_t n = WrapText(text, breakText, width).size();
  if (n == 0) return 0;
  // n lines of text height plus n - 1 leadings. For example, 3 lines of height 12 with leading 2
  // give 36 + 4 = 40.
  return static_cast<double>(n) * GetTextHeight() + static_cast<double>(n - 1) * Leading_;
}

int32_t TPDFPainter::GetWrappedTextLineCount(std::string_view text, std::string_view breakText, double width) const {
  return static_cast<int32_t>(WrapText(text, breakText, width).size());
}

// The separator follows every line, including the last: the lines "a" and "b" with "|" give
// "a|b|".
std::string TPDFPainter::GetWrappedText(std::string_view text, std::string_view separator,
                                        std::string_view breakText, double width) const {
  std::string out;
  for (const TPDFWrappedLine& line : WrapText(text, breakText, width)) {
    out += line.Text;
    out.append(separator);
  }
  return out;
}

// An empty separator keeps the whole text as one line. Otherwise there is always at least one
// element, and a trailing separator gives an empty last line: "a,b," with "," gives "a", "b" and
// "".
std::vector<std::string> TPDFPainter::SplitLines(std::string_view text, std::string_view separator) const {
  std::vector<std::string> lines;
  if (separator.empty()) {
    lines.emplace_back(text);
    return lines;
  }
  size_t start = 0, p;
  while ((p = text.find(separator, start)) != std::string_view::npos) {
    lines.emplace_back(text.substr(start, p - start));
    start = p + separator.size();
  }
  lines.emplace_back(text.substr(start));
  return lines;
}

// Draws lines from the first baseline y downwards. boxForm: x is the left edge of a box of
// the given width (DrawWrappedText); otherwise x is the anchor point that the alignment refers
// to (DrawLines).
bool TPDFPainter::DrawBlock(const std::vector<TBlockLine>& lines, double x, double y, double width, bool boxForm) {
  // Without a font or lines, nothing is written and the result is false.
  if (!Font_ || lines.empty()) return false;
  // Distance from one baseline to the next.
  const double pitch = GetTextHeight() + Leading_;
  const size_t n = lines.size();
  const uint8_t align = Alignment_;
  // Lines that justification will stretch to the full width; highlights and underlines use the
  // full width for them. Justify leaves out the last line and paragraph ends, JustifyAll takes
  // every line, and JustifyParagraph leaves out only paragraph ends.
  auto fullWidth = [&](size_t i) {
    const TPDFLineMark& m = lines[i].Mark;
    return (align == kAlignJustify && i + 1 != n && !m.ParagraphEnd) || align == kAlignJustifyAll ||
           (align == kAlignJustifyParagraph && !m.ParagraphEnd);
  };
  std::vector<double> used(n), leftEdge(n);
  for (size_t i = 0; i < n; ++i) {
    used[i] = fullWidth(i) ? width : LineWidthOf(lines[i].Text);
    leftEdge[i] = x;
    // Example with x 10, width 100 and used 60: box form centres at 10 + 20 = 30; anchor form
    // centres on x at 10 - 30 = -20.
    if (align == kAlignCenter) leftEdge[i] = boxForm ? x + (width - used[i]) / 2 : x - used[i] / 2;
    if (align == kAlignRight) leftEdge[i] = boxForm ? x + width - used[i] : x - used[i];
  }

  // Highlights are painted before the text so the glyphs appear on top of them.
  if (HighlightKind_)
    for (size_t i = 0; i < n; ++i)
      if (!lines[i].Text.empty()) DrawHighlight(leftEdge[i], y - static_cast<double>(i) * pitch, used[i]);

  WriteTextState();
  BeginText();
  // Centred and right-aligned lines each get their own text matrix at their left edge and are
  // never justified.
  if (align == kAlignCenter || align == kAlignRight) {
    for (size_t i = 0; i < n; ++i) {
      AddLine("1 0 0 1 " + NumText(leftEdge[i]) + NumText(y - static_cast<double>(i) * pitch) + "Tm");
      ShowText(lines[i].Text, "Tj");
    }
  } else {
    // The matrix starts one pitch above the first baseline because the ' operator moves down by TL
    // before showing each line, so the first line lands on y.
    AddLine("1 0 0 1 " + NumText(x) + NumText(y + pitch) + "Tm");
    AddLine(NumText(pitch) + "TL");
    // Tw and Tc are scaled horizontally by Tz, so extra space is divided by this fraction to get
    // the wanted width in user units.
    const double s = Scaling_ / 100;
    double lastTw = WordSpacing_, lastTc = CharSpacing_;
    for (size_t i = 0; i < n; ++i) {
      const TBlockLine& line = lines[i];
      double tw = WordSpacing_, tc = CharSpacing_;
      // Unlike fullWidth, this needs a positive width, except for kAlignJustify in box form.
      bool justify = (align == kAlignJustify && (boxForm || width > 0) && i + 1 != n && !line.Mark.ParagraphEnd) ||
                     (align == kAlignJustifyAll && width > 0) ||
                     (align == kAlignJustifyParagraph && width > 0 && !line.Mark.ParagraphEnd);
      if (justify) {
        // Several words share the extra space across their gaps through Tw; a single word spreads
        // it between its characters through Tc. Example: extra 10, 3 words and scaling 100 add 5
        // to Tw.
        double extra = width - LineWidthOf(line.Text);
        if (line.Mark.WordCount > 1)
          tw += extra / (line.Mark.WordCount - 1) / s;
        else if (line.Mark.WordCount == 1 && line.Text.size() > 1)
          tc += extra / static_cast<double>(line.Text.size() - 1) / s;
      }
      // Tw and Tc are written only when they change, starting from the current state, so
      // unjustified lines emit nothing extra.
      if (tw != lastTw) {
        AddLine(NumText(tw) + "Tw");
        lastTw = tw;
      }
      if (tc != lastTc) {
        AddLine(NumText(tc) + "Tc");
        lastTc = tc;
      }
      ShowText(line.Text, "'");
    }
  }
  // For the two full-justify modes the spacing state stays marked dirty, so the next text writes
  // it again.
  EndText(align == kAlignJustifyAll || align == kAlignJustifyParagraph);

  // Underlines follow ET and use the same left edges and widths as the highlights.
  if (UnderlineKind_)
    for (size_t i = 0; i < n; ++i)
      if (!lines[i].Text.empty()) DrawUnderline(leftEdge[i], y - static_cast<double>(i) * pitch, used[i]);
  Notify();
  return true;
}

// left is the box's left edge, and top is passed on as the first baseline.
bool TPDFPainter::DrawWrappedText(std::string_view text, std::string_view breakText, double left, double top,
                                  double width) {
  if (!Font_) return false;
  std::vector<TBlockLine> lines;
  for (TPDFWrappedLine& w : WrapText(text, breakText, width))
    lines.push_back({std::move(w.Text), {w.WordCount, w.ParagraphEnd}});
  return DrawBlock(lines, left, top, width, true);
}

// Marks are matched to lines by index; lines beyond the marks get a default mark.
bool TPDFPainter::DrawLines(std::string_view separator, std::string_view text, double x, double y,
                            const std::vector<TPDFLineMark>& marks, double width) {
  if (!Font_) return false;
  std::vector<TBlockLine> lines;
  std::vector<std::string> texts = SplitLines(text, separator);
  for (size_t i = 0; i < texts.size(); ++i)
    lines.push_back({std::move(texts[i]), i < marks.size() ? marks[i] : TPDFLineMark{}});
  return DrawBlock(lines, x, y, width, false);
}

bool TPDFPainter::DrawMultiLineText(std::string_view separator, std::string_view text, double x, double y) {
  // With width 0 and anchor form, no line is justified.
  return DrawLines(separator, text, x, y, {}, 0);
}

int32_t TPDFPainter::DrawTextBox(std::string_view text, int32_t mode, double left, double top, double width,
                                 double height, std::string_view breakText) {
  if (!Font_) return 0;
  // Single-line modes are kTextBoxSingleLine plus a placement offset; any placement out of range
  // falls back to centred.
  bool single = mode >= kTextBoxSingleLine && mode <= kTextBoxSingleLine + kTextBoxBottom;
  int32_t placement = single ? mode - kTextBoxSingleLine : mode;
  if (placement < kTextBoxCentered || placement > kTextBoxBottom) placement = kTextBoxCentered;

  std::vector<TPDFWrappedLine> wrapped = WrapText(text, breakText, width);
  std::vector<TPDFLineMark> marks;
  std::string joined;
  for (size_t i = 0; i < wrapped.size(); ++i) {
    marks.push_back({wrapped[i].WordCount, wrapped[i].ParagraphEnd});
    // Lines are joined with CR and split again, so an empty last wrapped line disappears, and any
    // CR or LF inside a line also cuts it.
    if (i > 0) joined.push_back('\r');
    joined += wrapped[i].Text;
  }
  std::vector<std::string> lines = SplitAtLineEnds(joined);

  const double textHeight = GetTextHeight();
  const size_t wrappedCount = wrapped.size();
  double wrappedHeight =
      wrappedCount == 0 ? 0 : static_cast<double>(wrappedCount) * textHeight + static_cast<double>(wrappedCount - 1) * Leading_;
  // Lines are cut only when the wrapped text is taller than the box, or in single-line mode.
  if (wrappedHeight > height || single) {
    double pitch = textHeight + Leading_;
    double fit = 0;  // lines that fit the height
    if (pitch > 0 && height > 0) {
      // This counts how many pitches fit, plus one more line if its text height still fits. With
      // text height 10, leading 2 and height 34: floor(34 / 12) = 2, and 34 >= 10 + 24, so fit is
      // 3 (3 lines need 30 + 4).
      fit = std::floor(std::min(height / pitch, static_cast<double>(lines.size()) + 1));
      if (height >= textHeight + fit * pitch) fit += 1;
    }
    size_t keep;
    if (single) {
      keep = std::min<size_t>(lines.size(), 1);
    } else {
      // The surplus over the lines that fit goes, at least one line.
      size_t fitting = static_cast<size_t>(fit);
      size_t surplus = lines.size() > fitting ? lines.size() - fitting : 0;
      // At least one line is dropped even when the count says all fit: 5 lines with fit 3 keep 3,
      // and 5 lines with fit 5 keep 4.
      keep = lines.size() - std::min(lines.size(), std::max<size_t>(surplus, 1));
    }
    lines.resize(keep);
  }
  while (lines.size() >= 2 && lines.back().empty()) lines.pop_back();

  std::string kept;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) kept += kCRLF;
    kept += lines[i];
  }
  if (!kept.empty()) {
    // The height is measured by wrapping the kept text again, with CRLF as the break text.
    double keptHeight = GetWrappedTextHeight(kept, kCRLF, width);
    // The glyph box top above the baseline; subtracting it makes the top of the box of the first
    // line meet the placement edge.
    double boxTop = GetTextBound(2);
    double baseline;
    // Example with top 100, height 50, kept height 20 and box top 8: top gives 92, bottom gives
    // 100 - 50 + 20 - 8 = 62, and centred gives 100 - 15 - 8 = 77.
    if (placement == kTextBoxTop)
      baseline = top - boxTop;
    else if (placement == kTextBoxBottom)
      baseline = top - height + keptHeight - boxTop;
    else
      baseline = top - (height - keptHeight) / 2 - boxTop;
    // DrawLines uses anchor form, so the box edge is turned into the alignment's anchor point.
    double anchor = left;
    if (Alignment_ == kAlignCenter) anchor = left + width / 2;
    if (Alignment_ == kAlignRight) anchor = left + width;
    DrawLines(kCRLF, kept, anchor, baseline, marks, width);
  }
  // Returns the number of kept lines, which can be 1 even when nothing was drawn.
  return static_cast<int32_t>(lines.size());
}

int32_t TPDFPainter::FitTextBox(std::string_view text, int32_t mode, double left, double top, double width,
                                double height, std::string_view breakText) {
  if (!Font_) return 0;
  TPDFFont* font = Font_;
  const double startSize = FontSize_;
  // The starting size and these underline settings are put back after drawing.
  const double keptUnderlineWidth = UnderlineWidth_, keptUnderlineOffset = UnderlineOffset_;
  const bool single = mode >= kTextBoxSingleLine && mode <= kTextBoxSingleLine + kTextBoxBottom;
  double f = startSize;

  // Steps the size down by g while the text is too big, then back up by g and on with g / 10,
  // never above cap. Stops when the step is finer than needed or after kFitPasses passes.
  auto search = [&](double cap, auto tooBig) {
    // Trace for start size 12, fitting at 7.3: 12 is too big, so 2; 2 fits, so back to 12 with
    // step 1; the size goes down to 7, then up to 8 with step 0.1; down to 7.3, then up to 7.4
    // with step 0.01; down until it fits; the next step would be too fine, so the loop stops.
    double g = kFitFirstStep;
    for (int pass = 1;; ++pass) {
      bool over = tooBig();
      if (over) {
        // The step is shrunk so the size never goes below zero: f 4 with g 10 gives g 1 and f 3.
        if (f - g < 0) g = f / 4;
        f -= g;
        SetFont(font, f);
      }
      if (!over || pass > kFitPasses) {
        if (g / 10 >= kFitFinestStep) {
          f = std::min(f + g, cap);
          SetFont(font, f);
          g /= 10;
        } else if (!over) {
          break;  // nothing changes on any further pass
        }
      }
      if (g < kFitFinestStep || pass > kFitPasses) break;
    }
  };
  // A single line first limits its width, up to the starting size. The height search then starts
  // from, and is capped at, that result, so the size never grows.
  if (single) search(startSize, [&] { return GetTextWidth(text) > width; });
  search(f, [&] {
    return (single ? GetTextHeight() : GetWrappedTextHeight(text, breakText, width)) > height;
  });

  SetFont(font, f);
  // The single-line offset is removed, so DrawTextBox lays the text out as a box of wrapped lines
  // at the size found.
  int32_t drawn = DrawTextBox(text, single ? mode - kTextBoxSingleLine : mode, left, top, width, height, breakText);
  SetFont(font, startSize);
  UnderlineWidth_ = keptUnderlineWidth;
  UnderlineOffset_ = keptUnderlineOffset;
  return drawn;
}

int32_t TPDFPainter::DrawRotatedTextBox(std::string_view text, int32_t mode, double left, double top, double width,
                                        double height, double angle, std::string_view breakText) {
  if (!Font_) return 0;
  // The box is drawn at the origin after translating and rotating; both transforms are then undone
  // in reverse order, with no q/Q.
  AddLine("1 0 0 1 " + NumText(left) + NumText(top) + "cm");
  AddLine(RotationText(angle) + " 0 0 cm");
  int32_t drawn = DrawTextBox(text, mode, 0, 0, width, height, breakText);
  AddLine(RotationText(-angle) + " 0 0 cm");
  AddLine("1 0 0 1 " + NumText(-left) + NumText(-top) + "cm");
  Notify();
  return drawn;
}

int32_t TPDFPainter::FitRotatedTextBox(std::string_view text, int32_t mode, double left, double top, double width,
                                       double height, double angle, std::string_view breakText) {
  if (!Font_) return 0;
  AddLine("1 0 0 1 " + NumText(left) + NumText(top) + "cm");
  AddLine(RotationText(angle) + " 0 0 cm");
  int32_t drawn = FitTextBox(text, mode, 0, 0, width, height, breakText);
  AddLine(RotationText(-angle) + " 0 0 cm");
  AddLine("1 0 0 1 " + NumText(-left) + NumText(-top) + "cm");
  Notify();
  return drawn;
}
