#include "uPDFPageLabels.h"

#include <algorithm>

#include "uPDFDocument.h"
#include "uPDFTrees.h"

using namespace tessoran;

namespace {

std::string Roman(int64_t n, bool upper) {
  static constexpr const char* kOnes[] = {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"};
  static constexpr const char* kTens[] = {"", "X", "XX", "XXX", "XL", "L", "LX", "LXX", "LXXX", "XC"};
  static constexpr const char* kHundreds[] = {"", "C", "CC", "CCC", "CD", "D", "DC", "DCC", "DCCC", "CM"};
  std::string text(static_cast<size_t>(n / 1000), 'M');
  text += kHundreds[n / 100 % 10];
  text += kTens[n / 10 % 10];
  text += kOnes[n % 10];
  if (!upper) std::transform(text.begin(), text.end(), text.begin(), [](char c) { return static_cast<char>(c - 'A' + 'a'); });
  return text;
}

TPDFLabelStyle StyleOf(const TBytes& name, bool& known) {
  known = true;
  if (name == "D") return TPDFLabelStyle::Decimal;
  if (name == "R") return TPDFLabelStyle::UpperRoman;
  if (name == "r") return TPDFLabelStyle::LowerRoman;
  if (name == "A") return TPDFLabelStyle::UpperLetters;
  if (name == "a") return TPDFLabelStyle::LowerLetters;
  known = false;
  return TPDFLabelStyle::None;
}

constexpr const char* kStyleNames[] = {"", "D", "R", "r", "A", "a"};

TPDFDictionary* LabelsRoot(TPDFDocument& doc) { return doc.GetCatalog()->GetDictionary("PageLabels"); }

}  // namespace

std::string LabelNumberText(TPDFLabelStyle style, int64_t n) {
  const bool upper = style == TPDFLabelStyle::UpperRoman || style == TPDFLabelStyle::UpperLetters;
  switch (style) {
    case TPDFLabelStyle::None: return {};
    case TPDFLabelStyle::UpperRoman:
    case TPDFLabelStyle::LowerRoman:
      if (n >= 1 && n <= kMaxRomanNumber) return Roman(n, upper);
      break;
    case TPDFLabelStyle::UpperLetters:
    case TPDFLabelStyle::LowerLetters:
      if (n >= 1 && (n - 1) / 26 < kMaxLetterRepeats)
        return std::string(static_cast<size_t>((n - 1) / 26 + 1), static_cast<char>((upper ? 'A' : 'a') + (n - 1) % 26));
      break;
    case TPDFLabelStyle::Decimal: break;
  }
  return std::to_string(n);
}

bool HasPageLabels(TPDFDocument& doc) { return LabelsRoot(doc) != nullptr; }

TPDFPageLabel PageLabel(TPDFDocument& doc, int32_t page) {
  TPDFDictionary* root = LabelsRoot(doc);
  if (!root) return {{}, std::to_string(page)};
  // The range with the highest start at or before the page; trees with /Kids list leaf by
  // leaf, so order by key first.
  const TPDFNumTreeList list = NumberTreeList(root);
  const TPDFNumTreeEntry* best = nullptr;
  for (const TPDFNumTreeEntry& e : list) {
    if (e.Key > page - 1) continue;
    TPDFObject* value = ResolveObject(e.Value);
    if (!value || !value->AsDictionary()) continue;
    if (!best || e.Key >= best->Key) best = &e;
  }
  if (!best) return {};
  TPDFDictionary* label = ResolveObject(best->Value)->AsDictionary();
  TPDFPageLabel result;
  result.Prefix = label->GetText("P");
  TPDFObject* s = label->GetValue("S", true);
  TPDFLabelStyle style = TPDFLabelStyle::None;
  if (s && s->AsName()) {
    bool known = false;
    style = StyleOf(s->AsName()->Value, known);
    if (!known) return {};
  }
  // 64-bit arithmetic: /St and the page distance come from the file and may be anything.
  double start = label->GetNumber("St", 1);
  if (!(start >= 1)) start = 1;
  start = std::min(start, 2147483647.0);
  const int64_t n = static_cast<int64_t>(start) + (static_cast<int64_t>(page) - 1 - best->Key);
  result.Number = LabelNumberText(style, n);
  return result;
}

void AddPageLabels(TPDFDocument& doc, int32_t firstPage, TPDFLabelStyle style, const TBytes& prefix,
                   int32_t firstNumber) {
  TPDFStructure& pool = doc.Parser();
  TPDFDictionary* catalog = doc.GetCatalog();
  TPDFDictionary* root = catalog->GetDictionary("PageLabels");
  if (!root) {
    root = pool.NewDictionary();
    catalog->SetValue("PageLabels", doc.AddObjectRef(root));
  }
  TPDFDictionary* label = pool.NewDictionary();
  if (style != TPDFLabelStyle::None) label->SetValue("S", pool.NewName(kStyleNames[static_cast<int>(style)]));
  if (!prefix.empty()) label->SetValue("P", pool.NewString(prefix));
  if (firstNumber > 0) label->SetValue("St", pool.NewNumber(firstNumber));
  NumberTreeSet(root, firstPage - 1, label);
}

void ClearPageLabels(TPDFDocument& doc) { doc.GetCatalog()->RemoveKey("PageLabels"); }
