// The field record: making it, its type, titles and kids.
#include "uPDFField.h"

#include "uPDFForm.h"
#include "uPDFTextUtils.h"

using namespace tessoran;

using namespace pdfkey;

namespace {

// Builds a field record from its dictionary and indirect reference, reading the rectangle and
// partial title once at construction; inherited keys are found by walking /Parent. The field type
// is worked out once and cached, and a button is split into push button, radio or check box by its
// /Ff flags. Titles are kept both as raw bytes and as decoded text, and SetPartialTitle updates
// both along with the /T string and tells the form. Kid records are made on demand, marked
// temporary and given this field's form. NumberOrZero counts a missing or non-numeric array item
// as 0.
double NumberOrZero(const TPDFArray* a, int i) {
  TPDFObject* item = i < a->Count() ? a->ItemAt(i) : nullptr;
  return item && item->Kind() == TPDFKind::Numeric ? static_cast<TPDFNumeric*>(item)->Value : 0;
}

}  // namespace

// FieldType is called here so the type cache, and HasKids for a check box with kids, is set before
// any other use. For /Rect [10 20 110 40] this gives Left 10, Width 100, Height 20 and Top 40.
TPDFField::TPDFField(TPDFDictionary* dict, TPDFIndRef* ref) : Structure(dict->Owner), Dict(dict), Ref_(ref) {
  FieldType();
  if (TPDFObject* rect = Dict->GetValue(kRect, false); rect && rect->Kind() == TPDFKind::Array) {
    const auto* a = static_cast<TPDFArray*>(rect);
    const double x1 = NumberOrZero(a, 0), y1 = NumberOrZero(a, 1);
    const double x2 = NumberOrZero(a, 2), y2 = NumberOrZero(a, 3);
    Left = x1;
    Width = x2 - x1;
    Height = y2 - y1;
    Top = y1 + Height;
  }
  if (TPDFObject* t = Dict->GetValue(kT, false); t && t->Kind() == TPDFKind::String) {
    RawTitle = static_cast<TPDFString*>(t)->Value;
    PartialTitle = DecodePDFDocText(RawTitle);
  }
}

// The reference is taken off and released to its own owner's pool, and the dictionary to
// Structure.
TPDFField::~TPDFField() {
  // Whatever no container holds any more goes back to the pool.
  TPDFIndRef* ref = Ref_.Reset();
  TPDFDictionary* dict = Dict.Reset();
  if (ref) ref->Owner->Release(ref);
  Structure->Release(dict);
}

// Only the object number and generation are compared; a field without a reference of its own
// matches nothing.
bool TPDFField::IsReferencedBy(const TPDFObject* obj) const {
  if (!Ref_ || !obj || obj->Kind() != TPDFKind::IndRef) return false;
  const auto* r = static_cast<const TPDFIndRef*>(obj);
  return r->RefNum == Ref_->RefNum && r->RefGen == Ref_->RefGen;
}

// Depth 0 is the field's own dictionary; after kMaxFieldDepth dictionaries the search gives
// nullptr, so a /Parent cycle cannot loop forever.
TPDFObject* TPDFField::Inherited(std::string_view key) const {
  const TPDFDictionary* dict = Dict;
  for (int32_t depth = 0; dict && depth < kMaxFieldDepth; ++depth) {
    if (TPDFObject* v = dict->GetValue(key, false)) return v;
    TPDFObject* parent = dict->GetValue(kParent, true);
    dict = parent ? parent->AsDictionary() : nullptr;
  }
  return nullptr;
}

uint8_t TPDFField::FieldType() {
  // kFieldUnknown is never cached, so a field without a usable /FT searches again on every call.
  if (TypeCache_ != kFieldUnknown) return TypeCache_;
  TPDFObject* ft = Inherited(kFT);
  if (!ft || ft->Kind() != TPDFKind::Name) return kFieldUnknown;
  const TBytes& name = static_cast<TPDFName*>(ft)->Value;
  uint8_t type = kFieldUnknown;
  if (name == kTypeText) {
    type = kFieldText;
  } else if (name == kTypeChoice) {
    type = kFieldChoice;
  } else if (name == kTypeSignature) {
    type = kFieldSignature;
  } else if (name == kTypeButton) {
    TPDFObject* ff = Inherited(kFf);
    const int32_t flags = ff && ff->Kind() == TPDFKind::Numeric ? static_cast<TPDFNumeric*>(ff)->AsInteger() : 0;
    // The push-button flag wins over the radio flag when both are set.
    if (flags & pdfflag::kPushbutton) {
      type = kFieldPushButton;
    } else if (flags & pdfflag::kRadio) {
      type = kFieldRadioButton;
    } else {
      type = kFieldCheckBox;
      // A check box with kids is typed as a radio group: its widgets act as one set.
      if (Dict->Contains(kKids)) {
        HasKids = true;
        type = kFieldRadioButton;
      }
    }
  }
  TypeCache_ = type;
  return type;
}

TBytes TPDFField::FullTitle(TTextCoding coding) const {
  auto partial = [coding](const TPDFField* f) {
    return coding == TTextCoding::Windows1252 ? f->PartialTitle : TextFromPDF(f->RawTitle, coding);
  };
  // The chain runs from this field up to the root and is read backwards: root "a", child "b", this
  // "c" gives "a.b.c".
  if (!Parent) return partial(this);
  std::vector<const TPDFField*> chain;
  for (const TPDFField* f = this; f; f = f->Parent) chain.push_back(f);
  TBytes title = partial(chain.back());
  for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) {
    title.push_back('.');
    title += partial(*it);
  }
  return title;
}

bool TPDFField::SetPartialTitle(std::string_view text, TTextCoding coding) {
  // Windows-1252 titles are stored as given; UTF-8 ones as text strings.
  std::optional<TBytes> stored = TBytes(text);
  // A failed conversion returns false before the dictionary is touched.
  if (coding != TTextCoding::Windows1252) stored = TextToPDF(text, coding);
  if (!stored) return false;
  if (!Dict->Contains(kT)) Dict->SetValue(kT, Structure->NewString(""));
  if (TPDFObject* t = Dict->GetValue(kT, false); t && t->Kind() == TPDFKind::String) {
    static_cast<TPDFString*>(t)->Value = *stored;
    static_cast<TPDFString*>(t)->Hex = IsUtf16Text(*stored);
    RawTitle = *stored;
    PartialTitle = DecodePDFDocText(*stored);
    if (coding == TTextCoding::Windows1252) PartialTitle = TBytes(text);
    if (Form) Form->TitlesChanged();
  }
  // Called even when /T exists but is not a string, in which case nothing was stored.
  FieldChanged();
  return true;
}

int32_t TPDFField::KidCount() const {
  const TPDFArray* kids = Dict->GetArray(kKids);
  return kids ? kids->Count() : 0;
}

std::unique_ptr<TPDFField> TPDFField::KidField(int32_t n) const {
  const TPDFArray* kids = Dict->GetArray(kKids);
  // n is 1-based; only an indirect reference to a dictionary makes a kid, and the kid keeps that
  // reference.
  if (!kids || n < 1 || n > kids->Count()) return nullptr;
  TPDFObject* item = kids->ItemAt(n - 1);
  if (!item || item->Kind() != TPDFKind::IndRef) return nullptr;
  TPDFObject* value = static_cast<TPDFIndRef*>(item)->Resolve();
  TPDFDictionary* dict = value ? value->AsDictionary() : nullptr;
  if (!dict) return nullptr;
  auto kid = std::make_unique<TPDFField>(dict, static_cast<TPDFIndRef*>(item));
  kid->IsTemporary = true;
  kid->Form = Form;
  return kid;
}
