// Damaged files: the checks of the cross-reference data against the file, and the rebuilding
// of the object index from a scan of it.
#include <algorithm>
#include <unordered_set>

#include "uPDFDocument.h"
#include "uPDFNames.h"
#include "uPDFParser.h"
#include "uPDFRepairScan.h"

using namespace tessoran;

namespace {

// An object header and whatever follows it on a line or two.
constexpr int64_t kHeaderWindow = 64;
bool IsCatalog(TPDFObject* value) {
  const TPDFDictionary* d = value ? value->AsDictionary() : nullptr;
  return d && (d->GetType() == pdfkey::kCatalog || d->Contains(pdfkey::kPages));
}

// Definitions met by the scan: (where, entry). Sorted by number, then position.
using TDefinitions = std::vector<std::pair<int64_t, TXRefItem>>;

}  // namespace

void TPDFDocument::HoldTrailer(TPDFDictionary* d) {
  if (d != Trailer_) Trailer_.Reset(d);
}

bool TPDFDocument::EntriesSound() {
  const std::string_view source = Source_.View();
  std::string window;
  auto holdsHeader = [&](int64_t offset, const TXRefItem& item, bool exactly) {
    if (offset < 0 || offset >= static_cast<int64_t>(source.size())) return false;
    std::string_view text = Source_.Peek(static_cast<size_t>(offset), kHeaderWindow, window);
    std::string_view rest;
    // Exactly: the number stands at the offset, behind blanks at most.
    if (exactly && (text.empty() || !(IsPDFWhitespace(static_cast<unsigned char>(text[0])) || (text[0] >= '0' && text[0] <= '9'))))
      return false;
    return SplitObjectText(text, item.ObjNum, item.GenNum, rest);
  };
  // Offsets counted from the header of a file with bytes in front of it: all of them move when
  // more entries find their object so.
  if (HeaderOffset_ > 0) {
    size_t plain = 0, shifted = 0;
    for (const TXRefItem& item : XRefItems_) {
      if (!item.InUse || item.Compressed) continue;
      plain += holdsHeader(item.Offset, item, true);
      shifted += holdsHeader(item.Offset + HeaderOffset_, item, true);
    }
    if (shifted > plain)
      for (TXRefItem& item : XRefItems_)
        if (item.InUse && !item.Compressed) item.Offset += HeaderOffset_;
  }
  std::unordered_set<int32_t> direct;
  bool sound = true;
  for (TXRefItem& item : XRefItems_) {
    if (!item.InUse || item.Compressed) continue;
    direct.insert(item.ObjNum);
    if (holdsHeader(item.Offset, item, false)) continue;
    // A cross-reference stream is where the chain found it, whatever its own entry says.
    auto stream = std::find_if(TableXRefStreams_.begin(), TableXRefStreams_.end(),
                               [&](const auto& s) { return s.first == item.ObjNum && holdsHeader(s.second, item, false); });
    if (stream != TableXRefStreams_.end()) {
      item.Offset = stream->second;
      continue;
    }
    sound = false;
  }
  for (const TXRefItem& item : XRefItems_)
    if (item.InUse && item.Compressed && !direct.count(item.ContainerNum)) sound = false;
  return sound;
}

bool TPDFDocument::CatalogSound() {
  // Without the key, members of object streams cannot be read: a catalog among them says
  // nothing about the cross-reference data.
  if (ChangeBlock() != TPDFChangeBlock::None) return true;
  TPDFObject* root = Trailer_->GetValue(pdfkey::kRoot, true);
  if (!IsCatalog(root)) return false;
  TPDFDictionary* catalog = root->AsDictionary();
  return !catalog->Contains(pdfkey::kPages) || catalog->GetDictionary(pdfkey::kPages);
}

bool TPDFDocument::CatalogUnreadable() {
  if (ChangeBlock() != TPDFChangeBlock::None) return false;
  if (!Trailer_->Contains(pdfkey::kRoot)) return ScanSawPages_;
  TPDFObject* root = Trailer_->GetValue(pdfkey::kRoot, true);
  TPDFDictionary* catalog = root ? root->AsDictionary() : nullptr;
  return !catalog || (catalog->Contains(pdfkey::kPages) && !catalog->GetDictionary(pdfkey::kPages));
}

void TPDFDocument::RegisterMembers(TPDFIndObj& container, int64_t position, TDefinitions& defs) {
  TPDFObject* value = container.GetValue();
  TPDFStream* stream = value ? value->AsStream() : nullptr;
  if (!IsObjectStream(stream)) return;
  container.EnsureDecrypted();
  const TObjStmCache* objStm = ObjectStreamOf(stream);
  if (!objStm) return;
  const auto& h = objStm->Header;
  for (size_t i = 0; i + 1 < h.size(); i += 2) {
    const double num = h[i].second;
    if (!h[i].first || num <= 0 || num != static_cast<int32_t>(num)) continue;
    // A stream listing itself as its member names nothing it could hold.
    if (num == container.ObjNum) continue;
    if (num > kMaxObjectNumber) {
      DroppedObjects_ = true;
      continue;
    }
    TXRefItem item;
    item.ObjNum = static_cast<int32_t>(num);
    item.InUse = true;
    item.Compressed = true;
    item.ContainerNum = container.ObjNum;
    item.Index = static_cast<int32_t>(i / 2);
    defs.emplace_back(position, item);
  }
}

bool TPDFDocument::ChooseRepairedTrailer(const std::vector<TPDFDictionary*>& candidates) {
  // The last trailer whose /Root is a catalog.
  for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
    if (!IsCatalog((*it)->GetValue(pdfkey::kRoot, true))) continue;
    HoldTrailer(*it);
    return true;
  }
  // Else the last catalog of the file, under the last trailer's other entries.
  TPDFIndObj* catalog = nullptr;
  for (auto it = Store_.rbegin(); it != Store_.rend() && !catalog; ++it) {
    TPDFIndObj& slot = **it;
    // Members need their text to tell; direct objects are looked at before they are parsed.
    if (!slot.Compressed && SpanOf(slot).find("Catalog") == std::string_view::npos) continue;
    if (slot.Compressed && slot.GetSourceText().find("Catalog") == std::string::npos) continue;
    if (IsCatalog(slot.GetValue())) catalog = &slot;
  }
  if (!catalog) return false;
  TPDFDictionary* trailer = candidates.empty() ? Parser_->NewDictionary() : candidates.back();
  trailer->SetValue(pdfkey::kRoot, Parser_->NewReference(catalog->ObjNum, catalog->GenNum));
  HoldTrailer(trailer);
  return true;
}

bool TPDFDocument::Repair(std::string_view password) {
  const TRepairScan scan = ScanForObjects(Source_.View(), kMaxObjectNumber);
  ScanSawPages_ = scan.SawPage;
  if (scan.AboveLimit) DroppedObjects_ = true;
  if (scan.Objects.empty()) return false;
  const std::vector<TXRefItem> tableItems = XRefItems_;
  // The table's trailer stays alive until the repair is kept.
  TPDFHeld<TPDFDictionary> heldTableTrailer(Trailer_.Get());
  Repaired_ = true;  // stream lengths are checked from here on

  // The last definition of each number wins: direct objects first, then the members of the
  // object streams among them, each member placed where its stream stands.
  TDefinitions defs;
  defs.reserve(scan.Objects.size());
  for (const TScannedObject& o : scan.Objects) {
    if (o.Num == 0) continue;  // number 0 never names an object (ISO 32000-1, 7.5.4)
    TXRefItem item;
    item.ObjNum = o.Num;
    item.GenNum = o.Gen;
    item.Offset = o.Offset;
    item.InUse = true;
    defs.emplace_back(o.Offset, item);
  }
  auto lastDefinitions = [](TDefinitions& all) {
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
      return a.second.ObjNum != b.second.ObjNum ? a.second.ObjNum < b.second.ObjNum : a.first < b.first;
    });
    std::vector<TXRefItem> items;
    for (size_t i = 0; i < all.size(); ++i)
      if (i + 1 == all.size() || all[i + 1].second.ObjNum != all[i].second.ObjNum) items.push_back(all[i].second);
    return items;
  };
  XRefItems_ = lastDefinitions(defs);
  BuildStore(scan.Boundaries);

  // Trailer candidates in file order: trailer dictionaries and cross-reference stream
  // dictionaries. The last one opens an encrypted document before its object streams are read.
  std::vector<std::pair<int64_t, TPDFDictionary*>> found;
  for (const TScannedTrailer& t : scan.Trailers) {
    TPDFObject* value = Parser_->Parse(Source_.View().substr(static_cast<size_t>(t.Start), static_cast<size_t>(t.End - t.Start)));
    if (TPDFDictionary* d = value ? value->AsDictionary() : nullptr) found.emplace_back(t.Start, d);
  }
  for (const TScannedObject& o : scan.Objects) {
    if (o.Type != TScannedType::XRef || !o.Stream) continue;
    TPDFIndObj* slot = FindObject(o.Num, o.Gen);
    TPDFObject* value = slot && slot->SourceOffset == o.Offset ? slot->GetValue() : nullptr;
    if (TPDFStream* s = value ? value->AsStream() : nullptr) {
      TPDFObject* copy = Parser_->Parse(s->Dict->ToText());
      if (TPDFDictionary* d = copy ? copy->AsDictionary() : nullptr) found.emplace_back(o.Offset, d);
    }
  }
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<TPDFDictionary*> candidates;
  for (auto& [at, d] : found) {
    DropCrossReferenceKeys(*d);
    candidates.push_back(d);
  }
  if (!candidates.empty()) HoldTrailer(candidates.back());
  Security_->Invalidate();
  OpenSecurity(password);

  for (const TScannedObject& o : scan.Objects) {
    if (!o.Stream || !(o.Type == TScannedType::ObjStm || o.ObjStmKeys)) continue;
    TPDFIndObj* slot = FindObject(o.Num, o.Gen);
    if (slot && slot->SourceOffset == o.Offset) RegisterMembers(*slot, o.Offset, defs);
  }
  XRefItems_ = lastDefinitions(defs);
  BuildStore(scan.Boundaries);

  const bool chosen = ChooseRepairedTrailer(candidates);
  for (TPDFDictionary* d : candidates)
    if (d != Trailer_) d->ReleaseTree();
  TPDFDictionary* const tableTrailer = heldTableTrailer.Reset();
  if (!chosen) {
    // Nothing better than the table: back to it.
    Repaired_ = false;
    XRefItems_ = tableItems;
    BuildStore(TableBoundaries_);
    HoldTrailer(tableTrailer);
    Security_->Invalidate();
    OpenSecurity(password);
    return false;
  }
  if (tableTrailer != Trailer_) tableTrailer->ReleaseTree();
  // A clean file names its catalog by reference (ISO 32000-1, 7.5.5).
  TPDFObject* root = Trailer_->GetValue(pdfkey::kRoot, false);
  if (root && root->Kind() == TPDFKind::Dictionary) {
    Trailer_->RemoveKey(pdfkey::kRoot);
    Trailer_->SetValue(pdfkey::kRoot, AddObjectRef(root));
  }
  SetSize(HighestObjectNumber() + 1);
  Security_->Invalidate();
  OpenSecurity(password);
  return true;
}
