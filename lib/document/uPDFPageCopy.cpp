/*
 * Copies listed pages of one document into another. The copies go under a new /Pages node appended
 * to the target's root, in list order. Before anything is copied, every source page and page-tree
 * node is mapped to null in the copier, so references to them do not pull in the source tree. Each
 * listed page then gets a reserved target number, so references between listed pages lead to the
 * copies. Pages are copied entry by entry with inherited attributes made their own, then form
 * fields are merged and clashing names renamed. Links and GoTo actions that point at uncopied
 * pages are dropped, and both trees' counts and current pages are put right.
 */
#include "uPDFPageCopy.h"

#include <unordered_set>

#include "uPDFDocument.h"
#include "uPDFFormMerge.h"
#include "uPDFNames.h"
#include "uPDFObjectCopy.h"
#include "uPDFPageTreeUtil.h"

using namespace tessoran;
using namespace pdfkey;

namespace {

// Attributes a page inherits from its ancestors (ISO 32000-1, Table 30).
constexpr std::string_view kInheritable[] = {kResources, kMediaBox, kCropBox, kRotate};

// Decrypts the slot of an indirect value of doc (pages and nodes are read directly, not through
// the copier).
void Decrypt(TPDFDocument& doc, const TPDFObject* value) {
  if (!value || !value->IsIndirect) return;
  if (TPDFIndObj* slot = doc.FindObject(value->ObjNum, value->GenNum)) slot->EnsureDecrypted();
}

// The value of key on the nearest ancestor of page that has one.
TPDFObject* Inherited(TPDFDictionary* page, std::string_view key) {
  // Starts at the parent, not the page, and stops on a missing parent, a parent that is the page
  // itself, or after kMaxTreeDepth steps.
  TPDFDictionary* node = page->GetDictionary(kParent);
  for (int32_t depth = 0; node && node != page && depth < TPDFPageTree::kMaxTreeDepth; ++depth) {
    if (TPDFObject* v = node->GetValue(key, false)) return v;
    node = node->GetDictionary(kParent);
  }
  return nullptr;
}

// The destination of a link or GoTo action named a page that was not copied: its first item
// became null.
bool DeadDestination(const TPDFObject* dest) {
  const TPDFObject* d = ResolveObject(const_cast<TPDFObject*>(dest));
  const TPDFArray* a = d ? const_cast<TPDFObject*>(d)->AsArray() : nullptr;
  // A missing or empty array, or one whose first item is not null, counts as live.
  if (!a || a->Count() == 0) return false;
  const TPDFObject* first = a->ItemAt(0);
  return first && first->Kind() == TPDFKind::Null;
}

void DropDeadDestinations(TPDFDictionary* page) {
  TPDFArray* annots = page->GetArray(kAnnots);
  if (!annots) return;
  for (int i = 0; i < annots->Count(); ++i) {
    TPDFObject* item = annots->ItemResolved(i);
    TPDFDictionary* annot = item ? item->AsDictionary() : nullptr;
    if (!annot) continue;
    // /Dest and a GoTo /A are checked separately, and a dead GoTo removes the whole /A.
    if (DeadDestination(annot->GetValue(kDest, false))) annot->DeleteKey(kDest);
    TPDFDictionary* action = annot->GetDictionary(kA);
    if (action && action->GetText(kActionType) == kActionGoTo && DeadDestination(action->GetValue(kGoToDest, false)))
      annot->DeleteKey(kA);
  }
}

}  // namespace

TPDFPageCopy::TPDFPageCopy(TPDFDocument& target, TPDFDocument& source) : Target_(target), Source_(source) {}

bool TPDFPageCopy::CopyAll() {
  const int32_t count = Source_.PageTree().Count();
  if (count < 1) {
    Error_ = "the document to copy from has no pages";
    return false;
  }
  // The whole document is one range 1..count; Copy does every other check.
  return Copy({{1, count}});
}

bool TPDFPageCopy::Copy(const std::vector<TPDFPageRange>& ranges) {
  // Results of an earlier call are reset, so a refused call reports zero pages copied.
  Error_.clear();
  PagesCopied_ = 0;
  FieldsRenamed_ = 0;
  if (&Target_ == &Source_) {
    Error_ = "a document cannot be copied into itself";
    return false;
  }
  if (Source_.ChangeBlock() != TPDFChangeBlock::None) {
    Error_ = std::string("the document to copy from cannot be decrypted: ") +
             TPDFDocument::ChangeBlockMessage(Source_.ChangeBlock());
    return false;
  }
  if (Target_.ChangeBlock() != TPDFChangeBlock::None) {
    Error_ = TPDFDocument::ChangeBlockMessage(Target_.ChangeBlock());
    return false;
  }
  TPDFPageTree& sourceTree = Source_.PageTree();
  const int32_t count = sourceTree.Count();
  if (count < 1 || !Source_.GetPagesRoot()) {
    Error_ = "the document to copy from has no pages";
    return false;
  }
  for (const TPDFPageRange& r : ranges) {
    // Each range must lie within 1..count and must not be reversed. Ranges may overlap, and a page
    // listed twice is copied twice.
    if (r.First < 1 || r.Last > count || r.First > r.Last) {
      Error_ = "the page list names pages the document does not have";
      return false;
    }
  }
  const int64_t total = ListedPageCount(ranges);
  if (total < 1) {
    Error_ = "the page list names no page of the document";
    return false;
  }
  if (total > kMaxPages) {
    Error_ = "the page list names more than " + std::to_string(kMaxPages) + " pages";
    return false;
  }
  TPDFDictionary* root = Target_.GetPagesRoot();
  if (!root) {
    Error_ = "the document to copy into has no page tree";
    return false;
  }
  // BeginChange comes only after every check, so a refused copy leaves the target unchanged.
  if (!Target_.BeginChange()) {
    Error_ = TPDFDocument::ChangeBlockMessage(Target_.ChangeBlock());
    return false;
  }

  // What was drawn on the source's current page is copied too. FindPage moves the tree's idea
  // of the current page, which is restored at the end.
  sourceTree.FlushDrawing();
  const int32_t sourceCurrent = sourceTree.CurrentPage();
  // pages is indexed by page number; slot 0 is unused.
  std::vector<TPDFDictionary*> pages(static_cast<size_t>(count) + 1, nullptr);
  TPDFObjectCopier copier(Target_, Source_);
  copier.TakeStreamData = SourceIsDiscarded;
  std::unordered_set<const TPDFDictionary*> nodes;
  auto unmapNode = [&](TPDFDictionary* node) {
    // Returns false for null or an already seen node. This ends an ancestor walk at the first node
    // already handled, so shared ancestors are visited once.
    if (!node || !nodes.insert(node).second) return false;
    Decrypt(Source_, node);
    if (node->IsIndirect) copier.MapToNull(node->ObjNum, node->GenNum);
    return true;
  };
  unmapNode(Source_.GetPagesRoot());
  for (int32_t i = 1; i <= count; ++i) {
    TPDFDictionary* page = sourceTree.FindPage(i);
    pages[static_cast<size_t>(i)] = page;
    if (!page) continue;
    Decrypt(Source_, page);
    // Every page is first mapped to null, and listed pages are remapped to their copies below. A
    // reference to an unlisted page therefore copies as null, which DeadDestination detects.
    if (page->IsIndirect) copier.MapToNull(page->ObjNum, page->GenNum);
    TPDFDictionary* node = page->GetDictionary(kParent);
    for (int32_t depth = 0; depth < TPDFPageTree::kMaxTreeDepth && unmapNode(node); ++depth)
      node = node->GetDictionary(kParent);
  }

  TPDFStructure& pool = Target_.Parser();
  // The new pages' node, under the target's root.
  TPDFDictionary* node = pool.NewDictionary();
  node->SetValue(kType, pool.NewName(kPages));
  TPDFArray* kids = pool.NewArray();
  node->SetValue(kKids, kids);
  // The node gets /Parent only when the root is indirect and so has an object number to refer to.
  if (root->IsIndirect) node->SetValue(kParent, pool.NewReference(root->ObjNum, root->GenNum));
  TPDFIndObj* nodeSlot = Target_.AddObject(node);

  // First copies are numbered before any page is copied, so that references between listed
  // pages (links, annotations' /P) lead to the copies.
  std::vector<int32_t> firstCopy(static_cast<size_t>(count) + 1, 0);
  for (const TPDFPageRange& r : ranges) {
    for (int32_t p = r.First; p <= r.Last; ++p) {
      TPDFDictionary* page = pages[static_cast<size_t>(p)];
      if (!page || firstCopy[static_cast<size_t>(p)] != 0) continue;
      // A null object reserves the number. The copy is stored in it later, and it is looked up
      // with generation 0.
      const int32_t num = Target_.AddObject(pool.NewNull())->ObjNum;
      firstCopy[static_cast<size_t>(p)] = num;
      if (page->IsIndirect) copier.MapTo(page->ObjNum, page->GenNum, num);
    }
  }

  std::vector<TPDFDictionary*> copies;
  std::vector<bool> done(static_cast<size_t>(count) + 1, false);
  int64_t step = 0;
  for (const TPDFPageRange& r : ranges) {
    for (int32_t p = r.First; p <= r.Last; ++p, ++step) {
      TPDFDictionary* page = pages[static_cast<size_t>(p)];
      if (!page) continue;
      // A repeated page gets a fresh object and leaves out /Annots. Otherwise two pages would show
      // annotations whose /P leads to the first copy.
      const bool repeat = done[static_cast<size_t>(p)];
      TPDFIndObj* slot =
          repeat ? Target_.AddObject(pool.NewNull()) : Target_.FindObject(firstCopy[static_cast<size_t>(p)], 0);
      done[static_cast<size_t>(p)] = true;
      TPDFDictionary* copy = pool.NewDictionary();
      copy->Reserve(page->Count() + 4);
      for (const TPDFDictionary::Entry& e : page->Entries()) {
        if (!e.first || !e.second || e.first->Value == kParent) continue;
        if (repeat && e.first->Value == kAnnots) continue;
        copy->SetValue(e.first->Value, copier.Copy(e.second));
      }
      // Inheritable attributes the page lacks are copied from its nearest ancestor that has them,
      // because the copy no longer hangs under the source's nodes.
      for (std::string_view key : kInheritable) {
        if (page->Contains(key)) continue;
        if (TPDFObject* value = Inherited(page, key)) copy->SetValue(key, copier.Copy(value));
      }
      copy->SetValue(kType, pool.NewName(kPage));
      copy->SetValue(kParent, pool.NewReference(nodeSlot->ObjNum, 0));
      slot->SetValue(copy);
      kids->Add(pool.NewReference(slot->ObjNum, 0));
      copies.push_back(copy);
      // step advances for every listed page, found or not, so Progress reports the place in the
      // whole list against total.
      if (Progress) Progress(step + 1, total);
    }
  }
  node->SetValue(kCount, pool.NewNumber(static_cast<double>(copies.size())));

  // The form merge uses the same copier as the pages, so form objects the pages already reached
  // lead to the same copies. Dead destinations are checked only after the copier finishes and
  // clashing names are renamed.
  TPDFDictionary* sourceForm = Source_.GetCatalog()->GetDictionary(kAcroForm);
  Decrypt(Source_, sourceForm);
  TPDFFormMerge forms(Target_, copier);
  if (sourceForm) forms.Add(sourceForm);
  copier.Finish();
  forms.RenameClashes();
  FieldsRenamed_ = forms.Renamed();
  for (TPDFDictionary* copy : copies) DropDeadDestinations(copy);

  TPDFArray* rootKids = root->GetArray(kKids);
  if (!rootKids) {
    rootKids = pool.NewArray();
    root->SetValue(kKids, rootKids);
  }
  rootKids->Add(pool.NewReference(nodeSlot->ObjNum, 0));
  // The root's count grows by the pages copied: a root counting 10 pages that gets 3 copies counts
  // 13.
  pagetree::SetNodeCount(root, pagetree::NodeCount(root) + static_cast<int64_t>(copies.size()));
  PagesCopied_ = static_cast<int32_t>(copies.size());

  TPDFPageTree& tree = Target_.PageTree();
  const int32_t current = tree.CurrentPage();
  // The tree changed under its cache, so the cache is cleared. The previous current page is then
  // selected again, or page 1 when there was none.
  tree.ClearCache();
  tree.SelectPage(current >= 1 ? current : 1);
  if (sourceForm) Target_.ReloadForm();
  // FindPage moved the source's current page, so it is restored.
  if (sourceCurrent >= 1) sourceTree.SelectPage(sourceCurrent);
  return true;
}
