/*
 * Keeps (string, pointer) pairs in a vector and compares them with LocaleCompare under the case
 * flag. When the list is sorted, Add and IndexOf use a binary search, and the positional Insert
 * and Put do nothing, so the order cannot be broken. Changing the case flag sorts a sorted list
 * again. The pointers are only stored: Delete and Clear drop them without freeing anything.
 */
#include "uPDFStringList.h"

#include "uPDFTextUtils.h"

using namespace tessoran;

int TCaseSensitiveStringList::Compare(const std::string& a, const std::string& b) const {
  return LocaleCompare(a, b, CaseSensitive_);
}

// Only switching sorting on sorts the list; switching it off keeps the present order.
void TCaseSensitiveStringList::SetSorted(bool sorted) {
  if (sorted && !Sorted_) Sort();
  Sorted_ = sorted;
}

// Two strings can compare one way with case and another way without it, so a sorted list is sorted
// again.
void TCaseSensitiveStringList::SetCaseSensitive(bool cs) {
  if (cs == CaseSensitive_) return;
  CaseSensitive_ = cs;
  if (Sorted_) Sort();
}

// Capacity_ grows only when the list is full: by 4 while it is at most 8, by 16 while it is at
// most 64, then by a quarter. So 8 becomes 12, 12 becomes 28, and 80 becomes 100.
void TCaseSensitiveStringList::Grow() {
  if (Count() < Capacity_) return;
  int delta = Capacity_ > 64 ? Capacity_ / 4 : Capacity_ > 8 ? 16 : 4;
  Capacity_ += delta;
  Items_.reserve(static_cast<size_t>(Capacity_));
}

// Binary search for the first string equal to s; index is where s belongs otherwise.
bool TCaseSensitiveStringList::Find(const std::string& s, int& index) const {
  // On a match the search keeps going left, so looking for b in [a, b, b, c] gives index 1.
  int l = 0, h = Count() - 1;
  bool found = false;
  while (l <= h) {
    int i = (l + h) / 2;
    int c = Compare(Items_[static_cast<size_t>(i)].first, s);
    if (c < 0) {
      l = i + 1;
    } else {
      h = i - 1;
      if (c == 0) found = true;
    }
  }
  index = l;
  return found;
}

int TCaseSensitiveStringList::Add(const std::string& s, void* obj) {
  int index = Count();
  if (Sorted_) {
    // Given a duplicate, a sorted list returns the existing index unless Duplicates is Accept. An
    // unsorted list always appends.
    if (Find(s, index) && Duplicates != TDuplicates::Accept) return index;
  }
  Grow();
  Items_.insert(Items_.begin() + index, {s, obj});
  return index;
}

int TCaseSensitiveStringList::IndexOf(const std::string& s) const {
  if (Sorted_) {
    int index;
    return Find(s, index) ? index : -1;
  }
  // An unsorted list is scanned with the same comparison, so a case-insensitive list matches a
  // string in any case.
  for (int i = 0; i < Count(); ++i)
    if (Compare(Items_[static_cast<size_t>(i)].first, s) == 0) return i;
  return -1;
}

void TCaseSensitiveStringList::Insert(int index, const std::string& s, void* obj) {
  // Ignored on a sorted list or outside 0..Count. An index equal to Count appends.
  if (Sorted_ || index < 0 || index > Count()) return;
  Grow();
  Items_.insert(Items_.begin() + index, {s, obj});
}

void TCaseSensitiveStringList::Put(int index, const std::string& s) {
  if (Sorted_ || index < 0 || index >= Count()) return;
  Items_[static_cast<size_t>(index)].first = s;
}

void TCaseSensitiveStringList::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  Items_.erase(Items_.begin() + index);
}

void TCaseSensitiveStringList::Exchange(int a, int b) {
  if (a < 0 || b < 0 || a >= Count() || b >= Count()) return;
  std::swap(Items_[static_cast<size_t>(a)], Items_[static_cast<size_t>(b)]);
}

void* TCaseSensitiveStringList::GetObject(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return Items_[static_cast<size_t>(index)].second;
}

void TCaseSensitiveStringList::PutObject(int index, void* obj) {
  if (index < 0 || index >= Count()) return;
  Items_[static_cast<size_t>(index)].second = obj;
}

const std::string& TCaseSensitiveStringList::Get(int index) const {
  static const std::string kEmpty;
  if (index < 0 || index >= Count()) return kEmpty;
  return Items_[static_cast<size_t>(index)].first;
}

// Capacity_ starts over at 0, so the next Grow steps by 4 again.
void TCaseSensitiveStringList::Clear() {
  Items_.clear();
  Capacity_ = 0;
}

void TCaseSensitiveStringList::Sort() {
  if (Count() > 1) QuickSort(0, Count() - 1);
}

// Hoare partition around a copy of the middle string. The copy is needed because the swaps move
// the element it came from.
void TCaseSensitiveStringList::QuickSort(int l, int r) {
  while (l < r) {
    int i = l, j = r;
    std::string pivot = Items_[static_cast<size_t>((l + r) / 2)].first;
    while (i <= j) {
      while (Compare(Items_[static_cast<size_t>(i)].first, pivot) < 0) ++i;
      while (Compare(Items_[static_cast<size_t>(j)].first, pivot) > 0) --j;
      if (i <= j) {
        std::swap(Items_[static_cast<size_t>(i)], Items_[static_cast<size_t>(j)]);
        ++i;
        --j;
      }
    }
    // Recurse into the smaller half so the depth stays logarithmic.
    if (j - l < r - i) {
      if (l < j) QuickSort(l, j);
      l = i;
    } else {
      if (i < r) QuickSort(i, r);
      r = j;
    }
  }
}
