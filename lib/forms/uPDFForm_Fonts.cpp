// The form's fonts: the entries of /AcroForm /DR /Font.
#include "uPDFForm.h"
#include "uPDFFont.h"
#include "uPDFNames.h"

using namespace tessoran;

using namespace pdfkey;

namespace {

// Resolves the font value and returns its /BaseFont name. It gives empty bytes when the font, its
// dictionary or a name-valued /BaseFont is missing.
TBytes BaseFontOf(TPDFObject* fontValue) {
  TPDFObject* font = ResolveObject(fontValue);
  const TPDFDictionary* dict = font ? font->AsDictionary() : nullptr;
  const TPDFObject* base = dict ? dict->GetValue(kBaseFont, true) : nullptr;
  return base && base->Kind() == TPDFKind::Name ? static_cast<const TPDFName*>(base)->Value : TBytes();
}

}  // namespace

// Read afresh from /AcroForm on every call, so replaced resources are seen.
TPDFDictionary* TPDFForm::FontDictionary() const {
  const TPDFDictionary* dr = AcroForm->GetDictionary(kDR);
  return dr ? dr->GetDictionary(kFont) : nullptr;
}

// An empty name returns null without any lookup.
TPDFObject* TPDFForm::FontEntry(std::string_view name) const {
  const TPDFDictionary* fonts = FontDictionary();
  return fonts && !name.empty() ? fonts->GetValue(name, false) : nullptr;
}

int32_t TPDFForm::FontCount() const {
  const TPDFDictionary* fonts = FontDictionary();
  return fonts ? fonts->Count() : 0;
}

// The index is 1-based: i = 1 reads EntryAt(0), and i = Count() reads the last entry. Anything
// outside 1..Count() gives empty bytes.
TBytes TPDFForm::FontResourceName(int32_t i) const {
  const TPDFDictionary* fonts = FontDictionary();
  if (!fonts || i < 1 || i > fonts->Count()) return {};
  const TPDFName* key = fonts->EntryAt(i - 1).first;
  return key ? key->Value : TBytes();
}

TBytes TPDFForm::FontBaseName(int32_t i) const {
  const TPDFDictionary* fonts = FontDictionary();
  if (!fonts || i < 1 || i > fonts->Count()) return {};
  return BaseFontOf(fonts->EntryAt(i - 1).second);
}

// Empty bytes when /DR has no /Font entries.
TBytes TPDFForm::FirstFontResourceName() const { return FontCount() != 0 ? FontResourceName(1) : TBytes(); }

TPDFIndRef* TPDFForm::FontByResource(std::string_view name) const {
  const TPDFDictionary* fonts = FontDictionary();
  TPDFObject* v = fonts ? fonts->GetValue(name, false) : nullptr;
  return v ? v->AsIndRef() : nullptr;
}

TBytes TPDFForm::BaseFontOfResource(std::string_view name) const {
  const TPDFDictionary* fonts = FontDictionary();
  return fonts ? BaseFontOf(fonts->GetValue(name, false)) : TBytes();
}

// Returns 0 without touching /AcroForm when no reference can be made. Otherwise it creates /DR and
// /DR /Font where they are missing, refreshes DefaultResources, and puts the new reference in
// place of any entry with the same resource name. It returns the resulting number of fonts.
int32_t TPDFForm::EnterFont(const TPDFFont& font) {
  TPDFIndRef* ref = font.NewReference();
  if (!ref) return 0;
  DefaultResources = DictionaryEntry(AcroForm, kDR);
  TPDFDictionary* fonts = DictionaryEntry(DefaultResources, kFont);
  fonts->DeleteKey(font.ResourceName);
  fonts->SetValue(font.ResourceName, ref);
  return fonts->Count();
}

int32_t TPDFForm::AddFontToForm(const TPDFFont& font) {
  const int32_t count = EnterFont(font);
  // /DA is only set when the font was entered and /AcroForm has none. A resource named "Helv"
  // gives "/Helv 0 Tf 0 0 0 rg", which is auto size (0 Tf) in black.
  if (count != 0 && !AcroForm->Contains(kDA))
    AcroForm->SetValue(kDA, Structure->NewString("/" + font.ResourceName + " 0 Tf 0 0 0 rg"));
  return count;
}
