// The outline (bookmark) tree and destinations (ISO 32000-1, 12.3.2 and 12.3.3), read and edited
// directly on the document's objects. Items are indirect dictionaries named by their object
// numbers; the catalog's /Outlines is the root.
//
// Every walk (depth-first listing, the /Parent chain) is iterative, visits an item at most once
// and stops kMaxOutlineDepth levels down, so /Next, /First or /Parent links that lead back to an
// earlier item end the walk. Readers never write: without /Outlines the outline is empty.
//
// Counts follow 12.3.3: an open item's /Count is the number of its visible descendants, a
// closed item's is minus the number that would be visible if it were opened, and the items
// below a closed item are not counted in its ancestors.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "uPDFStructure.h"

class TPDFDocument;

struct TPDFObjectId {
  int32_t Num = 0;
  int32_t Gen = 0;
  bool Valid() const { return Num > 0; }
  bool operator==(const TPDFObjectId&) const = default;
};

constexpr int32_t kMaxOutlineDepth = 256;

class TPDFOutlines {
 public:
  explicit TPDFOutlines(TPDFDocument& doc) : Doc_(doc) {}

  struct TEntry {
    TPDFObjectId Id;
    int32_t Level = 0;  // 1 for top-level items
  };

  // The root named by the catalog's /Outlines reference; with create, a document without one
  // gets a new empty root.
  TPDFObjectId Root(bool create);
  // The item's dictionary, or none.
  TPDFDictionary* Item(TPDFObjectId id);
  // The item's /First, /Last, /Next, /Prev or /Parent when it is a reference to a dictionary.
  TPDFObjectId Link(TPDFObjectId id, std::string_view key);
  // Every item in depth-first order (an item, its children, then its next sibling).
  std::vector<TEntry> Walk();
  // The /Parent chain from item (itself first) up to the root; false when it does not reach the
  // root (a broken or looping chain).
  bool PathToRoot(TPDFObjectId item, std::vector<TPDFObjectId>& path);

  // A new item with the title (a text string) and destination (none for a static item),
  // appended as the parent's last child (the root's for an invalid parent). None when the
  // parent is no dictionary.
  TPDFObjectId Add(TPDFObjectId parent, const TBytes& title, TPDFObject* dest);
  // Takes the item (with its children) out of the tree; refused for the root.
  bool Remove(TPDFObjectId item);
  // Moves the item (with its children) before or after target; refused for the root, for the
  // same item, for a target inside the item's own subtree and for one that does not hang from
  // the root.
  bool Move(TPDFObjectId item, TPDFObjectId target, bool after);
  // Makes the sign of a numeric /Count match open, keeping its magnitude, and corrects the
  // ancestors' counts by the descendants that appear or disappear.
  bool SetOpen(TPDFObjectId item, bool open);

 private:
  TPDFIndRef* Ref(TPDFObjectId id);
  void SetLink(TPDFDictionary* dict, std::string_view key, TPDFObjectId id);
  // The items an item shows in its ancestors: itself plus its visible descendants when open.
  int64_t Visible(TPDFDictionary* item);
  // delta visible items join (or leave, below 0) the children of from.
  void AdjustCounts(TPDFObjectId from, int64_t delta);
  void Unlink(TPDFObjectId item, TPDFDictionary* dict);

  TPDFDocument& Doc_;
};

namespace tessoran {

// ---- destinations ----
// The destination array of an outline item, link or any dictionary with /Dest or a GoTo /A:
// explicit arrays, names and strings looked up in the /Names /Dests tree and in the catalog's
// older /Dests dictionary, and dictionaries holding /D. Nothing when there is none.
TPDFArray* ResolveDestination(TPDFDocument& doc, TPDFDictionary* holder);
// A named destination (string or name) as an array, or nothing.
TPDFArray* NamedDestination(TPDFDocument& doc, TPDFObject* name);
// The 1-based page number a destination array leads to: a page reference by its place in the
// page tree, an integer n as page n + 1 (remote-style); 0 when neither leads to a page of the
// document. Nothing is written.
int32_t DestinationPage(TPDFDocument& doc, TPDFArray* dest);
// The 1-based number of the page object (num, gen) in the document's page tree; 0 when it is
// not a page of the tree.
int32_t PageNumberOf(TPDFDocument& doc, int32_t num, int32_t gen);
// 1 XYZ, 2 Fit, 3 FitH, 4 FitV, 5 FitR, 6 FitB, 7 FitBH, 8 FitBV; 0 otherwise.
int32_t DestinationType(TPDFArray* dest);

}  // namespace tessoran
