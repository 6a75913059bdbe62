// Loading: header check, cross-reference data, building the store, linearization, and the
// extraction of object-stream members.
#include <algorithm>
#include <climits>
#include <fstream>
#include <istream>
#include <iterator>

#include "uPDFDocument.h"
#include "uPDFParser.h"
#include "uPDFStreamDecode.h"
#include "uPDFXRefReader.h"

namespace {

constexpr size_t kHeaderArea = 1024;   // the header marker may stand anywhere in these bytes
constexpr size_t kVersionBytes = 10;   // bytes read after the marker for the version text
constexpr size_t kPSMarkerArea = 20;   // "PDF-" is looked for this far behind "%!PS-Adobe-"
constexpr size_t kLinearizedArea = 1024;

// Entries that describe the source's own cross-reference data; a saved file has a single
// classic table, and a stale XRefStm or DecodeParms would send readers to the old layout.
const char* const kTrailerKeysDropped[] = {"Prev", "Type", "W", "Index", "Length", "Filter", "XRefStm", "DecodeParms"};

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
  if (!Source_.ReadFile(path, static_cast<size_t>(INT32_MAX))) {
    Clear();
    return false;
  }
  return Load(password);
}

void TPDFDocument::PrepareLoad() {
  Clear();
  XRefItems_.clear();
  Recorded_.clear();
  TrailerTaken_ = false;
}

bool TPDFDocument::LoadFromString(TBytes bytes, std::string_view password) {
  PrepareLoad();
  Source_.Assign(std::move(bytes));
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
    Clear();
    XRefItems_.clear();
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
  // Offsets are 32-bit signed throughout.
  if (Source_.size() > static_cast<size_t>(INT32_MAX)) return false;
  if (!CheckHeader()) return false;
  if (!ReadCrossReference()) return false;
  OpenSecurity(password);
  opened = true;
  // The page tree selects its first page once it can prepare pages.
  RebuildPageTree();
  DetectLinearization();
  return true;
}

bool TPDFDocument::CheckHeader() {
  std::string_view head = Source_.View().substr(0, kHeaderArea);
  bool ok = false;
  std::string version;
  size_t pdf = head.find("%PDF-");
  if (pdf != std::string_view::npos && VersionRun(Source_.View().substr(pdf + 5), version)) {
    Version = version;
    ok = true;
  }
  size_t ps = head.find("%!PS-Adobe-");
  if (ps != std::string_view::npos) {
    std::string_view area = Source_.View().substr(ps + 11, kPSMarkerArea);
    size_t marker = area.find("PDF-");
    if (marker != std::string_view::npos &&
        VersionRun(Source_.View().substr(ps + 11 + marker + 4), version)) {
      Version = version;
      ok = true;
    }
  }
  return ok;
}

bool TPDFDocument::ReadCrossReference() {
  TPDFXRefReader reader(Source_.View());
  reader.OnEntry = [this](int32_t num, int32_t second, char kind, int32_t third) {
    if (kind != kXRefInUse && kind != kXRefCompressed) return;
    if (num < 0 || num > kMaxObjectNumber) return;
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
      item.ContainerNum = second;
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
    for (const char* key : kTrailerKeysDropped) dict->DeleteKey(key);
    TPDFStructure::Hold(dict);
    TPDFDictionary* old = Trailer_;
    Trailer_ = dict;
    TPDFStructure::Unhold(old);
    if (old) old->ReleaseTree();
    Security_->Invalidate();
  };
  const bool ok = reader.ReadSection(reader.FindStartXRef());
  XRefItems_.shrink_to_fit();
  BuildStore(reader.DataBoundaries());
  return ok;
}

void TPDFDocument::BuildStore(const std::vector<int32_t>& boundaries) {
  std::vector<const TXRefItem*> items;
  items.reserve(XRefItems_.size());
  for (const TXRefItem& item : XRefItems_)
    if (item.InUse) items.push_back(&item);
  std::stable_sort(items.begin(), items.end(),
                   [](const TXRefItem* a, const TXRefItem* b) { return a->Offset < b->Offset; });
  Store_.clear();
  Index_.clear();
  Highest_ = 0;
  HighestStale_ = false;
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
    slot->SourceLength = static_cast<int32_t>(std::max<int64_t>(0, end - item.Offset));
    slot->Compressed = item.Compressed;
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
  if (!dict || !dict->Contains("Linearized")) return;
  Linearized = true;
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

bool TPDFDocument::FindMemberBytes(const TPDFIndObj& slot, TBytes& bytes) {
  TPDFIndObj* container = FindObject(slot.ContainerNum, 0);
  if (!container || container == &slot) return false;
  TPDFObject* value = container->GetValue();
  TPDFStream* stream = value ? value->AsStream() : nullptr;
  if (!stream || stream->Dict->GetType() != "ObjStm") return false;
  // Members are decrypted with their container.
  container->EnsureDecrypted();
  const double first = stream->Dict->GetNumber("First", 0);
  const double count = stream->Dict->GetNumber("N", 0);
  if (!(first > 0) || !(count > 0) || slot.Index < 0 || slot.Index >= count) return false;

  TBytes dictText = stream->Dict->ToText();
  if (ObjStm_.Stream != stream || ObjStm_.Encoded != stream->Data || ObjStm_.DictText != dictText) {
    ObjStm_ = {};
    ObjStm_.Decoded = DecodeStructuralStream(*stream);
    ObjStm_.First = static_cast<int32_t>(std::min<double>(first, INT32_MAX));
    TBytes header = "[ " + ObjStm_.Decoded.substr(0, static_cast<size_t>(ObjStm_.First)) + " ]";
    TPDFStructure pool;
    TPDFObject* parsed = pool.Parse(header);
    if (TPDFArray* a = parsed ? parsed->AsArray() : nullptr) {
      ObjStm_.Header.reserve(static_cast<size_t>(a->Count()));
      for (TPDFObject* item : a->Items()) {
        bool isNumber = item && item->Kind() == TPDFKind::Numeric;
        ObjStm_.Header.emplace_back(isNumber, isNumber ? static_cast<TPDFNumeric*>(item)->Value : 0.0);
      }
    }
    ObjStm_.Stream = stream;
    ObjStm_.Encoded = stream->Data;
    ObjStm_.DictText = std::move(dictText);
  }
  const auto& h = ObjStm_.Header;
  const size_t i = static_cast<size_t>(slot.Index);
  if (static_cast<double>(h.size()) < 2 * count) return false;
  if (!h[2 * i].first || h[2 * i].second != slot.ObjNum || !h[2 * i + 1].first) return false;
  const double dataSize = static_cast<double>(ObjStm_.Decoded.size());
  double start = ObjStm_.First + h[2 * i + 1].second;
  double end = dataSize;
  if (i + 1 < static_cast<size_t>(count) && 2 * i + 3 < h.size() && h[2 * i + 3].first)
    end = ObjStm_.First + h[2 * i + 3].second;
  if (!(start >= 0) || start > dataSize) return false;
  end = std::clamp(end, start, dataSize);
  bytes = ObjStm_.Decoded.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
  return true;
}
