// Changing the form's structure: resources, calculation order, new and deleted fields, the
// page a widget sits on and its place in the page's tab order.
#include <vector>

#include "uPDFDocument.h"
#include "uPDFForm.h"
#include "uPDFNames.h"
#include "uPDFPageTree.h"
#include "uPDFTextUtils.h"

using namespace tessoran;

using namespace pdfkey;

namespace {

int32_t IndexOfReference(const TPDFArray& array, const TPDFIndRef& ref, bool last) {
  const int32_t count = array.Count();
  for (int32_t k = 0; k < count; ++k) {
    const int32_t i = last ? count - 1 - k : k;
    const TPDFObject* item = array.ItemAt(i);
    if (item && item->Kind() == TPDFKind::IndRef) {
      const auto* r = static_cast<const TPDFIndRef*>(item);
      if (r->RefNum == ref.RefNum && r->RefGen == ref.RefGen) return i;
    }
  }
  return -1;
}

}  // namespace

TPDFDictionary* TPDFForm::DictionaryEntry(TPDFDictionary* dict, std::string_view key) {
  if (TPDFDictionary* existing = dict->GetDictionary(key)) return existing;
  TPDFDictionary* made = dict->Owner->NewDictionary();
  dict->DeleteKey(key);
  dict->SetValue(key, made);
  return made;
}

TPDFForm::TPageSelector TPDFForm::TreeSelector() const {
  TPDFDocument* document = Document;
  return [document](int32_t page) {
    if (!document) return false;
    TPDFPageTree& tree = document->PageTree();
    tree.SelectPage(page);
    return page >= 1 && tree.CurrentPage() == page && tree.CurrentPageDictionary() != nullptr;
  };
}

void TPDFForm::AddSeparationColorSpace(std::string_view resourceName, TPDFObject* colorSpace) {
  TPDFDictionary* dr = DictionaryEntry(AcroForm, kDR);
  DefaultResources = dr;
  TPDFDictionary* spaces = DictionaryEntry(dr, kColorSpace);
  spaces->SetValue(resourceName, colorSpace);
}

void TPDFForm::SetCalcOrder(const TPDFIndRef& ref, int32_t position) {
  TPDFObject* co = AcroForm->GetValue(kCO, true);
  if (!co) {
    co = Structure->NewArray();
    AcroForm->SetValue(kCO, co);
    CalcOrder = static_cast<TPDFArray*>(co);
  }
  if (co->Kind() != TPDFKind::Array) return;
  auto* order = static_cast<TPDFArray*>(co);
  const int32_t p = IndexOfReference(*order, ref, true);
  const int32_t count = order->Count();
  if (p < 0) {
    TPDFIndRef* item = Structure->NewReference(ref.RefNum, ref.RefGen);
    if (position < 0 || position >= count)
      order->Add(item);
    else
      order->Insert(position, item);
    return;
  }
  if (position < 0 || position >= count) position = count - 1;
  order->Move(p, position);
}

TPDFField* TPDFForm::NewField(std::string_view title, uint8_t type, TPDFIndRef* ref, TTextCoding coding) {
  TPDFObject* value = ref ? ref->Resolve() : nullptr;
  TPDFDictionary* dict = value ? value->AsDictionary() : nullptr;
  const std::optional<TBytes> stored = TextToPDF(title, coding);
  if (!dict || !stored) return nullptr;
  if (!FieldsArray) {
    // A form without a /Fields array gets one, so that the new field is part of the form.
    FieldsArray = Structure->NewArray();
    AcroForm->DeleteKey(kFields);
    AcroForm->SetValue(kFields, FieldsArray);
  }
  FieldsArray->Add(Structure->NewReference(ref->RefNum, ref->RefGen));
  dict->SetValue(kType, Structure->NewName(kAnnot));
  dict->SetValue(kSubtype, Structure->NewName(kSubtypeWidget));
  auto setTitle = [&] { dict->SetValue(kT, Structure->NewString(*stored, IsUtf16Text(*stored))); };
  switch (type) {
    case kFieldText:
      dict->SetValue(kFT, Structure->NewName(kTypeText));
      setTitle();
      break;
    case kFieldPushButton:
      dict->SetValue(kFT, Structure->NewName(kTypeButton));
      dict->SetValue(kFf, Structure->NewNumber(pdfflag::kNewPushButtonFlags));
      setTitle();
      break;
    case kFieldSignature:
      AcroForm->DeleteKey(kSigFlags);
      AcroForm->SetValue(kSigFlags, Structure->NewNumber(pdfflag::kNewSignatureFlags));
      dict->SetValue(kFT, Structure->NewName(kTypeSignature));
      setTitle();
      dict->SetValue(kF, Structure->NewNumber(pdfflag::kAnnotPrint));
      break;
    default:
      // Check boxes, radio buttons and choice fields get their type from the host's later
      // entries; until then they read as unknown.
      break;
  }
  // Made after the dictionary is filled, so the record reads its type and title.
  TPDFField* field = Append(dict, ref, nullptr);
  field->RawTitle = *stored;
  field->PartialTitle = coding == TTextCoding::Windows1252 ? TBytes(title) : DecodePDFDocText(*stored);
  TitlesChanged();
  return field;
}

int32_t TPDFForm::WidgetPage(TPDFField& field) {
  const int32_t p = field.PageNumber();
  if (!Document || !field.Ref()) return p > 0 ? p : 0;
  if (p > 0) {
    const TPDFDictionary* page = Document->PageTree().FindPage(p);
    const TPDFArray* annots = page ? page->GetArray(kAnnots) : nullptr;
    if (annots && IndexOfReference(*annots, *field.Ref(), false) >= 0) return p;
  }
  const int32_t listed = SearchWidgetPage(field);
  if (listed > 0) return listed;
  return p > 0 ? p : 0;
}

bool TPDFForm::DeleteField(int32_t position) {
  TPDFField* field = FieldAt(position);
  if (!field) return false;
  if (Document && field->Ref()) {
    // Every widget leaves the page that lists it; the kids of a field may sit on other
    // pages than the field's first widget.
    std::vector<std::unique_ptr<TPDFField>> kids;
    for (int32_t n = 1; n <= field->KidCount(); ++n)
      if (auto kid = field->KidField(n)) kids.push_back(std::move(kid));
    std::vector<TPDFField*> widgets{field};
    for (auto& kid : kids) widgets.push_back(kid.get());
    std::vector<int32_t> pages;
    for (TPDFField* w : widgets) pages.push_back(WidgetPage(*w));
    TPDFPageTree& tree = Document->PageTree();
    for (size_t i = 0; i < widgets.size(); ++i) {
      TPDFDictionary* page = pages[i] > 0 ? tree.FindPage(pages[i]) : nullptr;
      TPDFArray* annots = page ? page->GetArray(kAnnots) : nullptr;
      const int32_t at = annots ? IndexOfReference(*annots, *widgets[i]->Ref(), false) : -1;
      if (at < 0) continue;
      annots->Delete(at);
      tree.NoteAnnotsChanged();
    }
  }
  // The parent lets go of it too: an emptied dictionary left in its /Kids would read as a new
  // untitled field.
  TPDFArray* siblings = field->Parent && field->Ref() ? field->Parent->Dict->GetArray(kKids) : nullptr;
  const int32_t at = siblings ? IndexOfReference(*siblings, *field->Ref(), false) : -1;
  if (at >= 0) siblings->Delete(at);
  // The record (and the reference it holds) outlives RemoveAt among the removed ones.
  const TPDFIndRef* ref = field->Ref();
  RemoveAt(position);
  // A field listed more than once in /Fields or /CO is one entry: every listing goes with it.
  for (TPDFArray* list : {FieldsArray, CalcOrder})
    for (int32_t i = list && ref ? IndexOfReference(*list, *ref, false) : -1; i >= 0; i = IndexOfReference(*list, *ref, false))
      list->Delete(i);
  return true;
}

// The widgets of a field: its kids when it has any (list entries where there are, so that
// their records learn the new page), else the field itself.
std::vector<TPDFField*> TPDFForm::WidgetsOf(TPDFField& field, std::vector<std::unique_ptr<TPDFField>>& temporaries) {
  std::vector<TPDFField*> widgets;
  const int32_t kids = field.KidCount();
  for (int32_t n = 1; n <= kids; ++n) {
    auto kid = field.KidField(n);
    if (!kid) continue;
    if (TPDFField* entry = FindByRef(kid->Ref())) {
      widgets.push_back(entry);
    } else {
      widgets.push_back(kid.get());
      temporaries.push_back(std::move(kid));
    }
  }
  if (kids == 0) widgets.push_back(&field);
  return widgets;
}

bool TPDFForm::MoveToPage(TPDFField& field, int32_t page, const TPageSelector& select) {
  if (!Document || !field.Ref()) return false;
  TPDFPageTree& tree = Document->PageTree();
  // A page that cannot be reached refuses the move before anything is taken away.
  if (!tree.FindPage(page)) return false;
  const int32_t remembered = tree.CurrentPage();
  std::vector<std::unique_ptr<TPDFField>> temporaries;
  const std::vector<TPDFField*> widgets = WidgetsOf(field, temporaries);
  std::vector<TPDFField*> leaving = widgets;
  if (widgets.front() != &field) leaving.push_back(&field);
  for (TPDFField* w : leaving) {
    const int32_t from = WidgetPage(*w);
    if (from > 0 && select(from)) tree.RemoveFieldWidgets(w->Ref(), nullptr);
  }
  bool moved = false;
  if (select(page)) {
    for (TPDFField* w : widgets) {
      w->SetPageEntry(page, tree.CurrentPageRef());
      tree.AddFieldWidget(w->Ref());
    }
    field.SetPageCache(page);
    moved = true;
  }
  select(remembered);
  return moved;
}

bool TPDFForm::MoveInTabOrder(TPDFField& field, int32_t position) {
  const int32_t current = field.TabOrder();
  if (current == 0 || !Document) return false;
  TPDFDictionary* page = Document->PageTree().FindPage(field.PageNumber());
  TPDFObject* value = page ? page->GetValue(kAnnots, false) : nullptr;
  if (!value || value->Kind() != TPDFKind::Array) return false;
  auto* annots = static_cast<TPDFArray*>(value);
  if (position < 1 || position > annots->Count()) return false;
  annots->Move(current - 1, position - 1);
  Document->PageTree().NoteAnnotsChanged();
  return true;
}
