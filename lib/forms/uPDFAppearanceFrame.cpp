// The frame of a field appearance: background, border in the style of /BS /S and its inset.
#include <algorithm>

#include "uPDFAppearance.h"
#include "uPDFFieldType.h"
#include "uPDFNames.h"

namespace {

// A beveled or inset border is three border widths deep: the border and a bevel of twice it.
constexpr double kBevelDepth = 3;
// The bevel shade of a beveled border: an RGB background darkened, a CMYK one halved.
constexpr double kShadeRGB = 0.7;
constexpr double kShadeCMYK = 0.5;
// A text field's text keeps this many border widths from the rectangle's edges.
constexpr double kTextBorderInset = 2;
// The two bevels of an inset border.
constexpr double kInsetUpperLeft = 0.5;
constexpr double kInsetLowerRight = 0.7;

enum class TColorUse { Stroke, Fill };

// A colour array of 1 (gray, or a tint of the separation colour space), 3 (RGB) or 4 (CMYK)
// items; other counts set nothing.
void SetFrameColor(TPDFPainter& p, const std::vector<double>& c, const TBytes& separation, TColorUse use) {
  const bool stroke = use == TColorUse::Stroke;
  switch (c.size()) {
    case 1:
      if (!separation.empty())
        stroke ? p.SetLineColorSep(separation, c[0]) : p.SetFillColorSep(separation, c[0]);
      else
        stroke ? p.SetLineColor(c[0], c[0], c[0]) : p.SetFillColor(c[0], c[0], c[0]);
      break;
    case 3: stroke ? p.SetLineColor(c[0], c[1], c[2]) : p.SetFillColor(c[0], c[1], c[2]); break;
    case 4: stroke ? p.SetLineColorCMYK(c[0], c[1], c[2], c[3]) : p.SetFillColorCMYK(c[0], c[1], c[2], c[3]); break;
    default: break;
  }
}

// The darker colour of a beveled border's lower-right bevel, from the background: an RGB
// background darkened, a CMYK one halved. Without a usable background the frame is white and
// shaded like a gray level; a separation tint is halved like CMYK.
void SetShadeColor(TPDFPainter& p, const TPDFFrameStyle& frame) {
  const std::vector<double> white = {1};
  const std::vector<double>& bg = frame.Background ? *frame.Background : white;
  if (bg.size() == 4 && bg[3] > 0) {
    p.SetFillColorCMYK(bg[0] * kShadeCMYK, bg[1] * kShadeCMYK, bg[2] * kShadeCMYK, bg[3] * kShadeCMYK);
  } else if (bg.size() == 3 || bg.size() == 4) {
    p.SetFillColor(bg[0] * kShadeRGB, bg[1] * kShadeRGB, bg[2] * kShadeRGB);
  } else if (bg.size() == 1 && frame.Background && !frame.BackgroundColorSpace.empty()) {
    p.SetFillColorSep(frame.BackgroundColorSpace, bg[0] * kShadeCMYK);
  } else {
    const double g = (bg.size() == 1 ? bg[0] : 1) * kShadeRGB;
    p.SetFillColor(g, g, g);
  }
}

void UpperLeftBevel(TPDFPainter& p, double w, double width, double height) {
  p.StartPath(w, height - w);
  p.AddLineToPath(width - w, height - w);
  p.AddLineToPath(width - 2 * w, height - 2 * w);
  p.AddLineToPath(2 * w, height - 2 * w);
  p.AddLineToPath(2 * w, 2 * w);
  p.AddLineToPath(w, w);
  p.ClosePath();
  p.DrawPath(true, false);
}

void LowerRightBevel(TPDFPainter& p, double w, double width, double height) {
  p.StartPath(w, w);
  p.AddLineToPath(2 * w, 2 * w);
  p.AddLineToPath(width - 2 * w, 2 * w);
  p.AddLineToPath(width - 2 * w, height - 2 * w);
  p.AddLineToPath(width - w, height - w);
  p.AddLineToPath(width - w, w);
  p.ClosePath();
  p.DrawPath(true, false);
}

}  // namespace

TPDFFrameInset tessoran::DrawFieldFrame(TPDFPainter& painter, const TPDFFrameStyle& frame, uint8_t fieldType,
                                        double width, double height) {
  painter.SetFillColor(1, 1, 1);
  painter.SetLineColor(0, 0, 0);
  painter.SetLineWidth(1);
  TPDFFrameInset inset;
  double w = 0;
  TBytes style;
  // An empty colour array is transparent (ISO 32000-1, 12.5.6.19): no border, no background.
  const bool transparentBorder = frame.BorderColor && frame.BorderColor->empty();
  const bool background = frame.Background && !frame.Background->empty();
  if (frame.BorderColor && !transparentBorder) {
    w = 1;
    style = pdfkey::kBorderSolid;
    SetFrameColor(painter, *frame.BorderColor, frame.BorderColorSpace, TColorUse::Stroke);
  }
  if (background) {
    SetFrameColor(painter, *frame.Background, frame.BackgroundColorSpace, TColorUse::Fill);
    painter.DrawBox(true, false, 0, height, width, height);
  }
  if (frame.HasBorderStyle && !transparentBorder) {
    if (frame.BorderWidth) w = *frame.BorderWidth;
    painter.SetLineWidth(w);
    if (!frame.BorderStyle.empty()) style = frame.BorderStyle;
  }
  if (w <= 0) return inset;
  double& b = inset.Inset;
  b = w;
  const double h = w / 2;
  // The box is filled only with a background of its own; without one the page shows through.
  if (style == pdfkey::kBorderSolid) {
    painter.DrawBox(background, true, h, height - h, width - w, height - w);
    inset.BoxBorder = w;
  } else if (style == pdfkey::kBorderDashed) {
    if (frame.Dash) painter.SetLineDash(frame.Dash->first, frame.Dash->second);
    painter.DrawBox(false, true, h, height - h, width - w, height - w);
    inset.BoxBorder = w;
  } else if (style == pdfkey::kBorderUnderline) {
    painter.DrawLine(0, h, width, h);
  } else if (style == pdfkey::kBorderBeveled) {
    b = kBevelDepth * w;
    painter.DrawBox(background, true, h, height - h, width - w, height - w);
    painter.SetFillColor(1, 1, 1);
    UpperLeftBevel(painter, w, width, height);
    SetShadeColor(painter, frame);
    LowerRightBevel(painter, w, width, height);
    inset.BoxBorder = w;
  } else if (style == pdfkey::kBorderInset) {
    b = kBevelDepth * w;
    painter.DrawBox(background, true, h, height - h, width - w, height - w);
    painter.SetFillColor(kInsetUpperLeft, kInsetUpperLeft, kInsetUpperLeft);
    UpperLeftBevel(painter, w, width, height);
    painter.SetFillColor(kInsetLowerRight, kInsetLowerRight, kInsetLowerRight);
    LowerRightBevel(painter, w, width, height);
    inset.BoxBorder = w;
  }
  // Text stays clear of a text field's border by twice its width, as viewers place it.
  if (fieldType == kFieldText) b = std::max(b, kTextBorderInset * w);
  return inset;
}
