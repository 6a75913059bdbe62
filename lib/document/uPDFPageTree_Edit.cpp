// Page tree: inserting, deleting, moving, removing and cloning pages. Each operation works on
// the /Kids arrays and /Count entries directly; the /Count of every node on the way from the
// root to the changed /Kids is kept in step.
#include <algorithm>
#include <unordered_set>

#include "uPDFNames.h"
#include "uPDFPageTree.h"
#include "uPDFPageTreeUtil.h"

using namespace tessoran;

using namespace pdfkey;

namespace {

// Resource categories whose streams may be emptied when only deleted pages used them.
constexpr std::string_view kResourceCategories[] = {kFont, kXObject, kProperties, kExtGState, kShading, kColorSpace};
constexpr std::string_view kFontPrograms[] = {kFontFile, kFontFile2, kFontFile3};
// What a resource stream that only deleted pages used is left holding.
constexpr std::string_view kDroppedStreamData = "123";

// The data is stored raw, so any filter and its parameters are removed with it.
void DropStreamData(TPDFStream* stream, std::string_view data) {
  stream->SetRawData(TBytes(data));
  stream->Dict->DeleteKey(kFilter);
  stream->Dict->DeleteKey(kDecodeParms);
}

}  // namespace

TPDFArray* TPDFPageTree::KidsOf(TPDFDictionary* node, bool create) {
  if (TPDFArray* kids = node->GetArray(kKids)) return kids;
  if (!create || !Parser_) return nullptr;
  TPDFArray* kids = Parser_->NewArray();
  node->SetValue(kKids, kids);
  return kids;
}

// Counts never go below 0, and a count that is already 0 or not a number is left alone on removal.
// For example, count 1 with delta -3 gives 0. On insertion a missing count is taken as 0.
void TPDFPageTree::AdjustCounts(const TPath& path, int64_t delta) {
  for (TPDFDictionary* node : path) {
    const int64_t count = pagetree::NodeCount(node);
    if (delta < 0) {
      if (count > 0) pagetree::SetNodeCount(node, std::max<int64_t>(0, count + delta));
    } else {
      pagetree::SetNodeCount(node, count + delta);
    }
  }
}

void TPDFPageTree::SetParent(TPDFDictionary* page, TPDFDictionary* node) {
  // Only an indirect node can be referred to. An existing /Parent reference is rewritten in place;
  // otherwise a new reference is set.
  if (!node || !node->IsIndirect || !Parser_) return;
  TPDFObject* parent = page->GetValue(kParent, false);
  if (parent && parent->Kind() == TPDFKind::IndRef) {
    static_cast<TPDFIndRef*>(parent)->RefNum = node->ObjNum;
    static_cast<TPDFIndRef*>(parent)->RefGen = node->GenNum;
  } else {
    page->SetValue(kParent, Parser_->NewReference(node->ObjNum, node->GenNum));
  }
}

// ---- inserting ----

void TPDFPageTree::InsertPages(int32_t p, int32_t k, double w, double h) {
  if (!Root_ || !Parser_ || !Parser_->OnNewIndirect || k < 1) return;
  FlushDrawing();
  const int32_t count = Count();
  if (p < 1 || p > count + 1) return;
  TPDFDictionary* node = Root_;
  TPDFArray* kids = nullptr;
  int32_t at = 0;
  TPath path;
  // Inserting at either end goes straight into the root's /Kids, with only the root's count
  // changed. Otherwise the pages go right after page p-1 in its parent's /Kids: p = 4 inserts at
  // page 3's index + 1.
  if (p == 1 || p == count + 1) {
    kids = KidsOf(Root_, true);
    at = p == 1 ? 0 : kids->Count();
    path.push_back(Root_);
  } else {
    TPDFPageLocation loc;
    if (!Locate(p - 1, loc, &path)) return;
    node = loc.Parent;
    kids = loc.Kids;
    at = loc.Index + 1;
  }
  // Counts on the path are raised by k before the pages exist; the path runs from the root to the
  // changed /Kids.
  AdjustCounts(path, k);
  ClearCache();
  std::vector<TCacheEntry> made;
  for (int32_t i = 0; i < k; ++i) {
    TPDFStructure& pool = *Parser_;
    TPDFDictionary* page = pool.NewDictionary();
    page->SetValue(kType, pool.NewName(kPage));
    // /Parent is set only when the receiving node is indirect.
    if (node->IsIndirect) page->SetValue(kParent, pool.NewReference(node->ObjNum, node->GenNum));
    page->SetValue(kMediaBox, pool.NewRealArray({0, 0, w, h}));
    page->SetValue(kCropBox, pool.NewRealArray({0, 0, w, h}));
    page->SetValue(kRotate, pool.NewNumber(0));
    TPDFDictionary* resources = pool.NewDictionary();
    TPDFArray* procSet = pool.NewArray();
    for (std::string_view name : kProcSets) procSet->Add(pool.NewName(name));
    resources->SetValue(kProcSet, procSet);
    page->SetValue(kResources, resources);
    TPDFIndRef* ref = NewIndirect(page);
    // The offset i keeps the new pages in order inside the same /Kids.
    kids->Insert(at + i, ref);
    TPDFIndRef* streamRef = nullptr;
    NewContentStream(true, &streamRef);
    page->SetValue(kContents, pool.NewArrayOf({streamRef}));
    made.push_back({page, ref, kids, node, at + i});
  }
  Count();
  for (int32_t i = 0; i < k; ++i) {
    // The new pages' cache entries go into 0-based slots p-1 onward, where Cache_ has them. For
    // example, p = 3 and k = 2 fill slots 2 and 3.
    const size_t slot = static_cast<size_t>(p - 1 + i);
    if (slot < Cache_.size()) Cache_[slot] = made[static_cast<size_t>(i)];
  }
  SelectPage(p);
}

// ---- deleting ----

// Depth-first walk collecting pages in page order (up to upTo of them), with the same element
// rules as FindPage. nodes receives the /Pages nodes entered, parentOf the index of each
// one's parent (-1 for the root).
std::vector<TPDFPageTree::TWalkPage> TPDFPageTree::WalkPages(int32_t upTo, std::vector<TPDFDictionary*>& nodes,
                                                             std::vector<int32_t>& parentOf) {
  std::vector<TWalkPage> pages;
  nodes.assign(1, Root_);
  parentOf.assign(1, -1);
  TPDFArray* rootKids = Root_ ? Root_->GetArray(kKids) : nullptr;
  if (!rootKids) return pages;
  struct TFrame {
    int32_t Node;
    TPDFArray* Kids;
    int32_t Next;
  };
  // Each frame holds a node's index in nodes, its /Kids and the next element to look at.
  std::vector<TFrame> stack{{0, rootKids, 0}};
  int64_t steps = 0;
  // The walk stops after upTo pages, when the tree is exhausted, or after kMaxWalkSteps steps.
  while (!stack.empty() && static_cast<int64_t>(pages.size()) < upTo && ++steps <= kMaxWalkSteps) {
    TFrame& top = stack.back();
    if (top.Next >= top.Kids->Count()) {
      stack.pop_back();
      continue;
    }
    const int32_t i = top.Next++;
    const int32_t node = top.Node;
    TPDFArray* kids = top.Kids;
    TPDFIndRef* ref = nullptr;
    TPDFDictionary* dict = pagetree::KidAt(kids, i, &ref);
    if (!dict) continue;
    if (pagetree::HasType(dict, kPages)) {
      TPDFArray* inner = dict->GetArray(kKids);
      // A /Pages node without /Kids, or one at kMaxTreeDepth, is skipped along with everything
      // below it.
      if (!inner || static_cast<int32_t>(stack.size()) >= kMaxTreeDepth) continue;
      // A node already on the way down is a cycle.
      bool onPath = false;
      for (const TFrame& f : stack) onPath = onPath || nodes[static_cast<size_t>(f.Node)] == dict;
      if (onPath) continue;
      nodes.push_back(dict);
      parentOf.push_back(node);
      stack.push_back({static_cast<int32_t>(nodes.size()) - 1, inner, 0});
    } else if (pagetree::HasType(dict, kPage)) {
      pages.push_back({dict, ref, kids, i, node});
    }
  }
  return pages;
}

// Content streams of the deleted pages are emptied, and streams among their resources
// (values of the resource categories, fonts' descriptors and font programs) get the data
// "123", as far as nothing else in the document refers to them: pages that stay, their
// forms and patterns, annotations, the interactive form. What is still reachable from the
// trailer without passing through a deleted page is left alone.
void TPDFPageTree::EmptyUnusedResources(const std::vector<TPDFDictionary*>& deleted) {
  // Everything reachable from the trailer (or the root when there is no TrailerSource) is marked
  // kept. The walk does not enter deleted pages, so objects reached only through them stay
  // unmarked.
  const std::unordered_set<const TPDFObject*> barrier(deleted.begin(), deleted.end());
  std::unordered_set<const TPDFObject*> kept;
  std::vector<TPDFObject*> stack;
  TPDFDictionary* start = TrailerSource ? TrailerSource() : nullptr;
  stack.push_back(start ? start : Root_);
  while (!stack.empty()) {
    TPDFObject* obj = stack.back();
    stack.pop_back();
    if (obj && obj->Kind() == TPDFKind::IndRef) obj = static_cast<TPDFIndRef*>(obj)->Resolve();
    // Inserting into kept also stops the walk from revisiting an object, which ends cycles.
    if (!obj || barrier.count(obj) || !kept.insert(obj).second) continue;
    if (TPDFArray* a = obj->AsArray()) {
      for (TPDFObject* item : a->Items()) stack.push_back(item);
    } else if (TPDFDictionary* d = obj->AsDictionary()) {
      for (const auto& entry : d->Entries()) stack.push_back(entry.second);
    } else if (TPDFStream* s = obj->AsStream()) {
      // A stream is marked itself and its dictionary is walked; its data is not.
      stack.push_back(s->Dict);
    }
  }
  auto unused = [&kept](TPDFObject* obj) -> TPDFStream* {
    TPDFStream* stream = obj ? obj->AsStream() : nullptr;
    return stream && !kept.count(stream) ? stream : nullptr;
  };
  for (TPDFDictionary* page : deleted) {
    TPDFDictionary* resources = page->GetDictionary(kResources);
    // A page without its own /Resources uses the inherited ones.
    if (!resources) {
      TPDFObject* inherited = Inherited(page, kResources);
      resources = inherited ? inherited->AsDictionary() : nullptr;
    }
    for (std::string_view category : kResourceCategories) {
      TPDFDictionary* entries = resources ? resources->GetDictionary(category) : nullptr;
      if (!entries) continue;
      for (const auto& entry : entries->Entries()) {
        TPDFObject* value = ResolveObject(entry.second);
        if (TPDFStream* s = unused(value)) DropStreamData(s, kDroppedStreamData);
        // For fonts, the program streams under /FontDescriptor are checked too.
        TPDFDictionary* font = category == kFont && value ? value->AsDictionary() : nullptr;
        TPDFDictionary* descriptor = font ? font->GetDictionary(kFontDescriptor) : nullptr;
        if (!descriptor) continue;
        for (std::string_view key : kFontPrograms)
          if (TPDFStream* s = unused(descriptor->GetValue(key, true))) DropStreamData(s, kDroppedStreamData);
      }
    }
    // Content streams of deleted pages are emptied rather than given kDroppedStreamData.
    TPDFObject* contents = page->GetValue(kContents, true);
    if (TPDFArray* a = contents ? contents->AsArray() : nullptr) {
      for (int i = 0; i < a->Count(); ++i)
        if (TPDFStream* s = unused(a->ItemResolved(i))) DropStreamData(s, {});
    } else if (TPDFStream* s = unused(contents)) {
      DropStreamData(s, {});
    }
  }
}

void TPDFPageTree::DeletePages(int32_t first, int32_t k) {
  if (!Root_ || !Parser_) return;
  FlushDrawing();
  const int32_t count = Count();
  if (first < 1 || first > count || k < 1) return;
  // k is cut to the pages that exist: count 10, first 8, k 5 gives 3.
  k = std::min(k, count - first + 1);
  std::vector<TPDFDictionary*> nodes;
  std::vector<int32_t> parentOf;
  std::vector<TWalkPage> pages = WalkPages(first - 1 + k, nodes, parentOf);
  // If the walk found fewer than first pages, nothing is deleted.
  if (static_cast<int32_t>(pages.size()) < first) return;
  std::vector<TWalkPage> gone(pages.begin() + (first - 1), pages.end());
  std::vector<TPDFDictionary*> goneDicts;
  for (const TWalkPage& page : gone) goneDicts.push_back(page.Page);
  // Resources are emptied before the pages leave /Kids.
  EmptyUnusedResources(goneDicts);
  // From the back, so that the walk's positions of earlier pages in a shared /Kids hold.
  for (auto it = gone.rbegin(); it != gone.rend(); ++it) {
    int32_t at = it->Index;
    // When the recorded index no longer holds the page's reference, the reference is searched for,
    // and a page whose reference is gone is skipped.
    if (it->Kids->ItemAt(at) != it->Ref) {
      const auto& items = it->Kids->Items();
      auto found = std::find(items.begin(), items.end(), it->Ref);
      if (found == items.end()) continue;
      at = static_cast<int32_t>(found - items.begin());
    }
    it->Kids->Delete(at);
    TPath path;
    // The path climbs parentOf from the page's node to the root, capped at kMaxTreeDepth nodes.
    for (int32_t n = it->Node; n >= 0 && path.size() < static_cast<size_t>(kMaxTreeDepth); n = parentOf[static_cast<size_t>(n)])
      path.push_back(nodes[static_cast<size_t>(n)]);
    AdjustCounts(path, -1);
  }
  ClearCache();
  // The first page is selected afterwards.
  SelectPage(1);
}

// ---- moving and removing ----

void TPDFPageTree::MovePage(int32_t from, int32_t to) {
  FlushDrawing();
  const int32_t count = Count();
  if (count < 2 || from < 1 || from > count) return;
  // to is clamped to the page range, so 0 moves to the front and 99 to the end.
  to = std::clamp(to, 1, count);
  TPath fromPath;
  TPDFPageLocation moving;
  if (!Locate(from, moving, &fromPath)) return;
  ClearCache();
  // The page leaves its /Kids first, so target positions are counted in the tree without it.
  moving.Kids->Delete(moving.Index);
  AdjustCounts(fromPath, -1);
  // The last position goes right after the page before it, any other right before its page.
  TPath toPath;
  TPDFPageLocation target;
  int32_t at = 0;
  bool found;
  // With 5 pages, moving page 2 to 5 locates page 4 of the remaining 4 and inserts after it.
  // Moving to 3 locates the current page 3 and inserts before it.
  if (to == count) {
    found = Locate(to - 1, target, &toPath);
    at = target.Index + 1;
  } else {
    found = Locate(to, target, &toPath);
    at = target.Index;
  }
  // The cache is cleared again because the lookups above ran on the changed tree.
  ClearCache();
  if (!found) {
    // The tree does not lead to the target: the page goes back where it was.
    moving.Kids->Insert(moving.Index, moving.Ref);
    AdjustCounts(fromPath, 1);
    return;
  }
  target.Kids->Insert(at, moving.Ref);
  AdjustCounts(toPath, 1);
  // /Parent follows the page to its new /Kids.
  SetParent(moving.Page, target.Parent);
}

void TPDFPageTree::RemoveCurrentPage() {
  if (!Page_ || CurrentPage_ < 1) return;
  FlushDrawing();
  TPath path;
  TPDFPageLocation loc;
  // Nothing changes unless the located page is the one selected.
  if (!Locate(CurrentPage_, loc, &path) || loc.Page != Page_) return;
  loc.Kids->Delete(loc.Index);
  AdjustCounts(path, -1);
  ClearCache();
  // Removing page 5 of 5 selects page 4.
  SelectPage(std::min(CurrentPage_, Count()));
}

// ---- cloning ----

TPDFStream* TPDFPageTree::CopyStream(const TPDFStream* source) {
  // The data is copied raw, so the parsed dictionary's filter entries still describe it.
  TPDFStream* copy = Parser_->NewStream(source->Data);
  TPDFObject* dict = Parser_->Parse(source->Dict->ToText());
  if (dict && dict->AsDictionary()) copy->SetDictionary(static_cast<TPDFDictionary*>(dict));
  copy->SetRawData(source->Data);
  return copy;
}

// Gives a copied page its own copy of every content stream, so that drawing on either page
// leaves the other alone.
void TPDFPageTree::CopyContents(TPDFDictionary* page) {
  // Array elements that are not streams are dropped from the copy's array. A /Contents that is
  // neither an array nor a stream is left unchanged.
  TPDFObject* raw = page->GetValue(kContents, false);
  TPDFObject* resolved = ResolveObject(raw);
  auto copyOf = [this](TPDFObject* item) -> TPDFObject* {
    TPDFObject* value = ResolveObject(item);
    TPDFStream* stream = value ? value->AsStream() : nullptr;
    if (!stream) return nullptr;
    return NewIndirect(CopyStream(stream));
  };
  if (TPDFArray* a = resolved ? resolved->AsArray() : nullptr) {
    TPDFArray* copies = Parser_->NewArray();
    for (int i = 0; i < a->Count(); ++i)
      if (TPDFObject* ref = copyOf(a->ItemAt(i))) copies->Add(ref);
    page->SetValue(kContents, copies);
  } else if (TPDFObject* ref = copyOf(raw)) {
    page->SetValue(kContents, ref);
  }
}

// Each round appends copies of pages first to last to the root's /Kids. Original page numbers are
// unaffected, so cloning pages 2 to 3 of 3 twice makes pages 4 to 7.
void TPDFPageTree::ClonePages(int32_t first, int32_t last, int32_t times) {
  if (!Root_ || !Parser_ || !Parser_->OnNewIndirect) return;
  FlushDrawing();
  const int32_t count = Count();
  if (first < 1 || last > count || first > last || times < 1) return;
  TPDFArray* rootKids = KidsOf(Root_, true);
  std::vector<int32_t> made;
  for (int32_t round = 0; round < times; ++round) {
    for (int32_t n = first; n <= last; ++n) {
      TPDFPageLocation loc;
      // The cache is cleared before each lookup, since the previous copy changed the tree.
      ClearCache();
      if (!Locate(n, loc, nullptr)) continue;
      // The copy is built by parsing the page's text, so it shares no dictionary with the
      // original.
      TPDFObject* parsed = Parser_->Parse(loc.Page->ToText());
      TPDFDictionary* copy = parsed ? parsed->AsDictionary() : nullptr;
      if (!copy) continue;
      // The copy sits in the root's /Kids: what the original inherited goes along.
      for (std::string_view key : {kResources, kMediaBox, kCropBox, kRotate})
        if (!copy->Contains(key))
          if (TPDFObject* value = Inherited(loc.Page, key)) copy->SetValue(key, IndependentCopy(value));
      CopyContents(copy);
      // The copy's /Parent points to the root, where it now sits.
      copy->DeleteKey(kParent);
      if (Root_->IsIndirect) copy->SetValue(kParent, Parser_->NewReference(Root_->ObjNum, Root_->GenNum));
      TPDFIndRef* ref = NewIndirect(copy);
      if (!ref) continue;
      rootKids->Add(ref);
      AdjustCounts({Root_}, 1);
      // Count() after the adjustment is the new page's number.
      made.push_back(Count());
    }
  }
  ClearCache();
  // Each copy gets a new layer, so its drawing goes into a library-made stream after its copied
  // streams.
  for (int32_t page : made) {
    SelectPage(page);
    NewLayer();
  }
  if (!made.empty()) SelectPage(made.front());
}
