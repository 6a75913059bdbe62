/*
 * Formats numbers, literal strings and dates as PDF text, and converts and compares single-byte
 * text. AppendPDFNumber writes integers directly and other values through FormatFixed, whose
 * fixed-decimal text it then trims; PDFNumberText is its string-returning form. The date functions
 * share FormatDate, which takes an offset from LocalUTCOffsetMinutes. Windows-1252 and
 * PDFDocEncoding conversions map bytes through tables that are built once, on first use; text that
 * starts with the FE FF marker takes a UTF-16BE path instead. The comparisons fold or upper-case
 * byte by byte and allocate nothing.
 */
#include "uPDFTextUtils.h"

#include "uPDFUnicodeText.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace tessoran;

// Writes the value with up to 15 significant digits, then cuts or pads the fraction to exactly
// decimals digits (cutting truncates, never rounds) and left-pads with '0' up to minimumWidth.
// Example: 3.14159 with 2 gives "3.14"; 2.5 with 3 gives "2.500".
std::string tessoran::FormatFixed(double value, int decimals, int minimumWidth) {
  char buf[64];
  std::string t;
  if (!std::isfinite(value)) {
    t = "0.00";
  } else {
    auto r = std::to_chars(buf, buf + sizeof(buf), value, std::chars_format::general, 15);
    t.assign(buf, r.ptr);
    // to_chars writes negative zero as "-0"; the minus sign would survive every later step.
    if (t == "-0") t = "0";
    // General format switches to exponent form for very large or very small magnitudes (1e-7 gives
    // "1e-07"); PDF text has none, so these become zero and then get the requested decimals.
    if (t.find('e') != std::string::npos || t.find('E') != std::string::npos) t = "0.00";
  }
  size_t point = t.find('.');
  // With no decimals the fraction is cut off: 2.7 becomes "2".
  if (decimals < 1 && point != std::string::npos) {
    t.resize(point);
    point = std::string::npos;
  }
  // Integer text gets a point so zeros can follow: "5" with 2 decimals becomes "5." and then
  // "5.00".
  if (point == std::string::npos && decimals > 0) {
    point = t.size();
    t.push_back('.');
  }
  if (point != std::string::npos && decimals > 0) {
    // Ten zeros are appended and the text is cut at point + 1 + decimals, which both pads short
    // fractions and truncates long ones.
    t += "0000000000";
    t.resize(std::min(t.size(), point + 1 + static_cast<size_t>(decimals)));
  }
  while (static_cast<int>(t.size()) < minimumWidth) t.insert(t.begin(), '0');
  return t;
}

void tessoran::AppendPDFNumber(std::string& out, double value, int precision) {
  // PDF has no text for these; like other numbers that would need an exponent they are 0.
  if (!std::isfinite(value)) {
    out.push_back('0');
    return;
  }
  // Integers are by far the most common numbers in PDF text; skip the general path.
  // The range comes first: converting NaN or a value beyond int64_t is undefined.
  if (value > -1e15 && value < 1e15 && value == static_cast<double>(static_cast<int64_t>(value))) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof(buf), static_cast<int64_t>(value));
    out.append(buf, r.ptr);
    return;
  }
  // Only non-integers get here. With a positive precision, trailing zeros and then a bare point
  // are stripped: 0.5 at precision 4 becomes "0.5000" and then "0.5"; 1.23456 becomes "1.2345".
  std::string t = FormatFixed(value, precision, 0);
  size_t end = t.size();
  while (end > 0 && t[end - 1] == '0') --end;
  if (end > 0 && t[end - 1] == '.') --end;
  out.append(t, 0, end);
}

// Escapes backslash, both parentheses and five control characters; every other byte, high bytes
// included, is copied raw. The reserve counts no escapes, so escaped text grows the string
// further.
void tessoran::AppendLiteralString(std::string& out, std::string_view bytes) {
  out.reserve(out.size() + bytes.size() + 2);
  out.push_back('(');
  for (char c : bytes) {
    switch (c) {
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      case '(': out += "\\("; break;
      case ')': out += "\\)"; break;
      case '\\': out += "\\\\"; break;
      default: out.push_back(c);
    }
  }
  out.push_back(')');
}

std::string tessoran::PDFNumberText(double value, int precision) {
  std::string out;
  AppendPDFNumber(out, value, precision);
  return out;
}

// Uses POSIX localtime_r and the tm_gmtoff field (seconds east of UTC). The result is in minutes,
// positive east of UTC, and is 0 when the conversion fails.
int tessoran::LocalUTCOffsetMinutes(std::time_t when) {
  std::tm local{};
  if (!localtime_r(&when, &local)) return 0;
  return static_cast<int>(local.tm_gmtoff / 60);
}

namespace {
// Builds "D:YYYYMMDDHHmmSS" followed by "Z" for a zero offset, or by a sign and HH'mm'. Example:
// offset -330 gives a = 330 and "-05'30'".
std::string FormatDate(const std::tm& t, int offset) {
  char buf[64];
  std::snprintf(buf, sizeof(buf), "D:%04d%02d%02d%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  std::string s = buf;
  if (offset == 0) return s + "Z";
  int a = std::abs(offset);
  std::snprintf(buf, sizeof(buf), "%c%02d'%02d'", offset > 0 ? '+' : '-', a / 60, a % 60);
  return s + buf;
}
}  // namespace

std::string tessoran::PDFDateNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return FormatDate(local, LocalUTCOffsetMinutes(now));
}

// When fromUTC is false, the fields are already local and are printed unchanged. mktime runs on a
// copy with tm_isdst -1, so the library decides daylight saving before the offset is read. If
// mktime fails, the date ends in "Z".
std::string tessoran::PDFDateOf(const std::tm& time, bool fromUTC) {
  std::tm t = time;
  if (!fromUTC) {
    std::tm probe = time;
    probe.tm_isdst = -1;
    std::time_t when = std::mktime(&probe);
    return FormatDate(t, when == static_cast<std::time_t>(-1) ? 0 : LocalUTCOffsetMinutes(when));
  }
  // timegm reads the fields as UTC. The local offset at that instant is added, and gmtime_r of the
  // shifted seconds yields local wall-clock fields. Example: 12:00 UTC with offset 120 prints
  // 14:00 with "+02'00'".
  std::time_t when = timegm(&t);
  int offset = LocalUTCOffsetMinutes(when);
  std::time_t shifted = when + static_cast<std::time_t>(offset) * 60;
  std::tm local{};
  gmtime_r(&shifted, &local);
  return FormatDate(local, offset);
}

// Gives local time as days since 30 December 1899, with the time of day as the fraction. Local
// midnight of 1 January 1970 gives local = 0 and so 25569.0.
double tessoran::DateTimeNumberNow() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t seconds = system_clock::to_time_t(now);
  auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  double local = static_cast<double>(seconds) + LocalUTCOffsetMinutes(seconds) * 60.0 + millis / 1000.0;
  // 25569 days lie between 30 December 1899 and 1 January 1970.
  return local / 86400.0 + 25569.0;
}

std::string tessoran::DateTimeNumberText(double dateTime) {
  char buf[64];
  // Shortest text of at most 15 significant digits; unlike the PDF numbers above, this may use
  // exponent form.
  auto r = std::to_chars(buf, buf + sizeof(buf), dateTime, std::chars_format::general, 15);
  return std::string(buf, r.ptr);
}

// ---- Windows-1252 and PDFDocEncoding ----

namespace {

// Unicode of Windows-1252 bytes 0x80..0x9F; 0 marks the five unassigned bytes.
constexpr char16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Both tables start as the identity. Each pair then sets Encode[first] = second and Decode[second]
// = first, so a byte named in no pair maps to itself in both directions.
struct TDocTables {
  unsigned char Encode[256];
  unsigned char Decode[256];
  TDocTables() {
    static const unsigned char pairs[][2] = {
        {0x1A, 0x9F}, {0x1F, 0x87}, {0x80, 0xA0}, {0x81, 0x8A}, {0x82, 0x91}, {0x83, 0x86}, {0x84, 0x8C},
        {0x85, 0x83}, {0x86, 0x81}, {0x87, 0x82}, {0x88, 0x1A}, {0x89, 0x8B}, {0x8A, 0x97}, {0x8B, 0x88},
        {0x8C, 0x96}, {0x8D, 0x93}, {0x8E, 0x99}, {0x8F, 0x94}, {0x90, 0x95}, {0x91, 0x8F}, {0x92, 0x90},
        {0x93, 0x8D}, {0x94, 0x8E}, {0x95, 0x80}, {0x96, 0x85}, {0x97, 0x84}, {0x98, 0x1F}, {0x99, 0x92},
        {0x9A, 0x9D}, {0x9B, 0x89}, {0x9D, 0xAD}, {0x9F, 0x98}, {0xA0, 0x9A}, {0xAD, 0x9B}};
    for (int i = 0; i < 256; ++i) Encode[i] = Decode[i] = static_cast<unsigned char>(i);
    for (auto& p : pairs) {
      Encode[p[0]] = p[1];
      Decode[p[1]] = p[0];
    }
  }
};

// A function-local static, built once on first call; C++ makes that construction thread-safe.
const TDocTables& DocTables() {
  static const TDocTables tables;
  return tables;
}

}  // namespace

char32_t tessoran::Win1252ToUnicode(unsigned char b) {
  if (b >= 0x80 && b < 0xA0) {
    char16_t u = kCp1252High[b - 0x80];
    // A zero entry returns the byte itself, so the five unassigned bytes pass through as equal
    // code points.
    return u ? u : b;
  }
  return b;
}

int tessoran::UnicodeToWin1252(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  // A code point in 0x80..0x9F is accepted only where that byte has a zero table entry, which
  // mirrors the fallback in Win1252ToUnicode so such bytes round-trip. Assigned ones give -1,
  // since those bytes stand for other characters.
  if (cp >= 0x80 && cp < 0xA0) return kCp1252High[cp - 0x80] == 0 ? static_cast<int>(cp) : -1;
  for (int i = 0; i < 32; ++i)
    if (kCp1252High[i] == cp) return 0x80 + i;
  return -1;
}

std::string tessoran::Win1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) AppendUtf8(out, Win1252ToUnicode(static_cast<unsigned char>(c)));
  return out;
}

// The lead byte fixes the sequence length. A bad lead byte or bad continuation gives '?' and
// advances one byte, so the bytes that follow are read again as lead bytes. A sequence cut off by
// the end gives one '?' and stops. Example: C3 A9 gives cp = (0x03 << 6) | 0x29 = 0xE9, which is
// written as byte 0xE9.
std::string tessoran::Utf8ToWin1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    char32_t cp;
    size_t len;
    if (c < 0x80) {
      cp = c;
      len = 1;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      len = 4;
    } else {
      out.push_back('?');
      ++i;
      continue;
    }
    if (i + len > text.size()) {
      out.push_back('?');
      break;
    }
    bool ok = true;
    for (size_t k = 1; k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      out.push_back('?');
      ++i;
      continue;
    }
    i += len;
    int b = UnicodeToWin1252(cp);
    out.push_back(b < 0 ? '?' : static_cast<char>(b));
  }
  return out;
}

std::string tessoran::EncodePDFDocText(std::string_view text) {
  // Text with the FE FF marker is UTF-16BE and already valid PDF text, so it is returned
  // untouched.
  if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xFE && static_cast<unsigned char>(text[1]) == 0xFF)
    return std::string(text);
  const TDocTables& t = DocTables();
  std::string out(text);
  for (char& c : out) c = static_cast<char>(t.Encode[static_cast<unsigned char>(c)]);
  return out;
}

std::string tessoran::DecodePDFDocText(std::string_view text) {
  if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xFE && static_cast<unsigned char>(text[1]) == 0xFF) {
    std::string out;
    // Dividing by two drops an odd trailing byte. Example: FE FF 00 41 00 E9 gives n = 2 and
    // "A\xE9".
    size_t n = (text.size() - 2) / 2;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
      char32_t u = (static_cast<unsigned char>(text[2 + 2 * i]) << 8) | static_cast<unsigned char>(text[3 + 2 * i]);
      // A high surrogate followed by a low one consumes both units and gives a single '?'. Without
      // a low partner, the next unit is decoded on its own. A high surrogate that is the last unit
      // reaches UnicodeToWin1252 and becomes '?'.
      if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n) {
        char32_t lo = (static_cast<unsigned char>(text[4 + 2 * i]) << 8) | static_cast<unsigned char>(text[5 + 2 * i]);
        if (lo >= 0xDC00 && lo <= 0xDFFF) ++i;  // a surrogate pair is one character
        out.push_back('?');
        continue;
      }
      int b = UnicodeToWin1252(u);
      out.push_back(b < 0 ? '?' : static_cast<char>(b));
    }
    return out;
  }
  const TDocTables& t = DocTables();
  std::string out(text);
  for (char& c : out) c = static_cast<char>(t.Decode[static_cast<unsigned char>(c)]);
  return out;
}

// ---- comparison ----

namespace {
// Primary weight: letters fold case and accents of the Latin-1 range onto their base letter.
unsigned char FoldByte(unsigned char c) {
  static const char* const kLatin1Base =
      "AAAAAAACEEEEIIII"   // C0..CF
      "DNOOOOO*OUUUUYTs"   // D0..DF
      "aaaaaaaceeeeiiii"   // E0..EF
      "dnooooo/ouuuuyty";  // F0..FF
  // 0xD7 and 0xF7 keep their own byte rather than the placeholder characters in the table.
  // Example: 0xE9 has index 0x29, which gives 'e' and then 'E'.
  if (c >= 0xC0 && c != 0xD7 && c != 0xF7) c = static_cast<unsigned char>(kLatin1Base[c - 0xC0]);
  if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
  return c;
}
}  // namespace

namespace {
// Upper-case partner of a Windows-1252 letter; other bytes stay.
unsigned char UpperByte(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
  switch (c) {
    case 0x9A: return 0x8A;  // s caron
    case 0x9C: return 0x8C;  // oe
    case 0x9E: return 0x8E;  // z caron
    case 0xFF: return 0x9F;  // y diaeresis
    default: return c;
  }
}
}  // namespace

bool tessoran::SameTextIgnoringCase(std::string_view a, std::string_view b) {
  // Lengths are compared in bytes, so equal text is always equal byte for byte under UpperByte.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperByte(static_cast<unsigned char>(a[i])) != UpperByte(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

int tessoran::LocaleCompare(std::string_view a, std::string_view b, bool caseSensitive) {
  // Words compare letter by letter ignoring case and accents first; only equal words are
  // then ordered by accent and case (lower case first), as the desktop's collation does.
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = FoldByte(static_cast<unsigned char>(a[i]));
    unsigned char y = FoldByte(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  // When one string is a prefix of the other, the shorter one sorts first, before case is
  // considered.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  if (!caseSensitive) return 0;
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x == y) continue;
    // For the first byte that differs, a lower-case byte (ASCII a-z or any byte from 0xDF up)
    // sorts first; otherwise raw byte order decides. Example: "abc" before "ABC"; "e" before "é",
    // since 0x65 is below 0xE9.
    bool xl = (x >= 'a' && x <= 'z') || x >= 0xDF;
    bool yl = (y >= 'a' && y <= 'z') || y >= 0xDF;
    if (xl != yl) return xl ? -1 : 1;
    return x < y ? -1 : 1;
  }
  return 0;
}
