#include "uPDFXRefReader.h"
#include "uPDFNames.h"

#include <algorithm>
#include <string>

#include "uPDFParser.h"

using namespace tessoran;

namespace {

constexpr int64_t kStartXRefTail = 1024;      // "%%EOF" is looked for in this many last bytes
constexpr int64_t kStartXRefWindow = 5000;    // the offset is looked for before "%%EOF"
constexpr int64_t kSectionSlack = 10;         // the keyword may lie this far before the offset
constexpr int64_t kSectionWindow = 40;
constexpr int64_t kHeaderWindow = 20;
constexpr int64_t kEntrySize = 20;            // size of a classic entry as the standard writes it
constexpr int64_t kEntryLineSearch = 24;      // an unreadable entry is skipped to its line end within this
constexpr int32_t kFreeHeadGeneration = 65535;
constexpr int64_t kTrailerWindow = 2048;
constexpr int64_t kStreamDictWindow = 2048;
constexpr int64_t kEndObjWindow = 48;         // "endstream" and "endobj" behind stream data
constexpr int kMaxFieldWidth = 8;             // bytes of one cross-reference stream field
constexpr int64_t kIndirectNumberWindow = 64; // "num gen obj value endobj" of an indirect Prev
// Objects of one table remembered for an indirect Prev; only its own section can hold it.
constexpr size_t kMaxIndirectLookups = 1 << 16;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal text as a number, or def when it is not one.
int32_t NumberOr(std::string_view text, int32_t def) {
  int32_t v = 0;
  return ParseInt32(text, v) ? v : def;
}

// Unsigned decimal text as a file offset; false for anything else or a number past any file.
bool ParseOffset(std::string_view text, int64_t& value) {
  if (text.empty() || text.size() > 15) return false;
  int64_t v = 0;
  for (char c : text) {
    if (!IsDigit(c)) return false;
    v = v * 10 + (c - '0');
  }
  value = v;
  return true;
}

// A numeric value as a file offset (any integer a double holds exactly); -1 when it is none.
int64_t OffsetOf(const TPDFObject* v) {
  if (!v || v->Kind() != TPDFKind::Numeric) return -1;
  const double x = static_cast<const TPDFNumeric*>(v)->Value;
  constexpr double kExact = 9007199254740992.0;  // 2^53
  return x >= 0 && x < kExact ? static_cast<int64_t>(x) : -1;
}

// A direct numeric entry of a dictionary as an integer.
bool DirectInteger(const TPDFDictionary* d, std::string_view key, int32_t& out) {
  TPDFObject* v = d->GetValue(key, false);
  if (!v || v->Kind() != TPDFKind::Numeric) return false;
  out = static_cast<TPDFNumeric*>(v)->AsInteger();
  return true;
}

// A direct numeric entry of a dictionary as a file offset.
bool DirectOffset(const TPDFDictionary* d, std::string_view key, int64_t& out) {
  const int64_t v = OffsetOf(d->GetValue(key, false));
  if (v < 0) return false;
  out = v;
  return true;
}

int32_t NumberItem(const TPDFArray* a, int i) {
  TPDFObject* v = a->ItemAt(i);
  return v && v->Kind() == TPDFKind::Numeric ? static_cast<TPDFNumeric*>(v)->AsInteger() : 0;
}

}  // namespace

std::string_view TPDFXRefReader::ReadWindow(int64_t start, int64_t length) const {
  const int64_t size = static_cast<int64_t>(Source_.size());
  if (start < 0) start = 0;
  if (start >= size || length <= 0) return {};
  if (length > size - start) length = size - start;
  return Source_.substr(static_cast<size_t>(start), static_cast<size_t>(length));
}

int64_t TPDFXRefReader::FindStartXRef() {
  const int64_t size = static_cast<int64_t>(Source_.size());
  const int64_t tailStart = std::max<int64_t>(0, size - kStartXRefTail);
  size_t eof = ReadWindow(tailStart, kStartXRefTail).rfind("%%EOF");
  if (eof == std::string_view::npos) return 0;
  const int64_t eofPos = tailStart + static_cast<int64_t>(eof);
  const int64_t windowStart = std::max<int64_t>(0, eofPos - kStartXRefWindow);
  int64_t end = eofPos;
  while (end > windowStart && IsPDFWhitespace(static_cast<unsigned char>(Source_[end - 1]))) --end;
  int64_t begin = end;
  while (begin > windowStart && IsDigit(Source_[begin - 1])) --begin;
  int64_t offset = 0;
  return ParseOffset(Source_.substr(begin, end - begin), offset) ? offset : 0;
}

bool TPDFXRefReader::ReadSection(int64_t offset) {
  const bool read = ReadSectionAt(offset, 0);
  if (!read) Damaged_ = true;
  return read;
}

bool TPDFXRefReader::ReadSectionAt(int64_t offset, int depth) {
  if (depth >= kMaxXRefSections) {
    Damaged_ = true;
    return false;
  }
  if (!Visited_.insert(offset).second) {
    Damaged_ = true;  // the chain loops: it ends here
    return true;
  }
  int found = ReadSectionNear(offset, depth);
  if (found == 1) return true;
  // An offset that names blank lines or comments in front of the section: look again at the
  // first token behind them.
  if (found < 0 && offset >= 0 && static_cast<size_t>(offset) < Source_.size()) {
    size_t token = SkipPDFWhitespace(Source_, static_cast<size_t>(offset));
    if (token > static_cast<size_t>(offset) + kSectionSlack && token < Source_.size()) {
      found = ReadSectionNear(static_cast<int64_t>(token), depth);
      if (found == 1) return true;
    }
  }
  // Offsets counted from the header of a file with bytes in front of it.
  if (HeaderOffset_ > 0 && offset >= 0 && ReadSectionNear(offset + HeaderOffset_, depth) == 1) return true;
  Damaged_ = true;
  return false;
}

int TPDFXRefReader::ReadSectionNear(int64_t offset, int depth) {
  const int64_t windowStart = std::max<int64_t>(0, offset - kSectionSlack);
  std::string_view w = ReadWindow(windowStart, kSectionWindow);
  size_t txref = w.find("txref");
  size_t xref = w.find("xref");
  size_t obj = w.find(" obj");
  if (xref != std::string_view::npos && txref != std::string_view::npos && xref == txref + 1)
    xref = std::string_view::npos;
  if (xref == std::string_view::npos && obj != std::string_view::npos) {
    // The object header "num gen obj" starts before " obj"; fall back to the offset given.
    int64_t p = windowStart + static_cast<int64_t>(obj);
    int64_t q = p;
    while (q > 0 && IsDigit(Source_[q - 1])) --q;
    bool ok = q < p;
    int64_t r = q;
    while (ok && r > 0 && IsPDFWhitespace(static_cast<unsigned char>(Source_[r - 1]))) --r;
    ok = ok && r < q;
    int64_t s = r;
    while (ok && s > 0 && IsDigit(Source_[s - 1])) --s;
    ok = ok && s < r;
    int64_t objStart = ok ? s : std::max<int64_t>(0, offset);
    if (NewestSection_ < 0) {
      NewestSection_ = objStart;
      NewestIsStream_ = true;
    }
    return ReadXRefStream(objStart, p + 4, depth) ? 1 : 0;
  }
  if (xref != std::string_view::npos && (obj == std::string_view::npos || obj > xref)) {
    Boundaries_.insert(windowStart + static_cast<int64_t>(xref));
    if (NewestSection_ < 0) NewestSection_ = windowStart + static_cast<int64_t>(xref);
    return ReadXRefTable(windowStart + static_cast<int64_t>(xref) + 4, depth) ? 1 : 0;
  }
  return -1;
}

namespace {

int64_t SkipBlanks(std::string_view s, int64_t p) {
  while (p < static_cast<int64_t>(s.size()) && IsPDFWhitespace(static_cast<unsigned char>(s[p]))) ++p;
  return p;
}

int64_t SkipDigits(std::string_view s, int64_t p) {
  while (p < static_cast<int64_t>(s.size()) && IsDigit(s[p])) ++p;
  return p;
}

}  // namespace

void TPDFXRefReader::ReadEntries(int64_t& p, int32_t first, int32_t count,
                                 std::vector<std::pair<int32_t, int64_t>>& sectionObjects) {
  const int64_t size = static_cast<int64_t>(Source_.size());
  for (int64_t j = 0; j < count; ++j) {
    const int64_t start = SkipBlanks(Source_, p);
    const int64_t offsetEnd = SkipDigits(Source_, start);
    const int64_t genStart = SkipBlanks(Source_, offsetEnd);
    const int64_t genEnd = SkipDigits(Source_, genStart);
    const int64_t kindAt = SkipBlanks(Source_, genEnd);
    const char kind = kindAt < size ? Source_[kindAt] : '\0';
    int64_t offset = 0;
    int32_t gen = 0;
    const bool ok = offsetEnd > start && genStart > offsetEnd && genEnd > genStart && kindAt > genEnd &&
                    (kind == kXRefInUse || kind == kXRefFree) &&
                    ParseOffset(Source_.substr(start, offsetEnd - start), offset) &&
                    ParseInt32(Source_.substr(genStart, genEnd - genStart), gen);
    if (!ok) {
      Damaged_ = true;
      // No entry starts here: the table is shorter than its count says.
      if (start >= size || !IsDigit(Source_[start])) {
        p = start;
        return;
      }
      const size_t eol = ReadWindow(start, kEntryLineSearch).find_first_of("\r\n");
      p = start + (eol == std::string_view::npos ? kEntrySize : static_cast<int64_t>(eol));
      continue;
    }
    p = kindAt + 1;
    // "1 n" whose first entry is the free-list head means "0 n" (an old writer's slip).
    if (j == 0 && first == 1 && kind == kXRefFree && offset == 0 && gen == kFreeHeadGeneration) first = 0;
    const int64_t num = int64_t{first} + j;
    if (num > INT32_MAX) return;
    Entry(static_cast<int32_t>(num), offset, kind, gen);
    if (kind == kXRefInUse && sectionObjects.size() < kMaxIndirectLookups)
      sectionObjects.emplace_back(static_cast<int32_t>(num), offset);
  }
}

bool TPDFXRefReader::ReadXRefTable(int64_t p, int depth) {
  const int64_t size = static_cast<int64_t>(Source_.size());
  // In-use objects of this table, so that an indirect Prev can be followed.
  std::vector<std::pair<int32_t, int64_t>> sectionObjects;
  for (;;) {
    if (ReadWindow(p, kHeaderWindow).find("trailer") != std::string_view::npos) break;
    while (p < size && !IsDigit(Source_[p])) ++p;
    int64_t s = p;
    while (p < size && IsDigit(Source_[p])) ++p;
    const int32_t first = NumberOr(Source_.substr(s, p - s), -1);
    while (p < size && !IsDigit(Source_[p])) ++p;
    s = p;
    while (p < size && IsDigit(Source_[p])) ++p;
    const int32_t count = NumberOr(Source_.substr(s, p - s), 0);
    if (first < 0 || count < 1) break;
    ReadEntries(p, first, count, sectionObjects);
  }
  std::string_view w = ReadWindow(p, kTrailerWindow);
  size_t t = w.find("trailer");
  if (t == std::string_view::npos) return false;
  // The byte after the keyword is its line end; "trailer<<" has none to drop.
  w.remove_prefix(t + 7);
  if (!w.empty() && IsPDFWhitespace(static_cast<unsigned char>(w.front()))) w.remove_prefix(1);
  if (w.find("<<") == std::string_view::npos || w.find(">>") == std::string_view::npos) return false;
  TPDFStructure pool;
  TPDFObject* obj = pool.Parse(w);
  TPDFDictionary* trailer = obj ? obj->AsDictionary() : nullptr;
  if (!trailer) return false;
  if (OnTrailer) OnTrailer(trailer->ToText());
  int64_t at = 0;
  if (DirectOffset(trailer, pdfkey::kXRefStm, at)) ReadSectionAt(at, depth + 1);
  if (DirectOffset(trailer, pdfkey::kPrev, at) || IndirectInteger(trailer, pdfkey::kPrev, sectionObjects, at))
    return ReadSectionAt(at, depth + 1);
  return true;
}

bool TPDFXRefReader::IndirectInteger(const TPDFDictionary* d, std::string_view key,
                                     const std::vector<std::pair<int32_t, int64_t>>& objects, int64_t& out) const {
  TPDFObject* v = d->GetValue(key, false);
  if (!v || v->Kind() != TPDFKind::IndRef) return false;
  const int32_t num = static_cast<TPDFIndRef*>(v)->RefNum;
  for (const auto& [n, offset] : objects) {
    if (n != num) continue;
    std::string_view w = ReadWindow(offset, kIndirectNumberWindow);
    size_t obj = w.find(" obj");
    if (obj == std::string_view::npos) return false;
    TPDFStructure pool;
    TPDFObject* value = pool.Parse(w.substr(obj + 4));
    out = OffsetOf(value);
    return out >= 0;
  }
  return false;
}

bool TPDFXRefReader::ReadXRefStream(int64_t objStart, int64_t a, int depth) {
  const int64_t size = static_cast<int64_t>(Source_.size());
  std::string_view w = ReadWindow(a, std::min<int64_t>(kStreamDictWindow, size - a));
  TPDFStructure pool;
  pool.DecodeLimit = DecodeLimit;
  TPDFObject* obj = pool.Parse(w);
  TPDFDictionary* dict = obj ? obj->AsDictionary() : nullptr;
  int32_t declaredSize = 0;
  if (!dict || dict->GetType() != pdfkey::kXRef || !DirectInteger(dict, pdfkey::kSize, declaredSize)) return false;
  Boundaries_.insert(objStart);
  const int64_t numEnd = SkipDigits(Source_, objStart);
  int32_t num = 0;
  if (ParseInt32(Source_.substr(objStart, numEnd - objStart), num)) XRefStreams_.emplace_back(num, objStart);

  std::vector<std::pair<int32_t, int32_t>> ranges;
  if (TPDFArray* index = dict->GetArray(pdfkey::kIndex)) {
    for (int i = 0; i + 1 < index->Count(); i += 2) ranges.emplace_back(NumberItem(index, i), NumberItem(index, i + 1));
  } else {
    ranges.emplace_back(0, declaredSize);
  }
  int64_t prev = 0;
  if (!DirectOffset(dict, pdfkey::kPrev, prev)) prev = 0;

  TPDFArray* widths = dict->GetArray(pdfkey::kXRefWidths);
  int32_t length = 0;
  std::string window(w);
  size_t keyword = std::string::npos;
  if (widths && widths->Count() >= 3) {
    for (;;) {
      size_t close = window.find(">>");
      keyword = window.find("stream");
      if (close == std::string::npos || keyword == std::string::npos || close > keyword) break;
      std::fill(window.begin(), window.begin() + static_cast<std::ptrdiff_t>(close + 2), ' ');
    }
  }
  if (keyword != std::string::npos && DirectInteger(dict, pdfkey::kLength, length) && length >= 0) {
    size_t start = keyword + 6;
    if (start < window.size() && window[start] == '\n')
      start += 1;
    else if (start < window.size() && window[start] == '\r')
      start += 2;
    const int64_t dataStart = a + static_cast<int64_t>(start);
    std::string_view raw = ReadWindow(dataStart, length);
    size_t endObj = ReadWindow(dataStart + length, kEndObjWindow).find("endobj");
    if (endObj != std::string_view::npos) {
      int64_t end = dataStart + length + static_cast<int64_t>(endObj) + 6;
      if (end < size && Source_[end] == '\r') ++end;
      if (end < size && Source_[end] == '\n') ++end;
      Boundaries_.insert(end);
    }

    TPDFStream* stream = pool.NewStream(TBytes(raw));
    stream->SetDictionary(dict);
    TBytes data;
    if (!stream->DecodeData(data)) Damaged_ = true;
    int w1 = NumberItem(widths, 0), w2 = NumberItem(widths, 1), w3 = NumberItem(widths, 2);
    size_t pos = 0;
    auto field = [&](int width) -> int64_t {
      if (width <= 0 || width > kMaxFieldWidth) return 0;
      uint64_t v = 0;
      for (int i = 0; i < width; ++i) v = (v << 8) | static_cast<unsigned char>(data[pos + static_cast<size_t>(i)]);
      pos += static_cast<size_t>(width);
      return v > INT64_MAX ? INT64_MAX : static_cast<int64_t>(v);
    };
    auto small = [](int64_t v) { return static_cast<int32_t>(std::min<int64_t>(v, INT32_MAX)); };
    auto used = [](int width) { return width > 0 && width <= kMaxFieldWidth ? static_cast<size_t>(width) : 0; };
    const size_t entrySize = used(w1) + used(w2) + used(w3);
    // Entries without any bytes describe nothing; reading stops where the data ends.
    for (const auto& [first, count] : ranges) {
      if (entrySize == 0) break;
      for (int64_t j = 0; j < count; ++j) {
        if (pos + entrySize > data.size()) {
          Damaged_ = true;  // the ranges need more entries than the data hold
          break;
        }
        const int64_t num = int64_t{first} + j;
        if (num > INT32_MAX) break;
        const int64_t type = w1 == 0 ? 1 : field(w1);
        const int64_t second = field(w2);
        const int32_t third = small(field(w3));
        switch (type) {
          case 0: Entry(static_cast<int32_t>(num), second, kXRefFree, third); break;
          case 1: Entry(static_cast<int32_t>(num), second, kXRefInUse, third); break;
          case 2: Entry(static_cast<int32_t>(num), small(second), kXRefCompressed, third); break;
          default: Entry(static_cast<int32_t>(num), 0, kXRefUnknown, 0); break;
        }
      }
    }
  } else {
    Damaged_ = true;  // no W, no data or no direct Length: the section's entries are unknown
  }
  if (OnTrailer) OnTrailer(dict->ToText());
  if (prev >= 1) return ReadSectionAt(prev, depth + 1);
  return true;
}
