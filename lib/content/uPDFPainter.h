// The content-stream writer: builds the text of a PDF content stream (page contents, field
// appearances, form XObjects) from drawing calls.
//
// Graphics and text state are kept as pending operators: a setter only records the operator
// text and marks it dirty, and a drawing operation writes the dirty operators it needs just
// before its own. The painter produces text only; attaching it to a page or an appearance
// stream, and entering resources, is the caller's job. Coordinates are PDF user space (origin
// bottom-left, y upwards); "top" arguments are the y of a box's upper edge.
//
// Text arguments are bytes in the font's encoding and are written as given, except with a
// composite font: there the text is single-byte text and is written through the font's
// EncodeText, so that measuring and showing agree. A font with a shaper (TPDFUnicodeFont)
// takes UTF-8 text in any script and shows it as shaped.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "uPDFCapturedPage.h"
#include "uPDFFont.h"
#include "uPDFTextLayout.h"
#include "uPDFTextStyle.h"

// Word count and paragraph end of a line given to DrawLines (justification needs them).
struct TPDFLineMark {
  int32_t WordCount = 0;
  bool ParagraphEnd = false;
};

enum TPDFTextAlign : uint8_t {
  kAlignLeft = 0,
  kAlignCenter = 1,
  kAlignRight = 2,
  kAlignJustify = 3,           // not the last line nor a line ending a paragraph
  kAlignJustifyAll = 4,        // every line
  kAlignJustifyParagraph = 5,  // every line except those ending a paragraph
};

enum TPDFUnderline : uint8_t {
  kUnderlineNone = 0,
  kUnderlineSingle = 1,
  kUnderlineDouble = 2,
  kUnderlineThrough = 3,
  kUnderlineAbove = 4,
};

enum TPDFHighlight : uint8_t { kHighlightNone = 0, kHighlightBox = 1, kHighlightRoundedBox = 2 };

// Vertical placement of DrawTextBox and FitTextBox; adding kTextBoxSingleLine keeps only the
// first line (and lets FitTextBox also fit the width).
enum TPDFTextBoxMode : int32_t {
  kTextBoxCentered = 0,
  kTextBoxTop = 1,
  kTextBoxBottom = 2,
  kTextBoxSingleLine = 3,
};

class TPDFPainter {
 public:
  // Called with the painter after every drawing operation; the page tree copies the content
  // into the page's drawing stream from here.
  using TChangeNotify = std::function<void(TPDFPainter& painter)>;

  // Digits after the decimal point in written numbers.
  static constexpr int32_t kMinPrecision = 2;
  static constexpr int32_t kMaxPrecision = 8;
  static constexpr int32_t kDefaultPrecision = 4;
  // Bézier control distance of a quarter circle, as a fraction of the radius.
  static constexpr double kQuarterArc = 0.5522847498307935;

  TPDFPainter();

  TChangeNotify OnChange;

  int32_t Precision() const { return Precision_; }
  // Clamped to kMinPrecision..kMaxPrecision.
  void SetPrecision(int32_t digits);

  // ---- Content and state ----
  // Pending texts, text settings and the content back to their defaults, no font, every
  // pending operator dirty; the recorded line width, cap and join and the path stay. Notifies.
  void Reset();
  void AddLine(std::string_view text);
  // The number text (number and one space), no line end.
  void AddNumber(double value);
  // The string text of text, then suffix and a line end.
  void AddString(std::string_view text, std::string_view suffix);
  // The content, ended by a line feed.
  std::string GetContent() const;
  const std::string& Content() const { return Content_; }
  // The content becomes text (with a space appended when it does not end with one).
  void SetContent(std::string_view text);
  void SaveState();
  // Restoring the graphics state also restores colours and line style in the viewer, so every
  // pending operator is dirty afterwards.
  void LoadState();
  void ApplyGraphicsState(std::string_view resourceName);
  // Makes the next drawing operations write the whole pending state again.
  void MarkAllDirty();
  // Rotation by angle degrees about the origin, then translation by (tx, ty).
  void Rotate(double tx, double ty, double angle);
  // A number as written: at most Precision() decimals, cut; no exponent; then one space.
  std::string NumText(double value) const;

  // ---- Colours, line style ----
  void SetFillColor(double r, double g, double b);
  void SetFillColorCMYK(double c, double m, double y, double k);
  void SetFillColorSep(std::string_view colorSpace, double tint);
  void SetFillColorRaw(std::string_view op);
  void SetLineColor(double r, double g, double b);
  void SetLineColorCMYK(double c, double m, double y, double k);
  void SetLineColorSep(std::string_view colorSpace, double tint);
  void SetLineColorRaw(std::string_view op);
  // Text colours also set the underline colour (in its stroking form).
  void SetTextColor(double r, double g, double b);
  void SetTextColorCMYK(double c, double m, double y, double k);
  void SetTextColorSep(std::string_view colorSpace, double tint);
  void SetTextColorRaw(std::string_view op);
  void SetTextHighlightColor(double r, double g, double b);
  void SetTextHighlightColorCMYK(double c, double m, double y, double k);
  void SetTextHighlightColorSep(std::string_view colorSpace, double tint);
  void SetTextHighlightColorRaw(std::string_view op);
  void SetTextUnderlineColor(double r, double g, double b);
  void SetTextUnderlineColorCMYK(double c, double m, double y, double k);
  void SetTextUnderlineColorSep(std::string_view colorSpace, double tint);
  void SetTextUnderlineColorRaw(std::string_view op);
  void SetLineWidth(double width);
  void SetLineCap(int32_t cap);
  void SetLineJoin(int32_t join);
  // Dash of on and off lengths; solid when either is below 0.1.
  void SetLineDash(double on, double off);
  void SetLineDashRaw(std::string_view op);
  double LineWidth() const { return LineWidth_; }

  // ---- Text settings ----
  // A size of 0 or less becomes 1. The font is not owned and must outlive its use here.
  void SetFont(TPDFFont* font, double size);
  TPDFFont* Font() const { return Font_; }
  double FontSize() const { return FontSize_; }
  void SetTextMode(int32_t mode);  // 0..7, others give 0
  void SetTextSpacing(double leading);
  void SetTextScaling(double percent);
  void SetTextRise(double rise);
  void SetTextWordSpacing(double value);
  void SetTextCharSpacing(double value);
  void SetTextAlign(int32_t align);          // TPDFTextAlign, others give left
  void SetTextUnderline(int32_t kind);       // TPDFUnderline, others give none
  void SetTextHighlight(int32_t kind);       // TPDFHighlight, others give none
  void SetTextUnderlineDash(double on, double off);  // in multiples of the underline width
  void SetUnderlineWidth(double width);
  void SetUnderlineOffset(double offset);
  void UseKerning(bool on);
  void ClearTextFormatting();
  uint8_t TextAlign() const { return Alignment_; }
  double Leading() const { return Leading_; }
  double WordSpacing() const { return WordSpacing_; }
  double CharSpacing() const { return CharSpacing_; }
  double Scaling() const { return Scaling_; }
  double Rise() const { return Rise_; }
  int32_t TextMode() const { return RenderMode_; }
  double UnderlineWidth() const { return UnderlineWidth_; }
  double UnderlineOffset() const { return UnderlineOffset_; }
  double TextEndX() const { return TextEndX_; }
  double TextEndY() const { return TextEndY_; }

  // ---- Paths ----
  void StartPath(double x, double y);
  void MovePath(double x, double y);
  void AddLineToPath(double x, double y);
  void AddCurveToPath(double x1, double y1, double x2, double y2, double x3, double y3);
  // An elliptic arc from the current path point, which lies on the ellipse at startAngle,
  // sweeping sweepAngle degrees (counter-clockwise when positive). Starts a path at (0, 0)
  // when none is open.
  void AddArcToPath(double radiusX, double radiusY, double startAngle, double sweepAngle);
  void ClosePath();
  void DrawPath(bool fill, bool stroke);
  void DrawPathEvenOdd(bool fill, bool stroke);
  void SetClippingPath();
  void SetClippingPathEvenOdd();
  bool PathOpen() const { return PathOpen_; }
  double PathX() const { return PathX_; }
  double PathY() const { return PathY_; }

  // ---- Shapes ----
  void DrawBox(bool fill, bool stroke, double left, double top, double width, double height);
  void DrawLine(double x1, double y1, double x2, double y2);
  void DrawRoundedBox(bool fill, bool stroke, double left, double top, double width, double height, double radius);
  void DrawCircle(bool fill, bool stroke, double x, double y, double radius);
  void DrawEllipse(bool fill, bool stroke, double x, double y, double radiusX, double radiusY);
  // Arcs about the centre (x, y) from startAngle to endAngle degrees, counter-clockwise. A
  // pie adds lines to the centre; close closes the path.
  void DrawArc(bool fill, bool stroke, double x, double y, double radius, double startAngle, double endAngle,
               bool pie, bool close);
  void DrawEllipticArc(bool fill, bool stroke, double x, double y, double radiusX, double radiusY, double startAngle,
                       double endAngle, bool pie, bool close);

  // ---- Form XObjects and images (placement only; resources are the caller's) ----
  // False, and nothing written, when the natural size is not positive.
  bool DrawCapturedPage(const TPDFCapturedPage& page, double left, double top, double width, double height);
  // Rotated by angle degrees about the box's top-left corner.
  bool DrawRotatedCapturedPage(const TPDFCapturedPage& page, double left, double top, double width, double height,
                               double angle);
  // imageMask: the image is a stencil mask, painted in the fill colour.
  void DrawImage(std::string_view resourceName, bool imageMask, double left, double top, double width, double height);
  void DrawRotatedImage(std::string_view resourceName, bool imageMask, double left, double top, double width,
                        double height, double angle);

  // ---- Text measurement (0 without a font) ----
  double GetTextWidth(std::string_view text) const;
  double GetTextAscent() const;
  double GetTextDescent() const;
  double GetTextHeight() const;
  // side 1 font box left, 2 top, 3 right, 4 bottom, scaled to the size; 0 for other sides.
  double GetTextBound(int32_t side) const;
  TPDFTextSpacing TextSpacing() const { return {FontSize_, CharSpacing_, WordSpacing_, Scaling_}; }

  // ---- Text drawing ----
  // One line of text with the alignment, highlight, underline and kerning settings. False,
  // and nothing written, without a font.
  bool DrawText(std::string_view text, double x, double y);
  // DrawText rotated by angle degrees about (x, y).
  bool DrawRotatedText(std::string_view text, double x, double y, double angle);
  // DrawText at the text end point, left-aligned.
  bool AppendText(std::string_view text);
  void AppendSpace(double width);
  // One line whose characters start pitch apart (a fixed pitch whatever their widths), with
  // the alignment, highlight and underline settings over the whole span.
  bool DrawSpacedText(std::string_view text, double x, double y, double pitch);
  // Text set along the circle about (x, y) with its baseline on the radius, each character
  // turned to the tangent, in one text object. angle (degrees, counter-clockwise from the
  // positive x axis) is where the text starts, is centred or ends by the alignment (left,
  // centre, right). Outside: read clockwise with the tops outwards (the top of a seal);
  // inside: counter-clockwise with the tops towards the centre (its bottom). No underline or
  // highlight. False, and nothing written, without a font or for a radius not above 0.
  bool DrawTextArc(std::string_view text, double x, double y, double radius, double angle, bool inside);

  // ---- Text layout (uPDFPainter_Layout.cpp) ----
  std::vector<TPDFWrappedLine> WrapText(std::string_view text, std::string_view breakText, double width) const;
  double GetWrappedTextHeight(std::string_view text, std::string_view breakText, double width) const;
  int32_t GetWrappedTextLineCount(std::string_view text, std::string_view breakText, double width) const;
  // The wrapped lines, each followed by separator.
  std::string GetWrappedText(std::string_view text, std::string_view separator, std::string_view breakText,
                             double width) const;
  // Wrapped lines from the first baseline top, aligned inside left..left + width.
  bool DrawWrappedText(std::string_view text, std::string_view breakText, double left, double top, double width);
  // The lines of text cut at separator, anchored at x by the alignment (justified within
  // width when it is above 0).
  bool DrawLines(std::string_view separator, std::string_view text, double x, double y,
                 const std::vector<TPDFLineMark>& marks, double width);
  bool DrawMultiLineText(std::string_view separator, std::string_view text, double x, double y);
  // The lines that fit the box, placed by mode (TPDFTextBoxMode); returns how many.
  int32_t DrawTextBox(std::string_view text, int32_t mode, double left, double top, double width, double height,
                      std::string_view breakText);
  // DrawTextBox at the largest size, not above the current one, at which the text fits; the
  // size is restored afterwards. Each of the two size searches (width for single-line modes,
  // then height) gives up once its pass counter exceeds kFitPasses.
  int32_t FitTextBox(std::string_view text, int32_t mode, double left, double top, double width, double height,
                     std::string_view breakText);
  // The box operations rotated by angle degrees about the box's top-left corner.
  int32_t DrawRotatedTextBox(std::string_view text, int32_t mode, double left, double top, double width, double height,
                             double angle, std::string_view breakText);
  int32_t FitRotatedTextBox(std::string_view text, int32_t mode, double left, double top, double width, double height,
                            double angle, std::string_view breakText);
  static constexpr int kFitPasses = 30;

  // ---- Text styles ----
  TPDFTextStyle GetTextStyle() const;
  void ApplyTextStyle(const TPDFTextStyle& style);

 private:
  enum TPending : int {
    kPendFont,
    kPendTextColor,
    kPendFillColor,
    kPendStrokeColor,
    kPendLineStyle,
    kPendDash,
    kPendScaling,
    kPendRise,
    kPendSpacing,
    kPendRenderMode,
    kPendCount
  };
  struct TBlockLine {
    std::string Text;
    TPDFLineMark Mark;
  };

  void Notify();
  void WritePending(TPending p);
  void WritePendingAlways(TPending p);
  void SetDirty(TPending p) { Dirty_[p] = true; }
  std::string ColorText(double a, double b, double c, std::string_view op) const;
  std::string CMYKText(double c, double m, double y, double k, std::string_view op) const;
  std::string SepText(std::string_view colorSpace, double tint, bool stroking) const;
  void SetNonStroking(std::string_view op);
  void SetTextAndUnderline(std::string op, std::string underline);
  void RebuildLineStyle();
  void AppendNum(std::string& out, double v) const;
  std::string PaintOperator(bool fill, bool stroke, bool evenOdd) const;
  void WriteShapeState(bool fill, bool stroke);
  void AddPathLine(std::string line, double x, double y);
  void PaintPath(bool fill, bool stroke, bool evenOdd);
  void Clip(bool evenOdd);
  void AddArcSegments(double cx, double cy, double rx, double ry, double startAngle, double sweepAngle);
  std::string RotationText(double angle) const;
  std::string ShownText(std::string_view text) const;
  // Shows text at the text position with op ("Tj" or "'"), through the font's shaper when it
  // has one.
  void ShowText(std::string_view text, std::string_view op);
  TPDFTextMeasure Measure() const;
  double LineWidthOf(std::string_view text) const;
  void DrawHighlight(double left, double baseline, double width);
  void DrawUnderline(double left, double baseline, double width);
  void WriteTextState();
  void BeginText();
  void EndText(bool spacingDirty);
  bool DrawBlock(const std::vector<TBlockLine>& lines, double x, double y, double width, bool boxForm);
  std::vector<std::string> SplitLines(std::string_view text, std::string_view separator) const;

  std::string Content_;
  int32_t Precision_ = kDefaultPrecision;
  std::string Pending_[kPendCount];
  bool Dirty_[kPendCount] = {};
  std::string HighlightColor_;
  std::string UnderlineColor_;

  TPDFFont* Font_ = nullptr;
  double FontSize_ = 0;
  uint8_t Alignment_ = kAlignLeft;
  double Leading_ = 0;
  uint8_t UnderlineKind_ = kUnderlineNone;
  uint8_t HighlightKind_ = kHighlightNone;
  double WordSpacing_ = 0;
  double CharSpacing_ = 0;
  double Scaling_ = 100;
  double Rise_ = 0;
  int32_t RenderMode_ = 0;
  bool Kerning_ = false;
  double TextEndX_ = 0;
  double TextEndY_ = 0;

  std::vector<std::string> PathLines_;
  bool PathOpen_ = false;
  double PathX_ = 0;
  double PathY_ = 0;
  double LineWidth_ = 1;
  int32_t LineCap_ = 0;
  int32_t LineJoin_ = 0;
  double UnderlineDashOn_ = 0;
  double UnderlineDashOff_ = 0;
  double UnderlineWidth_ = 0;
  double UnderlineOffset_ = 0;
};
