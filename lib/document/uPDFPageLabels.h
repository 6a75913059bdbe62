// Page labels (ISO 32000-1, 12.4.2): the catalog's /PageLabels number tree, keyed by the 0-based
// index of the first page of each range, whose values are label dictionaries (/S style,
// /P prefix, /St first number).
#pragma once

#include <cstdint>
#include <string>

#include "uPDFStructure.h"

class TPDFDocument;

// Label styles as AddPageLabels numbers them.
enum class TPDFLabelStyle : int32_t { None = 0, Decimal = 1, UpperRoman = 2, LowerRoman = 3, UpperLetters = 4, LowerLetters = 5 };

// A page's label in two parts: the prefix as the file stores it (a text string) and the
// number part (ASCII).
struct TPDFPageLabel {
  TBytes Prefix;
  std::string Number;
};

// Numbers a style cannot express are written in decimal: Roman numerals from 100000 on (the
// thousands would run to a hundred "M"s) and letters past this many repetitions, so a huge /St
// cannot make a huge label.
constexpr int64_t kMaxRomanNumber = 99999;
constexpr int64_t kMaxLetterRepeats = 100;

namespace tessoran {

// The number part of a label: n in the style's form (decimal when n is below 1 or too large
// for the style, as above).
std::string LabelNumberText(TPDFLabelStyle style, int64_t n);

// Whether the document has a /PageLabels dictionary.
bool HasPageLabels(TPDFDocument& doc);
// The label of page (1-based): the range starting at or before the page with the highest
// start decides. Without /PageLabels the page number in decimal; before the first range, or
// with a range whose style is unknown, an empty label.
TPDFPageLabel PageLabel(TPDFDocument& doc, int32_t page);
// A range of labels from firstPage (1-based, above 0) on; a range starting there is replaced.
// prefix is a text string (empty for none); firstNumber below 1 leaves /St out (1).
void AddPageLabels(TPDFDocument& doc, int32_t firstPage, TPDFLabelStyle style, const TBytes& prefix,
                   int32_t firstNumber);
// Removes the catalog's /PageLabels.
void ClearPageLabels(TPDFDocument& doc);

}  // namespace tessoran
