// Measurement units and origin corner of the selected document, and the conversions every
// method that takes or returns coordinates uses.
#include <cmath>

#include "TTessoran.h"
#include "uPDFDocument.h"

namespace {

constexpr double kMillimetresPerPoint = 25.4 / 72;
constexpr double kInchesPerPoint = 1.0 / 72;

}  // namespace

int32_t TTessoran::SetMeasurementUnits(int32_t units) {
  switch (units) {
    case kUnitsPoints: Entry().UnitFactor = 1; return 1;
    case kUnitsMillimetres: Entry().UnitFactor = kMillimetresPerPoint; return 1;
    case kUnitsInches: Entry().UnitFactor = kInchesPerPoint; return 1;
    default: return 0;
  }
}

int32_t TTessoran::SetScale(double scale) {
  // An infinite scale would make every unit factor 0, and every conversion divide by it.
  if (!(scale > 0) || !std::isfinite(scale) || !std::isnormal(1 / scale)) return 0;
  Entry().UnitFactor = 1 / scale;
  return 1;
}

int32_t TTessoran::SetOrigin(int32_t corner) {
  if (corner < kOriginBottomLeft || corner > kOriginBottomRight) return 0;
  Entry().Origin = corner;
  return 1;
}

int32_t TTessoran::GetOrigin() { return Entry().Origin; }

double TTessoran::UnitFactor() { return Entry().UnitFactor; }

double TTessoran::ToUnits(double points) { return points * UnitFactor(); }

double TTessoran::FromUnits(double units) { return units / UnitFactor(); }

// Horizontal values are mirrored against the page width for the right-hand corners, vertical
// ones against the page height for the top corners.
double TTessoran::ToUnitsX(double x) {
  const int32_t corner = GetOrigin();
  if (corner == kOriginTopRight || corner == kOriginBottomRight) return ToUnits(Doc().PageTree().PageWidth() - x);
  return ToUnits(x);
}

double TTessoran::ToUnitsY(double y) {
  const int32_t corner = GetOrigin();
  if (corner == kOriginTopLeft || corner == kOriginTopRight) return ToUnits(Doc().PageTree().PageHeight() - y);
  return ToUnits(y);
}

double TTessoran::FromUnitsX(double x) {
  const int32_t corner = GetOrigin();
  if (corner == kOriginTopRight || corner == kOriginBottomRight) return Doc().PageTree().PageWidth() - FromUnits(x);
  return FromUnits(x);
}

double TTessoran::FromUnitsY(double y) {
  const int32_t corner = GetOrigin();
  if (corner == kOriginTopLeft || corner == kOriginTopRight) return Doc().PageTree().PageHeight() - FromUnits(y);
  return FromUnits(y);
}
