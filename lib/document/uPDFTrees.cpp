/*
 * Reads and edits name trees and number trees held as dictionaries. Lookups and listings go
 * through WalkTree, a depth-first walk with an explicit stack and a visited set, which calls back
 * for each node. The setters use PathToLeaf to descend to a single leaf by /Limits, insert the
 * pair at its sorted place and widen the /Limits of the nodes passed. Keys are read through
 * KeyBytes (strings or names) and IntegerKey (whole numbers within int32). New objects come from
 * the pool that owns the root.
 */
#include "uPDFTrees.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "uPDFNames.h"

using namespace tessoran;

namespace {

// /Limits of a kid as two numbers; false when they are not.
bool NumberLimits(TPDFDictionary* node, double& low, double& high) {
  TPDFArray* limits = node->GetArray(pdfkey::kLimits);
  if (!limits || limits->Count() != 2) return false;
  TPDFObject* a = limits->ItemResolved(0);
  TPDFObject* b = limits->ItemResolved(1);
  // Both bounds must resolve to numbers; otherwise the kid counts as having no limits, and the
  // setters' place functions give it -1.
  if (!a || !b || !a->Is(TPDFKind::Numeric) || !b->Is(TPDFKind::Numeric)) return false;
  low = static_cast<TPDFNumeric*>(a)->Value;
  high = static_cast<TPDFNumeric*>(b)->Value;
  return true;
}

// The nodes from root down to the leaf that takes an entry (the first node with a leafKey
// array): at each level the kid whose range holds the key, else the last one starting below
// it, else the first. place(kid) says where the key falls: 1 inside the kid's /Limits, 0 above
// them, -1 below them or without usable limits.
template <class F>
std::vector<TPDFDictionary*> PathToLeaf(TPDFDictionary* root, std::string_view leafKey, F&& place) {
  std::vector<TPDFDictionary*> path{root};
  std::unordered_set<const TPDFDictionary*> visited{root};
  TPDFDictionary* node = root;
  // Stops at the first node holding the leaf array, at a node without /Kids, or after
  // kMaxTreeDepth steps below the root.
  while (!node->GetArray(leafKey) && static_cast<int>(path.size()) <= kMaxTreeDepth) {
    TPDFArray* kids = node->GetArray(pdfkey::kKids);
    if (!kids) break;
    TPDFDictionary *holding = nullptr, *below = nullptr, *first = nullptr;
    // Scanning stops at the first kid that holds the key, while below keeps being overwritten.
    // Example: kids [1 5], [10 20], [30 40] and key 25 give places 0, 0, -1, so below is [10 20];
    // key 0 gives -1 everywhere, so first is chosen.
    for (int i = 0; i < kids->Count() && !holding; ++i) {
      TPDFObject* kid = kids->ItemResolved(i);
      TPDFDictionary* dict = kid ? kid->AsDictionary() : nullptr;
      // Visited kids are skipped, so a /Kids cycle cannot bring a node back, and such a kid cannot
      // become first either.
      if (!dict || visited.count(dict)) continue;
      if (!first) first = dict;
      const int where = place(dict);
      if (where > 0)
        holding = dict;
      else if (where == 0)
        below = dict;
    }
    TPDFDictionary* next = holding ? holding : below ? below : first;
    // No usable kid: the path ends at a node that has /Kids but no leaf array, which the setters
    // treat as a tree that leads nowhere.
    if (!next) break;
    visited.insert(next);
    path.push_back(next);
    node = next;
  }
  return path;
}

// The bytes of a name-tree key (strings, and names in lenient files).
bool KeyBytes(TPDFObject* obj, std::string_view& out) {
  // out views the object's own bytes and stays valid only while that object lives unchanged.
  obj = ResolveObject(obj);
  if (!obj) return false;
  if (obj->Is(TPDFKind::String)) {
    out = static_cast<TPDFString*>(obj)->Value;
    return true;
  }
  if (obj->Is(TPDFKind::Name)) {
    out = static_cast<TPDFName*>(obj)->Value;
    return true;
  }
  return false;
}

bool LimitsExclude(TPDFDictionary* node, std::string_view key) {
  TPDFArray* limits = node->GetArray(pdfkey::kLimits);
  std::string_view low, high;
  // Missing or malformed limits exclude nothing, so such a kid is still searched.
  if (!limits || limits->Count() != 2 || !KeyBytes(limits->ItemAt(0), low) || !KeyBytes(limits->ItemAt(1), high))
    return false;
  return key < low || key > high;
}

bool IntegerKey(TPDFObject* obj, int32_t& key) {
  obj = ResolveObject(obj);
  if (!obj || !obj->Is(TPDFKind::Numeric)) return false;
  const double v = static_cast<TPDFNumeric*>(obj)->Value;
  // Rejects fractional values and values outside int32; 3.0 gives 3, while 3.5 and 3e10 are
  // skipped. The range test runs before the cast.
  if (v < INT32_MIN || v > INT32_MAX || v != static_cast<double>(static_cast<int32_t>(v))) return false;
  key = static_cast<int32_t>(v);
  return true;
}

// Visits the nodes below root depth first, kids in order, each node once and at most
// kMaxTreeDepth levels deep; visit returns false to stop, enter says which kids to go into.
template <typename TVisit, typename TEnter>
void WalkTree(TPDFDictionary* root, TVisit visit, TEnter enter) {
  if (!root) return;
  std::unordered_set<const TPDFDictionary*> visited;
  std::vector<std::pair<TPDFDictionary*, int>> stack{{root, 0}};
  while (!stack.empty()) {
    auto [node, depth] = stack.back();
    stack.pop_back();
    // A node can be pushed by two parents before it is popped, so the visited set is checked again
    // here.
    if (!visited.insert(node).second) continue;
    if (!visit(node)) return;
    TPDFArray* kids = node->GetArray(pdfkey::kKids);
    // The root has depth 0; the kids of a node at depth kMaxTreeDepth are not pushed.
    if (!kids || depth + 1 > kMaxTreeDepth) continue;
    // Kids are pushed from last to first so that the first kid is popped next, which keeps /Kids
    // order.
    for (int i = kids->Count() - 1; i >= 0; --i) {
      TPDFObject* kid = kids->ItemResolved(i);
      TPDFDictionary* dict = kid ? kid->AsDictionary() : nullptr;
      if (dict && !visited.count(dict) && enter(dict)) stack.emplace_back(dict, depth + 1);
    }
  }
}

}  // namespace

TPDFObject* tessoran::NameTreeLookup(TPDFDictionary* root, std::string_view key) {
  TPDFObject* found = nullptr;
  WalkTree(
      root,
      [&](TPDFDictionary* node) {
        if (TPDFArray* names = node->GetArray(pdfkey::kTreeNames)) {
          for (int i = 0; i + 1 < names->Count(); i += 2) {
            std::string_view k;
            // The scan goes on after a match, so the last matching pair in this leaf wins; the
            // walk then stops at this node.
            if (KeyBytes(names->ItemAt(i), k) && k == key) found = names->ItemAt(i + 1);
          }
        }
        return found == nullptr;
      },
      [&](TPDFDictionary* kid) { return !LimitsExclude(kid, key); });
  return found;
}

TPDFNumTreeList tessoran::NumberTreeList(TPDFDictionary* root) {
  TPDFNumTreeList list;
  WalkTree(
      root,
      [&](TPDFDictionary* node) {
        if (TPDFArray* nums = node->GetArray(pdfkey::kNums)) {
          for (int i = 0; i + 1 < nums->Count(); i += 2) {
            int32_t key = 0;
            // A pair whose key is not an integer is dropped together with its value.
            if (IntegerKey(nums->ItemAt(i), key)) list.push_back({key, nums->ItemAt(i + 1)});
          }
        }
        return true;
      },
      [](TPDFDictionary*) { return true; });
  return list;
}

void tessoran::NumberTreeSet(TPDFDictionary* root, int32_t key, TPDFObject* value) {
  TPDFStructure& pool = *root->Owner;
  // Example: for limits [10 20], key 15 gives 1, key 25 gives 0 and key 5 gives -1.
  const std::vector<TPDFDictionary*> path = PathToLeaf(root, pdfkey::kNums, [key](TPDFDictionary* kid) {
    double low = 0, high = 0;
    if (!NumberLimits(kid, low, high) || key < low) return -1;
    return key <= high ? 1 : 0;
  });
  TPDFDictionary* node = path.back();
  TPDFArray* nums = node->GetArray(pdfkey::kNums);
  if (!nums) {
    if (node->GetArray(pdfkey::kKids)) return;  // a tree that leads nowhere usable is left as it is
    // A node with neither array, such as an empty root, becomes a leaf.
    nums = pool.NewArray();
    node->SetValue(pdfkey::kNums, nums);
  }
  int insertAt = 0;
  bool replaced = false;
  // insertAt ends up just after the last integer key below key, which keeps a sorted leaf sorted.
  // Keys 1, 5, 9 and key 7 give insertAt 4, between 5 and 9. Pairs with other keys are ignored.
  for (int i = 0; i + 1 < nums->Count(); i += 2) {
    int32_t k = 0;
    if (!IntegerKey(nums->ItemAt(i), k)) continue;
    if (k == key) {
      nums->SetItem(i + 1, value);
      replaced = true;
      break;
    }
    if (k < key) insertAt = i + 2;
  }
  if (!replaced) {
    // The key goes in first, so its value lands right behind it at insertAt + 1.
    nums->Insert(insertAt, pool.NewNumber(key));
    nums->Insert(insertAt + 1, value);
  }
  // The ranges of the nodes passed now hold the key (the root carries none).
  for (size_t i = 1; i < path.size(); ++i) {
    double low = 0, high = 0;
    // Only nodes with numeric limits are widened. Example: limits [10 20] and key 25 become [10
    // 25].
    if (!NumberLimits(path[i], low, high)) continue;
    TPDFArray* limits = path[i]->GetArray(pdfkey::kLimits);
    if (key < low) limits->SetItem(0, pool.NewNumber(key));
    if (key > high) limits->SetItem(1, pool.NewNumber(key));
  }
}

TPDFNameTreeList tessoran::NameTreeList(TPDFDictionary* root, size_t limit) {
  TPDFNameTreeList list;
  WalkTree(
      root,
      [&](TPDFDictionary* node) {
        if (TPDFArray* names = node->GetArray(pdfkey::kTreeNames)) {
          // With a limit of 0 nothing is listed, and the walk stops after the root.
          for (int i = 0; i + 1 < names->Count() && list.size() < limit; i += 2) {
            std::string_view k;
            if (KeyBytes(names->ItemAt(i), k)) list.push_back({std::string(k), names->ItemAt(i + 1)});
          }
        }
        return list.size() < limit;
      },
      [](TPDFDictionary*) { return true; });
  return list;
}

namespace {

// The leaf pair holding key below root: its /Names array and the index of the key.
bool FindNamePair(TPDFDictionary* root, std::string_view key, TPDFArray*& array, int& index) {
  array = nullptr;
  WalkTree(
      root,
      [&](TPDFDictionary* node) {
        if (TPDFArray* names = node->GetArray(pdfkey::kTreeNames)) {
          for (int i = 0; i + 1 < names->Count(); i += 2) {
            std::string_view k;
            if (KeyBytes(names->ItemAt(i), k) && k == key) {
              array = names;
              index = i;
              // Returning false stops the walk at the first match in walk order; index is set only
              // when a pair is found.
              return false;
            }
          }
        }
        return true;
      },
      [&](TPDFDictionary* kid) { return !LimitsExclude(kid, key); });
  return array != nullptr;
}

bool StringLimits(TPDFDictionary* node, std::string_view& low, std::string_view& high) {
  TPDFArray* limits = node->GetArray(pdfkey::kLimits);
  return limits && limits->Count() == 2 && KeyBytes(limits->ItemAt(0), low) && KeyBytes(limits->ItemAt(1), high);
}

}  // namespace

bool tessoran::NameTreeSet(TPDFDictionary* root, std::string_view key, TPDFObject* value) {
  TPDFStructure& pool = *root->Owner;
  TPDFArray* found = nullptr;
  int index = 0;
  // A present key is replaced wherever the walk finds it, which may be a different leaf from the
  // one PathToLeaf would choose.
  if (FindNamePair(root, key, found, index)) {
    found->SetItem(index + 1, value);
    return true;
  }
  const std::vector<TPDFDictionary*> path = PathToLeaf(root, pdfkey::kTreeNames, [key](TPDFDictionary* kid) {
    std::string_view low, high;
    if (!StringLimits(kid, low, high) || key < low) return -1;
    return key <= high ? 1 : 0;
  });
  TPDFDictionary* node = path.back();
  TPDFArray* names = node->GetArray(pdfkey::kTreeNames);
  if (!names) {
    // Nothing has been changed yet when this returns false.
    if (node->GetArray(pdfkey::kKids)) return false;
    names = pool.NewArray();
    node->SetValue(pdfkey::kTreeNames, names);
  }
  int insertAt = 0;
  for (int i = 0; i + 1 < names->Count(); i += 2) {
    std::string_view k;
    // Keys compare byte-wise; keys "b", "d" and key "c" give insertAt 2.
    if (KeyBytes(names->ItemAt(i), k) && k < key) insertAt = i + 2;
  }
  // The new key is always written as a string, even in a tree whose keys are names.
  names->Insert(insertAt, pool.NewString(key));
  names->Insert(insertAt + 1, value);
  for (size_t i = 1; i < path.size(); ++i) {
    std::string_view low, high;
    if (!StringLimits(path[i], low, high)) continue;
    TPDFArray* limits = path[i]->GetArray(pdfkey::kLimits);
    // Both flags are computed before either bound is rewritten, because low and high view the
    // bytes of the old limit objects.
    const bool lower = key<low, higher = key> high;
    if (lower) limits->SetItem(0, pool.NewString(key));
    if (higher) limits->SetItem(1, pool.NewString(key));
  }
  return true;
}
