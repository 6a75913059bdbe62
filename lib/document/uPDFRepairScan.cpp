#include "uPDFRepairScan.h"
#include "uPDFNames.h"

#include <algorithm>

#include "uPDFParser.h"
#include "uPDFStructure.h"

using namespace tessoran;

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

enum class TEventKind { Header, Trailer, XRef, End };

struct TEvent {
  size_t Pos = 0;  // the header's number, or the keyword
  TEventKind Kind = TEventKind::End;
  size_t KeywordEnd = 0;  // behind "obj" or "trailer"
  int32_t Num = 0;
  int32_t Gen = 0;
};

// The headers and keywords of a text in order, found as they are asked for: three searches
// that each run over the text once.
class TEventSource {
 public:
  explicit TEventSource(std::string_view s) : S_(s) {
    NextHeader(0);
    NextTrailer(0);
    NextXRef(0);
  }
  TEvent Next() {
    const TEvent* first = &Header_;
    if (Trailer_.Pos < first->Pos) first = &Trailer_;
    if (XRef_.Pos < first->Pos) first = &XRef_;
    const TEvent e = *first;
    switch (e.Kind) {
      case TEventKind::Header: NextHeader(e.KeywordEnd); break;
      case TEventKind::Trailer: NextTrailer(e.KeywordEnd); break;
      case TEventKind::XRef: NextXRef(e.KeywordEnd); break;
      case TEventKind::End: break;
    }
    return e;
  }

 private:
  static TEvent End() { return {std::string_view::npos, TEventKind::End, std::string_view::npos}; }
  void NextHeader(size_t from) {
    Header_ = End();
    for (size_t k = S_.find(kObj, from); k != std::string_view::npos; k = S_.find(kObj, k + 1)) {
      TEvent e{0, TEventKind::Header, k + kObj.size()};
      if (HeaderBefore(S_, k, e.Num, e.Gen, e.Pos)) {
        Header_ = e;
        return;
      }
    }
  }
  void NextTrailer(size_t from) {
    Trailer_ = End();
    for (size_t k = S_.find(kTrailer, from); k != std::string_view::npos; k = S_.find(kTrailer, k + 1)) {
      if (TokenStartsAt(S_, k) && TokenEndsAt(S_, k + kTrailer.size())) {
        Trailer_ = {k, TEventKind::Trailer, k + kTrailer.size()};
        return;
      }
    }
  }
  void NextXRef(size_t from) {
    const size_t k = S_.find(kXRef, from);
    XRef_ = k == std::string_view::npos ? End() : TEvent{k, TEventKind::XRef, k + kXRef.size()};
  }

  std::string_view S_;
  TEvent Header_, Trailer_, XRef_;
};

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
  const TBytes type = dict->GetType();
  object.Type = type == pdfkey::kCatalog  ? TScannedType::Catalog
                : type == pdfkey::kPage   ? TScannedType::Page
                : type == pdfkey::kObjStm ? TScannedType::ObjStm
                : type == pdfkey::kXRef   ? TScannedType::XRef
                                          : TScannedType::Other;
  size_t p = SkipPDFWhitespace(s.substr(0, windowEnd), valueAt + end);
  if (s.substr(p, kStream.size()) != kStream) return;
  p += kStream.size();
  if (p < s.size() && s[p] == '\r') ++p;
  if (p < s.size() && s[p] == '\n') ++p;
  object.Stream = true;
  double n = 0, first = 0, length = -1;
  object.ObjStmKeys = DirectNumber(dict, pdfkey::kObjStmCount, n) && DirectNumber(dict, pdfkey::kFirst, first);
  // The declared length counts when "endstream" follows it; otherwise the keyword is looked for.
  if (DirectNumber(dict, pdfkey::kLength, length) && length >= 0 && length <= static_cast<double>(s.size() - p)) {
    const size_t q = SkipPDFWhitespace(s, p + static_cast<size_t>(length));
    if (s.substr(q, kEndstream.size()) == kEndstream) {
      dataEnd = q;
      return;
    }
  }
  dataEnd = endstream.From(p);
}

}  // namespace

TRepairScan tessoran::ScanForObjects(std::string_view s, int32_t maxNumber) {
  TRepairScan scan;
  TEventSource events(s);
  TPDFStructure pool;
  TEndstreamFinder endstream(s);
  std::vector<int32_t> slotOf;  // object number -> 1 + its place in scan.Objects
  size_t skipUntil = 0;         // stream data of the last object read: headers in there are data
  TEvent next = events.Next();
  while (next.Kind != TEventKind::End) {
    const TEvent e = next;
    next = events.Next();
    if (e.Pos < skipUntil) continue;
    const size_t windowEnd = next.Kind == TEventKind::End ? s.size() : std::max(next.Pos, e.KeywordEnd);
    scan.Boundaries.push_back(static_cast<int64_t>(e.Pos));
    if (e.Kind == TEventKind::Trailer) scan.Trailers.push_back({static_cast<int64_t>(e.KeywordEnd), static_cast<int64_t>(windowEnd)});
    if (e.Kind != TEventKind::Header) continue;
    TScannedObject object;
    object.Num = e.Num;
    object.Gen = e.Gen;
    object.Offset = static_cast<int64_t>(e.Pos);
    size_t dataEnd = std::string_view::npos;
    ReadObjectValue(s, e, windowEnd, pool, endstream, object, dataEnd);
    if (dataEnd != std::string_view::npos) skipUntil = dataEnd;
    if (pool.Count() > kScratchObjectsBeforeReset) pool.Reset();
    scan.SawPage = scan.SawPage || object.Type == TScannedType::Page;
    if (object.Num > maxNumber) {
      scan.AboveLimit = true;
      continue;
    }
    // The last definition of a number replaces the earlier ones.
    const size_t n = static_cast<size_t>(object.Num);
    if (slotOf.size() <= n) slotOf.resize(std::min(std::max(n + 1, slotOf.size() * 2), static_cast<size_t>(maxNumber) + 1));
    if (slotOf[n] != 0) {
      scan.Objects[static_cast<size_t>(slotOf[n] - 1)] = object;
    } else {
      scan.Objects.push_back(object);
      slotOf[n] = static_cast<int32_t>(scan.Objects.size());
    }
  }
  return scan;
}
