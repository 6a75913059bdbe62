// Drawing on the selected page: paths, shapes, line style, colours, graphics state, number
// precision, scale and barcodes.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "TTessoran.h"
#include "uPDFBarcode.h"
#include "uPDFDocument.h"

using namespace tessoran;

namespace {

// Coordinates and sizes beyond this many points mean nothing on a page and would lose every
// decimal when written.
constexpr double kMaxPoints = 1e7;
// Line cap and line join both accept the codes 0 to 2.
constexpr int32_t kMaxLineCap = 2;
constexpr int32_t kMaxLineJoin = 2;
// A bar colour is a 24-bit RGB value, 8 bits for each channel.
constexpr int32_t kMaxBarColor = 0xFFFFFF;
// Each 8-bit channel is divided by this value to give a level from 0 to 1.
constexpr double kColorLevels = 255;
// The text under a barcode: at most this share of the height, a gap of this share of its
// size above it, in this standard font when none is selected (Helvetica).
constexpr double kBarcodeTextShare = 0.2;
constexpr double kBarcodeTextGap = 0.2;
constexpr int32_t kBarcodeFontIndex = 4;

// Draw options of shapes and paths.
constexpr int32_t kDrawOutline = 0;
constexpr int32_t kDrawFill = 1;
constexpr int32_t kDrawFillOutline = 2;

// Returns true only if every value is finite; an empty list passes.
bool Finite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

// A position in points that can be written.
bool Placeable(std::initializer_list<double> values) {
  // The negated comparison also fails for NaN and for infinities, because any comparison with NaN
  // is false.
  for (double v : values)
    if (!(std::fabs(v) <= kMaxPoints)) return false;
  return true;
}

// A length in points above 0 that can be written.
bool Extent(double v) { return v > 0 && v <= kMaxPoints; }

// Option 0 strokes only, 1 fills only and 2 does both. Any other value returns false and leaves
// the flags untouched.
bool PaintFlags(int32_t options, bool& fill, bool& stroke) {
  if (options < kDrawOutline || options > kDrawFillOutline) return false;
  fill = options != kDrawOutline;
  stroke = options != kDrawFill;
  return true;
}

// Graphics states the content has saved ("q") and not restored ("Q"), reading operators only:
// strings, hexadecimal strings and comments are passed over.
int32_t OpenSavedStates(std::string_view content) {
  // A "Q" with no open save is ignored, so the count never goes negative; for example, "Q q q Q"
  // gives 1.
  int32_t open = 0;
  // Whitespace and the PDF delimiter characters end a token.
  auto delimiter = [](char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0' || c == '(' || c == ')' ||
           c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/' || c == '%';
  };
  size_t i = 0;
  while (i < content.size()) {
    const char c = content[i];
    // Parentheses are counted by depth so that nested ones stay inside the string, and a backslash
    // skips the character after it. The ++i after the loop steps past the closing ')'. An
    // unterminated string runs to the end of the content.
    if (c == '(') {
      int depth = 0;
      for (; i < content.size(); ++i) {
        if (content[i] == '\\') {
          ++i;
        } else if (content[i] == '(') {
          ++depth;
        } else if (content[i] == ')' && --depth == 0) {
          break;
        }
      }
      ++i;
    } else if (c == '<' && i + 1 < content.size() && content[i + 1] != '<') {
      const size_t end = content.find('>', i);
      i = end == std::string_view::npos ? content.size() : end + 1;
    } else if (c == '%') {
      const size_t end = content.find_first_of("\r\n", i);
      i = end == std::string_view::npos ? content.size() : end;
    } else if (delimiter(c)) {
      ++i;
    } else {
      size_t end = i;
      while (end < content.size() && !delimiter(content[end])) ++end;
      const std::string_view token = content.substr(i, end - i);
      // Only whole tokens count, so names such as "qq" or "Qx" leave the count alone.
      if (token == "q") ++open;
      if (token == "Q" && open > 0) --open;
      i = end;
    }
  }
  return open;
}

}  // namespace

// Every drawing call goes through Changing with 0 as the fallback. It refuses when no page
// dictionary is current, and otherwise turns the body's bool into 1 or 0.
template <class F>
int32_t TTessoran::PaintOnPage(F&& body) {
  return Changing(0, [&] {
    TPDFPageTree& tree = Doc().PageTree();
    if (!tree.CurrentPageDictionary()) return 0;
    return body(tree.Painter()) ? 1 : 0;
  });
}

// ---- paths ----

int32_t TTessoran::StartPath(double x, double y) {
  // Coordinates are converted from the caller's units to points first. Starting a path needs no
  // open path, unlike the path calls that follow.
  return PaintOnPage([&](TPDFPainter& p) {
    const double px = FromUnitsX(x), py = FromUnitsY(y);
    if (!Placeable({px, py})) return false;
    p.StartPath(px, py);
    return true;
  });
}

int32_t TTessoran::MovePath(double x, double y) {
  return PaintOnPage([&](TPDFPainter& p) {
    const double px = FromUnitsX(x), py = FromUnitsY(y);
    if (!p.PathOpen() || !Placeable({px, py})) return false;
    p.MovePath(px, py);
    return true;
  });
}

int32_t TTessoran::AddLineToPath(double x, double y) {
  return PaintOnPage([&](TPDFPainter& p) {
    const double px = FromUnitsX(x), py = FromUnitsY(y);
    if (!p.PathOpen() || !Placeable({px, py})) return false;
    p.AddLineToPath(px, py);
    return true;
  });
}

int32_t TTessoran::AddCurveToPath(double x1, double y1, double x2, double y2, double x3, double y3) {
  return PaintOnPage([&](TPDFPainter& p) {
    const double a = FromUnitsX(x1), b = FromUnitsY(y1), c = FromUnitsX(x2), d = FromUnitsY(y2);
    const double e = FromUnitsX(x3), f = FromUnitsY(y3);
    if (!p.PathOpen() || !Placeable({a, b, c, d, e, f})) return false;
    p.AddCurveToPath(a, b, c, d, e, f);
    return true;
  });
}

// The radius is the distance from the path's current point to the centre, and the start angle is
// that point's direction from the centre, in degrees. For example, a current point 10 points right
// of the centre gives radius 10 and start angle 0. A current point on the centre gives radius 0,
// which Extent rejects.
int32_t TTessoran::AddArcToPath(double centerX, double centerY, double totalAngle) {
  return PaintOnPage([&](TPDFPainter& p) {
    const double cx = FromUnitsX(centerX), cy = FromUnitsY(centerY);
    if (!p.PathOpen() || !Placeable({cx, cy}) || !Finite({totalAngle})) return false;
    const double dx = p.PathX() - cx, dy = p.PathY() - cy;
    const double radius = std::hypot(dx, dy);
    if (!Extent(radius)) return false;
    p.AddArcToPath(radius, radius, std::atan2(dy, dx) * 180 / M_PI, totalAngle);
    return true;
  });
}

int32_t TTessoran::ClosePath() {
  return PaintOnPage([&](TPDFPainter& p) {
    if (!p.PathOpen()) return false;
    p.ClosePath();
    return true;
  });
}

int32_t TTessoran::DrawPath(int32_t pathOptions) {
  return PaintOnPage([&](TPDFPainter& p) {
    bool fill = false, stroke = false;
    // The path must be open and the option must be one of 0, 1 or 2.
    if (!p.PathOpen() || !PaintFlags(pathOptions, fill, stroke)) return false;
    p.DrawPath(fill, stroke);
    return true;
  });
}

int32_t TTessoran::DrawPathEvenOdd(int32_t pathOptions) {
  return PaintOnPage([&](TPDFPainter& p) {
    bool fill = false, stroke = false;
    if (!p.PathOpen() || !PaintFlags(pathOptions, fill, stroke)) return false;
    p.DrawPathEvenOdd(fill, stroke);
    return true;
  });
}

int32_t TTessoran::SetClippingPath() {
  return PaintOnPage([&](TPDFPainter& p) {
    // Clipping uses the open path, so a call with no path is refused.
    if (!p.PathOpen()) return false;
    p.SetClippingPath();
    return true;
  });
}

int32_t TTessoran::SetClippingPathEvenOdd() {
  return PaintOnPage([&](TPDFPainter& p) {
    if (!p.PathOpen()) return false;
    p.SetClippingPathEvenOdd();
    return true;
  });
}

// ---- shapes ----

int32_t TTessoran::DrawLine(double startX, double startY, double endX, double endY) {
  return PaintOnPage([&](TPDFPainter& p) {
    // A line is drawn on its own and needs no open path.
    const double x1 = FromUnitsX(startX), y1 = FromUnitsY(startY), x2 = FromUnitsX(endX), y2 = FromUnitsY(endY);
    if (!Placeable({x1, y1, x2, y2})) return false;
    p.DrawLine(x1, y1, x2, y2);
    return true;
  });
}

int32_t TTessoran::DrawBox(double left, double top, double width, double height, int32_t drawOptions) {
  return PaintOnPage([&](TPDFPainter& p) {
    // Lengths go through FromUnits and positions through FromUnitsX or FromUnitsY. Extent then
    // refuses a zero or negative width or height.
    const double x = FromUnitsX(left), y = FromUnitsY(top), w = FromUnits(width), h = FromUnits(height);
    bool fill = false, stroke = false;
    if (!PaintFlags(drawOptions, fill, stroke) || !Placeable({x, y}) || !Extent(w) || !Extent(h)) return false;
    p.DrawBox(fill, stroke, x, y, w, h);
    return true;
  });
}

int32_t TTessoran::DrawRoundedBox(double left, double top, double width, double height, double radius,
                                  int32_t drawOptions) {
  return PaintOnPage([&](TPDFPainter& p) {
    const double x = FromUnitsX(left), y = FromUnitsY(top), w = FromUnits(width), h = FromUnits(height);
    double r = FromUnits(radius);
    bool fill = false, stroke = false;
    // A radius of 0 gives square corners. The !(r >= 0) test refuses negative values and NaN.
    if (!PaintFlags(drawOptions, fill, stroke) || !Placeable({x, y}) || !Extent(w) || !Extent(h) || !(r >= 0))
      return false;
    // Corners larger than half a side would cross: the box becomes a pill.
    r = std::min({r, w / 2, h / 2});
    // For example, w = 100, h = 40 and r = 30 clamp r to 20, so the short sides become half
    // circles.
    p.DrawRoundedBox(fill, stroke, x, y, w, h, r);
    return true;
  });
}

int32_t TTessoran::DrawCircle(double x, double y, double radius, int32_t drawOptions) {
  // A circle is an ellipse with equal radii, so it is checked the same way.
  return DrawEllipse(x, y, radius, radius, drawOptions);
}

int32_t TTessoran::DrawEllipse(double x, double y, double radiusX, double radiusY, int32_t drawOptions) {
  return PaintOnPage([&](TPDFPainter& p) {
    const double cx = FromUnitsX(x), cy = FromUnitsY(y), rx = FromUnits(radiusX), ry = FromUnits(radiusY);
    bool fill = false, stroke = false;
    if (!PaintFlags(drawOptions, fill, stroke) || !Placeable({cx, cy}) || !Extent(rx) || !Extent(ry)) return false;
    p.DrawEllipse(fill, stroke, cx, cy, rx, ry);
    return true;
  });
}

int32_t TTessoran::DrawArc(double x, double y, double radius, double startAngle, double endAngle, int32_t pie,
                           int32_t drawOptions) {
  return DrawEllipticArc(x, y, radius, radius, startAngle, endAngle, pie, drawOptions);
}

int32_t TTessoran::DrawEllipticArc(double x, double y, double radiusX, double radiusY, double startAngle,
                                   double endAngle, int32_t pie, int32_t drawOptions) {
  return PaintOnPage([&](TPDFPainter& p) {
    const double cx = FromUnitsX(x), cy = FromUnitsY(y), rx = FromUnits(radiusX), ry = FromUnits(radiusY);
    bool fill = false, stroke = false;
    if (!PaintFlags(drawOptions, fill, stroke) || !Placeable({cx, cy}) || !Extent(rx) || !Extent(ry) ||
        !Finite({startAngle, endAngle}))
      return false;
    // The pie argument is read as a bool, and that value is passed for both of the painter's last
    // two parameters.
    p.DrawEllipticArc(fill, stroke, cx, cy, rx, ry, startAngle, endAngle, pie != 0, pie != 0);
    return true;
  });
}

// ---- line style and colours ----

int32_t TTessoran::SetLineWidth(double width) {
  return PaintOnPage([&](TPDFPainter& p) {
    const double w = FromUnits(width);
    // Unlike Extent, a width of 0 is accepted here.
    if (!(w >= 0 && w <= kMaxPoints)) return false;
    p.SetLineWidth(w);
    return true;
  });
}

int32_t TTessoran::SetLineCap(int32_t lineCap) {
  // Out-of-range codes return 0 before Changing is entered.
  if (lineCap < 0 || lineCap > kMaxLineCap) return 0;
  return PaintOnPage([&](TPDFPainter& p) {
    p.SetLineCap(lineCap);
    return true;
  });
}

int32_t TTessoran::SetLineJoin(int32_t lineJoin) {
  if (lineJoin < 0 || lineJoin > kMaxLineJoin) return 0;
  return PaintOnPage([&](TPDFPainter& p) {
    p.SetLineJoin(lineJoin);
    return true;
  });
}

int32_t TTessoran::SetLineDash(double dashOn, double dashOff) {
  return PaintOnPage([&](TPDFPainter& p) {
    const double on = FromUnits(dashOn), off = FromUnits(dashOff);
    // Each of the two lengths may be 0 but may not be negative, NaN or beyond kMaxPoints.
    if (!(on >= 0 && on <= kMaxPoints) || !(off >= 0 && off <= kMaxPoints)) return false;
    p.SetLineDash(on, off);
    return true;
  });
}

int32_t TTessoran::SetLineColor(double red, double green, double blue) {
  // Only finiteness is checked here; the component values pass to the painter unchanged.
  if (!Finite({red, green, blue})) return 0;
  return PaintOnPage([&](TPDFPainter& p) {
    p.SetLineColor(red, green, blue);
    return true;
  });
}

int32_t TTessoran::SetLineColorCMYK(double c, double m, double y, double k) {
  if (!Finite({c, m, y, k})) return 0;
  return PaintOnPage([&](TPDFPainter& p) {
    p.SetLineColorCMYK(c, m, y, k);
    return true;
  });
}

int32_t TTessoran::SetFillColor(double red, double green, double blue) {
  if (!Finite({red, green, blue})) return 0;
  return PaintOnPage([&](TPDFPainter& p) {
    p.SetFillColor(red, green, blue);
    return true;
  });
}

int32_t TTessoran::SetFillColorCMYK(double c, double m, double y, double k) {
  if (!Finite({c, m, y, k})) return 0;
  return PaintOnPage([&](TPDFPainter& p) {
    p.SetFillColorCMYK(c, m, y, k);
    return true;
  });
}

// ---- graphics state, precision and scale ----

int32_t TTessoran::SaveState() {
  // Every save opened here adds one to the count that LoadState checks.
  return PaintOnPage([&](TPDFPainter& p) {
    p.SaveState();
    return true;
  });
}

int32_t TTessoran::LoadState() {
  return PaintOnPage([&](TPDFPainter& p) {
    // A restore without a save would end the page's content in error.
    if (OpenSavedStates(p.Content()) == 0) return false;
    p.LoadState();
    return true;
  });
}

// The parser and the painter both get the new digit count, so every number written afterwards uses
// it.
int32_t TTessoran::SetPrecision(int32_t digits) {
  if (digits < TPDFPainter::kMinPrecision || digits > TPDFPainter::kMaxPrecision) return 0;
  return Changing(0, [&] {
    Doc().Parser().Precision = digits;
    Doc().PageTree().Painter().SetPrecision(digits);
    return 1;
  });
}

// The entry's unit factor is divided by factor, so a factor of 2 on a unit factor of 1 gives 0.5.
// The new factor and its reciprocal must both be normal numbers, which keeps later unit
// conversions away from zero, subnormal or infinite values. No page is needed, because only the
// entry changes.
int32_t TTessoran::MultiplyScale(double factor) {
  if (!(factor > 0) || !std::isfinite(factor)) return 0;
  const double unitFactor = UnitFactor() / factor;
  if (!std::isnormal(unitFactor) || !std::isnormal(1 / unitFactor)) return 0;
  Entry().UnitFactor = unitFactor;
  return 1;
}

// ---- barcodes ----

int32_t TTessoran::DrawBarcode(double left, double top, double width, double height, const std::string& text,
                               int32_t barColor, int32_t options, int32_t barcodeType) {
  LastError_ = kErrorNone;
  // Every symbology here encodes ASCII only, which reads the same in either host coding.
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      LastError_ = kErrorBarcodeCharacter;
      return 0;
    }
  }
  // Negative options never count as readable. The readable flag is cleared before encoding, so the
  // encoder sees only the options of the symbology.
  const bool readable = options >= 0 && (options & kBarcodeHumanReadable) != 0;
  const TBarcode code = EncodeBarcode(static_cast<TBarcodeType>(barcodeType),
                                      readable ? options & ~kBarcodeHumanReadable : options, text);
  // Each encoder error becomes its own LastError_ code, set before any page is touched.
  switch (code.Error) {
    case TBarcodeError::kNone: break;
    case TBarcodeError::kTypeOption: LastError_ = kErrorBarcodeOption; return 0;
    case TBarcodeError::kCharacter: LastError_ = kErrorBarcodeCharacter; return 0;
    case TBarcodeError::kCheckDigit: LastError_ = kErrorBarcodeCheckDigit; return 0;
  }
  // The colour range is checked only after a successful encoding, and an out-of-range colour
  // returns 0 without an error code.
  if (barColor < 0 || barColor > kMaxBarColor) return 0;
  return PaintOnPage([&](TPDFPainter& p) {
    const double x = FromUnitsX(left), y = FromUnitsY(top), w = FromUnits(width), h = FromUnits(height);
    if (!Placeable({x, y}) || !Extent(w) || !Extent(h)) return false;
    // The text shows in the selected font, else in Helvetica, selected as SetTextSize would.
    if (readable && !CurrentFont() && !AddStandardFont(kBarcodeFontIndex)) return false;
    // The total counts every width, bars and gaps alike, and gives the whole width of the symbol
    // in modules.
    int32_t modules = 0;
    for (int32_t m : code.Widths) modules += m;
    // For example, 0xFF8000 gives red 1, green 128/255 (about 0.502) and blue 0.
    const double red = ((barColor >> 16) & 0xFF) / kColorLevels, green = ((barColor >> 8) & 0xFF) / kColorLevels;
    const double blue = (barColor & 0xFF) / kColorLevels;
    // Inside q ... Q the colour and the scale go again afterwards; bars are placed in whole
    // modules, so that their edges do not suffer from the number precision.
    p.SaveState();
    // The top edge is y and the bottom edge is y - h. The bars start from the bottom unless text
    // is placed there.
    double barsBottom = y - h;
    if (readable) {
      // The caller's text style is kept and then restored, so the font and size used here do not
      // leak out.
      const TPDFTextStyle kept = p.GetTextStyle();
      Doc().PageTree().AddFontResource(*SelectedFont_);
      p.SetFont(SelectedFont_, 1);
      // At size 1 this is the text width per point of size. Dividing w by it gives the largest
      // size that fits the width. For example, h = 50, w = 100 and a unit width of 5 give min(10,
      // 20) = 10.
      const double unitWidth = p.GetTextWidth(code.Text);
      const double size = unitWidth > 0 ? std::min(h * kBarcodeTextShare, w / unitWidth) : h * kBarcodeTextShare;
      p.SetFont(SelectedFont_, size);
      p.ClearTextFormatting();
      p.SetTextColor(red, green, blue);
      p.SetTextAlign(kAlignCenter);
      // The text is centred across the symbol, with its baseline set from the bottom edge by the
      // descent.
      p.DrawText(code.Text, x + w / 2, barsBottom - p.GetTextDescent());
      // The bars start above the text: its ascent minus its descent, plus a gap of 0.2 of the font
      // size.
      barsBottom += p.GetTextAscent() - p.GetTextDescent() + size * kBarcodeTextGap;
      p.ApplyTextStyle(kept);
    }
    p.AddLine(p.NumText(red) + p.NumText(green) + p.NumText(blue) + "rg");
    // This matrix scales x by w/modules and y by the bar height and moves the origin to (x,
    // barsBottom). Each rectangle below is then given in whole modules with a height of 1. For
    // example, w = 100 over 50 modules makes one module 2 points wide.
    p.AddLine(p.NumText(w / modules) + "0 0 " + p.NumText(y - barsBottom) + p.NumText(x) + p.NumText(barsBottom) +
              "cm");
    int32_t at = 0;
    for (size_t i = 0; i < code.Widths.size(); ++i) {
      // Even positions are bars and odd positions are gaps, and the position advances over both.
      if (i % 2 == 0) p.AddLine(std::to_string(at) + " 0 " + std::to_string(code.Widths[i]) + " 1 re");
      at += code.Widths[i];
    }
    // All the rectangles are filled by a single operator.
    p.AddLine("f");
    // Restoring the state drops the bar colour and the matrix.
    p.LoadState();
    return true;
  });
}
