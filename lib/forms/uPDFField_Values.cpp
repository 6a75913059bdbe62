// Field values: /V and /DV for every field type, the kid widgets' /AS of buttons, the options
// and /I of choice fields, and the signature dictionary of signature fields.
#include <array>
#include <iterator>
#include <map>
#include <vector>

#include "uPDFField.h"
#include "uPDFForm.h"
#include "uPDFTextUtils.h"
#include "uPDFUnicodeText.h"

using namespace tessoran;

using namespace pdfkey;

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

// How a value named an option.
enum class TOptionMatch { None, Exact, IgnoringCase, Display };

struct TOption {
  int32_t Index = -1;  // position in /Opt
  TOptionMatch Match = TOptionMatch::None;
  TBytes Export;  // the option's export string as stored
};

// The string item n of an /Opt entry: 0 the export value, 1 the display text (a lone string is
// both).
const TPDFString* OptionString(TPDFObject* option, int32_t n) {
  if (option && option->Kind() == TPDFKind::Array) option = static_cast<TPDFArray*>(option)->ItemAt(n);
  return option && option->Kind() == TPDFKind::String ? static_cast<const TPDFString*>(option) : nullptr;
}

// The option value names, compared as text: by export value, then by display text, exactly;
// then both again ignoring case.
TOption FindOption(const TPDFDictionary* dict, std::u32string_view value) {
  const TPDFArray* options = dict->GetArray(kOpt);
  if (!options) return {};
  const std::pair<int32_t, TOptionMatch> passes[] = {{0, TOptionMatch::Exact},
                                                     {1, TOptionMatch::Display},
                                                     {0, TOptionMatch::IgnoringCase},
                                                     {1, TOptionMatch::Display}};
  for (size_t pass = 0; pass < std::size(passes); ++pass) {
    const bool exact = pass < 2;
    for (int32_t i = 0; i < options->Count(); ++i) {
      TPDFObject* option = options->ItemResolved(i);
      const TPDFString* text = OptionString(option, passes[pass].first);
      const TPDFString* exported = OptionString(option, 0);
      if (!text || !exported) continue;
      const std::u32string chars = PDFTextToUnicode(text->Value);
      if (exact ? chars == value : SameTextIgnoringCase(chars, value))
        return {i, passes[pass].second, exported->Value};
    }
  }
  return {};
}

bool ArrayHasText(const TPDFArray* array, std::string_view bytes) {
  const std::u32string text = PDFTextToUnicode(bytes);
  for (const TPDFObject* item : array->Items())
    if (item && item->Kind() == TPDFKind::String && PDFTextToUnicode(static_cast<const TPDFString*>(item)->Value) == text)
      return true;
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

bool TPDFField::SetFieldValue(std::string_view text, TTextCoding coding) {
  if (FieldType() != kFieldSignature) {
    if (!WriteValue(text, kV, coding)) return false;
    FieldChanged();
    return true;
  }
  if (coding == TTextCoding::Utf8 && !IsUtf8(text)) return false;
  for (const TSignaturePrefix& p : kSignaturePrefixes) {
    if (text.substr(0, p.Prefix.size()) != p.Prefix) continue;
    const std::string_view rest = text.substr(p.Prefix.size());
    if (p.Key.empty())
      AddSignatureCertificate(rest);
    else
      SetSignatureEntry(p.Key, rest);
  }
  return true;
}

bool TPDFField::SetDefaultValue(std::string_view text, TTextCoding coding) { return WriteValue(text, kDV, coding); }

bool TPDFField::WriteValue(std::string_view text, std::string_view key, TTextCoding coding) {
  const std::optional<TBytes> encoded = TextToPDF(text, coding);
  if (!encoded) return false;
  switch (FieldType()) {
    case kFieldText:
      Dict->DeleteKey(key);
      Dict->SetValue(key, Structure->NewString(*encoded, IsUtf16Text(*encoded)));
      break;
    case kFieldCheckBox:
    case kFieldRadioButton: WriteButtonValue(StateName(text, coding), key); break;
    case kFieldChoice: WriteChoiceValue(text, *encoded, key, coding); break;
    default: break;  // unknown types, push buttons and signatures hold no value of this kind
  }
  return true;
}

TBytes TPDFField::StateName(std::string_view text, TTextCoding coding) {
  // Windows-1252 text names a state byte for byte, as it always has.
  if (coding == TTextCoding::Windows1252) return TBytes(text);
  for (int32_t i = 0; i < SubCount(); ++i)
    if (SubName(i, coding) == text) return SubNames_[static_cast<size_t>(i)].Name;
  return TBytes(text);
}

void TPDFField::WriteButtonValue(std::string_view state, std::string_view key) {
  SetKidStates(state);
  // State names are names, not text strings: stored as found.
  SetNameValue(Dict, key, state);
  if (key == kV) SetNameValue(Dict, kAS, state);
}

void TPDFField::WriteChoiceValue(std::string_view text, const TBytes& encoded, std::string_view key, TTextCoding coding) {
  const std::optional<std::u32string> value = HostTextToUnicode(text, coding);
  const TOption option = value ? FindOption(Dict, *value) : TOption{};
  const int32_t c = option.Index;
  // A value that names an option exactly, or by its display text, is stored as the option's
  // own export string (an option in UTF-16 stays UTF-16); one that matched ignoring case is
  // stored as given.
  const TBytes& stored = option.Match == TOptionMatch::IgnoringCase || c < 0 ? encoded : option.Export;
  const int32_t flags = Flags();
  if (c < 0) {
    if (key == kV) {
      Dict->DeleteKey(kV);
      Dict->DeleteKey(kI);
      if (flags & pdfflag::kComboEdit) Dict->SetValue(kV, Structure->NewString(encoded, IsUtf16Text(encoded)));
    } else if (flags & pdfflag::kComboEdit) {
      // A default outside the options suits only a combo box that takes typed text; any other
      // field keeps its default (and its value) as they are.
      Dict->DeleteKey(key);
      Dict->SetValue(key, Structure->NewString(encoded, IsUtf16Text(encoded)));
    }
    return;
  }
  if (flags & pdfflag::kMultiSelect) {
    TPDFObject* v = Dict->GetValue(key, false);
    if (v && v->Kind() == TPDFKind::String) {
      Dict->RemoveKey(key);
      Dict->SetValue(key, Structure->NewArrayOf({v}));
      v = Dict->GetValue(key, false);
    }
    if (v && v->Kind() == TPDFKind::Array) {
      // Earlier selections stay; an option already selected is not added twice.
      auto* values = static_cast<TPDFArray*>(v);
      if (!ArrayHasText(values, stored)) values->Add(Structure->NewString(stored, IsUtf16Text(stored)));
    } else {
      Dict->DeleteKey(key);
      Dict->SetValue(key, Structure->NewArrayOf({Structure->NewString(stored, IsUtf16Text(stored))}));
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
    Dict->SetValue(key, Structure->NewString(stored, IsUtf16Text(stored)));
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

bool TPDFField::SetSelection(const std::vector<std::string>& values, TTextCoding coding) {
  const int32_t flags = Flags();
  if (FieldType() != kFieldChoice || (values.size() > 1 && !(flags & pdfflag::kMultiSelect))) return false;
  std::map<int32_t, TBytes> chosen;  // option position -> the string stored for it
  for (const std::string& value : values) {
    const std::optional<std::u32string> chars = HostTextToUnicode(value, coding);
    const std::optional<TBytes> encoded = TextToPDF(value, coding);
    const TOption option = chars ? FindOption(Dict, *chars) : TOption{};
    if (!encoded || option.Index < 0) return false;
    chosen.emplace(option.Index, option.Match == TOptionMatch::IgnoringCase ? *encoded : option.Export);
  }
  Dict->DeleteKey(kV);
  Dict->DeleteKey(kI);
  if (!chosen.empty()) {
    // The standard keeps /I in ascending order; /V names the same options in the same order.
    std::vector<int32_t> positions;
    std::vector<TPDFObject*> strings;
    for (const auto& [position, stored] : chosen) {
      positions.push_back(position);
      strings.push_back(Structure->NewString(stored, IsUtf16Text(stored)));
    }
    Dict->SetValue(kV, strings.size() == 1 ? strings.front() : Structure->NewArrayOf(strings));
    Dict->SetValue(kI, Structure->NewIntegerArray(positions));
  }
  FieldChanged();
  return true;
}
