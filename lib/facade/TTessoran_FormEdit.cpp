// Form-field editing and structure: each method checks and converts its arguments and calls
// one field or form operation on the field an index names.
#include <algorithm>
#include <cmath>
#include <string>

#include "TTessoran.h"
#include "TTessoran_FieldAccess.h"
#include "uPDFDocument.h"
#include "uPDFField.h"
#include "uPDFForm.h"
#include "uPDFPageTree.h"

namespace {

constexpr int32_t kDefaultFontIndex = 4;  // Helvetica, the font a new form gets
// The text size a new field's default appearance starts with.
constexpr double kNewFieldTextSize = 10;
// Rotations must be multiples of this: 270 and -90 pass, 45 gives 0.
constexpr int32_t kQuarterTurn = 90;
// Icon placements run from 0 to this; any other value becomes 0.
constexpr int32_t kMaxIconPlacement = 6;
// Shifts are percentages clamped to 0–100 and then scaled to 0–1: 150 becomes 1.0, -5 becomes 0.
constexpr int32_t kMaxShiftPercent = 100;

// Names of the codes the host passes; a code outside a table takes its first name.
constexpr std::string_view kHighlightModes[] = {"N", "I", "O", "P"};
constexpr std::string_view kIconScales[] = {"A", "B", "S", "N"};
constexpr std::string_view kIconScaleTypes[] = {"A", "P"};

template <size_t N>
std::string_view NameOfCode(const std::string_view (&names)[N], int32_t code) {
  // E.g. highlight mode 7 or -1 gives "N".
  return code >= 0 && code < static_cast<int32_t>(N) ? names[code] : names[0];
}

// "a.b.c" becomes "abc"; PDF uses dots to join partial field names, so the title is kept as one
// name part.
std::string WithoutDots(std::string title) {
  title.erase(std::remove(title.begin(), title.end(), '.'), title.end());
  return title;
}

}  // namespace

// The page-selecting callback that form operations call while drawing on other pages; true only
// when SelectPage reports 1.
bool TTessoran::SelectPageFor(int32_t page) { return SelectPage(page) == 1; }

// ---- structure ----

int32_t TTessoran::CreateField(const std::string& title, int32_t fieldType) {
  // Field types outside kFieldText..kFieldSignature give 0. Unlike NewFormField, this call is not
  // wrapped in Changing.
  if (fieldType < kFieldText || fieldType > kFieldSignature) return 0;
  TPDFDocument& doc = Doc();
  if (!Form()) {
    doc.CreateAcroForm();
    if (!doc.LoadForm()) return 0;
    // A new form gets a font for its default appearance: the document's first, else Helvetica.
    TPDFFont* font = doc.FontCount() > 0 ? doc.FontAt(0) : nullptr;
    // After AddStandardFont succeeds, the font used is whatever is then selected.
    if (!font && AddStandardFont(kDefaultFontIndex)) font = CurrentFont();
    if (font) doc.Form()->AddFontToForm(*font);
  }
  TPDFForm* form = Form();
  if (!form) return 0;
  const std::string name = WithoutDots(title);
  // The field is built on a new, empty indirect dictionary; that reference is also the widget
  // added to the current page below.
  TPDFIndRef* ref = doc.AddObjectRef(doc.Parser().NewDictionary());
  TPDFField* field = form->NewField(name, static_cast<uint8_t>(fieldType), ref, Coding());
  if (!field) return 0;
  TPDFPageTree& tree = doc.PageTree();
  tree.AddFieldWidget(ref);
  field->SetPageEntry(tree.CurrentPage(), tree.CurrentPageRef());
  field->SetDASize(kNewFieldTextSize);
  // The returned index is 1-based, found again by the dotless name.
  return form->FindTitle(name, Coding()) + 1;
}

int32_t TTessoran::NewFormField(const std::string& title, int32_t fieldType) {
  return Changing(0, [&] { return CreateField(title, fieldType); });
}

// Indexes are 1-based; 0 or negative gives 0.
int32_t TTessoran::DeleteFormField(int32_t index) {
  return Changing(0, [&] {
    TPDFForm* form = Form();
    return form && index >= 1 && form->DeleteField(index - 1) ? 1 : 0;
  });
}

int32_t TTessoran::FlattenFormField(int32_t index) {
  // Flattening selects other pages through the callback, so the caller's page is restored
  // afterwards, whether flattening succeeded or not.
  const int32_t remembered = SelectedPage();
  const int32_t result = Changing(0, [&]() -> int32_t {
    TFieldHandle handle = ResolveField(index, true);
    TPDFForm* form = Form();
    if (!handle.Field || !form) return 0;
    auto select = [this](int32_t page) { return SelectPageFor(page); };
    // A sub-field index names a widget that is no list entry: drawn, never deleted.
    if (handle.Temporary) return form->DrawFieldFlat(*handle.Field, select) ? 1 : 0;
    return form->FlattenEntry(index - 1, select) ? 1 : 0;
  });
  SelectPage(remembered);
  return result;
}

int32_t TTessoran::FlattenFormFields() {
  // Same page restore as FlattenFormField.
  const int32_t remembered = SelectedPage();
  const int32_t result = Changing(0, [&]() -> int32_t {
    TPDFForm* form = Form();
    if (!form) return 0;
    form->FlattenAll([this](int32_t page) { return SelectPageFor(page); });
    return 1;
  });
  SelectPage(remembered);
  return result;
}

int32_t TTessoran::SetFormFieldPage(int32_t index, int32_t page) {
  return ChangeField(index, true, 0, [&](TPDFField& f) {
    return f.Form && f.Form->MoveToPage(f, page, [this](int32_t n) { return SelectPageFor(n); }) ? 1 : 0;
  });
}

int32_t TTessoran::SetFormFieldTabOrder(int32_t index, int32_t position) {
  return ChangeField(index, true, 0, [&](TPDFField& f) { return f.Form && f.Form->MoveInTabOrder(f, position) ? 1 : 0; });
}

int32_t TTessoran::SetFormFieldCalcOrder(int32_t index, int32_t position) {
  return ChangeField(index, true, 0, [&](TPDFField& f) {
    // Calculation order is kept by reference, so a field without one cannot be placed.
    if (!f.Form || !f.Ref()) return 0;
    f.Form->SetCalcOrder(*f.Ref(), position);
    return 1;
  });
}

// ---- actions ----

int32_t TTessoran::FormFieldJavaScriptAction(int32_t index, const std::string& actionType, const std::string& script) {
  return ChangeField(index, false, 0, [&](TPDFField& f) {
    return f.SetAction(actionType, TPDFField::TActionKind::JavaScript, script, Coding()) ? 1 : 0;
  });
}

int32_t TTessoran::FormFieldWebLinkAction(int32_t index, const std::string& actionType, const std::string& link) {
  return ChangeField(index, true, 0, [&](TPDFField& f) {
    return f.SetAction(actionType, TPDFField::TActionKind::URI, link, Coding()) ? 1 : 0;
  });
}

// ---- flags, title and text entries ----

int32_t TTessoran::SetFormFieldAnnotFlags(int32_t index, int32_t flags) {
  // The comma expression makes the lambda return 1 once the setter has run.
  return ChangeField(index, true, 0, [&](TPDFField& f) { return f.SetAnnotFlags(flags), 1; });
}

int32_t TTessoran::SetFormFieldFlags(int32_t index, int32_t flags) {
  return ChangeField(index, false, 0, [&](TPDFField& f) { return f.SetFlags(flags), 1; });
}

int32_t TTessoran::SetFormFieldReadOnly(int32_t index, int32_t readOnly) {
  // Any nonzero value sets read-only, while the text, visible and printable setters count only an
  // exact 1 as on.
  return ChangeField(index, false, 0, [&](TPDFField& f) { return f.SetReadOnly(readOnly != 0), 1; });
}

int32_t TTessoran::SetFormFieldTextFlags(int32_t index, int32_t multiline, int32_t password, int32_t fileSelect,
                                         int32_t noSpellCheck, int32_t noScroll) {
  return ChangeField(index, true, 0, [&](TPDFField& f) {
    f.SetTextFlags(multiline == 1, password == 1, fileSelect == 1, noSpellCheck == 1, noScroll == 1);
    return 1;
  });
}

int32_t TTessoran::SetFormFieldVisible(int32_t index, int32_t visible) {
  // Only visibility changes; the print setting is kept, and SetFormFieldPrintable likewise keeps
  // visibility.
  return ChangeField(index, false, 0, [&](TPDFField& f) { return f.SetVisibility(visible == 1, f.IsPrintable()), 1; });
}

int32_t TTessoran::SetFormFieldPrintable(int32_t index, int32_t printable) {
  return ChangeField(index, false, 0, [&](TPDFField& f) { return f.SetVisibility(f.IsVisible(), printable == 1), 1; });
}

int32_t TTessoran::SetFormFieldMaxLen(int32_t index, int32_t length) {
  // A negative length is refused before the field is looked up.
  if (length < 0) return 0;
  return ChangeField(index, true, 0, [&](TPDFField& f) { return f.SetMaxLength(length), 1; });
}

int32_t TTessoran::SetFormFieldChildTitle(int32_t index, const std::string& title) {
  return ChangeField(index, false, 0, [&](TPDFField& f) { return f.SetPartialTitle(title, Coding()) ? 1 : 0; });
}

int32_t TTessoran::SetFormFieldDescription(int32_t index, const std::string& description) {
  return ChangeField(index, false, 0, [&](TPDFField& f) { return f.SetDescription(description, Coding()) ? 1 : 0; });
}

// ---- rectangle and appearance characteristics ----

int32_t TTessoran::SetFormFieldBounds(int32_t index, double left, double top, double width, double height) {
  return ChangeField(index, true, 0, [&](TPDFField& f) {
    // Positions go through FromUnitsX and FromUnitsY, sizes through FromUnits.
    f.SetBounds(FromUnitsX(left), FromUnitsY(top), FromUnits(width), FromUnits(height));
    return 1;
  });
}

int32_t TTessoran::SetFormFieldRotation(int32_t index, int32_t angle) {
  if (angle % kQuarterTurn != 0) return 0;
  return ChangeField(index, true, 0, [&](TPDFField& f) { return f.SetRotation(angle), 1; });
}

int32_t TTessoran::SetFormFieldCaption(int32_t index, const std::string& caption) {
  return ChangeField(index, true, 0, [&](TPDFField& f) { return f.SetCaption(caption, Coding()) ? 1 : 0; });
}

int32_t TTessoran::SetFormFieldBackgroundColor(int32_t index, double red, double green, double blue) {
  return ChangeField(index, true, 0, [&](TPDFField& f) { return f.SetBackgroundColor({red, green, blue}), 1; });
}

int32_t TTessoran::SetFormFieldBackgroundColorCMYK(int32_t index, double c, double m, double y, double k) {
  return ChangeField(index, true, 0, [&](TPDFField& f) { return f.SetBackgroundColor({c, m, y, k}), 1; });
}

int32_t TTessoran::SetFormFieldBorderColor(int32_t index, double red, double green, double blue) {
  return ChangeField(index, true, 0, [&](TPDFField& f) { return f.SetBorderColor({red, green, blue}), 1; });
}

int32_t TTessoran::SetFormFieldBorderColorCMYK(int32_t index, double c, double m, double y, double k) {
  return ChangeField(index, true, 0, [&](TPDFField& f) { return f.SetBorderColor({c, m, y, k}), 1; });
}

// The separation colour's space enters the form's resources under its resource name; then
// apply(field, resource name) writes the field's entries.
template <class F>
int32_t TTessoran::SetSeparation(int32_t index, const std::string& colorName, F&& apply) {
  return ChangeField(index, true, 0, [&](TPDFField& f) {
    // The colour must have been registered with AddSeparationColor under this name; otherwise
    // nothing changes and 0 is returned.
    const TPDFDocument::TSeparationColor* color = Doc().FindSeparationColor(colorName);
    if (!color || !f.Form) return 0;
    f.Form->AddSeparationColorSpace(color->ResourceName, Doc().Parser().NewReference(color->ObjNum, color->GenNum));
    apply(f, color->ResourceName);
    return 1;
  });
}

int32_t TTessoran::SetFormFieldBorderColorSep(int32_t index, const std::string& colorName, double tint) {
  return SetSeparation(index, colorName, [tint](TPDFField& f, std::string_view name) { f.SetSeparationBorder(name, tint); });
}

int32_t TTessoran::SetFormFieldBackgroundColorSep(int32_t index, const std::string& colorName, double tint) {
  return SetSeparation(index, colorName,
                       [tint](TPDFField& f, std::string_view name) { f.SetSeparationBackground(name, tint); });
}

int32_t TTessoran::SetFormFieldColorSep(int32_t index, const std::string& colorName, double tint) {
  return SetSeparation(index, colorName, [tint](TPDFField& f, std::string_view name) { f.SetDAColorSeparation(name, tint); });
}

int32_t TTessoran::SetFormFieldBorderStyle(int32_t index, int32_t style, double width, double dash, double gap) {
  return ChangeField(index, true, 0, [&](TPDFField& f) {
    // A style code outside kBorderStyleNames takes its first name; width, dash and gap are
    // converted from host units.
    f.SetBorderStyle(NameOfCode(kBorderStyleNames, style), FromUnits(width), FromUnits(dash), FromUnits(gap));
    return 1;
  });
}

int32_t TTessoran::SetFormFieldHighlightMode(int32_t index, int32_t mode) {
  return ChangeField(index, true, 0, [&](TPDFField& f) { return f.SetHighlight(NameOfCode(kHighlightModes, mode)), 1; });
}

int32_t TTessoran::SetFormFieldIconStyle(int32_t index, int32_t placement, int32_t scale, int32_t scaleType,
                                         int32_t horizontalShift, int32_t verticalShift) {
  // Out-of-range arguments are clamped or defaulted before the field is looked up, and are never
  // rejected.
  if (placement < 0 || placement > kMaxIconPlacement) placement = 0;
  const double h = std::clamp(horizontalShift, 0, kMaxShiftPercent) / 100.0;
  const double v = std::clamp(verticalShift, 0, kMaxShiftPercent) / 100.0;
  return ChangeField(index, true, 0, [&](TPDFField& f) {
    f.SetIconFit(placement, NameOfCode(kIconScales, scale), NameOfCode(kIconScaleTypes, scaleType), h, v);
    return 1;
  });
}

// ---- separation colours ----

int32_t TTessoran::AddSeparationColor(const std::string& colorName, double c, double m, double y, double k) {
  // The tint transform's components must be numbers a reader can take.
  if (!std::isfinite(c) || !std::isfinite(m) || !std::isfinite(y) || !std::isfinite(k)) return 0;
  // The finite-value check above runs before Changing, so NaN or infinite components return 0
  // without starting a change.
  return Changing(0, [&] { return Doc().AddSeparationColor(colorName, c, m, y, k) ? 1 : 0; });
}
