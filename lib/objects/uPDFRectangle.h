#pragma once

#include <string>
#include <vector>

#include "uPDFStructure.h"

// Normalising view over a four-number array; reads through to the numbers, so later
// changes to them show.
class TPDFRectangle {
 public:
  TPDFRectangle() = default;
  explicit TPDFRectangle(TPDFArray* array);
  bool IsValid() const { return Array_ != nullptr; }
  TPDFArray* Array() const { return Array_; }
  double Left() const { return L_ ? L_->Value : 0; }
  double Bottom() const { return B_ ? B_->Value : 0; }
  double Right() const { return R_ ? R_->Value : 0; }
  double Top() const { return T_ ? T_->Value : 0; }
  double Width() const { return Right() - Left(); }
  double Height() const { return Top() - Bottom(); }
  double Side(int code) const;

 private:
  TPDFArray* Array_ = nullptr;
  TPDFNumeric* L_ = nullptr;
  TPDFNumeric* B_ = nullptr;
  TPDFNumeric* R_ = nullptr;
  TPDFNumeric* T_ = nullptr;
};

// Flat, single-node name list over a /Names array.
class TPDFNameTree {
 public:
  TPDFNameTree(TPDFStructure* pool, TPDFDictionary* root);
  TPDFDictionary* Root;
  TPDFStructure* Pool;
  bool SingleNode = false;
  std::vector<TPDFArray*> Arrays;

  void Add(const std::string& name, TPDFObject* ref);
  TPDFObject* Find(const std::string& name) const;
  bool Contains(const std::string& name) const;
  int Count() const;
  std::string NameAt(int n) const;
};
