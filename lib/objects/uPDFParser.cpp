/*
 * Turns PDF syntax text into objects of a TPDFStructure and finds stream data in raw object text.
 * TScanner reads one object at its cursor P, dispatching on the first byte and recursing into
 * dictionaries and arrays under a depth limit. A null result both reports failure and ends the
 * enclosing container, whose parsed part is kept. Parse skips leading whitespace and comments,
 * scans one object and reports where it stopped. ParseInt32, IsNumberText and TextToReal convert
 * loose number text, and FindStreamData uses Parse on a throwaway structure to find where a
 * stream's bytes start and how many there are.
 */
#include "uPDFParser.h"
#include "uPDFNames.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

using namespace tessoran;

namespace {

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// The value of each byte as a hexadecimal digit, -1 for other bytes: a table, as encrypted
// documents hold long hexadecimal strings.
constexpr std::array<int8_t, 256> kHexDigits = [] {
  // Maps 0-9 and both cases of a-f; every other byte stays -1, so one sign test rejects them.
  std::array<int8_t, 256> t{};
  t.fill(-1);
  for (int i = 0; i < 10; ++i) t['0' + i] = static_cast<int8_t>(i);
  for (int i = 0; i < 6; ++i) t['a' + i] = t['A' + i] = static_cast<int8_t>(10 + i);
  return t;
}();

int HexValue(unsigned char c) { return kHexDigits[c]; }

class TScanner {
 public:
  TScanner(TPDFStructure& pool, std::string_view text) : Pool_(pool), T_(text) {}

  // P is the cursor into T_; Parse reads it after scanning to learn where the object ended.
  size_t P = 0;

  void SkipWhitespace() { P = SkipPDFWhitespace(T_, P); }

  // Gives null at the text end, at the depth limit, or on a byte that starts no object, such as
  // ']' or '>'. The dictionary and array loops rely on this to stop.
  TPDFObject* ScanObject() {
    if (P >= T_.size()) return nullptr;
    if (Depth_ >= kMaxParseDepth) return nullptr;
    unsigned char c = static_cast<unsigned char>(T_[P]);
    switch (c) {
      case '<':
        if (P + 1 < T_.size() && T_[P + 1] == '<') return ScanDictionary();
        return ScanHexString();
      case '[':
        return ScanArray();
      case '(':
        return ScanLiteralString();
      case '/':
        return ScanName();
      case 't':
        // A keyword must end at whitespace, a delimiter or the text end, so "trueX" gives null.
        return ScanKeyword("true") ? Pool_.NewBoolean(true) : nullptr;
      case 'f':
        return ScanKeyword("false") ? Pool_.NewBoolean(false) : nullptr;
      case 'n':
        return ScanKeyword("null") ? Pool_.NewNull() : nullptr;
      default:
        if (c == '-' || c == '.' || IsDigit(c)) return ScanNumberOrReference();
        return nullptr;
    }
  }

 private:
  // Counts open containers and undoes the count on every return path.
  struct TDepthGuard {
    explicit TDepthGuard(int& d) : D(d) { ++D; }
    ~TDepthGuard() { --D; }
    int& D;
  };

  // Reads pairs until a key is not a name or a value is missing. In "<< /A 1 /B >>" the value of
  // /B scans as null at '>', so only /A is kept. A repeated key keeps its last value through
  // SetEntry.
  TPDFObject* ScanDictionary() {
    TDepthGuard guard(Depth_);
    TPDFDictionary* dict = Pool_.NewDictionary();
    dict->Reserve(8);
    P += 2;
    for (;;) {
      SkipWhitespace();
      TPDFObject* key = ScanObject();
      SkipWhitespace();
      TPDFObject* value = ScanObject();
      if (!key || key->Kind() != TPDFKind::Name || !value) break;
      dict->SetEntry(static_cast<TPDFName*>(key), value);
    }
    // Without a closing >> the part read so far is still returned, with P left where scanning
    // stopped.
    if (P + 1 < T_.size() && T_[P] == '>' && T_[P + 1] == '>') P += 2;
    return dict;
  }

  // A failing item ends the array; a ] is consumed only when it is what stopped the loop.
  TPDFObject* ScanArray() {
    TDepthGuard guard(Depth_);
    TPDFArray* arr = Pool_.NewArray();
    ++P;
    for (;;) {
      SkipWhitespace();
      TPDFObject* item = ScanObject();
      if (!item) break;
      arr->Add(item);
    }
    if (P < T_.size() && T_[P] == ']') ++P;
    return arr;
  }

  bool ScanKeyword(std::string_view kw) {
    if (T_.substr(P, kw.size()) != kw) return false;
    size_t q = P + kw.size();
    if (q < T_.size()) {
      unsigned char c = static_cast<unsigned char>(T_[q]);
      if (!IsPDFWhitespace(c) && !IsPDFDelimiter(c)) return false;
    }
    P = q;
    return true;
  }

  // Reads a number text at P; returns its text and whether it had a point.
  std::string_view NumberText(bool& hasPoint) {
    size_t start = P;
    hasPoint = false;
    if (P < T_.size() && T_[P] == '-') ++P;
    while (P < T_.size()) {
      char c = T_[P];
      if (IsDigit(static_cast<unsigned char>(c))) {
        ++P;
      } else if (c == '.' && !hasPoint) {
        hasPoint = true;
        ++P;
      } else {
        break;
      }
    }
    return T_.substr(start, P - start);
  }

  // Value of a number text as the scanner reads it: a lone or trailing point reads as if a
  // zero stood there, and a text that is no 32-bit integer reads as 0.
  static double NumberValue(std::string_view text, bool hasPoint, bool& isInteger) {
    isInteger = !hasPoint;
    bool neg = !text.empty() && text[0] == '-';
    if (neg) text.remove_prefix(1);
    if (!hasPoint) {
      int64_t v = 0;
      // More than 10 digits cannot be an int32 and reads as 0. Up to 10 digits fit int64 exactly,
      // so the check below is exact: "2147483648" gives 0, while "-2147483648" is kept.
      if (text.empty() || text.size() > 10) return 0;
      for (char c : text) v = v * 10 + (c - '0');
      if (neg) v = -v;
      return v > INT32_MAX || v < INT32_MIN ? 0 : static_cast<double>(v);
    }
    size_t point = text.find('.');
    // hasPoint guarantees a point here; fp keeps at most kParsedFractionDigits digits and ignores
    // the rest.
    std::string_view ip = text.substr(0, point), fp = text.substr(point + 1, kParsedFractionDigits);
    double intPart = 0;
    // An integer part out of range becomes 0 while the fraction is kept.
    if (!ip.empty() && ip.size() <= 10) {
      int64_t v = 0;
      for (char c : ip) v = v * 10 + (c - '0');
      if (v <= (neg ? 2147483648LL : 2147483647LL)) intPart = static_cast<double>(v);
    }
    double frac = 0;
    if (!fp.empty()) {
      int64_t v = 0;
      double scale = 1;
      for (char c : fp) {
        v = v * 10 + (c - '0');
        scale *= 10;
      }
      // For "-12.25": intPart 12, v 25, scale 100, frac 0.25, result -12.25.
      frac = static_cast<double>(v) / scale;
    }
    double r = intPart + frac;
    return neg ? -r : r;
  }

  // Only an integer can start a reference. Followed by another number and R, "12 0 R" names object
  // 12 generation 0. Otherwise P returns to just past the first number, so "12 0 obj" gives 12 and
  // leaves " 0 obj" unread.
  TPDFObject* ScanNumberOrReference() {
    bool hasPoint = false;
    std::string_view text = NumberText(hasPoint);
    bool isInteger = false;
    double value = NumberValue(text, hasPoint, isInteger);
    if (isInteger) {
      size_t q = P;
      SkipWhitespace();
      if (P < T_.size() && IsDigit(static_cast<unsigned char>(T_[P]))) {
        bool hasPoint2 = false;
        std::string_view text2 = NumberText(hasPoint2);
        bool isInteger2 = false;
        double gen = NumberValue(text2, hasPoint2, isInteger2);
        SkipWhitespace();
        if (P < T_.size() && T_[P] == 'R') {
          ++P;
          return Pool_.NewReference(static_cast<int32_t>(value), static_cast<int32_t>(gen));
        }
      }
      P = q;
    }
    TPDFNumeric* number = Pool_.NewNumber(value);
    if (number) number->Parsed = true;
    return number;
  }

  // A first pass finds the matching parenthesis, counting nested pairs and skipping the escaped
  // \(, \) and \\. Unbalanced text gives null with P unchanged. A second pass then decodes the
  // body.
  TPDFObject* ScanLiteralString() {
    int depth = 1;
    size_t i = P + 1;
    for (; i < T_.size(); ++i) {
      char c = T_[i];
      if (c == '\\') {
        if (i + 1 < T_.size() && (T_[i + 1] == '(' || T_[i + 1] == ')' || T_[i + 1] == '\\')) ++i;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')') {
        if (--depth == 0) break;
      }
    }
    if (depth != 0) return nullptr;
    std::string_view raw = T_.substr(P + 1, i - P - 1);
    P = i + 1;
    std::string out;
    out.reserve(raw.size());
    for (size_t k = 0; k < raw.size(); ++k) {
      char c = raw[k];
      if (c == '\\') {
        if (k + 1 >= raw.size()) {
          out.push_back('\\');
          break;
        }
        char e = raw[++k];
        // Up to three octal digits, wrapped to one byte: \101 gives 65, and \777 gives 0xFF.
        if (e >= '0' && e <= '7') {
          int v = e - '0';
          for (int n = 1; n < 3 && k + 1 < raw.size() && raw[k + 1] >= '0' && raw[k + 1] <= '7'; ++n)
            v = v * 8 + (raw[++k] - '0');
          out.push_back(static_cast<char>(v & 0xFF));
        } else {
          switch (e) {
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            // A backslash before a line end joins the lines, dropping the LF, CR or CRLF.
            case '\n': break;
            case '\r':
              if (k + 1 < raw.size() && raw[k + 1] == '\n') ++k;
              break;
            default: out.push_back(e); break;
          }
        }
      } else if (c == '\r') {
        out.push_back('\n');
        if (k + 1 < raw.size() && raw[k + 1] == '\n') ++k;
      } else {
        out.push_back(c);
      }
    }
    return Pool_.NewString(out, false);
  }

  // An unterminated string runs to the text end. Each output byte uses two digits, except a last
  // odd one, so a buffer of content/2+1 bytes is never overrun.
  TPDFObject* ScanHexString() {
    size_t end = T_.find('>', P + 1);
    std::string_view content = T_.substr(P + 1, (end == std::string_view::npos ? T_.size() : end) - P - 1);
    P = end == std::string_view::npos ? T_.size() : end + 1;
    std::string out(content.size() / 2 + 1, '\0');
    size_t n = 0;
    size_t i = 0;
    // Pairs of digits first; whitespace or other bytes send the rest the careful way.
    for (; i + 1 < content.size(); i += 2) {
      const int high = HexValue(static_cast<unsigned char>(content[i]));
      const int low = HexValue(static_cast<unsigned char>(content[i + 1]));
      if ((high | low) < 0) break;
      out[n++] = static_cast<char>(high * 16 + low);
    }
    // Non-hex bytes are skipped here, and digits pair up across them.
    int pending = -1;
    for (; i < content.size(); ++i) {
      int v = HexValue(static_cast<unsigned char>(content[i]));
      if (v < 0) continue;
      if (pending < 0) {
        pending = v;
      } else {
        out[n++] = static_cast<char>(pending * 16 + v);
        pending = -1;
      }
    }
    // An odd last digit is padded with 0: <ABC> gives the bytes AB C0.
    if (pending >= 0) out[n++] = static_cast<char>(pending * 16);
    out.resize(n);
    return Pool_.NewString(out, true);
  }

  // Names are decoded only when they hold a #. A # with two hex digits becomes one byte, so /A#20B
  // gives "A B"; any other # stays as it is.
  TPDFObject* ScanName() {
    size_t start = ++P;
    bool escaped = false;
    while (P < T_.size()) {
      unsigned char c = static_cast<unsigned char>(T_[P]);
      if (IsPDFWhitespace(c) || IsPDFDelimiter(c)) break;
      escaped |= c == '#';
      ++P;
    }
    std::string_view raw = T_.substr(start, P - start);
    if (!escaped) return Pool_.NewName(raw);
    std::string out;
    out.reserve(raw.size());
    for (size_t k = 0; k < raw.size(); ++k) {
      if (raw[k] == '#' && k + 2 < raw.size()) {
        int h = HexValue(static_cast<unsigned char>(raw[k + 1]));
        int l = HexValue(static_cast<unsigned char>(raw[k + 2]));
        if (h >= 0 && l >= 0) {
          out.push_back(static_cast<char>(h * 16 + l));
          k += 2;
          continue;
        }
      }
      out.push_back(raw[k]);
    }
    return Pool_.NewName(out);
  }

  TPDFStructure& Pool_;
  std::string_view T_;
  int Depth_ = 0;
};

}  // namespace

// Comments run from % to the line end and count as whitespace; a CRLF ending one is consumed as
// one line end.
size_t tessoran::SkipPDFWhitespace(std::string_view t, size_t p) {
  while (p < t.size()) {
    unsigned char c = static_cast<unsigned char>(t[p]);
    if (IsPDFWhitespace(c)) {
      ++p;
    } else if (c == '%') {
      while (p < t.size() && t[p] != '\r' && t[p] != '\n') ++p;
      if (p < t.size()) {
        if (t[p] == '\r' && p + 1 < t.size() && t[p + 1] == '\n')
          p += 2;
        else
          ++p;
      }
    } else {
      break;
    }
  }
  return p;
}

// When given, end receives the offset just past the object, or where scanning stopped.
TPDFObject* TPDFStructure::Parse(std::string_view text, size_t* end) {
  TScanner s(*this, text);
  s.SkipWhitespace();
  TPDFObject* obj = s.ScanObject();
  if (end) *end = s.P;
  return obj;
}

// Takes an optional sign, then digits only; empty text or a lone sign fails. The loop stops once
// the magnitude passes 2^31, so long text never overflows int64. The range check then admits
// -2147483648 but not 2147483648.
bool tessoran::ParseInt32(std::string_view text, int32_t& value) {
  size_t i = 0;
  bool neg = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    neg = text[i] == '-';
    ++i;
  }
  if (i >= text.size()) return false;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    if (v > 2147483648LL) return false;
  }
  if (neg) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return false;
  value = static_cast<int32_t>(v);
  return true;
}

namespace {
// Trims bytes up to 32, which covers the space and the control characters.
std::string_view TrimControl(std::string_view t) {
  while (!t.empty() && static_cast<unsigned char>(t.front()) <= 32) t.remove_prefix(1);
  while (!t.empty() && static_cast<unsigned char>(t.back()) <= 32) t.remove_suffix(1);
  return t;
}
}  // namespace

// Only digits, points and minus signs pass, with at most one point, and the first minus must lead.
// Text that is empty after trimming passes.
bool tessoran::IsNumberText(std::string_view text) {
  std::string_view t = TrimControl(text);
  size_t minus = t.find('-');
  if (minus != std::string_view::npos && minus != 0) return false;
  int points = 0;
  for (char c : t) {
    if (c == '.') {
      if (++points > 1) return false;
    } else if (!(c >= '0' && c <= '9') && c != '-') {
      return false;
    }
  }
  return true;
}

// Adds the magnitudes of both parts and applies the sign last. "-1.25" takes 1 from "-1" and
// 25/100 from "25", giving -1.25; adding -1 and 0.25 instead would end as 0.75. At most nine
// fraction digits are read, which always fit ParseInt32.
double tessoran::TextToReal(std::string_view text) {
  if (!IsNumberText(text)) return 0;
  std::string_view t = TrimControl(text);
  size_t point = t.find('.');
  int32_t v = 0;
  if (point == std::string_view::npos) return ParseInt32(t, v) ? v : 0;
  std::string_view ip = t.substr(0, point);
  double intPart = 0;
  if (!ip.empty() && ParseInt32(ip, v)) intPart = v < 0 ? -static_cast<double>(v) : v;
  std::string_view frac = t.substr(point + 1, 9);
  double fracPart = 0;
  if (!frac.empty() && ParseInt32(frac, v) && v >= 0) {
    double scale = 1;
    for (size_t i = 0; i < frac.size(); ++i) scale *= 10;
    fracPart = v / scale;
  }
  double r = intPart + fracPart;
  return t.find('-') != std::string_view::npos ? -r : r;
}

namespace {

constexpr std::string_view kStream = "stream";
constexpr std::string_view kEndstream = "endstream";
constexpr std::string_view kEndobj = "endobj";

// Whether "endstream" stands at p, after blanks.
bool EndstreamAt(std::string_view t, size_t p) {
  // The p <= size test keeps substr from throwing when p lies past the end.
  return p <= t.size() && t.substr(SkipPDFWhitespace(t, p), kEndstream.size()) == kEndstream;
}

// The data length up to the first keyword from start, without the line end before it; false
// when there is none.
bool LengthToKeyword(std::string_view t, size_t start, std::string_view keyword, int32_t& n) {
  const size_t k = t.find(keyword, start);
  if (k == std::string_view::npos || k - start > static_cast<size_t>(INT32_MAX)) return false;
  size_t end = k;
  if (end > start && t[end - 1] == '\n') --end;
  if (end > start && t[end - 1] == '\r') --end;
  n = static_cast<int32_t>(end - start);
  return true;
}

}  // namespace

// Parses into a temporary structure, so the caller's objects are untouched. The span is marked
// Found only after the keyword, its line end and a length have all been seen.
TStreamDataSpan tessoran::FindStreamData(std::string_view t, const TLengthLookup& lookupLength) {
  TStreamDataSpan span;
  TPDFStructure temp;
  size_t dictEnd = 0;
  TPDFObject* obj = temp.Parse(t, &dictEnd);
  if (!obj || obj->Kind() != TPDFKind::Dictionary) return span;
  // The keyword follows the dictionary: "stream" inside one of its names or strings, or in an
  // object behind it, is none.
  const size_t s = SkipPDFWhitespace(t, std::min(dictEnd, t.size()));
  if (t.substr(s, kStream.size()) != kStream) return span;
  // Some writers put blanks between the keyword and its line end.
  size_t after = s + kStream.size();
  while (after < t.size() && (t[after] == ' ' || t[after] == '\t')) ++after;
  if (after >= t.size()) return span;
  size_t start;
  // Data starts after CRLF, CR or LF; any other byte after the keyword means no stream.
  if (t[after] == '\r')
    start = (after + 1 < t.size() && t[after + 1] == '\n') ? after + 2 : after + 1;
  else if (t[after] == '\n')
    start = after + 1;
  else
    return span;
  // An indirect /Length goes to the caller's callback; with no callback, or no number back, it
  // counts as missing.
  TPDFObject* len = static_cast<TPDFDictionary*>(obj)->GetValue(pdfkey::kLength, false);
  if (len && len->Kind() == TPDFKind::IndRef) {
    auto* r = static_cast<TPDFIndRef*>(len);
    len = lookupLength ? lookupLength(r->RefNum, r->RefGen) : nullptr;
  }
  bool usable = len && len->Kind() == TPDFKind::Numeric;
  int32_t n = usable ? static_cast<TPDFNumeric*>(len)->AsInteger() : 0;
  // A negative length counts as 0.
  if (n < 0) n = 0;
  // Writers get /Length wrong or leave it out; the keyword behind the data is the better
  // witness then, and "endobj" when "endstream" is damaged and no length is given.
  if (!(usable && EndstreamAt(t, start + static_cast<size_t>(n)))) {
    int32_t found = 0;
    // endobj is a fallback only when no /Length was usable.
    if (LengthToKeyword(t, start, kEndstream, found) || (!usable && LengthToKeyword(t, start, kEndobj, found))) {
      n = found;
      usable = true;
    }
  }
  if (!usable) return span;
  span.Found = true;
  span.Start = start;
  // The length is clamped to the bytes left in the text.
  span.Length = std::min<size_t>(static_cast<size_t>(n), start <= t.size() ? t.size() - start : 0);
  return span;
}
