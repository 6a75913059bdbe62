// Interim versions of the value, /DA size and appearance writers that the editing and
// structure operations call, kept to what those callers need: a text field's value, the /DA
// font size, a form font. The full writers replace this file.
#include "uPDFDefaultAppearance.h"
#include "uPDFField.h"
#include "uPDFFont.h"
#include "uPDFForm.h"
#include "uPDFTextUtils.h"

using namespace formkey;

void TPDFField::SetFieldValue(std::string_view text) {
  if (FieldType() != kFieldText) return;
  Dict->DeleteKey(kV);
  Dict->SetValue(kV, Structure->NewString(EncodePDFDocText(text)));
  FieldChanged();
}

void TPDFField::SetDASize(double size) {
  TBytes da = DAText();
  const TBytes sizeText = PDFNumberText(size, Structure->Precision);
  const TBytes first = Form ? Form->FirstFontResourceName() : TBytes();
  if (!pdfda::ReplaceSizeToken(da, sizeText)) {
    if (!da.empty())
      da += " /" + first + " " + sizeText + " Tf";
    else
      da = "/" + first + " " + sizeText + " Tf 0 0 0 rg";
  }
  Dict->DeleteKey(kDA);
  Dict->SetValue(kDA, Structure->NewString(da));
  FieldChanged();
}

void TPDFField::BuildAppearance() {}

int32_t TPDFForm::AddFontToForm(const TPDFFont& font) {
  TPDFDictionary* dr = AcroForm->GetDictionary(kDR);
  if (!dr) {
    dr = Structure->NewDictionary();
    AcroForm->DeleteKey(kDR);
    AcroForm->SetValue(kDR, dr);
  }
  DefaultResources = dr;
  TPDFDictionary* fonts = dr->GetDictionary(kFont);
  if (!fonts) {
    fonts = Structure->NewDictionary();
    dr->DeleteKey(kFont);
    dr->SetValue(kFont, fonts);
  }
  if (TPDFIndRef* ref = font.NewReference()) fonts->SetValue(font.ResourceName, ref);
  if (!AcroForm->Contains(kDA))
    AcroForm->SetValue(kDA, Structure->NewString("/" + font.ResourceName + " 0 Tf 0 0 0 rg"));
  return fonts->Count();
}
