// Form-field queries: each finds the field an index names and asks its record one question.
#include <algorithm>
#include <iterator>
#include <memory>

#include "TTessoran.h"
#include "TTessoran_FieldAccess.h"
#include "uPDFDocument.h"
#include "uPDFField.h"
#include "uPDFForm.h"
#include "uPDFUnicodeText.h"

using namespace tessoran;

namespace {

// Sub-field index layout: the list index in bits 8..23, the 1-based sub name in bits 0..7.
constexpr uint32_t kSubFieldShift = 8;
// 16 bits of list index and 8 bits of sub name. For example, list index 3 with sub 2 packs as
// 3*256+2 = 770 before the mark bits are added.
constexpr uint32_t kSubFieldIndexMask = 0xFFFF;
constexpr uint32_t kSubFieldSubMask = 0xFF;

// GetFormFieldTextFlags selectors 1..6 and the /Ff bits they read.
constexpr int32_t kTextFlagBits[] = {pdfflag::kBitMultiline,       pdfflag::kBitPassword,    pdfflag::kBitFileSelect,
                                     pdfflag::kBitDoNotSpellCheck, pdfflag::kBitDoNotScroll, pdfflag::kBitComb};

// GetFormFieldBorderStyle codes by border style name; other names (solid among them) give 0.
int32_t BorderStyleCode(const TBytes& name) {
  // The code is the name's position in kBorderStyleNames; a name not in the table also gives 0.
  const auto* at = std::find(std::begin(kBorderStyleNames), std::end(kBorderStyleNames), name);
  return at == std::end(kBorderStyleNames) ? 0 : static_cast<int32_t>(at - std::begin(kBorderStyleNames));
}

// Colour queries take components 1..3.
bool IsColourComponent(int32_t component) { return component >= 1 && component <= 3; }

}  // namespace

// Each caller asks again, so the form is loaded on first use and a document without a form gives
// null every time.
TPDFForm* TTessoran::Form() {
  TPDFDocument& doc = Doc();
  return doc.LoadForm() ? doc.Form() : nullptr;
}

// A handle with no Field means no field was found; callers test Field, not the index.
TTessoran::TFieldHandle TTessoran::ResolveField(int32_t index, bool allowSubField) {
  TFieldHandle handle;
  TPDFForm* form = Form();
  if (!form) return handle;
  const auto bits = static_cast<uint32_t>(index);
  const auto mark = static_cast<uint32_t>(kSubFieldMark);
  // The sub-field form is tried only when the caller allows it and every mark bit is set.
  // Otherwise the index is read as a plain 1-based list index.
  if (allowSubField && (bits & mark) == mark) {
    const auto i = static_cast<int32_t>((bits >> kSubFieldShift) & kSubFieldIndexMask);
    const auto s = static_cast<int32_t>(bits & kSubFieldSubMask);
    // The list index is 1-based. If it is out of range, the code falls through to the plain check
    // below.
    if (i >= 1 && i <= form->Count()) {
      TPDFField* entry = form->FieldAt(i - 1);
      // The kid is built as a temporary that the handle owns, and Field points into it. The field
      // is therefore valid only as long as the handle is alive.
      handle.Temporary = entry->KidField(entry->SubKidIndex(s - 1) + 1);
      handle.Field = handle.Temporary.get();
      return handle;
    }
  }
  if (index >= 1 && index <= form->Count()) handle.Field = form->FieldAt(index - 1);
  return handle;
}

// ---- the list ----

int32_t TTessoran::FormFieldCount() {
  return Guarded(0, [&] {
    TPDFForm* form = Form();
    return form ? form->Count() : 0;
  });
}

int32_t TTessoran::FindFormFieldByTitle(const std::string& title) {
  return Guarded(0, [&] {
    TPDFForm* form = Form();
    // Turns FindTitle's 0-based position into the 1-based index that the other calls take.
    return form ? form->FindTitle(title, Coding()) + 1 : 0;
  });
}

int32_t TTessoran::FormFieldHasParent(int32_t index) {
  return WithField(index, true, 0, [](TPDFField& f) { return f.HasParent() ? 1 : 0; });
}

std::string TTessoran::GetFormFieldTitle(int32_t index) {
  return WithField(index, false, std::string(), [this](TPDFField& f) { return f.FullTitle(Coding()); });
}

std::string TTessoran::GetFormFieldChildTitle(int32_t index) {
  return WithField(index, false, std::string(), [this](TPDFField& f) {
    // With Unicode text on, the raw title bytes are converted; otherwise the stored partial title
    // is returned as is.
    return UnicodeText_ ? TextFromPDF(f.RawTitle, Coding()) : f.PartialTitle;
  });
}

int32_t TTessoran::GetFormFieldType(int32_t index) {
  return WithField(index, true, 0, [](TPDFField& f) { return static_cast<int32_t>(f.FieldType()); });
}

int32_t TTessoran::GetFormFieldKidCount(int32_t index) {
  return WithField(index, true, 0, [](TPDFField& f) { return f.KidCount(); });
}

// ---- values and text ----

std::string TTessoran::GetFormFieldValue(int32_t index) {
  return WithField(index, false, std::string(), [this](TPDFField& f) { return f.FieldValue(Coding()); });
}

std::string TTessoran::GetFormFieldValueByTitle(const std::string& title) {
  return Guarded(std::string(), [&]() -> std::string {
    TPDFForm* form = Form();
    // Only the first field with the title is read, whereas SetFormFieldValueByTitle sets every
    // match.
    TPDFField* field = form ? form->FieldAt(form->FindTitle(title, Coding())) : nullptr;
    return field ? field->FieldValue(Coding()) : std::string();
  });
}

std::string TTessoran::GetFormFieldDescription(int32_t index) {
  return WithField(index, false, std::string(), [this](TPDFField& f) { return f.Description(Coding()); });
}

int32_t TTessoran::GetFormFieldSubCount(int32_t index) {
  return WithField(index, false, 0, [](TPDFField& f) { return f.SubCount(); });
}

std::string TTessoran::GetFormFieldSubName(int32_t index, int32_t sub) {
  // sub counts from 1 here and is passed to SubName 0-based.
  return WithField(index, false, std::string(), [this, sub](TPDFField& f) { return f.SubName(sub - 1, Coding()); });
}

std::string TTessoran::GetFormFieldSubDisplayName(int32_t index, int32_t sub) {
  return WithField(index, false, std::string(), [this, sub](TPDFField& f) { return f.SubDisplayName(sub - 1, Coding()); });
}

std::vector<std::string> TTessoran::GetFormFieldSelection(int32_t index) {
  return WithField(index, false, std::vector<std::string>(), [this](TPDFField& f) { return f.Selection(Coding()); });
}

std::string TTessoran::FormFieldUnshownText(int32_t index, const std::string& value) {
  return WithField(index, false, std::string(), [&](TPDFField& f) -> std::string {
    const std::optional<std::u32string> chars = HostTextToUnicode(value, Coding());
    // A value that cannot be converted from the host coding gives an empty result.
    if (!chars) return {};
    // In either coding the characters are ones the host can spell.
    return UnicodeToHostText(f.UnshownCharacters(Utf8Of(*chars)), Coding()).value_or(std::string());
  });
}

std::string TTessoran::FormFieldValueRefusal(int32_t index, const std::string& value) {
  return WithField(index, false, std::string(), [&](TPDFField& f) -> std::string {
    const std::optional<std::u32string> chars = HostTextToUnicode(value, Coding());
    // An empty result means the value would be accepted, as ValueAccepted also reads it.
    return chars ? f.ValueRefusal(Utf8Of(*chars)) : std::string();
  });
}

std::string TTessoran::GetFormFieldDisplayValue(int32_t index) {
  return WithField(index, false, std::string(), [&](TPDFField& f) -> std::string {
    // DisplayValue is UTF-8. If it cannot be decoded, the result is empty. If it cannot be spelled
    // in the host coding, the field value is returned instead.
    const std::optional<std::u32string> chars = HostTextToUnicode(f.DisplayValue(), TTextCoding::Utf8);
    return chars ? UnicodeToHostText(*chars, Coding()).value_or(f.FieldValue(Coding())) : std::string();
  });
}

std::vector<std::string> TTessoran::GetFormFieldUnappliedScripts(int32_t index) {
  return WithField(index, false, std::vector<std::string>(), [](TPDFField& f) { return f.UnappliedScripts(); });
}

int32_t TTessoran::GetFormFieldSubTempIndex(int32_t index, int32_t sub) {
  return WithField(index, true, 0, [index, sub](TPDFField& f) -> int32_t {
    const uint8_t type = f.FieldType();
    // Only check boxes and radio buttons have temporary sub indexes, and sub must lie in
    // 1..SubCount. Any other case gives 0.
    if ((type != kFieldCheckBox && type != kFieldRadioButton) || sub < 1 || sub > f.SubCount()) return 0;
    // Computed modulo 2^32, as the layout wraps for indexes beyond its 16 bits.
    const uint32_t value = static_cast<uint32_t>(index) * 256u + static_cast<uint32_t>(sub) +
                           static_cast<uint32_t>(kSubFieldMark);
    // ResolveField reverses this packing: the value shifted right by 8 and masked to 16 bits gives
    // index back, and the low byte gives sub.
    return static_cast<int32_t>(value);
  });
}

std::string TTessoran::GetFormFieldJavaScript(int32_t index, const std::string& actionType) {
  return WithField(index, false, std::string(), [this, &actionType](TPDFField& f) {
    return f.ActionText(actionType, TPDFField::TActionKind::JavaScript, Coding());
  });
}

std::string TTessoran::GetFormFieldWebLink(int32_t index, const std::string& actionType) {
  return WithField(index, true, std::string(), [this, &actionType](TPDFField& f) {
    return f.ActionText(actionType, TPDFField::TActionKind::URI, Coding());
  });
}

// ---- flags ----

int32_t TTessoran::GetFormFieldAlignment(int32_t index) {
  return WithField(index, true, 0, [](TPDFField& f) { return f.Alignment(); });
}

int32_t TTessoran::GetFormFieldMaxLen(int32_t index) {
  return WithField(index, true, 0, [](TPDFField& f) { return f.MaxLength(); });
}

int32_t TTessoran::GetFormFieldFlags(int32_t index) {
  return WithField(index, false, 0, [](TPDFField& f) { return f.Flags(); });
}

int32_t TTessoran::GetFormFieldReadOnly(int32_t index) {
  return WithField(index, false, 0, [](TPDFField& f) { return f.ReadOnly() ? 1 : 0; });
}

int32_t TTessoran::GetFormFieldTextFlags(int32_t index, int32_t which) {
  // which runs 1..6 and picks kTextFlagBits[which-1]; for example, 2 reads the password bit.
  if (which < 1 || which > static_cast<int32_t>(std::size(kTextFlagBits))) return 0;
  return WithField(index, true, 0, [which](TPDFField& f) { return f.TextFlag(kTextFlagBits[which - 1]) ? 1 : 0; });
}

int32_t TTessoran::GetFormFieldAnnotFlags(int32_t index) {
  return WithField(index, true, 0, [](TPDFField& f) { return f.AnnotFlags(); });
}

int32_t TTessoran::GetFormFieldPrintable(int32_t index) {
  return WithField(index, true, 0, [](TPDFField& f) { return f.IsPrintable() ? 1 : 0; });
}

int32_t TTessoran::GetFormFieldVisible(int32_t index) {
  return WithField(index, true, 0, [](TPDFField& f) { return f.IsVisible() ? 1 : 0; });
}

// ---- default appearance ----

std::string TTessoran::GetFormFieldFontName(int32_t index) {
  return WithField(index, true, std::string(), [this](TPDFField& f) { return f.DAFontBaseName(Coding()); });
}

double TTessoran::GetFormFieldTextSize(int32_t index) {
  return WithField(index, true, 0.0, [](TPDFField& f) { return f.DAFontSize(); });
}

double TTessoran::GetFormFieldColor(int32_t index, int32_t component) {
  // A component outside 1..3 returns 0 without looking up the field.
  if (!IsColourComponent(component)) return 0.0;
  return WithField(index, true, 0.0, [component](TPDFField& f) { return f.DAColorComponent(component); });
}

int32_t TTessoran::GetFormFontCount() {
  return Guarded(0, [&] {
    TPDFForm* form = Form();
    return form ? form->FontCount() : 0;
  });
}

std::string TTessoran::GetFormFontName(int32_t fontIndex) {
  return Guarded(std::string(), [&]() -> std::string {
    TPDFForm* form = Form();
    // fontIndex is passed to FontBaseName unchanged.
    return form ? NameAsText(form->FontBaseName(fontIndex), Coding()) : std::string();
  });
}

// ---- appearance characteristics and border ----

double TTessoran::GetFormFieldBackgroundColor(int32_t index, int32_t component) {
  if (!IsColourComponent(component)) return 0.0;
  return WithField(index, true, 0.0, [component](TPDFField& f) { return f.BackgroundColorComponent(component); });
}

double TTessoran::GetFormFieldBorderColor(int32_t index, int32_t component) {
  if (!IsColourComponent(component)) return 0.0;
  return WithField(index, true, 0.0, [component](TPDFField& f) { return f.BorderColorComponent(component); });
}

int32_t TTessoran::GetFormFieldRotation(int32_t index) {
  return WithField(index, true, 0, [](TPDFField& f) { return f.Rotation(); });
}

int32_t TTessoran::GetFormFieldBorderStyle(int32_t index) {
  return WithField(index, true, 0, [](TPDFField& f) { return BorderStyleCode(f.BorderStyleName()); });
}

double TTessoran::GetFormFieldBorderProperty(int32_t index, int32_t property) {
  // Properties 1..3 map to BorderMetric 0..2, and the metric is converted to the caller's units.
  if (property < 1 || property > 3) return 0.0;
  return WithField(index, true, 0.0, [this, property](TPDFField& f) { return ToUnits(f.BorderMetric(property - 1)); });
}

// The record's rectangle as read when the list was built.
double TTessoran::GetFormFieldBound(int32_t index, int32_t edge) {
  return WithField(index, true, 0.0, [this, edge](TPDFField& f) {
    // Edges 0 and 1 are positions and go through the X and Y conversions; edges 2 and 3 are
    // lengths and go through ToUnits. Any other edge gives 0.
    switch (edge) {
      case 0: return ToUnitsX(f.Left);
      case 1: return ToUnitsY(f.Top);
      case 2: return ToUnits(f.Width);
      case 3: return ToUnits(f.Height);
      default: return 0.0;
    }
  });
}

// ---- page ----

int32_t TTessoran::GetFormFieldPage(int32_t index) {
  return WithField(index, true, 0, [](TPDFField& f) {
    int32_t page = f.PageNumber();
    // -1 marks a field without a page entry.
    if (page == -1) {
      // Without /P: the first page listing the widget, remembered for the tab order.
      page = f.Form ? f.Form->SearchWidgetPage(f) : 0;
      // Only a found page is cached, so a failed search is repeated on the next call and that call
      // returns 0.
      if (page > 0) f.SetPageCache(page);
    }
    return page;
  });
}

int32_t TTessoran::GetFormFieldTabOrder(int32_t index) {
  return WithField(index, true, 0, [](TPDFField& f) { return f.TabOrder(); });
}
