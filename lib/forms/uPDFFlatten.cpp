// Flattening: a field's current appearance becomes ordinary page content (a form XObject drawn
// at the widget's rectangle), and the field leaves the form and its page's /Annots.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "uPDFCapturedPage.h"
#include "uPDFDocument.h"
#include "uPDFField.h"
#include "uPDFForm.h"
#include "uPDFPageTree.h"

using namespace pdfkey;

namespace {

constexpr std::string_view kFlattenedPrefix = "KavoField";

TPDFIndRef* DirectReference(TPDFObject* value) {
  return value && value->Kind() == TPDFKind::IndRef ? static_cast<TPDFIndRef*>(value) : nullptr;
}

// Numbers of an array given as exactly n numbers; false otherwise.
template <size_t N>
bool ReadNumbers(const TPDFDictionary* dict, std::string_view key, std::array<double, N>& out) {
  const TPDFArray* a = dict->GetArray(key);
  if (!a || a->Count() != static_cast<int>(N)) return false;
  for (size_t i = 0; i < N; ++i) {
    TPDFObject* item = a->ItemResolved(static_cast<int>(i));
    if (!item || item->Kind() != TPDFKind::Numeric) return false;
    out[i] = static_cast<TPDFNumeric*>(item)->Value;
  }
  return true;
}

// The appearance's box in its own space after its /Matrix (ISO 32000-1, 12.5.5): the box a
// viewer maps onto the widget rectangle. False without a usable /BBox.
bool TransformedBox(const TPDFDictionary* form, double& x, double& y, double& w, double& h) {
  std::array<double, 4> box{};
  if (!ReadNumbers(form, kBBox, box)) return false;
  std::array<double, 6> m{1, 0, 0, 1, 0, 0};
  if (form->Contains(kMatrix) && !ReadNumbers(form, kMatrix, m)) m = {1, 0, 0, 1, 0, 0};
  double xs[4], ys[4];
  const double cx[4] = {box[0], box[2], box[0], box[2]};
  const double cy[4] = {box[1], box[1], box[3], box[3]};
  for (int i = 0; i < 4; ++i) {
    xs[i] = m[0] * cx[i] + m[2] * cy[i] + m[4];
    ys[i] = m[1] * cx[i] + m[3] * cy[i] + m[5];
  }
  x = *std::min_element(xs, xs + 4);
  y = *std::min_element(ys, ys + 4);
  w = *std::max_element(xs, xs + 4) - x;
  h = *std::max_element(ys, ys + 4) - y;
  return w > 0 && h > 0;
}

// The resources of the current page that drawing there uses: its own, or a copy of those it
// inherits (a new dictionary when it has none).
TPDFDictionary* PageResources(TPDFPageTree& tree) {
  TPDFDictionary* page = tree.CurrentPageDictionary();
  if (!page) return nullptr;
  if (TPDFDictionary* own = page->GetDictionary(kResources)) return own;
  if (page->Contains(kResources)) page->DeleteKey(kResources);
  return tree.OwnResources();
}

}  // namespace

TPDFIndRef* TPDFField::NormalAppearanceRef() {
  const uint8_t type = FieldType();
  if (type != kFieldText && type != kFieldPushButton && type != kFieldChoice) return nullptr;
  BuildAppearance();
  const TPDFDictionary* ap = Dict->GetDictionary(kAP);
  return ap ? DirectReference(ap->GetValue(kAPNormal, false)) : nullptr;
}

TPDFIndRef* TPDFField::StateAppearanceRef() {
  const uint8_t type = FieldType();
  if (type != kFieldCheckBox && type != kFieldRadioButton) return nullptr;
  BuildAppearance();
  const TPDFObject* state = Dict->GetValue(kAS, true);
  if (!state || state->Kind() != TPDFKind::Name) return nullptr;
  const TPDFDictionary* ap = Dict->GetDictionary(kAP);
  const TPDFDictionary* normal = ap ? ap->GetDictionary(kAPNormal) : nullptr;
  return normal ? DirectReference(normal->GetValue(static_cast<const TPDFName*>(state)->Value, false)) : nullptr;
}

void TPDFForm::FlattenWidget(TPDFField& field, TPDFIndRef* r, const TPageSelector& select) {
  if (!r || !Document) return;
  const int32_t page = WidgetPage(field);
  // /Rect names two opposite corners in any order (7.9.5); viewers show such widgets too.
  const double width = std::fabs(field.Width), height = std::fabs(field.Height);
  const double left = std::min(field.Left, field.Left + field.Width);
  const double top = std::max(field.Top, field.Top - field.Height);
  if (page <= 0 || !(width > 0) || !(height > 0)) return;
  TPDFObject* value = r->Resolve();
  TPDFStream* stream = value ? value->AsStream() : nullptr;
  if (!stream) return;
  stream->Dict->DeleteKey(kSubtype);
  stream->Dict->SetValue(kSubtype, Structure->NewName(kSubtypeForm));
  // A form XObject needs its box; an appearance without one is taken at the widget's size.
  if (!stream->Dict->GetArray(kBBox)) {
    stream->Dict->DeleteKey(kBBox);
    stream->Dict->SetValue(kBBox, Structure->NewRealArray({0, 0, width, height}));
  }
  if (!select(page)) return;
  TPDFPageTree& tree = Document->PageTree();
  TPDFDictionary* resources = PageResources(tree);
  if (!resources) return;
  TPDFDictionary* xobjects = DictionaryEntry(resources, kXObject);
  TPDFCapturedPage captured;
  captured.ObjNum = r->RefNum;
  captured.GenNum = r->RefGen;
  captured.ResourceName = Document->NewResourceName(kFlattenedPrefix);
  const TPDFIndRef* listed = DirectReference(xobjects->GetValue(captured.ResourceName, false));
  if (!listed || listed->RefNum != r->RefNum || listed->RefGen != r->RefGen)
    xobjects->SetValue(captured.ResourceName, Structure->NewReference(r->RefNum, r->RefGen));
  // Placed as a viewer places the appearance: its transformed box onto the rectangle. For the
  // appearances this library draws (box [0 0 w h], no matrix) that is a plain move.
  double x = 0, y = 0, w = 0, h = 0;
  if (TransformedBox(stream->Dict, x, y, w, h)) {
    captured.Width = w;
    captured.Height = h;
    captured.XOffset = x;
    captured.YOffset = y;
  } else {
    captured.Width = width;
    captured.Height = height;
  }
  tree.Painter().DrawCapturedPage(captured, left, top, width, height);
}

bool TPDFForm::DrawFieldFlat(TPDFField& field, const TPageSelector& select) {
  switch (field.FieldType()) {
    case kFieldText:
    case kFieldPushButton:
    case kFieldChoice:
      FlattenWidget(field, field.NormalAppearanceRef(), select);
      return true;
    case kFieldCheckBox:
      FlattenWidget(field, field.StateAppearanceRef(), select);
      return true;
    case kFieldRadioButton:
      for (int32_t n = 1; n <= field.KidCount(); ++n) {
        std::unique_ptr<TPDFField> kid = field.KidField(n);
        if (!kid) continue;
        if (TPDFIndRef* r = kid->StateAppearanceRef()) FlattenWidget(*kid, r, select);
      }
      return true;
    default:
      return false;
  }
}

bool TPDFForm::FlattenEntry(int32_t position, const TPageSelector& select) {
  TPDFField* field = FieldAt(position);
  if (!field) return false;
  const uint8_t type = field->FieldType();
  if (type == kFieldUnknown || type == kFieldSignature) return false;
  // The entries below the field (its widget kids and their fields) come right after it; they
  // are drawn and deleted with it, so that flattening a field never loses a widget.
  auto below = [field](const TPDFField* entry) {
    int32_t depth = 0;
    for (const TPDFField* p = entry->Parent; p && depth < TPDFField::kMaxFieldDepth; p = p->Parent, ++depth)
      if (p == field) return true;
    return false;
  };
  int32_t end = position + 1;
  while (end < Count() && below(FieldAt(end))) ++end;
  for (int32_t q = position; q < end; ++q) DrawFieldFlat(*FieldAt(q), select);
  for (int32_t q = end - 1; q >= position; --q) DeleteField(q);
  return true;
}
