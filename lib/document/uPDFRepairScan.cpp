#include "uPDFRepairScan.h"

#include <algorithm>

#include "uPDFParser.h"
#include "uPDFStructure.h"

namespace {

constexpr size_t kMaxNumberDigits = 10;
constexpr size_t kMaxGenerationDigits = 5;
constexpr size_t kMaxBlankRun = 64;         // blanks looked back over between the tokens of a header
constexpr int kScratchObjectsBeforeReset = 4096;
constexpr std::string_view kObj = "obj";
constexpr std::string_view kTrailer = "trailer";
constexpr std::string_view kXRef = "xref";  // also the tail of "startxref"
constexpr std::string_view kStream = "stream";
constexpr std::string_view kEndstream = "endstream";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return IsPDFWhitespace(static_cast<unsigned char>(c)); }
bool IsBreak(char c) { return IsBlank(c) || IsPDFDelimiter(static_cast<unsigned char>(c)); }

// A token ends at p: the end of the text, a blank or a delimiter follows.
bool TokenEndsAt(std::string_view s, size_t p) { return p >= s.size() || IsBreak(s[p]); }
bool TokenStartsAt(std::string_view s, size_t p) { return p == 0 || IsBreak(s[p - 1]); }

// Moves p back over up to max bytes that pass test; the number of bytes passed.
template <class Test>
size_t BackOver(std::string_view s, size_t& p, size_t max, Test&& test) {
  size_t n = 0;
  while (p > 0 && n <= max && test(s[p - 1])) {
    --p;
    ++n;
  }
  return n;
}

// Whether the keyword "obj" at k ends a header "num gen obj"; start receives the position of num.
bool HeaderBefore(std::string_view s, size_t k, int32_t& num, int32_t& gen, size_t& start) {
  if (!TokenEndsAt(s, k + kObj.size())) return false;
  size_t p = k;
  const size_t blanks1 = BackOver(s, p, kMaxBlankRun, IsBlank);
  const size_t genEnd = p;
  const size_t genDigits = BackOver(s, p, kMaxGenerationDigits, IsDigit);
  const size_t genStart = p;
  const size_t blanks2 = BackOver(s, p, kMaxBlankRun, IsBlank);
  const size_t numEnd = p;
  const size_t numDigits = BackOver(s, p, kMaxNumberDigits, IsDigit);
  if (blanks1 == 0 || blanks1 > kMaxBlankRun || genDigits == 0 || genDigits > kMaxGenerationDigits || blanks2 == 0 ||
      blanks2 > kMaxBlankRun || numDigits == 0 || numDigits > kMaxNumberDigits || !TokenStartsAt(s, p))
    return false;
  start = p;
  return ParseInt32(s.substr(p, numEnd - p), num) && ParseInt32(s.substr(genStart, genEnd - genStart), gen);
}

enum class TEventKind { Header, Trailer, XRef };

struct TEvent {
  size_t Pos;  // the header's number, or the keyword
  TEventKind Kind;
  size_t KeywordEnd;  // behind "obj" or "trailer"
  int32_t Num = 0;
  int32_t Gen = 0;
};

// Every header and keyword of the text, sorted.
std::vector<TEvent> FindEvents(std::string_view s) {
  std::vector<TEvent> events;
  for (size_t k = s.find(kObj); k != std::string_view::npos; k = s.find(kObj, k + 1)) {
    TEvent e{0, TEventKind::Header, k + kObj.size()};
    if (HeaderBefore(s, k, e.Num, e.Gen, e.Pos)) events.push_back(e);
  }
  const size_t headers = events.size();
  for (size_t k = s.find(kTrailer); k != std::string_view::npos; k = s.find(kTrailer, k + 1))
    if (TokenStartsAt(s, k) && TokenEndsAt(s, k + kTrailer.size()))
      events.push_back({k, TEventKind::Trailer, k + kTrailer.size()});
  const size_t trailers = events.size();
  for (size_t k = s.find(kXRef); k != std::string_view::npos; k = s.find(kXRef, k + 1))
    events.push_back({k, TEventKind::XRef, k + kXRef.size()});
  // Each kind was found in order; merging keeps the scan linear.
  auto byPos = [](const TEvent& a, const TEvent& b) { return a.Pos < b.Pos; };
  auto at = [&events](size_t i) { return events.begin() + static_cast<std::ptrdiff_t>(i); };
  std::inplace_merge(at(headers), at(trailers), events.end(), byPos);
  std::inplace_merge(events.begin(), at(headers), events.end(), byPos);
  return events;
}

// Finds "endstream" from a position, remembering the last answer: positions only grow while
// the scan runs, so every byte is searched once.
class TEndstreamFinder {
 public:
  explicit TEndstreamFinder(std::string_view s) : S_(s) {}
  size_t From(size_t p) {
    if (Searched_ && p >= From_ && (Found_ == std::string_view::npos || p <= Found_)) return Found_;
    Searched_ = true;
    From_ = p;
    Found_ = S_.find(kEndstream, p);
    return Found_;
  }

 private:
  std::string_view S_;
  bool Searched_ = false;
  size_t From_ = 0;
  size_t Found_ = std::string_view::npos;
};

bool DirectNumber(const TPDFDictionary* d, std::string_view key, double& out) {
  TPDFObject* v = d->GetValue(key, false);
  if (!v || v->Kind() != TPDFKind::Numeric) return false;
  out = static_cast<TPDFNumeric*>(v)->Value;
  return true;
}

// Reads the dictionary that starts an object's text (when it does) and, behind it, the extent
// of its stream data; dataEnd receives where "endstream" stands (npos when not a stream, or
// when none follows).
void ReadObjectValue(std::string_view s, const TEvent& e, size_t windowEnd, TPDFStructure& pool,
                     TEndstreamFinder& endstream, TScannedObject& object, size_t& dataEnd) {
  dataEnd = std::string_view::npos;
  const size_t valueAt = SkipPDFWhitespace(s.substr(0, windowEnd), e.KeywordEnd);
  if (valueAt + 1 >= windowEnd || s[valueAt] != '<' || s[valueAt + 1] != '<') return;
  size_t end = 0;
  TPDFObject* value = pool.Parse(s.substr(valueAt, windowEnd - valueAt), &end);
  TPDFDictionary* dict = value ? value->AsDictionary() : nullptr;
  if (!dict) return;
  object.Type = dict->GetType();
  object.HasPages = dict->Contains("Pages");
  size_t p = SkipPDFWhitespace(s.substr(0, windowEnd), valueAt + end);
  if (s.substr(p, kStream.size()) != kStream) return;
  p += kStream.size();
  if (p < s.size() && s[p] == '\r') ++p;
  if (p < s.size() && s[p] == '\n') ++p;
  object.Stream = true;
  double n = 0, first = 0, length = -1;
  object.ObjStmKeys = DirectNumber(dict, "N", n) && DirectNumber(dict, "First", first);
  // The declared length counts when "endstream" follows it; otherwise the keyword is looked for.
  if (DirectNumber(dict, "Length", length) && length >= 0 && length <= static_cast<double>(s.size() - p)) {
    const size_t q = SkipPDFWhitespace(s, p + static_cast<size_t>(length));
    if (s.substr(q, kEndstream.size()) == kEndstream) {
      dataEnd = q;
      return;
    }
  }
  dataEnd = endstream.From(p);
}

}  // namespace

TRepairScan ScanForObjects(std::string_view s) {
  TRepairScan scan;
  const std::vector<TEvent> events = FindEvents(s);
  TPDFStructure pool;
  TEndstreamFinder endstream(s);
  size_t skipUntil = 0;  // stream data of the last object read: headers in there are data
  for (size_t i = 0; i < events.size(); ++i) {
    const TEvent& e = events[i];
    if (e.Pos < skipUntil) continue;
    const size_t windowEnd = i + 1 < events.size() ? std::max(events[i + 1].Pos, e.KeywordEnd) : s.size();
    if (e.Pos <= static_cast<size_t>(INT32_MAX)) scan.Boundaries.push_back(static_cast<int32_t>(e.Pos));
    if (e.Kind == TEventKind::Trailer) scan.Trailers.push_back({static_cast<int64_t>(e.KeywordEnd), static_cast<int64_t>(windowEnd)});
    if (e.Kind != TEventKind::Header) continue;
    TScannedObject object;
    object.Num = e.Num;
    object.Gen = e.Gen;
    object.Offset = static_cast<int64_t>(e.Pos);
    size_t dataEnd = std::string_view::npos;
    ReadObjectValue(s, e, windowEnd, pool, endstream, object, dataEnd);
    if (dataEnd != std::string_view::npos) skipUntil = dataEnd;
    scan.Objects.push_back(std::move(object));
    if (pool.Count() > kScratchObjectsBeforeReset) pool.Reset();
  }
  return scan;
}
