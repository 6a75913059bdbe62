// Read access to the annotations of the selected page: how many there are, and a fixed set of
// properties of one annotation at a time (ISO 32000-1, 12.5.2, Table 164; markup annotations,
// 12.5.6.2, Table 170). The page tree owns one list and points it at the current page's
// /Annots array.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "uPDFStructure.h"
#include "uPDFUnicodeText.h"

// Property keys of TPDFAnnots.
enum TPDFAnnotKey : int32_t {
  kAnnotSubtype = 101,     // text: /Subtype
  kAnnotContents = 102,    // text: /Contents, decoded
  kAnnotName = 103,        // text: /NM, decoded
  kAnnotModDate = 104,     // text: /M as stored
  kAnnotLeft = 105,        // real: smaller x of /Rect
  kAnnotTop = 106,         // real: larger y of /Rect
  kAnnotWidth = 107,       // real
  kAnnotHeight = 108,      // real
  kAnnotRectNumber = 109,  // integer: /Rect when it is a number (nearest integer)
  kAnnotAuthor = 110,      // text: /T of markup annotations, decoded
  kAnnotAction = 111,      // integer: object number of an indirect /A (1 when that is not positive)
};

class TPDFAnnots {
 public:
  // The array to read from; the loaded properties stay as they are.
  void SetArray(TPDFArray* annots) { AnnotsArray_ = annots; }
  // No array, nothing loaded.
  void Reset();
  TPDFArray* Array() const { return AnnotsArray_; }
  int32_t Count() const { return AnnotsArray_ ? AnnotsArray_->Count() : 0; }
  // Reads the properties of the annotation at 0-based position; outside 0..Count - 1, or for
  // an item that is not an annotation dictionary, no property is set. A request for the
  // position last given to Reset (-1) keeps what is loaded.
  void Load(int32_t position);
  // The value stored under key (the last one when several); 0, 0.0 or empty when none.
  double RealProp(int32_t key) const;
  int32_t IntProp(int32_t key) const;
  // Text as host text of the coding (uPDFUnicodeText.h).
  TBytes TextProp(int32_t key, TTextCoding coding = TTextCoding::Windows1252) const;

 private:
  void LoadRect(TPDFDictionary* annot);

  TPDFArray* AnnotsArray_ = nullptr;
  std::vector<std::pair<int32_t, int32_t>> IntProps_;
  std::vector<std::pair<int32_t, double>> RealProps_;
  std::vector<std::pair<int32_t, TBytes>> TextProps_;
  int32_t LoadedIndex_ = -1;
};
