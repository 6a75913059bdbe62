// Name trees and number trees (ISO 32000-1, 7.9.6 and 7.9.7): document-wide maps kept as trees
// of dictionaries, intermediate nodes holding /Kids with /Limits, leaves /Names or /Nums pairs.
//
// Every walk is iterative, visits each node dictionary at most once and stops kMaxTreeDepth
// levels down, so a /Kids entry that leads back to an earlier node ends the walk instead of
// looping or exhausting the stack.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "uPDFStructure.h"

// Real name and number trees are a few levels deep.
constexpr int kMaxTreeDepth = 64;

namespace tessoran {

// The value stored under key (byte-wise equal string or name) in the name tree below root, as
// stored (a reference is not resolved); nothing when absent. Kids whose /Limits exclude the key
// are not entered; kids without usable /Limits are searched as well.
TPDFObject* NameTreeLookup(TPDFDictionary* root, std::string_view key);

struct TPDFNameTreeEntry {
  std::string Key;              // the key's bytes
  TPDFObject* Value = nullptr;  // as stored, not owned
};
using TPDFNameTreeList = std::vector<TPDFNameTreeEntry>;

// Every pair of the name tree below root, leaves in tree order (kids in /Kids order), pairs in
// the order each leaf stores them. Keys that are neither strings nor names, and a last key
// without a value, are left out; at most limit pairs are listed.
TPDFNameTreeList NameTreeList(TPDFDictionary* root, size_t limit = SIZE_MAX);

// Sets key's value in the name tree below root: the value of a present key (the first leaf
// pair that has it) is replaced; a new pair goes in byte order into the leaf whose /Limits hold
// the key (else the last one starting below it, else the first), and the /Limits of the nodes
// passed grow to hold it. A root without /Names or /Kids gets /Names. False, with nothing
// changed, when the tree leads to no leaf.
bool NameTreeSet(TPDFDictionary* root, std::string_view key, TPDFObject* value);

struct TPDFNumTreeEntry {
  int32_t Key = 0;
  TPDFObject* Value = nullptr;  // as stored, not owned
};
using TPDFNumTreeList = std::vector<TPDFNumTreeEntry>;

// Every pair of the number tree below root, leaves in tree order, keys ascending within a leaf
// as the file stores them. Keys that are not integers, and a last key without a value, are
// left out.
TPDFNumTreeList NumberTreeList(TPDFDictionary* root);

// Sets key's value in the number tree: a present key's value is replaced, a new pair goes in
// key order into the leaf whose range holds the key (or the nearest one), and the /Limits of
// the nodes passed grow to hold it. A root without /Nums or /Kids gets /Nums. Values take part
// in no comparison.
void NumberTreeSet(TPDFDictionary* root, int32_t key, TPDFObject* value);

}  // namespace tessoran
