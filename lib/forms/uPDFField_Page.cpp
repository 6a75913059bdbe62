// The page a field's widget sits on, from /P, and the widget's place in that page's /Annots.
#include <unordered_set>

#include "uPDFDocument.h"
#include "uPDFField.h"
#include "uPDFForm.h"
#include "uPDFNames.h"
#include "uPDFPageTree.h"

namespace {

// Pages a /Kids element stands for: a /Pages node's /Count, 1 for a page, 0 for anything else.
int64_t PagesOf(const TPDFObject* item) {
  if (!item || item->Kind() != TPDFKind::IndRef) return 0;
  TPDFObject* value = static_cast<const TPDFIndRef*>(item)->Resolve();
  const TPDFDictionary* node = value ? value->AsDictionary() : nullptr;
  if (!node) return 0;
  const TPDFObject* type = node->GetValue(pdfkey::kType, true);
  if (!type || type->Kind() != TPDFKind::Name) return 0;
  const TBytes& name = static_cast<const TPDFName*>(type)->Value;
  if (name == pdfkey::kPage) return 1;
  if (name == pdfkey::kPages) {
    const TPDFObject* count = node->GetValue(pdfkey::kCount, true);
    return count && count->Kind() == TPDFKind::Numeric ? static_cast<const TPDFNumeric*>(count)->AsInteger() : 0;
  }
  return 0;
}

bool SameReference(const TPDFObject* item, const TPDFIndRef* ref) {
  if (!item || item->Kind() != TPDFKind::IndRef) return false;
  const auto* r = static_cast<const TPDFIndRef*>(item);
  return r->RefNum == ref->RefNum && r->RefGen == ref->RefGen;
}

}  // namespace

// 1 + the pages before /P's page: at each node up the tree, the /Kids elements of its parent
// that come before it (all of them when the node is not among them).
int32_t TPDFField::PageNumber() {
  if (PageCache_ >= 0) return PageCache_;
  const TPDFObject* p = Dict->GetValue(pdfkey::kP, false);
  if (!p || p->Kind() != TPDFKind::IndRef) return -1;
  const TPDFIndRef* nodeRef = static_cast<const TPDFIndRef*>(p);
  int64_t before = 0;
  for (int32_t depth = 0; depth < TPDFPageTree::kMaxTreeDepth; ++depth) {
    TPDFObject* value = nodeRef->Resolve();
    const TPDFDictionary* node = value ? value->AsDictionary() : nullptr;
    if (!node) break;
    const TPDFObject* parentRef = node->GetValue(pdfkey::kParent, false);
    if (!parentRef || parentRef->Kind() != TPDFKind::IndRef) break;
    TPDFObject* parentValue = static_cast<const TPDFIndRef*>(parentRef)->Resolve();
    const TPDFDictionary* parent = parentValue ? parentValue->AsDictionary() : nullptr;
    const TPDFObject* kidsValue = parent ? parent->GetValue(pdfkey::kKids, false) : nullptr;
    if (!kidsValue || kidsValue->Kind() != TPDFKind::Array) break;
    for (const TPDFObject* item : static_cast<const TPDFArray*>(kidsValue)->Items()) {
      if (SameReference(item, nodeRef)) break;
      before += PagesOf(item);
    }
    nodeRef = static_cast<const TPDFIndRef*>(parentRef);
  }
  const int64_t page = 1 + before;
  PageCache_ = page > INT32_MAX ? INT32_MAX : page < INT32_MIN ? INT32_MIN : static_cast<int32_t>(page);
  return PageCache_;
}

int32_t TPDFField::TabOrder() {
  if (!Form || !Form->Document || !Ref_) return 0;
  const int32_t n = PageNumber();
  TPDFDictionary* page = Form->Document->PageTree().FindPage(n);
  const TPDFArray* annots = page ? page->GetArray(pdfkey::kAnnots) : nullptr;
  if (!annots) return 0;
  for (int32_t i = 0; i < annots->Count(); ++i)
    if (SameReference(annots->ItemAt(i), Ref_)) return i + 1;
  return 0;
}
