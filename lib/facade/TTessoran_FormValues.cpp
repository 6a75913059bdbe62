// Form-field changes to values and appearances: each checks its arguments, finds the field an
// index names and runs one field or form operation; 1 done, 0 refused.
#include "TTessoran.h"
#include "TTessoran_FieldAccess.h"
#include "uPDFDocument.h"
#include "uPDFField.h"
#include "uPDFFont.h"
#include "uPDFForm.h"
#include "uPDFUnicodeText.h"

using namespace tessoran;

namespace {

// The standard font a form without fonts gets before its first text size: Helvetica.
constexpr int32_t kDefaultFormFont = 4;
// /Q 3 is no alignment of the standard but is stored as given.
constexpr int32_t kMaxAlignment = 3;

bool IsUnit(double component) { return component >= 0 && component <= 1; }

}  // namespace

bool TTessoran::ValueAccepted(TPDFField& f, const std::string& value) {
  const std::optional<std::u32string> chars = HostTextToUnicode(value, Coding());
  if (!chars) return false;
  if (!f.ValueRefusal(Utf8Of(*chars)).empty()) return false;
  // Only an appearance the library draws right after the change has to show the value; the
  // viewer draws the others.
  const bool drawnHere = f.Form && f.Form->NeedAppearances() == "false" && f.FieldType() != kFieldChoice;
  return !drawnHere || f.UnshownCharacters(Utf8Of(*chars)).empty();
}

// Converts the value from the host coding before checking it; a value that cannot be converted is
// refused and the field is left unchanged.
int32_t TTessoran::SetFormFieldValue(int32_t index, const std::string& value) {
  return ChangeField(index, false, 0, [&](TPDFField& f) {
    // SetFieldValue runs only after ValueAccepted passes, so a refused value never reaches the
    // field.
    return ValueAccepted(f, value) && f.SetFieldValue(value, Coding()) ? 1 : 0;
  });
}

int32_t TTessoran::SetFormFieldValueByTitle(const std::string& title, const std::string& value) {
  // Every field with the title must accept the value before any is set, so a refusal from one of
  // them leaves all of them unchanged.
  return Changing(0, [&] {
    TPDFForm* form = Form();
    if (!form) return 0;
    const std::vector<int32_t> positions = form->FindTitles(title, Coding());
    for (int32_t position : positions)
      if (!ValueAccepted(*form->FieldAt(position), value)) return 0;
    // The results of these SetFieldValue calls are not checked; the result depends only on whether
    // the title was found.
    for (int32_t position : positions) form->FieldAt(position)->SetFieldValue(value, Coding());
    // No field with the title counts as a refusal.
    return positions.empty() ? 0 : 1;
  });
}

int32_t TTessoran::SetFormFieldSelection(int32_t index, const std::vector<std::string>& values) {
  return ChangeField(index, false, 0, [&](TPDFField& f) { return f.SetSelection(values, Coding()) ? 1 : 0; });
}

int32_t TTessoran::SetFormFieldDefaultValue(int32_t index, const std::string& value) {
  return ChangeField(index, false, 0, [&](TPDFField& f) { return f.SetDefaultValue(value, Coding()) ? 1 : 0; });
}

int32_t TTessoran::SetFormFieldAlignment(int32_t index, int32_t alignment) {
  // Alignment is checked before the field is looked up, so an alignment outside 0..kMaxAlignment
  // never touches the document.
  if (alignment < 0 || alignment > kMaxAlignment) return 0;
  return ChangeField(index, true, 0, [&](TPDFField& f) {
    f.SetAlignment(alignment);
    return 1;
  });
}

int32_t TTessoran::SetFormFieldTextSize(int32_t index, double size) {
  return ChangeField(index, true, 0, [&](TPDFField& f) {
    TPDFForm* form = Form();
    // A size alone would leave the default appearance without a font, so a form with no fonts
    // first gets the standard font added to the document and registered with the form. If either
    // step returns 0, the size is not set.
    if (form->FontCount() == 0) {
      const int32_t handle = AddStandardFont(kDefaultFormFont);
      if (handle == 0 || AddFormFont(handle) == 0) return 0;
    }
    f.SetDASize(size);
    return 1;
  });
}

int32_t TTessoran::SetFormFieldFont(int32_t index, int32_t fontIndex) {
  return ChangeField(index, true, 0, [&](TPDFField& f) {
    TPDFForm* form = Form();
    // fontIndex counts the form's own fonts from 1, not the document's fonts.
    if (fontIndex < 1 || fontIndex > form->FontCount()) return 0;
    f.SetDAFont(form->FontResourceName(fontIndex));
    return 1;
  });
}

int32_t TTessoran::SetFormFieldColor(int32_t index, double red, double green, double blue) {
  // Every component must lie in 0..1; the check runs before the field lookup.
  if (!IsUnit(red) || !IsUnit(green) || !IsUnit(blue)) return 0;
  return ChangeField(index, true, 0, [&](TPDFField& f) {
    f.SetDAColorRGB(red, green, blue);
    return 1;
  });
}

int32_t TTessoran::SetFormFieldColorCMYK(int32_t index, double c, double m, double y, double k) {
  // As with RGB, each of the four components must lie in 0..1.
  if (!IsUnit(c) || !IsUnit(m) || !IsUnit(y) || !IsUnit(k)) return 0;
  return ChangeField(index, true, 0, [&](TPDFField& f) {
    f.SetDAColorCMYK(c, m, y, k);
    return 1;
  });
}

int32_t TTessoran::AddFormFont(int32_t fontHandle) {
  return Changing(0, [&] {
    // fontHandle counts the document's fonts from 1; 0 or a negative handle gives no font and the
    // call returns 0.
    TPDFFont* font = fontHandle >= 1 ? Doc().FontAt(fontHandle - 1) : nullptr;
    TPDFForm* form = font ? Form() : nullptr;
    // The result is whatever AddFontToForm returns.
    return form ? form->AddFontToForm(*font) : 0;
  });
}

int32_t TTessoran::RemoveAppearanceStream(int32_t index) {
  return ChangeField(index, true, 0, [](TPDFField& f) {
    f.RemoveAppearance();
    return 1;
  });
}

int32_t TTessoran::UpdateAppearanceStream(int32_t index) {
  return ChangeField(index, true, 0, [](TPDFField& f) { return f.BuildAppearances() ? 1 : 0; });
}

int32_t TTessoran::SetNeedAppearances(int32_t flag) {
  return Changing(0, [&] {
    TPDFForm* form = Form();
    if (!form) return 0;
    // Any nonzero flag counts as true.
    form->SetNeedAppearances(flag != 0);
    return 1;
  });
}

int32_t TTessoran::CalculateFormFields() {
  return Changing(0, [&] {
    TPDFForm* form = Form();
    // Returns what RunSimpleCalculations returns, or 0 without a form.
    return form ? form->RunSimpleCalculations() : 0;
  });
}
