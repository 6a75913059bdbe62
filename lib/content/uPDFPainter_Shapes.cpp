// Paths, shapes, form XObjects and images.
#include <algorithm>
#include <cmath>

#include "uPDFPainter.h"

namespace {
// One Bézier piece approximates at most a quarter of an ellipse.
constexpr double kMaxArcPiece = 90;
// Sweeps beyond a full turn draw the same figure; longer ones are cut to keep the path small.
constexpr double kMaxArcSweep = 360;

double Radians(double degrees) { return degrees * M_PI / 180; }
}  // namespace

// Even-odd applies only to filling; a stroke alone is always "S".
std::string TPDFPainter::PaintOperator(bool fill, bool stroke, bool evenOdd) const {
  if (fill && stroke) return evenOdd ? "B*" : "B";
  if (fill) return evenOdd ? "f*" : "f";
  if (stroke) return "S";
  // A path must end in a painting operator; "n" ends it without painting.
  return "n";
}

// Only the state the paint uses is written: fill colour when filling, and stroke colour, line
// style and dash when stroking.
void TPDFPainter::WriteShapeState(bool fill, bool stroke) {
  if (stroke) WritePending(kPendStrokeColor);
  if (fill) WritePending(kPendFillColor);
  if (stroke) {
    WritePending(kPendLineStyle);
    WritePending(kPendDash);
  }
}

// ---- Paths ----

void TPDFPainter::AddPathLine(std::string line, double x, double y) {
  // The recorded point is the current point that AddArcToPath and MovePath's callers start from.
  PathLines_.push_back(std::move(line));
  PathX_ = x;
  PathY_ = y;
}

void TPDFPainter::StartPath(double x, double y) {
  // Any path not yet painted is discarded.
  PathLines_.clear();
  PathOpen_ = true;
  AddPathLine(NumText(x) + NumText(y) + "m", x, y);
}

void TPDFPainter::MovePath(double x, double y) {
  // Starts a new subpath and keeps the segments already recorded.
  PathOpen_ = true;
  AddPathLine(NumText(x) + NumText(y) + "m", x, y);
}

void TPDFPainter::AddLineToPath(double x, double y) {
  // A segment needs a current point: without an open path it is dropped.
  if (!PathOpen_) return;
  AddPathLine(NumText(x) + NumText(y) + "l", x, y);
}

void TPDFPainter::AddCurveToPath(double x1, double y1, double x2, double y2, double x3, double y3) {
  if (!PathOpen_) return;
  AddPathLine(NumText(x1) + NumText(y1) + NumText(x2) + NumText(y2) + NumText(x3) + NumText(y3) + "c", x3, y3);
}

void TPDFPainter::ClosePath() {
  // "h" closes the subpath but leaves the recorded current point unchanged.
  if (PathOpen_) PathLines_.push_back("h");
}

// No moveto is written: the curves continue from the current point, which must already be the
// arc's start. Sweeps are clamped to ±360 and split into 90-degree pieces at most: 200 gives 3
// pieces of about 66.7. A zero sweep adds nothing.
void TPDFPainter::AddArcSegments(double cx, double cy, double rx, double ry, double startAngle, double sweepAngle) {
  if (!std::isfinite(sweepAngle) || !std::isfinite(startAngle)) return;
  sweepAngle = std::clamp(sweepAngle, -kMaxArcSweep, kMaxArcSweep);
  int pieces = static_cast<int>(std::ceil(std::fabs(sweepAngle) / kMaxArcPiece));
  double step = pieces > 0 ? sweepAngle / pieces : 0;
  for (int i = 0; i < pieces; ++i) {
    double a0 = Radians(startAngle + step * i), a1 = Radians(startAngle + step * (i + 1));
    // Control-point factor for a circular arc of the piece's angle, about 0.5523 for 90 degrees;
    // the control points lie on the tangents at both ends, scaled by each radius.
    double k = 4.0 / 3.0 * std::tan((a1 - a0) / 4);
    double x0 = cx + rx * std::cos(a0), y0 = cy + ry * std::sin(a0);
    double x3 = cx + rx * std::cos(a1), y3 = cy + ry * std::sin(a1);
    AddCurveToPath(x0 - k * rx * std::sin(a0), y0 + k * ry * std::cos(a0), x3 + k * rx * std::sin(a1),
                   y3 - k * ry * std::cos(a1), x3, y3);
  }
}

void TPDFPainter::AddArcToPath(double radiusX, double radiusY, double startAngle, double sweepAngle) {
  // The current point is taken as the point at startAngle, so the centre is found backwards:
  // current point (10, 0), radius 10 and start 0 give centre (0, 0).
  if (!PathOpen_) MovePath(PathX_, PathY_);
  double a = Radians(startAngle);
  AddArcSegments(PathX_ - radiusX * std::cos(a), PathY_ - radiusY * std::sin(a), radiusX, radiusY, startAngle,
                 sweepAngle);
}

void TPDFPainter::PaintPath(bool fill, bool stroke, bool evenOdd) {
  if (!PathOpen_) return;
  // All four states are written whatever is painted, unlike WriteShapeState.
  WritePending(kPendStrokeColor);
  WritePending(kPendFillColor);
  WritePending(kPendLineStyle);
  WritePending(kPendDash);
  for (const std::string& line : PathLines_) AddLine(line);
  AddLine(PaintOperator(fill, stroke, evenOdd));
  PathLines_.clear();
  PathOpen_ = false;
  // Colour operators written for shapes change the same graphics state that text uses, so text
  // colour is marked to be written again before the next text.
  SetDirty(kPendTextColor);
  Notify();
}

void TPDFPainter::DrawPath(bool fill, bool stroke) { PaintPath(fill, stroke, false); }
void TPDFPainter::DrawPathEvenOdd(bool fill, bool stroke) { PaintPath(fill, stroke, true); }

void TPDFPainter::Clip(bool evenOdd) {
  // Clipping paints nothing, so no pending state is written; "n" ends the path after W or W*.
  if (!PathOpen_) return;
  for (const std::string& line : PathLines_) AddLine(line);
  AddLine(evenOdd ? "W* n" : "W n");
  PathLines_.clear();
  PathOpen_ = false;
  Notify();
}

void TPDFPainter::SetClippingPath() { Clip(false); }
void TPDFPainter::SetClippingPathEvenOdd() { Clip(true); }

// ---- Shapes ----

void TPDFPainter::DrawBox(bool fill, bool stroke, double left, double top, double width, double height) {
  WritePending(kPendStrokeColor);
  WritePending(kPendFillColor);
  WritePending(kPendLineStyle);
  WritePending(kPendDash);
  // "re" takes the lower-left corner: top 100 with height 30 gives y 70.
  AddLine(NumText(left) + NumText(top - height) + NumText(width) + NumText(height) + "re");
  AddLine(PaintOperator(fill, stroke, false));
  SetDirty(kPendTextColor);
  Notify();
}

// A line only strokes, so only stroke state is written and text colour stays clean.
void TPDFPainter::DrawLine(double x1, double y1, double x2, double y2) {
  WritePending(kPendStrokeColor);
  WritePending(kPendLineStyle);
  WritePending(kPendDash);
  AddLine(NumText(x1) + NumText(y1) + "m " + NumText(x2) + NumText(y2) + "l S");
  Notify();
}

void TPDFPainter::DrawRoundedBox(bool fill, bool stroke, double left, double top, double width, double height,
                                 double radius) {
  WritePendingAlways(kPendStrokeColor);
  WritePendingAlways(kPendFillColor);
  WritePendingAlways(kPendLineStyle);
  WritePending(kPendDash);
  // Control points lie radius * kQuarterArc along the edges from each corner's tangent points.
  double bottom = top - height, right = left + width, r = radius, k = radius * kQuarterArc;
  auto curve = [&](double x1, double y1, double x2, double y2, double x3, double y3) {
    AddLine(NumText(x1) + NumText(y1) + NumText(x2) + NumText(y2) + NumText(x3) + NumText(y3) + "c");
  };
  auto line = [&](double x, double y) { AddLine(NumText(x) + NumText(y) + "l"); };
  // The path starts on the left edge above the bottom-left corner and goes counter-clockwise
  // through all four corners; the final line returns to the start, and no "h" is added.
  AddLine(NumText(left) + NumText(bottom + r) + "m");
  curve(left, bottom + r - k, left + r - k, bottom, left + r, bottom);
  line(right - r, bottom);
  curve(right - r + k, bottom, right, bottom + r - k, right, bottom + r);
  line(right, top - r);
  curve(right, top - r + k, right - r + k, top, right - r, top);
  line(left + r, top);
  curve(left + r - k, top, left, top - r + k, left, top - r);
  line(left, bottom + r);
  AddLine(PaintOperator(fill, stroke, false));
  SetDirty(kPendTextColor);
  Notify();
}

void TPDFPainter::DrawCircle(bool fill, bool stroke, double x, double y, double radius) {
  DrawEllipse(fill, stroke, x, y, radius, radius);
}

void TPDFPainter::DrawEllipse(bool fill, bool stroke, double x, double y, double radiusX, double radiusY) {
  WriteShapeState(fill, stroke);
  double kx = radiusX * kQuarterArc, ky = radiusY * kQuarterArc;
  auto curve = [&](double x1, double y1, double x2, double y2, double x3, double y3) {
    AddLine(NumText(x1) + NumText(y1) + NumText(x2) + NumText(y2) + NumText(x3) + NumText(y3) + "c");
  };
  // Four quarter curves run from the leftmost point through the bottom, right and top points, then
  // back to the start.
  AddLine(NumText(x - radiusX) + NumText(y) + "m");
  curve(x - radiusX, y - ky, x - kx, y - radiusY, x, y - radiusY);
  curve(x + kx, y - radiusY, x + radiusX, y - ky, x + radiusX, y);
  curve(x + radiusX, y + ky, x + kx, y + radiusY, x, y + radiusY);
  curve(x - kx, y + radiusY, x - radiusX, y + ky, x - radiusX, y);
  AddLine("h");
  AddLine(PaintOperator(fill, stroke, false));
  SetDirty(kPendTextColor);
  Notify();
}

void TPDFPainter::DrawArc(bool fill, bool stroke, double x, double y, double radius, double startAngle,
                          double endAngle, bool pie, bool close) {
  DrawEllipticArc(fill, stroke, x, y, radius, radius, startAngle, endAngle, pie, close);
}

void TPDFPainter::DrawEllipticArc(bool fill, bool stroke, double x, double y, double radiusX, double radiusY,
                                  double startAngle, double endAngle, bool pie, bool close) {
  if (!std::isfinite(startAngle) || !std::isfinite(endAngle)) return;
  // The arc is a shape of its own: a path the caller is building stays as it was.
  std::vector<std::string> keptLines;
  keptLines.swap(PathLines_);
  bool keptOpen = PathOpen_;
  double keptX = PathX_, keptY = PathY_;

  // The sweep is normalised to [0, 360): start 350 and end 10 give fmod(-340) + 360 = 20.
  // Different angles that are a whole number of turns apart give a full 360.
  double sweep = std::fmod(endAngle - startAngle, 360.0);
  if (sweep < 0) sweep += 360;
  if (sweep == 0 && endAngle != startAngle) sweep = 360;
  double a = Radians(startAngle);
  double sx = x + radiusX * std::cos(a), sy = y + radiusY * std::sin(a);
  // A pie runs from the centre to the arc start, along the arc, and back to the centre.
  if (pie) {
    StartPath(x, y);
    AddLineToPath(sx, sy);
  } else {
    StartPath(sx, sy);
  }
  AddArcSegments(x, y, radiusX, radiusY, startAngle, sweep);
  if (pie) AddLineToPath(x, y);
  if (close) ClosePath();
  PaintPath(fill, stroke, false);

  PathLines_.swap(keptLines);
  PathOpen_ = keptOpen;
  PathX_ = keptX;
  PathY_ = keptY;
}

// ---- Form XObjects and images ----

bool TPDFPainter::DrawCapturedPage(const TPDFCapturedPage& page, double left, double top, double width,
                                   double height) {
  // The negated comparisons also reject NaN sizes.
  if (!(page.Width > 0) || !(page.Height > 0)) return false;
  // Scales that stretch the captured page to the requested box; its offsets are shifted by the
  // same scales.
  double sx = width / page.Width, sy = height / page.Height;
  AddLine("q");
  // Placed at ten times the scale and scaled back by 0.1, so that the placement keeps one
  // more significant digit at the writer's precision.
  AddLine(NumText(sx * 10) + "0 0 " + NumText(sy * 10) + NumText(left - page.XOffset * sx) +
          NumText(top - height - page.YOffset * sy) + "cm");
  AddLine(NumText(0.1) + "0 0 " + NumText(0.1) + "0 0 cm");
  TPDFName name(nullptr, page.ResourceName);
  AddLine(name.ToText() + " Do");
  AddLine("Q");
  Notify();
  return true;
}

bool TPDFPainter::DrawRotatedCapturedPage(const TPDFCapturedPage& page, double left, double top, double width,
                                          double height, double angle) {
  if (!(page.Width > 0) || !(page.Height > 0)) return false;
  AddLine("q");
  // Rotation about the box's top-left corner, inside q/Q so the transform ends with the page.
  AddLine(RotationText(angle) + " " + NumText(left) + NumText(top) + "cm");
  DrawCapturedPage(page, 0, 0, width, height);
  AddLine("Q");
  Notify();
  return true;
}

void TPDFPainter::DrawImage(std::string_view resourceName, bool imageMask, double left, double top, double width,
                            double height) {
  AddLine("q");
  // Inside q ... Q: the colour is gone again after Q, so it stays pending.
  if (imageMask && Dirty_[kPendFillColor] && !Pending_[kPendFillColor].empty()) AddLine(Pending_[kPendFillColor]);
  // The image is painted into the unit square, so this matrix stretches it to width by height with
  // its lower-left corner at (left, top - height).
  AddLine(NumText(width) + "0 0 " + NumText(height) + NumText(left) + NumText(top - height) + "cm");
  TPDFName name(nullptr, std::string(resourceName));
  AddLine(name.ToText() + " Do");
  AddLine("Q");
  Notify();
}

void TPDFPainter::DrawRotatedImage(std::string_view resourceName, bool imageMask, double left, double top,
                                   double width, double height, double angle) {
  AddLine("q");
  // Rotation about the image's top-left corner, undone by the enclosing Q.
  AddLine(RotationText(angle) + " " + NumText(left) + NumText(top) + "cm");
  DrawImage(resourceName, imageMask, 0, 0, width, height);
  AddLine("Q");
  Notify();
}
