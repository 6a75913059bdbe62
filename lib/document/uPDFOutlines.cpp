/*
 * Keeps the outline tree as linked dictionaries. Each item references /Parent, /First, /Last,
 * /Prev and /Next, and /Count holds its open descendants, negative when the item is closed. Item
 * and Link resolve ids and turn a link that leads to no dictionary into the empty id. Add, Unlink,
 * Move and SetOpen relink siblings, then call AdjustCounts to carry the change in visible items up
 * to the root. Each walk over links is bounded by kMaxOutlineDepth or a visited set, so cyclic or
 * broken trees end; the destination helpers resolve /Dest, GoTo actions and named destinations to
 * an array and a 1-based page number.
 */
#include "uPDFOutlines.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_set>
#include <utility>

#include "uPDFDocument.h"
#include "uPDFNames.h"
#include "uPDFTrees.h"

using namespace tessoran;

namespace {

// Only a reference gives an id; a direct value or a missing object gives the empty id.
TPDFObjectId IdOf(TPDFObject* obj) {
  TPDFIndRef* ref = obj ? obj->AsIndRef() : nullptr;
  return ref ? TPDFObjectId{ref->RefNum, ref->RefGen} : TPDFObjectId{};
}

// /Count as a number, 0 when missing or not a number.
int64_t CountOf(TPDFDictionary* dict) {
  TPDFObject* c = dict->GetValue(pdfkey::kCount, true);
  if (!c || !c->Is(TPDFKind::Numeric)) return 0;
  const double v = static_cast<TPDFNumeric*>(c)->Value;
  if (!std::isfinite(v)) return 0;
  // Clamped to the int32 range: 1e12 becomes 2147483647 and -1e12 becomes -2147483647; NaN and
  // infinities give 0 above.
  return static_cast<int64_t>(std::fmax(-2147483647.0, std::fmin(2147483647.0, v)));
}

// Orders ids by number, then generation, for the std::set visited lists.
struct TIdLess {
  bool operator()(const TPDFObjectId& a, const TPDFObjectId& b) const {
    return a.Num != b.Num ? a.Num < b.Num : a.Gen < b.Gen;
  }
};

}  // namespace

TPDFObjectId TPDFOutlines::Root(bool create) {
  TPDFDictionary* catalog = Doc_.GetCatalog();
  TPDFObjectId id = IdOf(catalog->GetValue(pdfkey::kOutlines));
  // An /Outlines entry that is not a reference to a dictionary counts as absent; with create it is
  // replaced by a new root.
  if (id.Valid() && Item(id)) return id;
  if (!create) return {};
  TPDFStructure& pool = Doc_.Parser();
  TPDFDictionary* root = pool.NewDictionary();
  root->SetValue(pdfkey::kType, pool.NewName(pdfkey::kOutlines));
  // The new root is empty: no /First, /Last or /Count yet.
  TPDFIndRef* ref = Doc_.AddObjectRef(root);
  catalog->SetValue(pdfkey::kOutlines, ref);
  return {ref->RefNum, ref->RefGen};
}

TPDFDictionary* TPDFOutlines::Item(TPDFObjectId id) {
  if (!id.Valid()) return nullptr;
  TPDFObject* obj = Doc_.LookupIndirect(id.Num, id.Gen);
  return obj ? obj->AsDictionary() : nullptr;
}

TPDFObjectId TPDFOutlines::Link(TPDFObjectId id, std::string_view key) {
  TPDFDictionary* dict = Item(id);
  if (!dict) return {};
  TPDFObjectId target = IdOf(dict->GetValue(key));
  // A link to a missing or non-dictionary object comes back as the empty id, so callers only test
  // Valid.
  return Item(target) ? target : TPDFObjectId{};
}

TPDFIndRef* TPDFOutlines::Ref(TPDFObjectId id) { return Doc_.Parser().NewReference(id.Num, id.Gen); }

void TPDFOutlines::SetLink(TPDFDictionary* dict, std::string_view key, TPDFObjectId id) {
  // An empty id removes the key instead of writing a reference to nothing.
  if (id.Valid()) dict->SetValue(key, Ref(id));
  else dict->RemoveKey(key);
}

// Depth-first in document order: each item's /First is pushed after its /Next, so children are
// listed before later siblings. A root with children A (child A1) and B gives A at level 1, A1 at
// 2, then B at 1.
std::vector<TPDFOutlines::TEntry> TPDFOutlines::Walk() {
  std::vector<TEntry> items;
  const TPDFObjectId root = Root(false);
  if (!root.Valid()) return items;
  std::set<TPDFObjectId, TIdLess> visited{root};
  std::vector<TEntry> stack;
  if (TPDFObjectId first = Link(root, pdfkey::kOutlineFirst); first.Valid()) stack.push_back({first, 1});
  while (!stack.empty()) {
    const TEntry e = stack.back();
    stack.pop_back();
    // An item reached twice, through a cycle or a shared link, is listed once.
    if (!visited.insert(e.Id).second) continue;
    items.push_back(e);
    if (TPDFObjectId next = Link(e.Id, pdfkey::kOutlineNext); next.Valid() && !visited.count(next))
      stack.push_back({next, e.Level});
    // Children deeper than kMaxOutlineDepth are not listed.
    if (e.Level < kMaxOutlineDepth)
      if (TPDFObjectId first = Link(e.Id, pdfkey::kOutlineFirst); first.Valid() && !visited.count(first))
        stack.push_back({first, e.Level + 1});
  }
  return items;
}

// path runs from item up to the root; false for a chain that loops, breaks, or needs more than
// kMaxOutlineDepth + 1 items.
bool TPDFOutlines::PathToRoot(TPDFObjectId item, std::vector<TPDFObjectId>& path) {
  path.clear();
  const TPDFObjectId root = Root(false);
  TPDFObjectId node = item;
  for (int depth = 0; node.Valid() && depth <= kMaxOutlineDepth; ++depth) {
    for (const TPDFObjectId& seen : path)
      if (seen == node) return false;
    path.push_back(node);
    if (node == root) return true;
    node = Link(node, pdfkey::kParent);
  }
  return false;
}

// An item counts itself plus its open descendants: /Count 3 gives 4, while a closed /Count -3
// gives 1.
int64_t TPDFOutlines::Visible(TPDFDictionary* item) {
  const int64_t c = CountOf(item);
  return 1 + (c > 0 ? c : 0);
}

// Walks from from up through /Parent, adding delta to each /Count, and stops at the root, at a
// closed ancestor, at a loop or past kMaxOutlineDepth.
void TPDFOutlines::AdjustCounts(TPDFObjectId from, int64_t delta) {
  if (delta == 0) return;
  const TPDFObjectId root = Root(false);
  TPDFObjectId node = from;
  std::set<TPDFObjectId, TIdLess> visited;
  for (int depth = 0; node.Valid() && depth <= kMaxOutlineDepth && visited.insert(node).second; ++depth) {
    TPDFDictionary* dict = Item(node);
    if (!dict) return;
    const int64_t c = CountOf(dict);
    // A closed item hides what changed below it from everything above.
    if (c < 0 && !(node == root)) {
      if (c - delta < 0)
        dict->SetValue(pdfkey::kCount, Doc_.Parser().NewNumber(static_cast<double>(c - delta)));
      else
        dict->RemoveKey(pdfkey::kCount);
      return;
    }
    // A negative sum clamps to 0; an item left with no open descendants loses /Count, but the root
    // keeps /Count 0.
    const int64_t n = std::max<int64_t>(0, c + delta);
    if (n == 0 && !(node == root))
      dict->RemoveKey(pdfkey::kCount);
    else
      dict->SetValue(pdfkey::kCount, Doc_.Parser().NewNumber(static_cast<double>(n)));
    if (node == root) return;
    node = Link(node, pdfkey::kParent);
  }
}

// An empty parent id means the root, made if needed; the new item becomes the parent's last child.
TPDFObjectId TPDFOutlines::Add(TPDFObjectId parent, const TBytes& title, TPDFObject* dest) {
  if (!parent.Valid()) parent = Root(true);
  TPDFDictionary* parentDict = Item(parent);
  if (!parentDict) return {};
  TPDFStructure& pool = Doc_.Parser();
  TPDFDictionary* dict = pool.NewDictionary();
  dict->SetValue(pdfkey::kOutlineTitle, pool.NewString(title));
  dict->SetValue(pdfkey::kParent, Ref(parent));
  if (dest) dict->SetValue(pdfkey::kDest, dest);
  TPDFIndRef* ref = Doc_.AddObjectRef(dict);
  const TPDFObjectId id{ref->RefNum, ref->RefGen};
  const TPDFObjectId last = Link(parent, pdfkey::kOutlineLast);
  // With a last child present the item is chained after it; otherwise it becomes the first and
  // only child.
  if (TPDFDictionary* lastDict = Item(last)) {
    SetLink(dict, pdfkey::kOutlinePrev, last);
    SetLink(lastDict, pdfkey::kOutlineNext, id);
  } else {
    SetLink(parentDict, pdfkey::kOutlineFirst, id);
  }
  SetLink(parentDict, pdfkey::kOutlineLast, id);
  // A new item has no children, so it adds exactly one visible item to each open ancestor.
  AdjustCounts(parent, 1);
  return id;
}

// The links are read before the keys go; the item keeps /First, /Last and /Count, so its subtree
// moves with it.
void TPDFOutlines::Unlink(TPDFObjectId item, TPDFDictionary* dict) {
  const TPDFObjectId next = Link(item, pdfkey::kOutlineNext), prev = Link(item, pdfkey::kOutlinePrev),
                     parent = Link(item, pdfkey::kParent);
  dict->RemoveKey(pdfkey::kOutlineNext);
  dict->RemoveKey(pdfkey::kOutlinePrev);
  dict->RemoveKey(pdfkey::kParent);
  if (TPDFDictionary* n = Item(next)) SetLink(n, pdfkey::kOutlinePrev, prev);
  if (TPDFDictionary* p = Item(prev)) SetLink(p, pdfkey::kOutlineNext, next);
  if (TPDFDictionary* par = Item(parent)) {
    // For an only child both /Last and /First become empty.
    if (Link(parent, pdfkey::kOutlineLast) == item) SetLink(par, pdfkey::kOutlineLast, prev);
    if (Link(parent, pdfkey::kOutlineFirst) == item) SetLink(par, pdfkey::kOutlineFirst, next);
    // Takes the item and its open descendants off the parent chain.
    AdjustCounts(parent, -Visible(dict));
  }
}

// The root cannot be removed. The item object stays in the document, only detached, and without
// /First and /Last its children are no longer reached from it.
bool TPDFOutlines::Remove(TPDFObjectId item) {
  TPDFDictionary* dict = Item(item);
  if (!dict || item == Root(false)) return false;
  Unlink(item, dict);
  dict->RemoveKey(pdfkey::kOutlineFirst);
  dict->RemoveKey(pdfkey::kOutlineLast);
  return true;
}

// Places item as the sibling right after or right before target, under target's parent.
bool TPDFOutlines::Move(TPDFObjectId item, TPDFObjectId target, bool after) {
  TPDFDictionary* dict = Item(item);
  TPDFDictionary* targetDict = Item(target);
  const TPDFObjectId root = Root(false);
  if (!dict || !targetDict || item == target || item == root || target == root) return false;
  // The target must hang from the root, and not below the item (the tree would close a loop).
  std::vector<TPDFObjectId> path;
  // Moving A before its own child A1 is refused: A1's path to the root passes through A.
  if (!PathToRoot(target, path) || std::find(path.begin(), path.end(), item) != path.end()) return false;
  const TPDFObjectId parent = Link(target, pdfkey::kParent);
  TPDFDictionary* parentDict = Item(parent);
  if (!parentDict) return false;
  // Unlinking comes after every check, so a refused move changes nothing.
  Unlink(item, dict);
  if (after) {
    const TPDFObjectId next = Link(target, pdfkey::kOutlineNext);
    if (TPDFDictionary* n = Item(next)) SetLink(n, pdfkey::kOutlinePrev, item);
    SetLink(dict, pdfkey::kOutlineNext, next);
    SetLink(targetDict, pdfkey::kOutlineNext, item);
    SetLink(dict, pdfkey::kOutlinePrev, target);
    // When target was the parent's last child, item takes that place.
    if (Link(parent, pdfkey::kOutlineLast) == target) SetLink(parentDict, pdfkey::kOutlineLast, item);
  } else {
    const TPDFObjectId prev = Link(target, pdfkey::kOutlinePrev);
    if (TPDFDictionary* p = Item(prev)) SetLink(p, pdfkey::kOutlineNext, item);
    SetLink(dict, pdfkey::kOutlinePrev, prev);
    SetLink(targetDict, pdfkey::kOutlinePrev, item);
    SetLink(dict, pdfkey::kOutlineNext, target);
    if (Link(parent, pdfkey::kOutlineFirst) == target) SetLink(parentDict, pdfkey::kOutlineFirst, item);
  }
  SetLink(dict, pdfkey::kParent, parent);
  // Visible(dict) is the amount Unlink took off the old parent chain, now added along the new one.
  AdjustCounts(parent, Visible(dict));
  return true;
}

bool TPDFOutlines::SetOpen(TPDFObjectId item, bool open) {
  TPDFDictionary* dict = Item(item);
  if (!dict || item == Root(false)) return false;
  TPDFObject* c = dict->GetValue(pdfkey::kCount, true);
  // An item without a numeric /Count has no children to show or hide: success, with no change.
  if (!c || !c->Is(TPDFKind::Numeric)) return true;
  const int64_t count = CountOf(dict);
  // Nothing changes for /Count 0 or when the item is already open or closed as asked.
  if (count == 0 || (count > 0) == open) return true;
  // The sign flips: an open /Count 3 becomes -3 when closed.
  dict->SetValue(pdfkey::kCount, Doc_.Parser().NewNumber(static_cast<double>(-count)));
  // Opening shows the hidden descendants above; closing hides them.
  AdjustCounts(Link(item, pdfkey::kParent), -count);
  return true;
}

// ---- destinations ----

namespace {

// Accepts an array, or a dictionary holding one under the GoTo destination key; anything else
// gives none.
TPDFArray* DestinationArray(TPDFObject* value) {
  value = ResolveObject(value);
  if (!value) return nullptr;
  if (TPDFDictionary* d = value->AsDictionary()) value = d->GetValue(pdfkey::kGoToDest, true);
  return value ? value->AsArray() : nullptr;
}

}  // namespace

// A string key and a name key are looked up the same way. The name tree under /Names wins; only
// when it yields no array is the catalog's /Dests dictionary tried.
TPDFArray* tessoran::NamedDestination(TPDFDocument& doc, TPDFObject* name) {
  name = ResolveObject(name);
  if (!name) return nullptr;
  TBytes key;
  if (name->Is(TPDFKind::String)) key = static_cast<TPDFString*>(name)->Value;
  else if (name->Is(TPDFKind::Name)) key = static_cast<TPDFName*>(name)->Value;
  else return nullptr;
  TPDFDictionary* catalog = doc.GetCatalog();
  if (TPDFDictionary* names = catalog->GetDictionary(pdfkey::kNames))
    if (TPDFArray* dest = DestinationArray(NameTreeLookup(names->GetDictionary(pdfkey::kDests), key))) return dest;
  // The older catalog /Dests dictionary (PDF 1.1), keyed by names.
  if (TPDFDictionary* dests = catalog->GetDictionary(pdfkey::kDests)) return DestinationArray(dests->GetValue(key));
  return nullptr;
}

TPDFArray* tessoran::ResolveDestination(TPDFDocument& doc, TPDFDictionary* holder) {
  if (!holder) return nullptr;
  // A direct /Dest wins over /A, and an action counts only when its type is GoTo.
  TPDFObject* dest = holder->GetValue(pdfkey::kDest, true);
  if (!dest) {
    TPDFDictionary* action = holder->GetDictionary(pdfkey::kA);
    if (!action) return nullptr;
    TPDFObject* s = action->GetValue(pdfkey::kActionType, true);
    if (!s || !s->AsName() || s->AsName()->Value != pdfkey::kActionGoTo) return nullptr;
    dest = action->GetValue(pdfkey::kGoToDest, true);
    if (!dest) return nullptr;
  }
  if (TPDFArray* array = dest->AsArray()) return array;
  // A destination that is not an array is looked up as a name or string.
  return NamedDestination(doc, dest);
}

// Numbers a page by climbing /Parent links and, at each level, counting the pages of the kids
// before the current node. With root kids [N1 (/Count 5), P], P is 5 + 1 = 6.
int32_t tessoran::PageNumberOf(TPDFDocument& doc, int32_t num, int32_t gen) {
  TPDFDictionary* pagesRoot = doc.GetPagesRoot();
  TPDFObject* obj = doc.LookupIndirect(num, gen);
  TPDFDictionary* node = obj ? obj->AsDictionary() : nullptr;
  // The page-tree root itself has no page number.
  if (!node || !pagesRoot || node == pagesRoot) return 0;
  int64_t before = 0;
  std::unordered_set<const TPDFDictionary*> visited{node};
  for (int depth = 0; depth <= kMaxOutlineDepth; ++depth) {
    TPDFIndRef* parentRef = node->GetValue(pdfkey::kParent) ? node->GetValue(pdfkey::kParent)->AsIndRef() : nullptr;
    TPDFObject* parentObj = parentRef ? parentRef->Resolve() : nullptr;
    TPDFDictionary* parent = parentObj ? parentObj->AsDictionary() : nullptr;
    if (!parent || !visited.insert(parent).second) return 0;
    TPDFArray* kids = parent->GetArray(pdfkey::kKids);
    if (!kids) return 0;
    bool found = false;
    for (int i = 0; i < kids->Count() && !found; ++i) {
      TPDFIndRef* kid = kids->ItemAt(i) ? kids->ItemAt(i)->AsIndRef() : nullptr;
      if (!kid) continue;
      if (kid->RefNum == num && kid->RefGen == gen) {
        found = true;
        break;
      }
      TPDFObject* k = kid->Resolve();
      TPDFDictionary* kd = k ? k->AsDictionary() : nullptr;
      if (!kd) continue;
      // A kid typed /Pages, or not typed /Page but holding /Kids, adds its /Count (a negative one
      // as 0); any other kid adds one page.
      if (kd->GetType() == pdfkey::kPages || (kd->GetType() != pdfkey::kPage && kd->GetArray(pdfkey::kKids)))
        before += std::max<int64_t>(0, CountOf(kd));
      else before += 1;
    }
    if (!found) return 0;
    // A number that would exceed int32 gives 0.
    if (parent == pagesRoot) return before + 1 <= INT32_MAX ? static_cast<int32_t>(before + 1) : 0;
    node = parent;
    // The next level looks for this parent among the grandparent's kids.
    num = parentRef->RefNum;
    gen = parentRef->RefGen;
  }
  return 0;
}

// An indirect first element names a page object; a number is a 0-based page index, so 0 gives page
// 1 when the document has pages.
int32_t tessoran::DestinationPage(TPDFDocument& doc, TPDFArray* dest) {
  if (!dest || dest->Count() < 1) return 0;
  TPDFObject* first = dest->ItemAt(0);
  if (TPDFIndRef* ref = first ? first->AsIndRef() : nullptr) return PageNumberOf(doc, ref->RefNum, ref->RefGen);
  if (first && first->Is(TPDFKind::Numeric)) {
    const double n = static_cast<TPDFNumeric*>(first)->Value;
    const int32_t count = doc.PageTree().Count();
    // A fractional index is truncated: 1.5 gives page 2.
    if (n >= 0 && n < count) return static_cast<int32_t>(n) + 1;
  }
  return 0;
}

// The 1-based position of the fit name in pdfkey::kDestTypes, or 0 when it is missing or not among
// the eight.
int32_t tessoran::DestinationType(TPDFArray* dest) {
  if (!dest || dest->Count() < 2) return 0;
  TPDFObject* name = dest->ItemResolved(1);
  if (!name || !name->AsName()) return 0;
  for (int32_t i = 0; i < 8; ++i)
    if (name->AsName()->Value == pdfkey::kDestTypes[i]) return i + 1;
  return 0;
}
