// The content of a field appearance: rotation, frame, and the text in the /DA font, size and
// colour, on one line or wrapped, at a fixed or fitted size, aligned by /Q.
#include "uPDFAppearance.h"

#include <algorithm>

#include "uPDFFieldType.h"
#include "uPDFNames.h"
#include "uPDFTextUtils.h"
#include "uPDFUnicodeText.h"

using namespace tessoran;

namespace {

// The text keeps this distance from the frame's inner edge on each side.
constexpr double kTextPadding = 2;
// A fitted size starts this much below the box height (twice the padding).
constexpr double kFitMargin = 4;
// Gray levels of /DA are written with this many decimals, like its other colours.
constexpr int kGrayDecimals = 3;
// A word made to fit the box width takes at most this share of it, for rounding.
constexpr double kWordFitShare = 0.99;
// Line breaks of multiline values as the text layout takes them.
constexpr std::string_view kBreak = "\r";
// DAColorSpace's text for a separation colour: this prefix, then "/" and the resource name.
constexpr std::string_view kSeparationPrefix = "Separation: /";
// Shown for each character of a password field's value instead of the character.
constexpr char kPasswordMask = '*';

void SetTextColor(TPDFPainter& p, const TPDFAppearanceSpec& look) {
  const TBytes& cs = look.ColorSpace;
  const double* c = look.Color;
  if (cs == pdfkey::kDeviceRGB)
    p.SetTextColor(c[0], c[1], c[2]);
  else if (cs == pdfkey::kDeviceGray)
    p.SetTextColorRaw(PDFNumberText(c[0], kGrayDecimals) + " g");
  else if (cs == pdfkey::kDeviceCMYK)
    p.SetTextColorCMYK(c[0], c[1], c[2], c[3]);
  else if (cs.compare(0, kSeparationPrefix.size(), kSeparationPrefix) == 0)
    p.SetTextColorSep(cs.substr(kSeparationPrefix.size()), c[0]);
}

// Every line end of a multiline value (CR LF, LF or CR) as the one break the layout knows.
TBytes NormalizedLineEnds(std::string_view text) {
  TBytes out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i] == '\n' ? '\r' : text[i]);
  }
  return out;
}

// "q ... Q" around the drawing unless it already starts and ends so, then the marked content
// of variable text (12.7.3.3).
TBytes WrapContent(TBytes content) {
  auto hasWithin = [](std::string_view part, char c) { return part.find(c) != std::string_view::npos; };
  const std::string_view head = std::string_view(content).substr(0, 3);
  if (!hasWithin(head, 'q')) content.insert(0, "q ");
  const std::string_view tail = std::string_view(content).substr(content.size() >= 3 ? content.size() - 3 : 0);
  if (!hasWithin(tail, 'Q')) content += " Q";
  return "/Tx BMC " + content + " EMC";
}

// A fitted multiline size starts no larger than lets the longest word fit the width: the
// fitting only shrinks to the height, and a word wider than the box would be cut apart.
void FitLongestWord(TPDFPainter& p, std::string_view text, double width) {
  double widest = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of(" \r", start);
    if (end == std::string_view::npos) end = text.size();
    widest = std::max(widest, p.GetTextWidth(text.substr(start, end - start)));
    start = end + 1;
  }
  if (widest > width && width > 0) p.SetFont(p.Font(), p.FontSize() * width / widest * kWordFitShare);
}

}  // namespace

int32_t tessoran::QuarterTurn(int32_t rotation) {
  int32_t turn = rotation % 360;
  if (turn < 0) turn += 360;
  return turn % 90 == 0 ? turn : -1;
}

std::optional<TBytes> tessoran::FieldAppearanceContent(const TPDFAppearanceSpec& look, std::string_view oldContent,
                                                       TPDFUnicodeFont** drawnWith) {
  if (!look.Font) return TBytes(oldContent);
  const bool textField = look.FieldType == kFieldText;
  const bool multiline = textField && (look.Flags & pdfflag::kMultiline) != 0;
  std::u32string chars;
  if (!DecodeUtf8(multiline ? NormalizedLineEnds(look.Text) : look.Text, chars)) return std::nullopt;
  // A password field never shows its value.
  if (textField && (look.Flags & pdfflag::kPassword) != 0) chars.assign(chars.size(), kPasswordMask);
  // The text in the /DA font's codes; else, all of it in an embedded font that has every
  // character, so that the value reads as one text.
  TPDFFont* font = look.Font;
  TBytes text;
  if (!font->EncodeUnicode(chars, text)) {
    TPDFUnicodeFont* shaped = look.Fallback ? look.Fallback->FontFor(chars) : nullptr;
    if (!shaped) return std::nullopt;
    font = &shaped->Font();
    font->EncodeUnicode(chars, text);
    if (drawnWith) *drawnWith = shaped;
  }
  const double width = look.Width;
  const double height = look.Height;
  // Content is drawn upright in the rotated frame; a quarter turn swaps its sides.
  const int32_t turn = QuarterTurn(look.Rotation);
  const bool swapped = turn == 90 || turn == 270;
  const double w = swapped ? height : width;
  const double h = swapped ? width : height;

  TPDFPainter painter;
  painter.SetPrecision(look.Precision);
  if (turn == 90) painter.Rotate(width, 0, 90);
  if (turn == 180) painter.Rotate(width, height, 180);
  if (turn == 270) painter.Rotate(0, height, 270);
  const double b = DrawFieldFrame(painter, look.Frame, look.FieldType, w, h);

  const bool autoSize = look.FontSize == 0;
  double size = autoSize ? h - kFitMargin : look.FontSize;
  if (!(size > 0)) size = 1;
  painter.SetFont(font, size);
  SetTextColor(painter, look);

  int32_t align = kAlignLeft;
  double x = b + kTextPadding;
  if (look.FieldType == kFieldText && look.Alignment == 1) {
    align = kAlignCenter;
    x = w / 2;
  } else if (look.FieldType == kFieldText && look.Alignment == 2) {
    align = kAlignRight;
    x = w - kTextPadding - b;
  } else if (look.FieldType == kFieldPushButton) {
    align = kAlignCenter;
    x = w / 2;
  }
  painter.SetTextAlign(align);

  const double boxLeft = b + kTextPadding;
  const double boxTop = h - kTextPadding - b;
  const double boxWidth = w - 2 * kTextPadding - 2 * b;
  const double boxHeight = h - 2 * kTextPadding - 2 * b;
  if (multiline && !autoSize)
    painter.DrawWrappedText(text, kBreak, boxLeft, boxTop - painter.GetTextHeight(), boxWidth);
  else if (multiline) {
    FitLongestWord(painter, text, boxWidth);
    painter.FitTextBox(text, kTextBoxTop, boxLeft, boxTop, boxWidth, boxHeight, kBreak);
  } else if (autoSize)
    painter.FitTextBox(text, kTextBoxSingleLine + kTextBoxCentered, boxLeft, boxTop, boxWidth, boxHeight, kBreak);
  else
    painter.DrawText(text, x, (h - painter.GetTextHeight()) / 2 - painter.GetTextDescent());
  return WrapContent(painter.GetContent());
}
