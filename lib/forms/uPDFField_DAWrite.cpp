// Changes to how a field's text looks: the font, size and colour of its default appearance
// string (/DA) and its alignment (/Q). Each writes the field's own entry, so a /DA or /Q
// inherited from a parent or the form stays as it is for the other fields.
#include "uPDFDefaultAppearance.h"
#include "uPDFField.h"
#include "uPDFForm.h"
#include "uPDFTextUtils.h"

using namespace tessoran;

using namespace pdfkey;

namespace {

// Colour components in /DA are written with this many decimals.
constexpr int kColorDecimals = 3;

// A number as written into /DA: at most `decimals` places, cut, without trailing zeros.
TBytes DANumber(double value, int decimals) { return PDFNumberText(value, decimals); }

TBytes ColorNumbers(std::initializer_list<double> components) {
  TBytes text;
  for (double c : components) text += DANumber(c, kColorDecimals) + " ";
  return text;
}

}  // namespace

void TPDFField::SetOwnDA(TBytes da) {
  Dict->DeleteKey(kDA);
  Dict->SetValue(kDA, Structure->NewString(da));
}

void TPDFField::SetDASize(double size) {
  TBytes da = DAText();
  const TBytes number = DANumber(size, Structure->Precision);
  if (!pdfda::ReplaceSizeToken(da, number)) {
    const TBytes font = Form ? Form->FirstFontResourceName() : TBytes();
    if (da.empty())
      da = "/" + font + " " + number + " Tf 0 0 0 rg";
    else
      da += " /" + font + " " + number + " Tf";
  }
  SetOwnDA(std::move(da));
  FieldChanged();
}

void TPDFField::SetDAFont(std::string_view resourceName) {
  if (!resourceName.empty()) {
    TBytes da = DAText();
    if (!pdfda::ReplaceFontToken(da, resourceName)) {
      if (da.empty())
        da = "/" + TBytes(resourceName) + " 0 Tf 0 0 0 rg";
      else
        da += " /" + TBytes(resourceName) + " 0 Tf";
    }
    SetOwnDA(std::move(da));
  }
  FieldChanged();
}

namespace {

// The /DA with its colour operator replaced by op.
TBytes WithColor(TBytes da, const TBytes& op, const TPDFForm* form) {
  pdfda::RemoveColor(da);
  if (da.empty()) return "/" + (form ? form->FirstFontResourceName() : TBytes()) + " 0 Tf " + op;
  return da + " " + op;
}

}  // namespace

void TPDFField::SetDAColorRGB(double r, double g, double b) {
  SetOwnDA(WithColor(DAText(), ColorNumbers({r, g, b}) + "rg", Form));
  FieldChanged();
}

void TPDFField::SetDAColorCMYK(double c, double m, double y, double k) {
  SetOwnDA(WithColor(DAText(), ColorNumbers({c, m, y, k}) + "k", Form));
  FieldChanged();
}

void TPDFField::SetDAColorSeparation(std::string_view resourceName, double tint) {
  const TBytes op = "/" + TBytes(resourceName) + " cs " + DANumber(tint, kColorDecimals) + " scn";
  SetOwnDA(WithColor(DAText(), op, Form));
  FieldChanged();
}

void TPDFField::SetAlignment(int32_t q) {
  Dict->DeleteKey(kQ);
  Dict->SetValue(kQ, Structure->NewNumber(q));
  FieldChanged();
}
