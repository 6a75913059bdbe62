// What the window knows of a field besides its record: how it may be edited (read-only, one
// line or several, a choice's display texts) and where it sits in the field tree, so that the
// list can fold away the rows a person does not fill in.
#pragma once

#include <cstdint>
#include <vector>

#include <QString>
#include <QStringList>

#include "TFieldTable.h"

class TTessoran;

struct TFieldTraits {
  bool ReadOnly = false;
  bool Multiline = false;    // the text field's multiline flag
  int32_t KidCount = 0;      // items of its own /Kids
  bool HasParent = false;    // reached through a parent's /Kids
  QStringList OptionValues;  // a choice field's options: export values...
  QStringList OptionTexts;   // ...and what a person reads for each
  // Where Tab finds the field: its page and position in the page's annotations; a radio
  // group or check box without a widget of its own takes its first widget's (0 when unknown).
  int32_t TabPage = 0;
  int32_t TabPosition = 0;
};

TFieldTraits ReadFieldTraits(TTessoran& library, int32_t index, const TFieldRecord& record);

// A choice's display text for value, or value itself when no option has it.
QString OptionText(const TFieldTraits& traits, const QString& value);

// Container: a field without a type of its own that only holds other fields.
constexpr int32_t kFoldedContainer = -1;
// For every field 1..n (element i - 1): 0 when it has a row of its own, kFoldedContainer for a
// container, or the index of the field a widget kid repeats (same type, untitled, reached
// through that field's /Kids), whose row stands for it.
std::vector<int32_t> FoldFields(const TFieldTable& table, const std::vector<TFieldTraits>& traits);
// A field without a place for Tab of its own (one whose widgets are kids) takes its first
// folded widget's.
void TabPlacesFromWidgets(const std::vector<int32_t>& fold, std::vector<TFieldTraits>& traits);
