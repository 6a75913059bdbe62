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
// Gray levels of /DA are written with this many decimals, like its other colours.
constexpr int kGrayDecimals = 3;
// A word made to fit the box width takes at most this share of it, for rounding.
constexpr double kWordFitShare = 0.99;
// Line breaks of multiline values as the text layout takes them.
constexpr std::string_view kBreak = "\r";
// DAColorSpace's text for a separation colour: this prefix, then "/" and the resource name.
constexpr std::string_view kSeparationPrefix = "Separation: /";
// Automatic font sizes start here and shrink to fit (what viewers use); wrapped text shrinks
// in steps down to the smallest size.
constexpr double kAutoSize = 12;
constexpr double kMinAutoSize = 4;
constexpr double kAutoSizeStep = 0.5;
// More comb cells than this are narrower than a glyph on any real form (and a hostile /MaxLen
// would have us draw millions of dividers): such a field is drawn as plain text.
constexpr int32_t kMaxCombCells = 1000;
// The usual selection colour behind the selected options of a list box.
constexpr double kSelection[3] = {0.6, 0.75, 0.86};
// The first option of a list box starts this far below the frame.
constexpr double kListTopPadding = 1;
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


// The inner box of the text, inside the frame and its padding.
struct TTextBox {
  double Left, Top, Width, Height;
};

// The alignment of the lines of text and push button fields by /Q; others are left-aligned.
int32_t LineAlignment(const TPDFAppearanceSpec& look) {
  if (look.FieldType == kFieldPushButton) return kAlignCenter;
  if (look.FieldType != kFieldText) return kAlignLeft;
  return look.Alignment == 1 ? kAlignCenter : look.Alignment == 2 ? kAlignRight : kAlignLeft;
}

// A single-line field shows each line break of its value (CR LF, LF or CR) as a space.
TBytes SingleLine(std::string_view text) {
  TBytes out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i] == '\n' || text[i] == '\r' ? ' ' : text[i]);
  }
  return out;
}

void ClipToBox(TPDFPainter& p, double left, double bottom, double width, double height) {
  if (!(width > 0 && height > 0)) return;
  p.AddLine(p.NumText(left) + p.NumText(bottom) + p.NumText(width) + p.NumText(height) + "re");
  p.AddLine("W n");
}

// The largest automatic size whose font box fits a box of this height, not above kAutoSize.
double SizeForHeight(const TPDFPainter& p, double height) {
  const TPDFFont* font = p.Font();
  const double units = static_cast<double>(font->Ascent) - font->Descent;
  const double perPoint = units > 0 ? units / 1000 : 1;
  return std::min(kAutoSize, height / perPoint);
}

// Automatic size of one line: the largest up to kAutoSize (and the box height) at which the
// text fits the width.
void FitLine(TPDFPainter& p, std::string_view text, const TTextBox& box) {
  double size = SizeForHeight(p, box.Height + kTextPadding);
  p.SetFont(p.Font(), size);
  const double width = p.GetTextWidth(text);
  if (width > box.Width && box.Width > 0) size *= box.Width / width;
  p.SetFont(p.Font(), size);
}

// Automatic size of wrapped text: from kAutoSize down until every line fits the box.
void FitWrapped(TPDFPainter& p, std::string_view text, const TTextBox& box) {
  p.SetFont(p.Font(), kAutoSize);
  FitLongestWord(p, text, box.Width);
  double size = p.FontSize();
  while (size > kMinAutoSize && p.GetWrappedTextHeight(text, kBreak, box.Width) > box.Height) {
    size = std::max(kMinAutoSize, size - kAutoSizeStep);
    p.SetFont(p.Font(), size);
  }
}

// The characters of text as the painter takes them: bytes, or UTF-8 sequences for a shaping font.
std::vector<TBytes> SplitCharacters(const TPDFFont& font, std::string_view text) {
  std::vector<TBytes> out;
  for (size_t i = 0; i < text.size();) {
    size_t n = 1;
    if (font.Utf8Text())
      while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
    out.emplace_back(text.substr(i, n));
    i += n;
  }
  return out;
}

// A comb field: each character centred in its own cell (ISO 32000-1, 12.7.4.3, flag Comb).
void DrawComb(TPDFPainter& p, const std::vector<TBytes>& chars, double cell, double h, bool autoSize,
              const TTextBox& box) {
  if (autoSize) {
    double size = SizeForHeight(p, box.Height + kTextPadding);
    p.SetFont(p.Font(), size);
    double widest = 0;
    for (const TBytes& c : chars) widest = std::max(widest, p.GetTextWidth(c));
    if (widest > cell && widest > 0) p.SetFont(p.Font(), size * cell / widest * kWordFitShare);
  }
  p.SetTextAlign(kAlignCenter);
  const double y = (h - p.GetTextHeight()) / 2 - p.GetTextDescent();
  for (size_t i = 0; i < chars.size(); ++i) p.DrawText(chars[i], cell * (static_cast<double>(i) + 0.5), y);
}

// A list box: the options from the top index on, one a line, the selected ones on a band of
// the selection colour.
void DrawList(TPDFPainter& p, const TPDFAppearanceSpec& look, std::string_view text, double b, double w, double h) {
  std::vector<TBytes> lines;
  for (size_t start = 0;;) {
    const size_t end = text.find('\r', start);
    lines.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  if (look.Options.empty()) return;
  p.SetTextAlign(kAlignLeft);
  const double pitch = p.GetTextHeight();
  if (!(pitch > 0)) return;
  const int32_t first = std::clamp(look.TopIndex, 0, static_cast<int32_t>(lines.size()) - 1);
  double top = h - b - kListTopPadding;
  for (int32_t i = first; i < static_cast<int32_t>(lines.size()) && top > b; ++i, top -= pitch) {
    if (std::find(look.Selected.begin(), look.Selected.end(), i) != look.Selected.end()) {
      p.SetFillColor(kSelection[0], kSelection[1], kSelection[2]);
      p.DrawBox(true, false, b, top, w - 2 * b, pitch);
    }
    p.DrawText(lines[static_cast<size_t>(i)], b + kTextPadding, top - p.GetTextBound(2));
  }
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
  const bool list = look.FieldType == kFieldChoice && (look.Flags & pdfflag::kCombo) == 0;
  const bool comb = textField && look.MaxLen > 0 && look.MaxLen <= kMaxCombCells &&
                    (look.Flags & pdfflag::kComb) != 0 &&
                    (look.Flags & (pdfflag::kMultiline | pdfflag::kPassword | pdfflag::kFileSelect)) == 0;
  std::u32string chars;
  if (list) {
    // The options as the lines of one text, so that they are shown in one font.
    TBytes lines;
    for (size_t i = 0; i < look.Options.size(); ++i) lines += (i ? "\r" : "") + SingleLine(look.Options[i]);
    if (!DecodeUtf8(lines, chars)) return std::nullopt;
  } else if (!DecodeUtf8(multiline ? NormalizedLineEnds(look.Text) : SingleLine(look.Text), chars)) {
    return std::nullopt;
  }
  // A password field never shows its value.
  if (textField && (look.Flags & pdfflag::kPassword) != 0) chars.assign(chars.size(), kPasswordMask);
  // A comb shows as many characters as it has cells.
  if (comb && chars.size() > static_cast<size_t>(look.MaxLen)) chars.resize(static_cast<size_t>(look.MaxLen));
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
  const TPDFFrameInset frame = DrawFieldFrame(painter, look.Frame, look.FieldType, w, h);
  const double b = frame.Inset;
  if (comb && frame.BoxBorder > 0) {
    const double cell = w / look.MaxLen;
    for (int32_t i = 1; i < look.MaxLen; ++i) painter.DrawLine(cell * i, 0, cell * i, h);
  }
  // Text that does not fit is cut at the border, so that it is seen to overflow.
  const double edge = frame.BoxBorder;
  ClipToBox(painter, edge, edge, w - 2 * edge, h - 2 * edge);

  const bool autoSize = look.FontSize == 0;
  painter.SetFont(font, autoSize ? kAutoSize : look.FontSize);
  SetTextColor(painter, look);
  const TTextBox box{b + kTextPadding, h - kTextPadding - b, w - 2 * kTextPadding - 2 * b, h - 2 * kTextPadding - 2 * b};
  if (list) {
    DrawList(painter, look, text, b, w, h);
  } else if (comb) {
    DrawComb(painter, SplitCharacters(*font, text), w / look.MaxLen, h, autoSize, box);
  } else if (multiline) {
    if (autoSize) FitWrapped(painter, text, box);
    painter.SetTextAlign(LineAlignment(look));
    painter.DrawWrappedText(text, kBreak, box.Left, box.Top - painter.GetTextHeight(), box.Width);
  } else {
    if (autoSize) FitLine(painter, text, box);
    const int32_t align = LineAlignment(look);
    painter.SetTextAlign(align);
    const double x = align == kAlignCenter ? w / 2 : align == kAlignRight ? w - kTextPadding - b : box.Left;
    painter.DrawText(text, x, (h - painter.GetTextHeight()) / 2 - painter.GetTextDescent());
  }
  return WrapContent(painter.GetContent());
}
