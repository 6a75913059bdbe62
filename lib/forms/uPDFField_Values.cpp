// Field values: /V and /DV for every field type, the kid widgets' /AS of buttons, the options
// and /I of choice fields, and the signature dictionary of signature fields.
#include <array>
#include <vector>

#include "uPDFField.h"
#include "uPDFForm.h"
#include "uPDFTextUtils.h"

using namespace formkey;

namespace {

// The sub-dictionaries of an appearance dictionary whose keys are state names.
constexpr std::string_view kStateDictionaries[] = {kAPNormal, kAPRollover, kAPDown};

// The placeholder signature a host fills in later: /Contents holds this many zero bytes.
constexpr size_t kSignatureContentsBytes = 256;
// The placeholder /ByteRange, recognisable numbers a signer overwrites in place.
constexpr std::array<int32_t, 4> kPlaceholderByteRange = {999999990, 999999991, 999999992, 999999993};

// The private value prefixes of signature fields and the signature dictionary key each fills.
struct TSignaturePrefix {
  std::string_view Prefix;
  std::string_view Key;  // empty: an added certificate
};
constexpr TSignaturePrefix kSignaturePrefixes[] = {
    {"KavoCert:", kCert},         {"KavoExtraCert:", {}},       {"KavoName:", kSigName},
    {"KavoDate:", kSigDate},      {"KavoLocation:", kLocation}, {"KavoReason:", kReason},
    {"KavoContactInfo:", kContactInfo},
};

bool HasStateKey(const TPDFDictionary* ap, std::string_view state) {
  for (std::string_view which : kStateDictionaries) {
    const TPDFObject* v = ap->GetValue(which, false);
    const TPDFDictionary* states = v && v->Kind() == TPDFKind::Dictionary ? static_cast<const TPDFDictionary*>(v) : nullptr;
    if (states && states->Contains(state)) return true;
  }
  return false;
}

// Sets key to a new name unless it holds a value of another kind than a name; a reference is
// replaced too, since the object it names may be shared.
void SetNameValue(TPDFDictionary* dict, std::string_view key, std::string_view text) {
  const TPDFObject* v = dict->GetValue(key, false);
  if (v && v->Kind() != TPDFKind::Name && v->Kind() != TPDFKind::IndRef) return;
  dict->SetValue(key, dict->Owner->NewName(text));
}

// The /Opt position of the first option whose text (the export value of a pair) equals
// encoded, letter case ignored; -1 when none does.
int32_t OptionIndex(const TPDFDictionary* dict, const TBytes& encoded) {
  const TPDFArray* options = dict->GetArray(kOpt);
  if (!options) return -1;
  for (int32_t i = 0; i < options->Count(); ++i) {
    TPDFObject* option = options->ItemResolved(i);
    if (option && option->Kind() == TPDFKind::Array) option = static_cast<TPDFArray*>(option)->ItemAt(0);
    if (option && option->Kind() == TPDFKind::String &&
        SameTextIgnoringCase(EncodePDFDocText(static_cast<TPDFString*>(option)->Value), encoded))
      return i;
  }
  return -1;
}

bool ArrayHasString(const TPDFArray* array, std::string_view bytes) {
  for (const TPDFObject* item : array->Items())
    if (item && item->Kind() == TPDFKind::String && static_cast<const TPDFString*>(item)->Value == bytes) return true;
  return false;
}

// Adds n to a selection array, which the standard keeps in ascending order without repeats.
void AddSelectedIndex(TPDFArray* indexes, int32_t n) {
  int32_t at = 0;
  for (; at < indexes->Count(); ++at) {
    const TPDFObject* item = indexes->ItemAt(at);
    if (!item || item->Kind() != TPDFKind::Numeric) continue;
    const double v = static_cast<const TPDFNumeric*>(item)->Value;
    if (v == n) return;
    if (v > n) break;
  }
  indexes->Insert(at, indexes->Owner->NewNumber(n));
}

}  // namespace

void TPDFField::SetFieldValue(std::string_view text) {
  if (FieldType() != kFieldSignature) {
    WriteValue(text, kV);
    FieldChanged();
    return;
  }
  for (const TSignaturePrefix& p : kSignaturePrefixes) {
    if (text.substr(0, p.Prefix.size()) != p.Prefix) continue;
    const std::string_view rest = text.substr(p.Prefix.size());
    if (p.Key.empty())
      AddSignatureCertificate(rest);
    else
      SetSignatureEntry(p.Key, rest);
  }
}

void TPDFField::SetDefaultValue(std::string_view text) { WriteValue(text, kDV); }

void TPDFField::WriteValue(std::string_view text, std::string_view key) {
  switch (FieldType()) {
    case kFieldText:
      Dict->DeleteKey(key);
      Dict->SetValue(key, Structure->NewString(EncodePDFDocText(text)));
      break;
    case kFieldCheckBox:
    case kFieldRadioButton: WriteButtonValue(text, key); break;
    case kFieldChoice: WriteChoiceValue(EncodePDFDocText(text), key); break;
    default: break;  // unknown types, push buttons and signatures hold no value of this kind
  }
}

void TPDFField::WriteButtonValue(std::string_view text, std::string_view key) {
  SetKidStates(text);
  // State names are names, not text strings: stored as given.
  SetNameValue(Dict, key, text);
  if (key == kV) SetNameValue(Dict, kAS, text);
}

void TPDFField::WriteChoiceValue(const TBytes& encoded, std::string_view key) {
  const int32_t c = OptionIndex(Dict, encoded);
  const int32_t flags = Flags();
  if (c < 0) {
    if (key == kV) {
      Dict->DeleteKey(kV);
      Dict->DeleteKey(kI);
      if (flags & formflag::kComboEdit) Dict->SetValue(kV, Structure->NewString(encoded));
    } else if (flags & formflag::kComboEdit) {
      // A default outside the options suits only a combo box that takes typed text; any other
      // field keeps its default (and its value) as they are.
      Dict->DeleteKey(key);
      Dict->SetValue(key, Structure->NewString(encoded));
    }
    return;
  }
  if (flags & formflag::kMultiSelect) {
    TPDFObject* v = Dict->GetValue(key, false);
    if (v && v->Kind() == TPDFKind::String) {
      Dict->RemoveKey(key);
      Dict->SetValue(key, Structure->NewArrayOf({v}));
      v = Dict->GetValue(key, false);
    }
    if (v && v->Kind() == TPDFKind::Array) {
      // Earlier selections stay; an option already selected is not added twice.
      auto* values = static_cast<TPDFArray*>(v);
      if (!ArrayHasString(values, encoded)) values->Add(Structure->NewString(encoded));
    } else {
      Dict->DeleteKey(key);
      Dict->SetValue(key, Structure->NewArrayOf({Structure->NewString(encoded)}));
    }
    if (key == kV) {
      TPDFObject* indexes = Dict->GetValue(kI, false);
      if (indexes && indexes->Kind() == TPDFKind::Array) {
        AddSelectedIndex(static_cast<TPDFArray*>(indexes), c);
      } else {
        Dict->DeleteKey(kI);
        Dict->SetValue(kI, Structure->NewIntegerArray({c}));
      }
    }
    return;
  }
  TPDFObject* v = Dict->GetValue(key, false);
  // A string, or a reference that may name a shared string, is replaced; another kind of value
  // (an array left by a multiple selection) stays.
  if (!v || v->Kind() == TPDFKind::String || v->Kind() == TPDFKind::IndRef) {
    Dict->RemoveKey(key);
    Dict->SetValue(key, Structure->NewString(encoded));
  }
  if (key == kV) {
    Dict->DeleteKey(kI);
    Dict->SetValue(kI, Structure->NewIntegerArray({c}));
  }
}

void TPDFField::SetKidStates(std::string_view state) {
  const TPDFArray* kids = Dict->GetArray(kKids);
  if (!kids) return;
  for (TPDFObject* item : kids->Items()) {
    if (!item || item->Kind() != TPDFKind::IndRef) continue;
    TPDFObject* resolved = static_cast<TPDFIndRef*>(item)->Resolve();
    TPDFDictionary* kid = resolved ? resolved->AsDictionary() : nullptr;
    if (!kid) continue;
    const TPDFDictionary* ap = kid->GetDictionary(kAP);
    const bool on = ap && HasStateKey(ap, state);
    kid->SetValue(kAS, Structure->NewName(on ? state : kStateOff));
  }
}

TPDFDictionary* TPDFField::SignatureDictionary() {
  if (TPDFDictionary* existing = Dict->GetDictionary(kV)) return existing;
  TPDFDictionary* sig = Structure->NewDictionary();
  sig->SetValue(kType, Structure->NewName(kTypeSig));
  sig->SetValue(kFilter, Structure->NewName(kSigHandler));
  sig->SetValue(kSubFilter, Structure->NewName(kSigSubFilter));
  sig->SetValue(kContents, Structure->NewString(TBytes(kSignatureContentsBytes, '\0'), true));
  sig->SetValue(kByteRange, Structure->NewIntegerArray(std::vector<int32_t>(kPlaceholderByteRange.begin(), kPlaceholderByteRange.end())));
  sig->SetValue(kCert, Structure->NewString(""));
  int32_t num = 0, gen = 0;
  if (!Form || !Form->NewIndirect) {
    Dict->SetValue(kV, sig);
    return sig;
  }
  Form->NewIndirect(this, sig, num, gen);
  Dict->DeleteKey(kV);
  Dict->SetValue(kV, Structure->NewReference(num, gen));
  return sig;
}

void TPDFField::SetSignatureEntry(std::string_view key, std::string_view text) {
  TPDFDictionary* sig = SignatureDictionary();
  sig->DeleteKey(key);
  sig->SetValue(key, Structure->NewString(text));
}

void TPDFField::AddSignatureCertificate(std::string_view text) {
  TPDFDictionary* sig = SignatureDictionary();
  TPDFObject* cert = sig->GetValue(kCert, false);
  if (cert && cert->Kind() == TPDFKind::String) {
    sig->RemoveKey(kCert);
    sig->SetValue(kCert, Structure->NewArrayOf({cert, Structure->NewString(text)}));
  } else if (cert && cert->Kind() == TPDFKind::Array) {
    // A chain already started: the further certificate joins it.
    static_cast<TPDFArray*>(cert)->Add(Structure->NewString(text));
  }
}
