// Building the field list, finding and removing entries, /NeedAppearances.
#include "uPDFForm.h"

#include <unordered_set>
#include <utility>

#include "uPDFDocument.h"
#include "uPDFNames.h"

using namespace pdfkey;

namespace {

// Number in the high 32 bits, generation in the low 32, so 12 0 R gives 51539607552; Build uses it
// to enter each object once.
uint64_t RefKey(const TPDFIndRef* r) {
  return (uint64_t{static_cast<uint32_t>(r->RefNum)} << 32) | static_cast<uint32_t>(r->RefGen);
}

// Removes the first item whose text form is that of field's reference.
void RemoveFirstReference(TPDFArray* array, const TPDFField& field) {
  // A form without a /Fields or /CO array has nothing to remove there.
  if (!array) return;
  for (int32_t i = 0; i < array->Count(); ++i) {
    // Returning right after the delete leaves any later duplicate of the reference in place and
    // avoids the index shift the delete causes.
    if (field.IsReferencedBy(array->ItemAt(i))) {
      array->Delete(i);
      return;
    }
  }
}

}  // namespace

TPDFForm::TPDFForm(TPDFDictionary* acroForm, TPDFDocument& document, TPDFStructure::TNewIndirect newIndirect)
    : NewIndirect(std::move(newIndirect)), Structure(acroForm->Owner), AcroForm(acroForm), Document(&document) {
  // Build reads only /Fields, so it can run before /CO and /DR are filled in; CalcOrder and
  // DefaultResources stay null when those keys hold some other type.
  Build();
  TPDFObject* co = AcroForm->GetValue(kCO, true);
  if (!co) {
    co = Structure->NewArray();
    AcroForm->SetValue(kCO, co);
  }
  CalcOrder = co->AsArray();
  TPDFObject* dr = AcroForm->GetValue(kDR, true);
  if (!dr) {
    dr = Structure->NewDictionary();
    AcroForm->SetValue(kDR, dr);
  }
  DefaultResources = dr->AsDictionary();
}

TPDFForm::~TPDFForm() {
  // Records below a removed one point at it: free the list before the removed records.
  Fields_.clear();
  Removed_.clear();
}

// Depth-first pre-order with an explicit stack: popping in reverse push order visits nodes as
// the recursive walk would, and a reference popped a second time is skipped.
void TPDFForm::Build() {
  TPDFObject* fields = AcroForm->GetValue(kFields, true);
  // Without a /Fields array the list stays empty and FieldsArray stays null.
  if (!fields || fields->Kind() != TPDFKind::Array) return;
  FieldsArray = static_cast<TPDFArray*>(fields);
  Fields_.clear();
  struct TPending {
    TPDFIndRef* Ref;
    TPDFField* Parent;
    int32_t Depth;
  };
  std::vector<TPending> stack;
  auto pushItems = [&stack](const TPDFArray* items, TPDFField* parent, int32_t depth) {
    // Pushed last to first so that the first item is popped first, keeping the order of the array.
    for (int32_t i = items->Count() - 1; i >= 0; --i) {
      TPDFObject* item = items->ItemAt(i);
      if (item && item->Kind() == TPDFKind::IndRef) stack.push_back({static_cast<TPDFIndRef*>(item), parent, depth});
    }
  };
  pushItems(FieldsArray, nullptr, 0);
  std::unordered_set<uint64_t> entered;
  while (!stack.empty()) {
    const TPending next = stack.back();
    stack.pop_back();
    // Repeats are caught when popped, not when pushed, so a reference listed under two parents
    // becomes an entry under whichever parent the walk reaches first.
    if (!entered.insert(RefKey(next.Ref)).second) continue;
    TPDFObject* value = next.Ref->Resolve();
    TPDFDictionary* dict = value ? value->AsDictionary() : nullptr;
    if (!dict) continue;
    TPDFField* field = Append(dict, next.Ref, next.Parent);
    const uint8_t type = field->FieldType();
    // Widgets of check boxes and radio groups are never entries; they are reached through the
    // group itself.
    if (type == kFieldCheckBox || type == kFieldRadioButton) continue;
    // /Kids may be given by reference, like any array.
    TPDFObject* kids = dict->GetValue(kKids, true);
    if (!kids || kids->Kind() != TPDFKind::Array) continue;
    field->HasKids = true;
    // Top-level fields have depth 0; HasKids is still set when this limit stops the descent, but
    // nothing deeper becomes an entry.
    if (next.Depth + 1 < TPDFField::kMaxFieldDepth) pushItems(static_cast<TPDFArray*>(kids), field, next.Depth + 1);
  }
}

TPDFField* TPDFForm::Append(TPDFDictionary* dict, TPDFIndRef* ref, TPDFField* parent) {
  auto field = std::make_unique<TPDFField>(dict, ref);
  field->Form = this;
  field->Parent = parent;
  Fields_.push_back(std::move(field));
  // Every append changes positions, so both title tables are rebuilt on the next lookup.
  TitlesChanged();
  return Fields_.back().get();
}

TPDFField* TPDFForm::FieldAt(int32_t position) const {
  if (position < 0 || position >= Count()) return nullptr;
  return Fields_[static_cast<size_t>(position)].get();
}

TPDFField* TPDFForm::FindByRef(const TPDFObject* ref) const {
  for (const auto& field : Fields_)
    if (field->IsReferencedBy(ref)) return field.get();
  return nullptr;
}

const std::vector<int32_t>* TPDFForm::TitlePositions(std::string_view title, TTextCoding coding) const {
  // Windows1252 has table 0; every other coding shares table 1.
  TTitleIndex& index = Titles_[coding == TTextCoding::Windows1252 ? 0 : 1];
  if (!index.Built) {
    index.Positions.clear();
    for (int32_t i = 0; i < Count(); ++i)
      index.Positions[Fields_[static_cast<size_t>(i)]->FullTitle(coding)].push_back(i);
    index.Built = true;
  }
  const auto it = index.Positions.find(TBytes(title));
  return it == index.Positions.end() ? nullptr : &it->second;
}

int32_t TPDFForm::FindTitle(std::string_view title, TTextCoding coding) const {
  const std::vector<int32_t>* positions = TitlePositions(title, coding);
  return positions ? positions->front() : -1;
}

std::vector<int32_t> TPDFForm::FindTitles(std::string_view title, TTextCoding coding) const {
  const std::vector<int32_t>* positions = TitlePositions(title, coding);
  return positions ? *positions : std::vector<int32_t>();
}

void TPDFForm::RemoveAt(int32_t position) {
  if (position < 0 || position >= Count()) return;
  std::unique_ptr<TPDFField> field = std::move(Fields_[static_cast<size_t>(position)]);
  // The dictionary is emptied, but the record keeps its reference, which the removals from /Fields
  // and /CO below still match against.
  field->Dict->Clear();
  // Erasing shifts every later entry down by one position.
  Fields_.erase(Fields_.begin() + position);
  TitlesChanged();
  RemoveFirstReference(FieldsArray, *field);
  RemoveFirstReference(CalcOrder, *field);
  // Kept, not freed, because entries below it still hold it as Parent.
  Removed_.push_back(std::move(field));
}

TBytes TPDFForm::NeedAppearances() const {
  const TPDFObject* v = AcroForm->GetValue(kNeedAppearances, false);
  return v ? v->ToText() : TBytes();
}

void TPDFForm::SetNeedAppearances(bool flag) {
  // Any earlier value, whatever its type, is deleted so that only the new boolean stays.
  AcroForm->DeleteKey(kNeedAppearances);
  AcroForm->SetValue(kNeedAppearances, Structure->NewBoolean(flag));
}

int32_t TPDFForm::SearchWidgetPage(const TPDFField& field) {
  if (!Document || !field.Ref()) return 0;
  // 0 without a document or for an entry not reached through a reference.
  return WidgetPages_.PageOf(Document->PageTree(), field.Ref()->RefNum, field.Ref()->RefGen);
}
