/*
 * Reads and writes page labels through the catalog's /PageLabels number tree. PageLabel lists
 * every tree entry with NumberTreeList, picks the dictionary-valued entry with the highest key at
 * or below the page's 0-based index, and turns its /P, /S and /St into a prefix and a number text
 * through StyleOf and LabelNumberText. AddPageLabels makes the tree root on first use and sets one
 * label dictionary under key firstPage - 1. ClearPageLabels drops the whole tree.
 */
#include "uPDFPageLabels.h"

#include <algorithm>

#include "uPDFDocument.h"
#include "uPDFNames.h"
#include "uPDFTrees.h"

using namespace tessoran;

namespace {

// Writes the thousands as repeated "M", then one table entry per decimal place: 1994 gives "M",
// "CM", "XC", "IV", so "MCMXCIV". The count of "M"s grows with n, so callers keep n within
// kMaxRomanNumber.
std::string Roman(int64_t n, bool upper) {
  static constexpr const char* kOnes[] = {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"};
  static constexpr const char* kTens[] = {"", "X", "XX", "XXX", "XL", "L", "LX", "LXX", "LXXX", "XC"};
  static constexpr const char* kHundreds[] = {"", "C", "CC", "CCC", "CD", "D", "DC", "DCC", "DCCC", "CM"};
  std::string text(static_cast<size_t>(n / 1000), 'M');
  text += kHundreds[n / 100 % 10];
  text += kTens[n / 10 % 10];
  text += kOnes[n % 10];
  // Shifting each character down works because the tables hold only uppercase letters.
  if (!upper) std::transform(text.begin(), text.end(), text.begin(), [](char c) { return static_cast<char>(c - 'A' + 'a'); });
  return text;
}

// known is false for any other name, and PageLabel then returns an empty label instead of guessing
// a style.
TPDFLabelStyle StyleOf(const TBytes& name, bool& known) {
  known = true;
  if (name == pdfkey::kLabelDecimal) return TPDFLabelStyle::Decimal;
  if (name == pdfkey::kLabelUpperRoman) return TPDFLabelStyle::UpperRoman;
  if (name == pdfkey::kLabelLowerRoman) return TPDFLabelStyle::LowerRoman;
  if (name == pdfkey::kLabelUpperLetters) return TPDFLabelStyle::UpperLetters;
  if (name == pdfkey::kLabelLowerLetters) return TPDFLabelStyle::LowerLetters;
  known = false;
  return TPDFLabelStyle::None;
}

// Indexed by the enum's integer value, so the order must follow TPDFLabelStyle; None maps to the
// empty entry and is never written.
constexpr std::string_view kStyleNames[] = {"",
                                            pdfkey::kLabelDecimal,
                                            pdfkey::kLabelUpperRoman,
                                            pdfkey::kLabelLowerRoman,
                                            pdfkey::kLabelUpperLetters,
                                            pdfkey::kLabelLowerLetters};

TPDFDictionary* LabelsRoot(TPDFDocument& doc) { return doc.GetCatalog()->GetDictionary(pdfkey::kPageLabels); }

}  // namespace

std::string tessoran::LabelNumberText(TPDFLabelStyle style, int64_t n) {
  const bool upper = style == TPDFLabelStyle::UpperRoman || style == TPDFLabelStyle::UpperLetters;
  switch (style) {
    case TPDFLabelStyle::None: return {};
    case TPDFLabelStyle::UpperRoman:
    case TPDFLabelStyle::LowerRoman:
      if (n >= 1 && n <= kMaxRomanNumber) return Roman(n, upper);
      break;
    case TPDFLabelStyle::UpperLetters:
    case TPDFLabelStyle::LowerLetters:
      // The letter cycles every 26 and repeats once more per cycle: n = 28 gives two repetitions
      // of 'b', "BB" or "bb".
      if (n >= 1 && (n - 1) / 26 < kMaxLetterRepeats)
        return std::string(static_cast<size_t>((n - 1) / 26 + 1), static_cast<char>((upper ? 'A' : 'a') + (n - 1) % 26));
      break;
    case TPDFLabelStyle::Decimal: break;
  }
  return std::to_string(n);
}

bool tessoran::HasPageLabels(TPDFDocument& doc) { return LabelsRoot(doc) != nullptr; }

TPDFPageLabel tessoran::PageLabel(TPDFDocument& doc, int32_t page) {
  TPDFDictionary* root = LabelsRoot(doc);
  if (!root) return {{}, std::to_string(page)};
  // The range with the highest start at or before the page; trees with /Kids list leaf by
  // leaf, so order by key first.
  const TPDFNumTreeList list = NumberTreeList(root);
  const TPDFNumTreeEntry* best = nullptr;
  for (const TPDFNumTreeEntry& e : list) {
    // Keys are 0-based page indices, so page 3 accepts ranges keyed 0 to 2.
    if (e.Key > page - 1) continue;
    TPDFObject* value = ResolveObject(e.Value);
    if (!value || !value->AsDictionary()) continue;
    // With >=, a later entry with the same key replaces an earlier one.
    if (!best || e.Key >= best->Key) best = &e;
  }
  if (!best) return {};
  // The loop kept only entries whose resolved value is a dictionary, so this cannot be null.
  TPDFDictionary* label = ResolveObject(best->Value)->AsDictionary();
  TPDFPageLabel result;
  result.Prefix = label->GetText(pdfkey::kLabelPrefix);
  TPDFObject* s = label->GetValue(pdfkey::kLabelStyle, true);
  TPDFLabelStyle style = TPDFLabelStyle::None;
  if (s && s->AsName()) {
    bool known = false;
    style = StyleOf(s->AsName()->Value, known);
    if (!known) return {};
  }
  // 64-bit arithmetic: /St and the page distance come from the file and may be anything.
  double start = label->GetNumber(pdfkey::kLabelStart, 1);
  // The negated test also turns NaN into 1.
  if (!(start >= 1)) start = 1;
  start = std::min(start, 2147483647.0);
  // A range keyed 2 with /St 5 gives page 4 the number 5 + (3 - 2) = 6.
  const int64_t n = static_cast<int64_t>(start) + (static_cast<int64_t>(page) - 1 - best->Key);
  result.Number = LabelNumberText(style, n);
  return result;
}

void tessoran::AddPageLabels(TPDFDocument& doc, int32_t firstPage, TPDFLabelStyle style, const TBytes& prefix,
                             int32_t firstNumber) {
  TPDFStructure& pool = doc.Parser();
  TPDFDictionary* catalog = doc.GetCatalog();
  TPDFDictionary* root = catalog->GetDictionary(pdfkey::kPageLabels);
  if (!root) {
    root = pool.NewDictionary();
    catalog->SetValue(pdfkey::kPageLabels, doc.AddObjectRef(root));
  }
  TPDFDictionary* label = pool.NewDictionary();
  if (style != TPDFLabelStyle::None)
    label->SetValue(pdfkey::kLabelStyle, pool.NewName(kStyleNames[static_cast<int>(style)]));
  if (!prefix.empty()) label->SetValue(pdfkey::kLabelPrefix, pool.NewString(prefix));
  if (firstNumber > 0) label->SetValue(pdfkey::kLabelStart, pool.NewNumber(firstNumber));
  // Setting an existing key replaces the range that starts on that page.
  NumberTreeSet(root, firstPage - 1, label);
}

void tessoran::ClearPageLabels(TPDFDocument& doc) { doc.GetCatalog()->RemoveKey(pdfkey::kPageLabels); }
