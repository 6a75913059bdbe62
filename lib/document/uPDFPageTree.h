// The document's view of its page tree. For now this holds the root Pages node and the hooks
// a document gives its page tree; page counting beyond the root's Count, page selection and
// the page operations are built on this class.
#pragma once

#include <cstdint>
#include <functional>

#include "uPDFStructure.h"

class TPDFPageTree {
 public:
  // Called with a page's (object number, generation) when the page is reached, so that the
  // document can decrypt what the page refers to.
  using TObjectHook = std::function<void(int32_t num, int32_t gen)>;

  TPDFPageTree() = default;
  explicit TPDFPageTree(TPDFDictionary* root) : Root(root) {}

  TPDFDictionary* Root = nullptr;
  TObjectHook OnPageReached;
  TObjectHook OnRemoveObject;

  // The root's Count, 0 when there is no root or the value is negative.
  int32_t Count() const {
    if (!Root) return 0;
    int32_t n = Root->GetInteger("Count", 0);
    return n < 0 ? 0 : n;
  }
};
