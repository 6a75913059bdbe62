/*
 * Reads rectangle arrays and flat name lists in place. TPDFRectangle keeps pointers to the four
 * numbers of a rectangle array, ordered so that left is at most right and bottom at most top.
 * TPDFNameTree works on /Names arrays of alternating string keys and values and scans them
 * linearly on every lookup, while Add inserts into the last array only.
 */
#include "uPDFRectangle.h"
#include "uPDFNames.h"

#include <utility>

using namespace tessoran;

TPDFRectangle::TPDFRectangle(TPDFArray* array) {
  // Anything but exactly four numeric items leaves Array_ null, so IsValid is false and every side
  // reads 0.
  if (!array || array->Count() != 4) return;
  TPDFNumeric* n[4];
  for (int i = 0; i < 4; ++i) {
    TPDFObject* item = array->ItemAt(i);
    if (!item || item->Kind() != TPDFKind::Numeric) return;
    n[i] = static_cast<TPDFNumeric*>(item);
  }
  Array_ = array;
  L_ = n[0];
  B_ = n[1];
  R_ = n[2];
  T_ = n[3];
  // Only the pointers are swapped, not the stored values: [10 0 2 5] gives Left 2, Right 10 and
  // Width 8.
  if (R_->Value < L_->Value) std::swap(L_, R_);
  if (T_->Value < B_->Value) std::swap(B_, T_);
}

double TPDFRectangle::Side(int code) const {
  switch (code % 128) {
    case 0: return Left();
    case 1: return Top();
    case 2: return Width();
    case 3: return Height();
    case 4: return Right();
    case 5: return Bottom();
    default: return 0;
  }
}

TPDFNameTree::TPDFNameTree(TPDFStructure* pool, TPDFDictionary* root) : Root(root), Pool(pool) {
  if (!root) return;
  if (root->Count() == 0) root->SetValue(pdfkey::kNames, pool->NewArray());
  TPDFObject* names = root->GetValue(pdfkey::kNames, false);
  SingleNode = names != nullptr;
  if (SingleNode) {
    TPDFObject* v = ResolveObject(names);
    if (v && v->Kind() == TPDFKind::Array) Arrays.push_back(static_cast<TPDFArray*>(v));
  }
}

namespace {
const TPDFString* KeyAt(const TPDFArray* a, int i) {
  TPDFObject* k = a->ItemAt(i);
  return k && k->Kind() == TPDFKind::String ? static_cast<TPDFString*>(k) : nullptr;
}
}  // namespace

void TPDFNameTree::Add(const std::string& name, TPDFObject* ref) {
  if (Arrays.empty()) return;
  TPDFArray* a = Arrays.back();
  int insertAt = 0;
  // Inserts after the last key that sorts before name, so an equal key already present stays
  // ahead: keys (a, c) and name b give index 2.
  for (int i = 0; i < a->Count(); i += 2) {
    const TPDFString* k = KeyAt(a, i);
    if (k && k->Value < name) insertAt = i + 2;
  }
  if (insertAt > a->Count()) insertAt = a->Count();
  a->Insert(insertAt, Pool->NewString(name, false));
  a->Insert(insertAt + 1, ref);
}

TPDFObject* TPDFNameTree::Find(const std::string& name) const {
  TPDFObject* found = nullptr;
  for (const TPDFArray* a : Arrays) {
    for (int i = 0; i < a->Count(); i += 2) {
      const TPDFString* k = KeyAt(a, i);
      if (k && k->Value == name) {
        TPDFObject* v = a->ItemAt(i + 1);
        // Later matches override earlier ones, and a value that is not an indirect reference
        // counts as not found.
        found = v && v->Kind() == TPDFKind::IndRef ? v : nullptr;
      }
    }
  }
  return found;
}

bool TPDFNameTree::Contains(const std::string& name) const {
  for (const TPDFArray* a : Arrays)
    for (int i = 0; i < a->Count(); i += 2) {
      const TPDFString* k = KeyAt(a, i);
      if (k && k->Value == name) return true;
    }
  return false;
}

int TPDFNameTree::Count() const {
  int n = 0;
  for (const TPDFArray* a : Arrays)
    for (int i = 0; i < a->Count(); i += 2)
      if (KeyAt(a, i)) ++n;
  return n;
}

std::string TPDFNameTree::NameAt(int n) const {
  int seen = 0;
  for (const TPDFArray* a : Arrays)
    for (int i = 0; i < a->Count(); i += 2)
      if (const TPDFString* k = KeyAt(a, i))
        if (++seen == n) return k->Value;
  return {};
}
