// Sub names: the states of a check box, the states of a radio group's widgets with the kid each
// belongs to, the options of a choice field (their export values, with their display texts).
// Loaded once; kept as stored and decoded when asked for.
#include "uPDFField.h"
#include "uPDFTextUtils.h"

using namespace tessoran;

using namespace pdfkey;

namespace {

// The sub-dictionaries of an appearance dictionary whose keys are state names, in this order.
constexpr std::string_view kStateDictionaries[] = {kAPNormal, kAPRollover, kAPDown};

TPDFDictionary* DirectDictionary(const TPDFDictionary* dict, std::string_view key) {
  TPDFObject* v = dict->GetValue(key, false);
  return v ? v->AsDictionary() : nullptr;
}

}  // namespace

void TPDFField::AddSubName(const TBytes& name, int32_t kidIndex, const TBytes& display) {
  for (const TSubName& s : SubNames_)
    if (SameTextIgnoringCase(s.Name, name)) return;
  SubNames_.push_back({name, display, kidIndex});
}

void TPDFField::AddStateNames(const TPDFDictionary* ap, int32_t kidIndex) {
  for (std::string_view which : kStateDictionaries) {
    const TPDFDictionary* states = DirectDictionary(ap, which);
    if (!states) continue;
    for (const auto& [key, value] : states->Entries()) {
      if (!key) continue;
      AddSubName(key->Value, key->Value == kStateOff ? -1 : kidIndex);
    }
  }
}

void TPDFField::LoadSubNames() {
  SubNamesLoaded_ = true;
  SubNames_.clear();
  switch (FieldType()) {
    case kFieldCheckBox:
      AddSubName(TBytes(kStateOff), -1);
      if (const TPDFDictionary* ap = DirectDictionary(Dict, kAP)) AddStateNames(ap, -1);
      break;
    case kFieldRadioButton:
      if (const TPDFArray* kids = Dict->GetArray(kKids)) {
        for (int32_t i = 0; i < kids->Count(); ++i) {
          TPDFObject* item = kids->ItemAt(i);
          if (!item || item->Kind() != TPDFKind::IndRef) continue;
          TPDFObject* kid = static_cast<TPDFIndRef*>(item)->Resolve();
          const TPDFDictionary* kidDict = kid ? kid->AsDictionary() : nullptr;
          if (const TPDFDictionary* ap = kidDict ? DirectDictionary(kidDict, kAP) : nullptr) AddStateNames(ap, i);
        }
      }
      break;
    case kFieldChoice:
      if (const TPDFArray* options = Dict->GetArray(kOpt)) {
        for (int32_t i = 0; i < options->Count(); ++i) {
          TPDFObject* option = options->ItemResolved(i);
          // An [export value, display text] pair stands for its export value.
          TBytes display;
          if (option && option->Kind() == TPDFKind::Array) {
            const TPDFObject* shown = static_cast<TPDFArray*>(option)->ItemAt(1);
            if (shown && shown->Kind() == TPDFKind::String) display = static_cast<const TPDFString*>(shown)->Value;
            option = static_cast<TPDFArray*>(option)->ItemAt(0);
          }
          if (option && option->Kind() == TPDFKind::String) AddSubName(static_cast<TPDFString*>(option)->Value, 0, display);
        }
      }
      break;
    default: break;
  }
}

int32_t TPDFField::SubCount() {
  if (!SubNamesLoaded_) LoadSubNames();
  return static_cast<int32_t>(SubNames_.size());
}

TBytes TPDFField::SubName(int32_t position, TTextCoding coding) {
  if (position < 0 || position >= SubCount()) return {};
  const TBytes& name = SubNames_[static_cast<size_t>(position)].Name;
  // Options are text strings, decoded like the value they are compared with.
  return FieldType() == kFieldChoice ? TextFromPDF(name, coding) : NameAsText(name, coding);
}

TBytes TPDFField::SubDisplayName(int32_t position, TTextCoding coding) {
  if (position < 0 || position >= SubCount()) return {};
  const TSubName& sub = SubNames_[static_cast<size_t>(position)];
  return sub.Display.empty() || FieldType() != kFieldChoice ? SubName(position, coding) : TextFromPDF(sub.Display, coding);
}

int32_t TPDFField::SubKidIndex(int32_t position) {
  if (position < 0 || position >= SubCount()) return 0;
  return SubNames_[static_cast<size_t>(position)].KidIndex;
}
