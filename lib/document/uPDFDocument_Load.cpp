// Loading: header check, cross-reference data, building the store, linearization, and the
// extraction of object-stream members.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <istream>
#include <iterator>

#include "uPDFDocument.h"
#include "uPDFNames.h"
#include "uPDFParser.h"
#include "uPDFXRefReader.h"

using namespace tessoran;

namespace {

constexpr size_t kHeaderArea = 1024;   // the header marker may stand anywhere in these bytes
constexpr size_t kVersionBytes = 10;   // bytes read after the marker for the version text
constexpr size_t kPSMarkerArea = 20;   // "PDF-" is looked for this far behind "%!PS-Adobe-"
constexpr size_t kDamagedMarkerArea = 5;  // "PDF-" without its "%" counts at the start of a file
constexpr size_t kLinearizedArea = 1024;
// Offsets are 64-bit; the ceiling keeps a mapping within what a machine can address.
constexpr size_t kMaxSourceBytes = size_t(1) << 40;

constexpr const char* kNotAPDF = "not a PDF file";
constexpr const char* kTooLarge = "too large: files of 1 TiB or more cannot be read";
constexpr const char* kBeyondRepair = "damaged beyond repair: no usable cross-reference data and no catalog";

// Entries that describe the source's own cross-reference data; a saved file has a single
// classic table, and a stale XRefStm or DecodeParms would send readers to the old layout.
constexpr std::string_view kTrailerKeysDropped[] = {pdfkey::kPrev,    pdfkey::kType,       pdfkey::kXRefWidths,
                                                    pdfkey::kIndex,   pdfkey::kLength,     pdfkey::kFilter,
                                                    pdfkey::kXRefStm, pdfkey::kDecodeParms};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The run of digits and points at the start of text (at most kVersionBytes), when it holds at
// most one point.
bool VersionRun(std::string_view text, std::string& version) {
  text = text.substr(0, kVersionBytes);
  size_t n = 0;
  while (n < text.size() && (IsDigit(text[n]) || text[n] == '.')) ++n;
  std::string_view run = text.substr(0, n);
  if (std::count(run.begin(), run.end(), '.') > 1) return false;
  version = std::string(run);
  return true;
}

// The header check on the first bytes of a file: "%PDF-" (or "%!PS-Adobe-" with "PDF-" behind
// it) and a version run, anywhere in the first 1024 bytes. A marker at the very start whose
// "%" was lost or damaged ("PDF-1.4", "xPDF-1.4") is taken as the marker. offset receives where the PDF
// marker starts (0 for a PostScript wrapper).
bool ReadHeader(std::string_view head, std::string& versionText, int32_t& offset) {
  head = head.substr(0, kHeaderArea);
  bool ok = false;
  std::string version;
  size_t pdf = head.find("%PDF-");
  size_t markerEnd = pdf == std::string_view::npos ? pdf : pdf + 5;
  if (pdf == std::string_view::npos) {
    pdf = head.substr(0, kDamagedMarkerArea).find("PDF-");
    markerEnd = pdf == std::string_view::npos || pdf + 4 >= head.size() || !IsDigit(head[pdf + 4]) ? std::string_view::npos : pdf + 4;
  }
  if (markerEnd != std::string_view::npos && VersionRun(head.substr(markerEnd), version)) {
    versionText = version;
    offset = static_cast<int32_t>(pdf);
    ok = true;
  }
  size_t ps = head.find("%!PS-Adobe-");
  if (ps != std::string_view::npos) {
    std::string_view area = head.substr(ps + 11, kPSMarkerArea);
    size_t marker = area.find("PDF-");
    if (marker != std::string_view::npos && VersionRun(head.substr(ps + 11 + marker + 4), version)) {
      versionText = version;
      offset = 0;
      ok = true;
    }
  }
  return ok;
}

}  // namespace

bool TPDFDocument::LoadFromStream(std::istream& in, std::string_view password) {
  TBytes bytes;
  std::streampos start = in.tellg();
  if (start != std::streampos(-1) && in.seekg(0, std::ios::end)) {
    std::streampos end = in.tellg();
    in.seekg(start);
    if (end != std::streampos(-1) && end >= start) {
      bytes.resize(static_cast<size_t>(end - start));
      in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      bytes.resize(static_cast<size_t>(in.gcount()));
    }
  } else {
    in.clear();
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return LoadFromString(std::move(bytes), password);
}

bool TPDFDocument::LoadFromFile(const std::string& path, std::string_view password) {
  PrepareLoad();
  // The header comes first: a file that is no PDF is not read whole, and one too large to be
  // addressed is reported as such.
  TBytes head;
  size_t size = 0;
  std::string version;
  int32_t offset = 0;
  const char* reason = nullptr;
  if (!TPDFSourceBytes::ReadHead(path, kHeaderArea, head, size) ||
      (ReadHeader(head, version, offset) && size <= kMaxSourceBytes && !Source_.ReadFile(path, kMaxSourceBytes)))
    reason = std::strerror(errno);
  else if (!ReadHeader(head, version, offset))
    reason = kNotAPDF;
  else if (size > kMaxSourceBytes)
    reason = kTooLarge;
  if (!reason) return Load(password);
  Clear();
  OpenSecurity(password);
  FailureReason_ = reason;
  return false;
}

void TPDFDocument::PrepareLoad() {
  Clear();
  XRefItems_.clear();
  Recorded_.clear();
  TrailerTaken_ = false;
  TableDamaged_ = false;
  TableBoundaries_.clear();
  TableXRefStreams_.clear();
  FailureReason_.clear();
}

bool TPDFDocument::LoadFromString(TBytes bytes, std::string_view password) {
  PrepareLoad();
  Source_.Assign(std::move(bytes));
  return Load(password);
}

bool TPDFDocument::Reload(std::string_view password) {
  TPDFSourceBytes kept;
  kept.TakeFrom(Source_);
  PrepareLoad();
  Source_.TakeFrom(kept);
  return Load(password);
}

bool TPDFDocument::Load(std::string_view password) {
  bool ok = false;
  bool opened = false;
  try {
    ok = LoadSteps(password, opened);
  } catch (...) {
    ok = false;
  }
  if (!ok) {
    std::string reason = FailureReason_.empty() ? std::string(kBeyondRepair) : FailureReason_;
    Clear();
    XRefItems_.clear();
    FailureReason_ = std::move(reason);
    opened = false;
  }
  Recorded_.clear();
  Recorded_.shrink_to_fit();
  // A cleared document is unencrypted and opens.
  if (!opened) OpenSecurity(password);
  return ok;
}

void TPDFDocument::OpenSecurity(std::string_view password) {
  try {
    Security_->OpenWithPassword(*this, password);
  } catch (...) {
    // An unreadable /Encrypt leaves the document locked; loading itself is not affected.
  }
}

bool TPDFDocument::LoadSteps(std::string_view password, bool& opened) {
  if (Source_.size() > kMaxSourceBytes) {
    FailureReason_ = kTooLarge;
    return false;
  }
  if (!CheckHeader()) {
    FailureReason_ = kNotAPDF;
    return false;
  }
  const bool tableRead = ReadCrossReference();
  bool sound = tableRead && !TableDamaged_ && EntriesSound();
  BuildStore(TableBoundaries_);
  OpenSecurity(password);
  opened = true;
  if (sound && !CatalogSound()) sound = false;
  if (!sound && !Repair(password) && !tableRead) return false;
  Unreadable_ = CatalogUnreadable();
  if (TPDFObject* encrypt = Trailer_->GetValue(pdfkey::kEncrypt, false)) SourceEncryptText_ = encrypt->ToText();
  // The page tree selects its first page once it can prepare pages.
  RebuildPageTree();
  DetectLinearization();
  return true;
}

void TPDFDocument::DropCrossReferenceKeys(TPDFDictionary& trailer) {
  for (std::string_view key : kTrailerKeysDropped) trailer.DeleteKey(key);
}

bool TPDFDocument::CheckHeader() { return ReadHeader(Source_.View(), Version, HeaderOffset_); }

bool TPDFDocument::ReadCrossReference() {
  TPDFXRefReader reader(Source_.View(), HeaderOffset_);
  reader.DecodeLimit = DecodeLimit_;
  reader.OnEntry = [this](int32_t num, int64_t second, char kind, int32_t third) {
    if (kind != kXRefInUse && kind != kXRefCompressed) return;
    // Object number 0 heads the free list and never names an object (ISO 32000-1, 7.5.4).
    if (num <= 0) return;
    if (num > kMaxObjectNumber) {
      DroppedObjects_ = true;
      return;
    }
    const size_t n = static_cast<size_t>(num);
    if (Recorded_.size() <= n) Recorded_.resize(std::max(n + 1, Recorded_.size() * 2));
    if (Recorded_[n]) return;
    Recorded_[n] = true;
    TXRefItem item;
    item.ObjNum = num;
    item.InUse = true;
    if (kind == kXRefInUse) {
      item.Offset = second;
      item.GenNum = third;
    } else {
      item.Compressed = true;
      item.ContainerNum = static_cast<int32_t>(second);  // the reader keeps it within 32 bits
      item.Index = third;
    }
    XRefItems_.push_back(item);
  };
  reader.OnTrailer = [this](const TBytes& text) {
    if (TrailerTaken_) return;
    TrailerTaken_ = true;
    TPDFObject* obj = Parser_->Parse(text);
    TPDFDictionary* dict = obj ? obj->AsDictionary() : nullptr;
    if (!dict) return;
    DropCrossReferenceKeys(*dict);
    if (TPDFDictionary* old = Trailer_.Reset(dict)) old->ReleaseTree();
    Security_->Invalidate();
  };
  const bool ok = reader.ReadSection(reader.FindStartXRef());
  XRefItems_.shrink_to_fit();
  TableDamaged_ = reader.Damaged();
  TableBoundaries_ = reader.DataBoundaries();
  TableXRefStreams_ = reader.XRefStreamObjects();
  NewestSection_ = reader.NewestSection();
  NewestIsStream_ = reader.NewestIsStream();
  return ok;
}

void TPDFDocument::BuildStore(const std::vector<int64_t>& boundaries) {
  std::vector<const TXRefItem*> items;
  items.reserve(XRefItems_.size());
  for (const TXRefItem& item : XRefItems_)
    if (item.InUse) items.push_back(&item);
  // Members of object streams (offset 0) stay together by stream, so reading them in store
  // order decodes each stream once.
  std::stable_sort(items.begin(), items.end(), [](const TXRefItem* a, const TXRefItem* b) {
    if (a->Offset != b->Offset) return a->Offset < b->Offset;
    return a->ContainerNum != b->ContainerNum ? a->ContainerNum < b->ContainerNum : a->Index < b->Index;
  });
  for (auto& slot : Store_) slot->ReleaseValue();
  HasMembers_ = false;
  Store_.clear();
  Index_.clear();
  Highest_ = 0;
  HighestStale_ = false;
  ObjStm_ = {};
  Store_.reserve(items.size());
  Index_.reserve(items.size());
  const int64_t sourceSize = static_cast<int64_t>(Source_.size());
  size_t next = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const TXRefItem& item = *items[i];
    // Items sharing an offset share the span up to the next offset.
    if (next <= i) next = i + 1;
    while (next < items.size() && items[next]->Offset == item.Offset) ++next;
    int64_t end = next < items.size() ? items[next]->Offset : sourceSize;
    // A span never runs into cross-reference data that follows the object.
    auto b = std::upper_bound(boundaries.begin(), boundaries.end(), item.Offset);
    if (b != boundaries.end() && *b < end) end = *b;
    if (item.GenNum < 0) continue;
    auto slot = std::make_unique<TPDFIndObj>(this, item.ObjNum, item.GenNum);
    slot->SourceOffset = item.Offset;
    slot->SourceLength = std::max<int64_t>(0, end - item.Offset);
    slot->Compressed = item.Compressed;
    slot->FromSource = true;
    if (item.Compressed) HasMembers_ = true;
    slot->ContainerNum = item.ContainerNum;
    slot->Index = item.Index;
    AppendSlot(std::move(slot));
  }
}

void TPDFDocument::DetectLinearization() {
  Linearized = false;
  std::string_view head = Source_.View().substr(0, kLinearizedArea);
  if (head.find("/Linearized") == std::string_view::npos) return;
  size_t obj = head.find(" obj");
  if (obj == std::string_view::npos) return;
  size_t genStart = obj;
  while (genStart > 0 && IsDigit(head[genStart - 1])) --genStart;
  if (genStart == obj || genStart < 2) return;
  size_t numEnd = genStart - 1;  // one separator byte
  size_t numStart = numEnd;
  while (numStart > 0 && IsDigit(head[numStart - 1])) --numStart;
  int32_t num = 0, gen = 0;
  if (!ParseInt32(head.substr(numStart, numEnd - numStart), num) ||
      !ParseInt32(head.substr(genStart, obj - genStart), gen))
    return;
  TPDFIndObj* slot = FindObject(num, gen);
  TPDFObject* value = slot ? slot->GetValue() : nullptr;
  TPDFDictionary* dict = value ? value->AsDictionary() : nullptr;
  if (!dict || !dict->Contains(pdfkey::kLinearized)) return;
  Linearized = true;
  LinearizationNum_ = num;
  // No saved file is linearized; its parameters would describe the old layout.
  dict->Clear();
}

std::string_view TPDFDocument::SpanOf(const TPDFIndObj& slot) const {
  const int64_t size = static_cast<int64_t>(Source_.size());
  int64_t start = slot.SourceOffset;
  int64_t length = slot.SourceLength;
  if (start < 0 || start >= size || length <= 0) return {};
  if (length > size - start) length = size - start;
  return Source_.View().substr(static_cast<size_t>(start), static_cast<size_t>(length));
}

bool tessoran::IsObjectStream(const TPDFStream* stream) {
  if (!stream) return false;
  const TBytes type = stream->Dict->GetType();
  // The /Type of a stream the cross-reference data name as a container can be wrong; /N and
  // /First say what it is.
  return type == pdfkey::kObjStm || (type != pdfkey::kXRef && stream->Dict->GetNumber(pdfkey::kObjStmCount, 0) > 0 &&
                                     stream->Dict->GetNumber(pdfkey::kFirst, 0) > 0);
}

const TPDFDocument::TObjStmCache* TPDFDocument::ObjectStreamOf(TPDFStream* stream) {
  const double first = stream->Dict->GetNumber(pdfkey::kFirst, 0);
  const double count = stream->Dict->GetNumber(pdfkey::kObjStmCount, 0);
  if (!(first > 0) || !(count > 0)) return nullptr;
  TBytes dictText = stream->Dict->ToText();
  if (ObjStm_.Stream != stream || ObjStm_.Encoded != stream->Data || ObjStm_.DictText != dictText) {
    ObjStm_ = {};
    ObjStm_.Stream = stream;
    ObjStm_.Encoded = stream->Data;
    ObjStm_.DictText = std::move(dictText);
    // A stream that cannot be decoded (a bomb among them) is remembered as such, so its members
    // do not decode it again one by one.
    ObjStm_.Usable = stream->DecodeData(ObjStm_.Decoded);
    ObjStm_.First = static_cast<int32_t>(std::min<double>(first, INT32_MAX));
    // The header pairs "num offset", read in place up to the 2 x N numbers needed.
    const std::string_view header = std::string_view(ObjStm_.Decoded).substr(0, static_cast<size_t>(ObjStm_.First));
    const double wanted = 2 * count;
    TPDFStructure pool;
    size_t p = 0;
    while (static_cast<double>(ObjStm_.Header.size()) < wanted) {
      size_t end = 0;
      TPDFObject* item = pool.Parse(header.substr(p), &end);
      if (!item) break;
      const bool isNumber = item->Kind() == TPDFKind::Numeric;
      ObjStm_.Header.emplace_back(isNumber, isNumber ? static_cast<TPDFNumeric*>(item)->Value : 0.0);
      p += end;
      if (pool.Count() > 4096) pool.Reset();
    }
  }
  return ObjStm_.Usable ? &ObjStm_ : nullptr;
}

bool TPDFDocument::FindMemberBytes(const TPDFIndObj& slot, TBytes& bytes) {
  TPDFIndObj* container = FindObject(slot.ContainerNum, 0);
  if (!container || container == &slot) return false;
  TPDFObject* value = container->GetValue();
  TPDFStream* stream = value ? value->AsStream() : nullptr;
  if (!IsObjectStream(stream)) return false;
  // Members are decrypted with their container.
  container->EnsureDecrypted();
  const double count = stream->Dict->GetNumber(pdfkey::kObjStmCount, 0);
  if (slot.Index < 0 || slot.Index >= count) return false;
  const TObjStmCache* objStm = ObjectStreamOf(stream);
  if (!objStm) return false;
  const auto& h = objStm->Header;
  const size_t i = static_cast<size_t>(slot.Index);
  if (static_cast<double>(h.size()) < 2 * count) return false;
  if (!h[2 * i].first || h[2 * i].second != slot.ObjNum || !h[2 * i + 1].first) return false;
  const double dataSize = static_cast<double>(objStm->Decoded.size());
  double start = objStm->First + h[2 * i + 1].second;
  double end = dataSize;
  if (i + 1 < static_cast<size_t>(count) && 2 * i + 3 < h.size() && h[2 * i + 3].first)
    end = objStm->First + h[2 * i + 3].second;
  if (!(start >= 0) || start > dataSize) return false;
  end = std::clamp(end, start, dataSize);
  bytes = objStm->Decoded.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
  return true;
}
