// Flattening: a field's current appearance becomes ordinary page content (a form XObject drawn
// at the widget's rectangle), and the field leaves the form and its page's /Annots.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "uPDFCapturedPage.h"
#include "uPDFDocument.h"
#include "uPDFField.h"
#include "uPDFForm.h"
#include "uPDFPageTree.h"

using namespace pdfkey;

namespace {

constexpr std::string_view kFlattenedPrefix = "KavoField";

uint64_t RefKey(int32_t num, int32_t gen) { return (uint64_t{static_cast<uint32_t>(num)} << 32) | static_cast<uint32_t>(gen); }

uint64_t RefKey(const TPDFObject* item) {
  const auto* r = static_cast<const TPDFIndRef*>(item);
  return RefKey(r->RefNum, r->RefGen);
}

bool IsRef(const TPDFObject* item) { return item && item->Kind() == TPDFKind::IndRef; }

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
  // The appearance the field has is what viewers show, and what the page keeps: drawn by the
  // file's author, or here after a change. Only a field without one is drawn now.
  const TPDFDictionary* ap = Dict->GetDictionary(kAP);
  TPDFObject* normal = ap ? ap->GetValue(kAPNormal, true) : nullptr;
  if (!normal || !normal->AsStream()) BuildAppearance();
  ap = Dict->GetDictionary(kAP);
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

struct TPDFForm::TFlattenBatch {
  // (num, gen) -> the pages whose /Annots list that reference, in page order.
  std::unordered_map<uint64_t, std::vector<int32_t>> Pages;
  // XObject dictionaries names were added to -> the names they hold.
  std::unordered_map<const TPDFDictionary*, std::unordered_set<std::string>> Names;
  int32_t Selected = 0;  // the page selected last
};

int32_t TPDFForm::BatchWidgetPage(TPDFField& field) {
  // WidgetPage's answer, from the table: /P when that page lists the widget, else the first
  // page that does, else /P.
  const auto it =
      field.Ref() ? Batch_->Pages.find(RefKey(field.Ref()->RefNum, field.Ref()->RefGen)) : Batch_->Pages.end();
  // A widget one page lists is on that page whatever /P says; finding /P's page number walks
  // the page tree, which costs as much as the page count for a flat tree.
  if (it != Batch_->Pages.end() && it->second.size() == 1) return it->second.front();
  const int32_t p = field.PageNumber();
  if (it == Batch_->Pages.end()) return p > 0 ? p : 0;
  if (p > 0 && std::find(it->second.begin(), it->second.end(), p) != it->second.end()) return p;
  return it->second.front();
}

void TPDFForm::FlattenWidget(TPDFField& field, TPDFIndRef* r, const TPageSelector& select) {
  if (!r || !Document) return;
  // A widget shown neither on screen nor in print (12.5.3) leaves nothing on the page.
  const int32_t flags = field.AnnotFlags();
  if ((flags & pdfflag::kAnnotHidden) != 0 ||
      ((flags & pdfflag::kAnnotNoView) != 0 && (flags & pdfflag::kAnnotPrint) == 0))
    return;
  const int32_t page = Batch_ ? BatchWidgetPage(field) : WidgetPage(field);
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
  // Selecting a page writes out what was drawn so far; many fields in a row on one page select
  // it once.
  TPDFPageTree& tree = Document->PageTree();
  if (!(Batch_ && Batch_->Selected == page)) {
    if (!select(page)) return;
    if (Batch_) Batch_->Selected = page;
    // The appearance is drawn in the state the page starts with, as a viewer draws it.
    tree.IsolateContent();
  }
  TPDFDictionary* resources = PageResources(tree);
  if (!resources) return;
  TPDFDictionary* xobjects = DictionaryEntry(resources, kXObject);
  TPDFCapturedPage captured;
  captured.ObjNum = r->RefNum;
  captured.GenNum = r->RefGen;
  captured.ResourceName = Document->NewResourceName(kFlattenedPrefix);
  if (Batch_) {
    // The names a dictionary holds are read once; a new name is added without a search.
    auto [at, first] = Batch_->Names.try_emplace(xobjects);
    if (first)
      for (const auto& [key, value] : xobjects->Entries())
        if (key) at->second.insert(key->Value);
    while (!at->second.insert(captured.ResourceName).second)
      captured.ResourceName = Document->NewResourceName(kFlattenedPrefix);
    xobjects->AppendValue(captured.ResourceName, Structure->NewReference(r->RefNum, r->RefGen));
  } else {
    const TPDFIndRef* listed = DirectReference(xobjects->GetValue(captured.ResourceName, false));
    if (!listed || listed->RefNum != r->RefNum || listed->RefGen != r->RefGen)
      xobjects->SetValue(captured.ResourceName, Structure->NewReference(r->RefNum, r->RefGen));
  }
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
  // A NoRotate widget on a turned page stays upright on screen: it turns with the page's
  // rotation about its upper-left corner (12.5.3).
  const int32_t turn = (flags & pdfflag::kAnnotNoRotate) != 0 ? tree.Rotation() : 0;
  if (turn != 0)
    tree.Painter().DrawRotatedCapturedPage(captured, left, top, width, height, turn);
  else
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

void TPDFForm::FlattenAll(const TPageSelector& select) {
  const int32_t n = Count();
  if (n == 0) return;
  TFlattenBatch batch;
  TPDFPageTree* tree = Document ? &Document->PageTree() : nullptr;
  const int32_t pages = tree ? std::min(tree->Count(), TPDFWidgetPages::kMaxIndexedPages) : 0;
  for (int32_t p = 1; p <= pages; ++p) {
    const TPDFDictionary* page = tree->FindPage(p);
    const TPDFArray* annots = page ? page->GetArray(kAnnots) : nullptr;
    if (!annots) continue;
    for (const TPDFObject* item : annots->Items()) {
      if (!IsRef(item)) continue;
      std::vector<int32_t>& listed = batch.Pages[RefKey(item)];
      if (listed.empty() || listed.back() != p) listed.push_back(p);
    }
  }
  struct TBatchScope {
    TFlattenBatch*& Slot;
    ~TBatchScope() { Slot = nullptr; }
  } scope{Batch_};
  Batch_ = &batch;

  // The entries that go: those FlattenEntry takes, and every entry below one of them (drawn
  // and deleted with it), in list order so that a parent is decided before its kids.
  std::vector<char> gone(static_cast<size_t>(n), 0);
  std::unordered_set<const TPDFField*> goneFields;
  std::unordered_set<uint64_t> refs;
  for (int32_t q = 0; q < n; ++q) {
    TPDFField* field = FieldAt(q);
    const uint8_t type = field->FieldType();
    const bool typed = type != kFieldUnknown && type != kFieldSignature;
    if (!typed && !(field->Parent && goneFields.count(field->Parent))) continue;
    gone[static_cast<size_t>(q)] = 1;
    goneFields.insert(field);
    DrawFieldFlat(*field, select);
  }
  Batch_ = nullptr;
  auto goneRef = [&refs](const TPDFObject* item) { return IsRef(item) && refs.count(RefKey(item)) > 0; };
  for (int32_t q = 0; q < n; ++q) {
    if (!gone[static_cast<size_t>(q)]) continue;
    TPDFField* field = FieldAt(q);
    if (field->Ref()) refs.insert(RefKey(field->Ref()->RefNum, field->Ref()->RefGen));
    // The widgets below a check box or radio group leave their pages with it.
    if (const TPDFArray* kids = field->Dict->GetArray(kKids))
      for (const TPDFObject* item : kids->Items())
        if (IsRef(item)) refs.insert(RefKey(item));
  }
  // An untyped field whose kids all went goes too, the deepest first.
  for (int32_t q = n - 1; q >= 0; --q) {
    TPDFField* field = FieldAt(q);
    if (gone[static_cast<size_t>(q)] || field->FieldType() != kFieldUnknown || !field->Ref()) continue;
    const TPDFArray* kids = field->Dict->GetArray(kKids);
    if (!kids || kids->Count() == 0 || !std::all_of(kids->Items().begin(), kids->Items().end(), goneRef)) continue;
    gone[static_cast<size_t>(q)] = 1;
    refs.insert(RefKey(field->Ref()->RefNum, field->Ref()->RefGen));
  }

  // One pass over each list that may name them.
  for (TPDFArray* list : {FieldsArray, CalcOrder})
    if (list) list->RemoveIf(goneRef);
  for (int32_t q = 0; q < n; ++q)
    if (!gone[static_cast<size_t>(q)])
      if (TPDFArray* kids = FieldAt(q)->Dict->GetArray(kKids)) kids->RemoveIf(goneRef);
  std::unordered_set<int32_t> touched;
  for (uint64_t key : refs) {
    const auto it = batch.Pages.find(key);
    if (it != batch.Pages.end()) touched.insert(it->second.begin(), it->second.end());
  }
  for (int32_t p : touched) {
    TPDFDictionary* page = tree->FindPage(p);
    TPDFArray* annots = page ? page->GetArray(kAnnots) : nullptr;
    if (annots && annots->RemoveIf(goneRef) > 0) tree->NoteAnnotsChanged();
  }
  std::vector<std::unique_ptr<TPDFField>> kept;
  for (int32_t q = 0; q < n; ++q) {
    std::unique_ptr<TPDFField>& entry = Fields_[static_cast<size_t>(q)];
    if (gone[static_cast<size_t>(q)]) {
      entry->Dict->Clear();
      Removed_.push_back(std::move(entry));
    } else {
      kept.push_back(std::move(entry));
    }
  }
  Fields_.swap(kept);
  TitlesChanged();
}
