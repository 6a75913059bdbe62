// The annotation list of the selected page.
#include "TTessoran.h"
#include "uPDFAnnots.h"
#include "uPDFDocument.h"
#include "uPDFUnicodeText.h"

int32_t TTessoran::AnnotationCount() {
  return Guarded(0, [&] { return Doc().PageTree().Annots().Count(); });
}

int32_t TTessoran::GetAnnotIntProperty(int32_t index, int32_t key) {
  return Guarded(0, [&] {
    TPDFAnnots& annots = Doc().PageTree().Annots();
    annots.Load(index - 1);
    return annots.IntProp(key);
  });
}

std::string TTessoran::GetAnnotStrProperty(int32_t index, int32_t key) {
  return Guarded(std::string(), [&] {
    TPDFAnnots& annots = Doc().PageTree().Annots();
    annots.Load(index - 1);
    return annots.TextProp(key, Coding());
  });
}

// Rectangle values cross in measurement units; the left edge is mirrored for the right-hand
// origin corners and the top edge for the top corners.
double TTessoran::GetAnnotDblProperty(int32_t index, int32_t key) {
  return Guarded(0.0, [&] {
    TPDFAnnots& annots = Doc().PageTree().Annots();
    annots.Load(index - 1);
    const double value = annots.RealProp(key);
    switch (key) {
      case kAnnotLeft: return ToUnitsX(value);
      case kAnnotTop: return ToUnitsY(value);
      case kAnnotWidth:
      case kAnnotHeight: return ToUnits(value);
      default: return value;
    }
  });
}
