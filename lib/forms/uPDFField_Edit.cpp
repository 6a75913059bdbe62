// Setters of a field's own entries: flags, visibility, maximum length, description, rectangle,
// appearance characteristics (/MK), border style, highlighting and page.
#include <algorithm>

#include "uPDFField.h"
#include "uPDFForm.h"
#include "uPDFTextUtils.h"

using namespace tessoran;

using namespace pdfkey;

namespace {

// Flag bits are numbered from 1 (ISO 32000-1, Table 221); 32 is the sign bit of the int32.
constexpr int32_t kMaxFlagBit = 32;

int32_t BitValue(int32_t n) { return static_cast<int32_t>(uint32_t{1} << (n - 1)); }

TPDFNumeric* OwnNumber(const TPDFDictionary* dict, std::string_view key) {
  TPDFObject* v = dict->GetValue(key, false);
  return v && v->Kind() == TPDFKind::Numeric ? static_cast<TPDFNumeric*>(v) : nullptr;
}

// key := value as a number, reusing a number given directly.
void SetOwnNumber(TPDFDictionary* dict, std::string_view key, double value) {
  if (TPDFNumeric* n = OwnNumber(dict, key)) {
    n->SetValue(value);
    return;
  }
  dict->DeleteKey(key);
  dict->SetValue(key, dict->Owner->NewNumber(value));
}

// An own dictionary entry that must be a dictionary: a missing or wrongly typed value is
// replaced by a new dictionary made an indirect object.
TPDFDictionary* OwnIndirectDictionary(TPDFDictionary* dict, std::string_view key, const TPDFForm* form) {
  if (TPDFDictionary* existing = dict->GetDictionary(key)) return existing;
  TPDFStructure* pool = dict->Owner;
  TPDFDictionary* made = pool->NewDictionary();
  dict->DeleteKey(key);
  int32_t num = 0, gen = 0;
  if (form && form->NewIndirect) form->NewIndirect(nullptr, made, num, gen);
  dict->SetValue(key, num > 0 ? static_cast<TPDFObject*>(pool->NewReference(num, gen)) : made);
  return made;
}

}  // namespace

void TPDFField::SetAnnotFlags(int32_t flags) {
  SetOwnNumber(Dict, kF, flags);
  FieldChanged();
}

void TPDFField::SetFlags(int32_t flags) {
  SetOwnNumber(Dict, kFf, flags);
  FieldChanged();
}

void TPDFField::SetReadOnly(bool on) { SetFlagBit(1, on); }

void TPDFField::SetFlagBit(int32_t n, bool on) {
  if (n < 1 || n > kMaxFlagBit) return;
  const int32_t bit = BitValue(n);
  // Without own flags the inherited ones are the start: an own /Ff ends the inheritance, and
  // a field must not lose its kind (push button, radio, multiline) to a read-only switch.
  TPDFNumeric* own = OwnNumber(Dict, kFf);
  const int32_t current = own ? own->AsInteger() : Flags();
  const int32_t flags = on ? (current | bit) : (current & ~bit);
  if (own && flags == current) return;
  SetOwnNumber(Dict, kFf, flags);
}

void TPDFField::SetTextFlags(bool multiline, bool password, bool fileSelect, bool noSpellCheck, bool noScroll) {
  if (FieldType() == kFieldText) {
    SetFlagBit(pdfflag::kBitMultiline, multiline);
    SetFlagBit(pdfflag::kBitPassword, password);
    SetFlagBit(pdfflag::kBitFileSelect, fileSelect);
    SetFlagBit(pdfflag::kBitDoNotSpellCheck, noSpellCheck);
    SetFlagBit(pdfflag::kBitDoNotScroll, noScroll);
    SetFlagBit(pdfflag::kBitComb, false);
  }
  FieldChanged();
}

void TPDFField::SetVisibility(bool visible, bool printable) {
  constexpr int32_t kVisibilityBits = pdfflag::kAnnotHidden | pdfflag::kAnnotPrint | pdfflag::kAnnotNoView;
  int32_t bits = 0;
  if (!visible && !printable) bits |= pdfflag::kAnnotHidden;
  if (printable) bits |= pdfflag::kAnnotPrint;
  if (!visible) bits |= pdfflag::kAnnotNoView;
  const TPDFNumeric* own = OwnNumber(Dict, kF);
  const int32_t flags = own ? ((own->AsInteger() & ~kVisibilityBits) | bits) : bits;
  SetOwnNumber(Dict, kF, flags);
}

void TPDFField::SetMaxLength(int32_t n) {
  Dict->DeleteKey(kMaxLen);
  Dict->SetValue(kMaxLen, Structure->NewNumber(n));
  // Only text fields have a length limit (Table 229); other values are not cut.
  if (FieldType() != kFieldText) return;
  // Cut by characters of the full text, so that no character outside Windows-1252 is lost.
  std::u32string chars;
  DecodeUtf8(FieldValue(TTextCoding::Utf8), chars);
  if (n >= 0 && chars.size() > static_cast<size_t>(n)) chars.resize(static_cast<size_t>(n));
  SetFieldValue(Utf8Of(chars), TTextCoding::Utf8);
}

bool TPDFField::SetDescription(std::string_view text, TTextCoding coding) {
  const std::optional<TBytes> encoded = TextToPDF(text, coding);
  if (!encoded) return false;
  TPDFObject* tu = Dict->GetValue(kTU, true);
  if (tu && tu->Kind() == TPDFKind::String) {
    static_cast<TPDFString*>(tu)->Value = *encoded;
    static_cast<TPDFString*>(tu)->Hex = IsUtf16Text(*encoded);
  } else {
    Dict->DeleteKey(kTU);
    Dict->SetValue(kTU, Structure->NewString(*encoded, IsUtf16Text(*encoded)));
  }
  FieldChanged();
  return true;
}

void TPDFField::SetBounds(double left, double top, double width, double height) {
  constexpr int kRectItems = 4;
  TPDFArray* rect = Dict->GetArray(kRect);
  if (!rect || rect->Count() != kRectItems) {
    Dict->DeleteKey(kRect);
    rect = Structure->NewIntegerArray({0, 0, 0, 0});
    Dict->SetValue(kRect, rect);
  }
  const double items[kRectItems] = {left, top - height, left + width, top};
  for (int i = 0; i < kRectItems; ++i) {
    TPDFObject* item = rect->ItemAt(i);
    if (item && item->Kind() == TPDFKind::Numeric)
      static_cast<TPDFNumeric*>(item)->SetValue(items[i]);
    else
      rect->SetItem(i, Structure->NewNumber(items[i]));
  }
  Left = left;
  Top = top;
  Width = width;
  Height = height;
  FieldChanged();
}

void TPDFField::SetMKEntry(std::string_view key, TPDFObject* value) {
  TPDFDictionary* mk = OwnIndirectDictionary(Dict, kMK, Form);
  mk->DeleteKey(key);
  mk->SetValue(key, value);
}

void TPDFField::SetBackgroundColor(const std::vector<double>& components) {
  SetMKEntry(kMKBackground, Structure->NewRealArray(components));
  FieldChanged();
}

void TPDFField::SetBorderColor(const std::vector<double>& components) {
  SetMKEntry(kMKBorderColor, Structure->NewRealArray(components));
  // Kept as the library has always done it: a CMYK border colour leaves the appearance alone.
  constexpr size_t kCMYKComponents = 4;
  if (components.size() != kCMYKComponents) FieldChanged();
}

void TPDFField::SetSeparationBorder(std::string_view resourceName, double tint) {
  SetMKEntry(kMKBorderColor, Structure->NewRealArray({tint}));
  SetMKEntry(kMKBorderColorSpace, Structure->NewName(resourceName));
  FieldChanged();
}

void TPDFField::SetSeparationBackground(std::string_view resourceName, double tint) {
  SetMKEntry(kMKBackground, Structure->NewRealArray({tint}));
  SetMKEntry(kMKBackgroundColorSpace, Structure->NewName(resourceName));
  FieldChanged();
}

bool TPDFField::SetCaption(std::string_view text, TTextCoding coding) {
  const std::optional<TBytes> encoded = TextToPDF(text, coding);
  if (!encoded) return false;
  SetMKEntry(kMKCaption, Structure->NewString(*encoded, IsUtf16Text(*encoded)));
  FieldChanged();
  return true;
}

void TPDFField::SetRotation(int32_t angle) {
  SetMKEntry(kMKRotation, Structure->NewNumber(angle));
  FieldChanged();
}

void TPDFField::SetIcon(std::string_view key, int32_t objNum, int32_t genNum) {
  SetMKEntry(key, Structure->NewReference(objNum, genNum));
  FieldChanged();
}

void TPDFField::SetIconFit(int32_t placement, std::string_view scale, std::string_view scaleType, double h, double v) {
  SetMKEntry(kMKTextPosition, Structure->NewNumber(placement));
  TPDFDictionary* fit = Structure->NewDictionary();
  SetMKEntry(kMKIconFit, fit);
  fit->SetValue(kIFScaleWhen, Structure->NewName(scale));
  fit->SetValue(kIFScaleType, Structure->NewName(scaleType));
  fit->SetValue(kIFAlign, Structure->NewRealArray({h, v}));
  FieldChanged();
}

void TPDFField::SetBorderStyle(std::string_view style, double width, double dash, double gap) {
  TPDFDictionary* bs = OwnIndirectDictionary(Dict, kBS, Form);
  for (std::string_view key : {kType, kBSWidth, kBSStyle, kBSDash}) bs->DeleteKey(key);
  bs->SetValue(kType, Structure->NewName(kBSType));
  bs->SetValue(kBSWidth, Structure->NewNumber(width));
  bs->SetValue(kBSStyle, Structure->NewName(style));
  if (style == kBorderDashed) bs->SetValue(kBSDash, Structure->NewRealArray({dash, gap}));
  FieldChanged();
}

void TPDFField::SetHighlight(std::string_view mode) {
  Dict->DeleteKey(kH);
  Dict->SetValue(kH, Structure->NewName(mode));
  FieldChanged();
}

void TPDFField::SetPageEntry(int32_t page, TPDFIndRef* pageRef) {
  Dict->DeleteKey(kP);
  // A /P naming no page object would be wrong; without one the page is found by /Annots.
  if (pageRef) Dict->SetValue(kP, pageRef);
  PageCache_ = page;
}
