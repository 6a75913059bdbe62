/*
 * Reads one annotation at a time from the page's /Annots array into three lists of key/value pairs
 * (integer, real and text), which the getters then search. Load clears the lists, resolves the
 * item and records only entries that are present with the expected kind, so a getter for anything
 * absent returns its default. Reset also drops the array.
 */
#include "uPDFAnnots.h"
#include "uPDFNames.h"

#include <string_view>
#include <utility>

#include "uPDFTextUtils.h"

using namespace tessoran;

namespace {

// Subtypes that are not markup annotations: their /T is not an author. Looked up as "*"
// followed by the subtype.
constexpr std::string_view kNonMarkupSubtypes = "*Link*Popup*Movie*Widget*Screen*PrinterMark*TrapNet";

TPDFObject* Entry(const TPDFDictionary* dict, std::string_view key) { return dict->GetValue(key, true); }

const TPDFString* StringEntry(const TPDFDictionary* dict, std::string_view key) {
  TPDFObject* v = Entry(dict, key);
  return v && v->Kind() == TPDFKind::String ? static_cast<TPDFString*>(v) : nullptr;
}

// Searches from the back, so the pair stored last under a key wins. A key never stored gives a
// value-initialized T: 0, 0.0 or empty bytes.
template <class T>
T Lookup(const std::vector<std::pair<int32_t, T>>& props, int32_t key) {
  for (auto it = props.rbegin(); it != props.rend(); ++it)
    if (it->first == key) return it->second;
  return T{};
}

}  // namespace

void TPDFAnnots::Reset() {
  AnnotsArray_ = nullptr;
  LoadedIndex_ = -1;
  IntProps_.clear();
  RealProps_.clear();
  TextProps_.clear();
}

double TPDFAnnots::RealProp(int32_t key) const { return Lookup(RealProps_, key); }
int32_t TPDFAnnots::IntProp(int32_t key) const { return Lookup(IntProps_, key); }
TBytes TPDFAnnots::TextProp(int32_t key, TTextCoding coding) const {
  const TBytes stored = Lookup(TextProps_, key);
  // Contents, NM and T are text strings; the subtype is a name, the date a byte string.
  if (key == kAnnotContents || key == kAnnotName || key == kAnnotAuthor) return TextFromPDF(stored, coding);
  return NameAsText(stored, coding);
}

void TPDFAnnots::Load(int32_t position) {
  if (position == LoadedIndex_) return;
  IntProps_.clear();
  RealProps_.clear();
  TextProps_.clear();
  if (position < 0 || position >= Count()) return;
  TPDFObject* item = AnnotsArray_->ItemResolved(position);
  TPDFDictionary* annot = item ? item->AsDictionary() : nullptr;
  if (!annot) return;
  TPDFObject* type = Entry(annot, pdfkey::kType);
  // /Type may be absent, but when present it must be the name /Annot. Otherwise the item is
  // ignored and nothing is loaded.
  if (type && !(type->Kind() == TPDFKind::Name && static_cast<TPDFName*>(type)->Value == pdfkey::kAnnot)) return;

  TBytes subtype;
  if (TPDFObject* v = Entry(annot, pdfkey::kSubtype); v && v->Kind() == TPDFKind::Name) {
    subtype = static_cast<TPDFName*>(v)->Value;
    TextProps_.emplace_back(kAnnotSubtype, subtype);
  }
  if (const TPDFString* s = StringEntry(annot, pdfkey::kContents)) TextProps_.emplace_back(kAnnotContents, s->Value);
  if (const TPDFString* s = StringEntry(annot, pdfkey::kNM)) TextProps_.emplace_back(kAnnotName, s->Value);
  if (const TPDFString* s = StringEntry(annot, pdfkey::kLastModified)) TextProps_.emplace_back(kAnnotModDate, s->Value);
  LoadRect(annot);
  // The search key is "*" plus the subtype. An annotation without a /Subtype leaves subtype empty,
  // matches the first "*" and so gets no author.
  if (kNonMarkupSubtypes.find("*" + subtype) == std::string_view::npos)
    if (const TPDFString* s = StringEntry(annot, pdfkey::kT)) TextProps_.emplace_back(kAnnotAuthor, s->Value);
  // Read unresolved so that an indirect reference is seen as one; a direct action dictionary
  // records no action.
  TPDFObject* action = annot->GetValue(pdfkey::kA, false);
  if (action && action->Kind() == TPDFKind::IndRef) {
    const int32_t num = static_cast<TPDFIndRef*>(action)->RefNum;
    // A reference numbered 0 or below is stored as 1. This keeps the property nonzero, since
    // IntProp gives 0 for a key never stored.
    IntProps_.emplace_back(kAnnotAction, num > 0 ? num : 1);
  }
}

void TPDFAnnots::LoadRect(TPDFDictionary* annot) {
  TPDFObject* rect = Entry(annot, pdfkey::kRect);
  if (!rect) return;
  // A /Rect that is a single number is kept only as an integer property; no real properties are
  // set.
  if (rect->Kind() == TPDFKind::Numeric) {
    IntProps_.emplace_back(kAnnotRectNumber, static_cast<TPDFNumeric*>(rect)->AsInteger());
    return;
  }
  TPDFArray* a = rect->AsArray();
  if (!a) return;
  auto at = [a](int i) {
    TPDFObject* v = a->ItemResolved(i);
    return v && v->Kind() == TPDFKind::Numeric ? static_cast<TPDFNumeric*>(v)->Value : 0.0;
  };
  // Missing or non-numeric corners read as 0. The swaps order each pair, so [100 200 50 20] gives
  // left 50, top 200, width 50 and height 180.
  double x1 = at(0), y1 = at(1), x2 = at(2), y2 = at(3);
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  RealProps_.emplace_back(kAnnotLeft, x1);
  RealProps_.emplace_back(kAnnotTop, y2);
  RealProps_.emplace_back(kAnnotWidth, x2 - x1);
  RealProps_.emplace_back(kAnnotHeight, y2 - y1);
}
