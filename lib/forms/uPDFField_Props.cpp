// Field properties read from the dictionary on every call: value, description, alignment,
// flags, annotation flags, appearance characteristics and border style.
#include "uPDFField.h"
#include "uPDFNames.h"
#include "uPDFTextUtils.h"
#include "uPDFUnicodeText.h"

using namespace tessoran;

using namespace pdfkey;

namespace {

// Annotation flag bits that decide whether a widget shows and prints.
constexpr int32_t kShowPrintMask = pdfflag::kAnnotHidden | pdfflag::kAnnotPrint | pdfflag::kAnnotNoView;

// A missing or non-numeric object fails and leaves out untouched. A number is converted by
// AsInteger.
bool AsInt(const TPDFObject* v, int32_t& out) {
  if (!v || v->Kind() != TPDFKind::Numeric) return false;
  out = static_cast<const TPDFNumeric*>(v)->AsInteger();
  return true;
}

int32_t IntOrZero(const TPDFObject* v) {
  int32_t n = 0;
  return AsInt(v, n) ? n : 0;
}

TBytes DecodedString(const TPDFObject* v, TTextCoding coding) {
  return v && v->Kind() == TPDFKind::String ? TextFromPDF(static_cast<const TPDFString*>(v)->Value, coding) : TBytes();
}

}  // namespace

// Resolves the inherited /V and turns strings, names and booleans into bytes. A dictionary gives
// its text form only for signature fields, and any other kind gives empty bytes.
TBytes TPDFField::FieldValue(TTextCoding coding) {
  TPDFObject* v = ResolveObject(Inherited(kV));
  TBytes value;
  if (v) {
    switch (v->Kind()) {
      case TPDFKind::String: value = static_cast<TPDFString*>(v)->Value; break;
      case TPDFKind::Boolean: value = static_cast<TPDFBoolean*>(v)->Value ? "true" : "false"; break;
      case TPDFKind::Name: value = static_cast<TPDFName*>(v)->Value; break;
      case TPDFKind::Dictionary:
        if (FieldType() == kFieldSignature) value = v->ToText();
        break;
      default: break;
    }
  }
  const uint8_t type = FieldType();
  const bool textValue = type == kFieldText || type == kFieldChoice;
  // In Windows-1252 mode only text and choice values pass through PDFDocEncoding decoding; other
  // values come back as stored.
  if (coding == TTextCoding::Windows1252) return textValue ? DecodePDFDocText(value) : value;
  // Names and the text of a signature dictionary read as UTF-8 where they are, else as bytes.
  return textValue && v && v->Kind() == TPDFKind::String ? TextFromPDF(value, coding) : NameAsText(value, coding);
}

// Non-choice fields give an empty list. A string /V gives one entry, and an array gives its string
// items in order, skipping other kinds.
std::vector<TBytes> TPDFField::Selection(TTextCoding coding) {
  std::vector<TBytes> selected;
  if (FieldType() != kFieldChoice) return selected;
  TPDFObject* v = ResolveObject(Inherited(kV));
  // An empty /V selects nothing.
  if (v && v->Kind() == TPDFKind::String && !static_cast<TPDFString*>(v)->Value.empty())
    selected.push_back(TextFromPDF(static_cast<TPDFString*>(v)->Value, coding));
  if (v && v->Kind() == TPDFKind::Array)
    for (int32_t i = 0; i < static_cast<TPDFArray*>(v)->Count(); ++i) {
      TPDFObject* item = static_cast<TPDFArray*>(v)->ItemResolved(i);
      if (item && item->Kind() == TPDFKind::String) selected.push_back(TextFromPDF(static_cast<TPDFString*>(item)->Value, coding));
    }
  return selected;
}

// Only the field's own /TU is read, not a parent's.
TBytes TPDFField::Description(TTextCoding coding) const { return DecodedString(Dict->GetValue(kTU, true), coding); }

int32_t TPDFField::Alignment() const { return IntOrZero(ResolveObject(Inherited(kQ))); }

int32_t TPDFField::MaxLength() const { return IntOrZero(ResolveObject(Inherited(kMaxLen))); }

// A missing or non-numeric /Ff gives 0, so ReadOnly and every other flag test read as clear.
int32_t TPDFField::Flags() const { return IntOrZero(Inherited(kFf)); }

bool TPDFField::ReadOnly() const { return (Flags() & pdfflag::kReadOnly) != 0; }

// n is a 1-based bit position: n=13 shifts by 12 and tests the 4096 bit. Only the field's own /Ff
// counts, and an n outside 1..32 or a non-numeric /Ff gives false.
bool TPDFField::TextFlag(int32_t n) const {
  int32_t flags = 0;
  if (n < 1 || n > 32 || !AsInt(Dict->GetValue(kFf, false), flags)) return false;
  return (static_cast<uint32_t>(flags) >> (n - 1)) & 1u;
}

int32_t TPDFField::AnnotFlags() const { return IntOrZero(Dict->GetValue(kF, false)); }

// Without a numeric /F the widget counts as visible. Among the Hidden, Print and NoView bits, only
// none set or Print alone leave it visible.
bool TPDFField::IsVisible() const {
  int32_t f = 0;
  if (!AsInt(Dict->GetValue(kF, false), f)) return true;
  const int32_t bits = f & kShowPrintMask;
  return bits == 0 || bits == pdfflag::kAnnotPrint;
}

// Without a numeric /F the widget does not print. Print must be set and Hidden clear, while NoView
// may be either.
bool TPDFField::IsPrintable() const {
  int32_t f = 0;
  if (!AsInt(Dict->GetValue(kF, false), f)) return false;
  const int32_t bits = f & kShowPrintMask;
  return bits == pdfflag::kAnnotPrint || bits == (pdfflag::kAnnotPrint | pdfflag::kAnnotNoView);
}

TPDFDictionary* TPDFField::OwnMK() const { return Dict->GetDictionary(kMK); }

TBytes TPDFField::Caption(TTextCoding coding) const {
  const TPDFDictionary* mk = OwnMK();
  return mk ? DecodedString(mk->GetValue(kMKCaption, true), coding) : TBytes();
}

int32_t TPDFField::Rotation() const {
  const TPDFDictionary* mk = OwnMK();
  return mk ? IntOrZero(mk->GetValue(kMKRotation, true)) : 0;
}

// n is 1-based, so n=1 reads the first colour component. A missing /MK or colour array, an n out
// of range, or a non-numeric item gives 0.
double TPDFField::ColorComponent(std::string_view key, int32_t n) const {
  const TPDFDictionary* mk = OwnMK();
  const TPDFArray* colour = mk ? mk->GetArray(key) : nullptr;
  if (!colour || n < 1 || n > colour->Count()) return 0;
  const TPDFObject* item = colour->ItemAt(n - 1);
  return item && item->Kind() == TPDFKind::Numeric ? static_cast<const TPDFNumeric*>(item)->Value : 0;
}

double TPDFField::BorderColorComponent(int32_t n) const { return ColorComponent(kMKBorderColor, n); }

double TPDFField::BackgroundColorComponent(int32_t n) const { return ColorComponent(kMKBackground, n); }

// The own /BS when it is a border style dictionary: a /Type other than /Border disqualifies it.
TPDFDictionary* TPDFField::BorderStyle() const {
  TPDFDictionary* bs = Dict->GetDictionary(kBS);
  if (!bs) return nullptr;
  const TPDFObject* type = bs->GetValue(pdfkey::kType, false);
  // A /BS with no /Type, or with a /Type that is not a name, is still accepted.
  if (type && type->Kind() == TPDFKind::Name && static_cast<const TPDFName*>(type)->Value != kBSType) return nullptr;
  return bs;
}

TBytes TPDFField::BorderStyleName() const {
  const TPDFDictionary* bs = BorderStyle();
  const TPDFObject* style = bs ? bs->GetValue(kBSStyle, true) : nullptr;
  if (style && style->Kind() == TPDFKind::Name) return static_cast<const TPDFName*>(style)->Value;
  // An absent or non-name /S reads as the solid style.
  return TBytes(kBorderSolid);
}

// kind 0 is the width, 0 when absent. Kinds 1 and 2 are the first and second /D entries, read only
// for a dashed style whose array has exactly two entries. Any other kind gives 0.
double TPDFField::BorderMetric(int32_t kind) const {
  const TPDFDictionary* bs = BorderStyle();
  if (!bs) return 0;
  if (kind == 0) return bs->GetNumber(kBSWidth, 0);
  if ((kind == 1 || kind == 2) && BorderStyleName() == kBorderDashed) {
    const TPDFArray* dash = bs->GetArray(kBSDash);
    if (!dash || dash->Count() != 2) return 0;
    const TPDFObject* item = dash->ItemAt(kind - 1);
    return item && item->Kind() == TPDFKind::Numeric ? static_cast<const TPDFNumeric*>(item)->Value : 0;
  }
  return 0;
}
