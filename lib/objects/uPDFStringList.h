/*
 * Declares a list of string and untyped-pointer pairs that can be kept sorted, compared with or
 * without case.
 */
#pragma once

#include <string>
#include <vector>

// Ordered list of (string, object) pairs compared with the locale-aware comparison.
class TCaseSensitiveStringList {
 public:
  // Only Accept changes what Add does: it inserts the duplicate, while Ignore and Error both
  // return the existing index.
  enum class TDuplicates { Ignore, Accept, Error };

  int Count() const { return static_cast<int>(Items_.size()); }
  int Capacity() const { return Capacity_; }
  bool Sorted() const { return Sorted_; }
  void SetSorted(bool sorted);
  bool CaseSensitive() const { return CaseSensitive_; }
  void SetCaseSensitive(bool cs);
  // Add consults this only while the list is sorted.
  TDuplicates Duplicates = TDuplicates::Ignore;

  int Add(const std::string& s, void* obj = nullptr);
  int IndexOf(const std::string& s) const;
  void Insert(int index, const std::string& s, void* obj = nullptr);
  void Put(int index, const std::string& s);
  void Delete(int index);
  void Exchange(int a, int b);
  void* GetObject(int index) const;
  void PutObject(int index, void* obj);
  const std::string& Get(int index) const;
  void Clear();
  void Sort();

 private:
  int Compare(const std::string& a, const std::string& b) const;
  bool Find(const std::string& s, int& index) const;
  void Grow();
  void QuickSort(int l, int r);

  std::vector<std::pair<std::string, void*>> Items_;
  // The list's own capacity count, grown stepwise by Grow and reserved in Items_. Clear resets it
  // to 0.
  int Capacity_ = 0;
  bool Sorted_ = false;
  bool CaseSensitive_ = true;
};
