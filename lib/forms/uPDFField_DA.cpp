// The field's default appearance string and what it says about font, size and colour.
#include "uPDFDefaultAppearance.h"
#include "uPDFField.h"
#include "uPDFForm.h"

using namespace tessoran;

using namespace pdfkey;

// The inherited /DA; without one on the /Parent chain, the form's own /DA. Only a string
// counts: a /DA of another type ends the search with no text.
TBytes TPDFField::DAText() const {
  TPDFObject* da = Inherited(kDA);
  if (!da && Form && Form->AcroForm) da = Form->AcroForm->GetValue(kDA, false);
  da = ResolveObject(da);
  return da && da->Kind() == TPDFKind::String ? static_cast<TPDFString*>(da)->Value : TBytes();
}

TBytes TPDFField::DAFontResource() const { return pdfda::FontResource(DAText()); }

TBytes TPDFField::DAFontBaseName(TTextCoding coding) const {
  const TBytes name = DAFontResource();
  return Form && !name.empty() ? NameAsText(Form->BaseFontOfResource(name), coding) : TBytes();
}

TPDFIndRef* TPDFField::DAFontObject() const {
  const TBytes name = DAFontResource();
  return Form && !name.empty() ? Form->FontByResource(name) : nullptr;
}

double TPDFField::DAFontSize() const { return pdfda::FontSize(DAText()); }

double TPDFField::DAColorComponent(int32_t n) const { return pdfda::ColorComponent(DAText(), n); }

TBytes TPDFField::DAColorSpace() const { return pdfda::ColorSpace(DAText()); }
