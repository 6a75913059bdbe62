/*
 * Reads a field's editing and tree traits, then makes two passes over all fields: one decides
 * which rows fold away, and one lets folded widgets lend their tab place to their owner.
 * ReadFieldTraits takes the record already read for that index. FoldFields needs the table and the
 * traits vector aligned, with element i - 1 for field i. TabPlacesFromWidgets takes FoldFields's
 * result, so the calls run in that order: traits, then fold, then tab places.
 */
#include "TFieldTraits.h"

#include <algorithm>

#include "TLibraryText.h"
#include "TTessoran.h"

namespace {

// GetFormFieldTextFlags: which flag.
constexpr int32_t kTextFlagMultiline = 1;

}  // namespace

TFieldTraits ReadFieldTraits(TTessoran& library, int32_t index, const TFieldRecord& record) {
  TFieldTraits t;
  t.ReadOnly = library.GetFormFieldReadOnly(index) != 0;
  t.KidCount = library.GetFormFieldKidCount(index);
  t.HasParent = library.FormFieldHasParent(index) != 0;
  // The multiline flag is only asked of text fields; every other field keeps false.
  if (record.FieldType == kFieldTypeText) t.Multiline = library.GetFormFieldTextFlags(index, kTextFlagMultiline) != 0;
  t.TabPage = record.Page > 0 ? record.Page : 0;
  // A field with no known page gets no tab position either.
  t.TabPosition = record.Page > 0 ? record.TabOrder : 0;
  const bool buttons = record.FieldType == kFieldTypeCheckBox || record.FieldType == kFieldTypeRadioButton;
  // A check box or radio field without a page of its own tries its sub widgets in turn until one
  // reports a positive page. Negative pages count as 0, and the search goes on.
  for (int32_t sub = 1; buttons && t.TabPage == 0 && sub <= record.SubCount; ++sub) {
    const int32_t widget = library.GetFormFieldSubTempIndex(index, sub);
    if (widget == 0) continue;
    t.TabPage = std::max(library.GetFormFieldPage(widget), 0);
    if (t.TabPage > 0) t.TabPosition = library.GetFormFieldTabOrder(widget);
  }
  if (record.FieldType == kFieldTypeChoice) {
    for (int32_t sub = 1; sub <= record.SubCount; ++sub) {
      // Both lists are filled together, so an option's value and its display text share one
      // position.
      t.OptionValues.append(FromLibraryText(library.GetFormFieldSubName(index, sub)));
      t.OptionTexts.append(FromLibraryText(library.GetFormFieldSubDisplayName(index, sub)));
    }
  }
  return t;
}

QString OptionText(const TFieldTraits& traits, const QString& value) {
  const qsizetype at = traits.OptionValues.indexOf(value);
  // The size check covers an option list whose display texts fall short of its values.
  return at >= 0 && at < traits.OptionTexts.size() ? traits.OptionTexts[at] : value;
}

std::vector<int32_t> FoldFields(const TFieldTable& table, const std::vector<TFieldTraits>& traits) {
  // Only fields present in both the table and the traits are examined; the rest of the vector
  // stays 0.
  const int32_t count = std::min(table.Count(), static_cast<int32_t>(traits.size()));
  std::vector<int32_t> fold(static_cast<size_t>(std::max(count, 0)), 0);
  for (int32_t i = 1; i <= count; ++i) {
    const TFieldRecord& record = table.Record(i);
    const TFieldTraits& t = traits[static_cast<size_t>(i - 1)];
    // A field with no type of its own and kids of its own is a container, whatever its title.
    if (record.FieldType == kFieldTypeUnknown && t.KidCount > 0) {
      fold[static_cast<size_t>(i - 1)] = kFoldedContainer;
      continue;
    }
    // A widget without a title of its own has its field's title and a full stop; the list is
    // the field tree in pre-order, so its field is the nearest entry above with that title.
    if (!t.HasParent || t.KidCount > 0 || !record.Title.endsWith(u'.')) continue;
    // "Name." gives the owner title "Name".
    const QString owner = record.Title.chopped(1);
    // The upward search stops at the first match. It folds only when the types agree and that
    // field is not folded itself: field 3 "Name." folds into field 2 "Name" when field 2 has a
    // row.
    for (int32_t j = i - 1; j >= 1; --j) {
      if (table.Record(j).Title != owner) continue;
      if (table.Record(j).FieldType == record.FieldType && fold[static_cast<size_t>(j - 1)] == 0)
        fold[static_cast<size_t>(i - 1)] = j;
      break;
    }
  }
  return fold;
}

void TabPlacesFromWidgets(const std::vector<int32_t>& fold, std::vector<TFieldTraits>& traits) {
  for (size_t i = 0; i < fold.size() && i < traits.size(); ++i) {
    const int32_t owner = fold[i];
    if (owner <= 0 || static_cast<size_t>(owner) > traits.size()) continue;
    TFieldTraits& field = traits[static_cast<size_t>(owner - 1)];
    // An owner that already has a page keeps it, so the first folded widget with a page sets it,
    // and widgets without a page are passed over.
    if (field.TabPage != 0 || traits[i].TabPage == 0) continue;
    field.TabPage = traits[i].TabPage;
    field.TabPosition = traits[i].TabPosition;
  }
}
