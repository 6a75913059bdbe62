/*
 * Converts between PDF text strings, UTF-8, UTF-16BE, code points and the host's two codings.
 * Reading goes from bytes through PDFTextToUnicode, which picks UTF-16BE, UTF-8 or PDFDocEncoding
 * by the leading mark, then on to UTF-8 through Utf8Of. Writing goes from UTF-8 through DecodeUtf8
 * to UnicodeToPDFText, which prefers one PDFDocEncoding byte per character and falls back to
 * UTF-16BE. The tables kDocLow and kDocHigh serve both directions, so changing an entry changes
 * reading and writing together. Windows-1252 host text goes to the conversions of uPDFTextUtils.h
 * instead, and FoldCase supplies the case-blind comparison of names.
 */
#include "uPDFUnicodeText.h"

#include "uPDFTextUtils.h"

using namespace tessoran;

namespace {

// Put in place of a UTF-16 surrogate that has no partner.
constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kMaxCodePoint = 0x10FFFF;

bool IsSurrogate(char32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }

// substr stops at the end of text, so a text shorter than the prefix simply compares unequal.
bool HasPrefix(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

constexpr std::string_view kUtf16Mark = "\xFE\xFF";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// PDFDocEncoding where it differs from ISO Latin-1 (ISO 32000-2, Annex D.2); the bytes it leaves
// undefined (0x7F, 0x9F, 0xAD) keep their own value.
constexpr char16_t kDocLow[8] = {0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC};  // 0x18..0x1F
// Indexed by byte minus 0x80, so byte 0x80 is entry 0 and 0xA0 entry 32; kDocLow is indexed the
// same way from 0x18.
constexpr char16_t kDocHigh[33] = {  // 0x80..0xA0
    0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, 0x2039, 0x203A, 0x2212,
    0x2030, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141,
    0x0152, 0x0160, 0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E, 0x009F, 0x20AC};

char32_t PDFDocToUnicode(unsigned char b) {
  if (b >= 0x18 && b <= 0x1F) return kDocLow[b - 0x18];
  if (b >= 0x80 && b <= 0xA0) return kDocHigh[b - 0x80];
  return b;
}

std::u32string Utf16ToUnicode(std::string_view bytes) {
  std::u32string out;
  const size_t n = bytes.size() / 2;  // an odd last byte is dropped
  auto unit = [&](size_t i) {
    return static_cast<char32_t>((static_cast<unsigned char>(bytes[2 * i]) << 8) | static_cast<unsigned char>(bytes[2 * i + 1]));
  };
  for (size_t i = 0; i < n; ++i) {
    const char32_t u = unit(i);
    // A high surrogate joins the next unit only when that unit is a low surrogate; D83D DE00 gives
    // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and both units are consumed.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
      out.push_back(0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
      ++i;
    } else {
      out.push_back(IsSurrogate(u) ? kReplacement : u);
    }
  }
  return out;
}

// 0x1F600 is written as 0xF600 split into D800 + 0x3D = D83D and DC00 + 0x200 = DE00, each unit
// high byte first.
void AppendUtf16(std::string& out, char32_t cp) {
  auto put = [&out](char32_t u) {
    out.push_back(static_cast<char>(u >> 8));
    out.push_back(static_cast<char>(u & 0xFF));
  };
  if (cp < 0x10000) {
    put(cp);
  } else {
    put(0xD800 + ((cp - 0x10000) >> 10));
    put(0xDC00 + ((cp - 0x10000) & 0x3FF));
  }
}

}  // namespace

// ---- UTF-8 ----

void tessoran::AppendUtf8(std::string& out, char32_t cp) {
  // Shortest form by range; U+00E9 becomes 0xC0 | 0x03 = C3 and 0x80 | 0x29 = A9.
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string tessoran::Utf8Of(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t cp : text) AppendUtf8(out, cp);
  return out;
}

bool tessoran::DecodeUtf8(std::string_view text, std::u32string& out) {
  // Written in place: text is decoded for every line drawn.
  out.resize(text.size());
  // Sizing to the byte count is enough because every code point takes at least one byte; put marks
  // how far the output is filled.
  char32_t* put = out.data();
  // What was read before a fault stays, as callers have always seen it.
  auto fail = [&] {
    out.resize(static_cast<size_t>(put - out.data()));
    return false;
  };
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t len;
    char32_t cp;
    char32_t least;  // the smallest value a sequence of this length may carry
    if (c < 0x80) {
      *put++ = c;
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      // The lead byte gives the length and the first bits; for C3 A9, cp starts at 0x03 and
      // becomes (0x03 << 6) | 0x29 = 0xE9.
      len = 2, cp = c & 0x1F, least = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3, cp = c & 0x0F, least = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4, cp = c & 0x07, least = 0x10000;
    } else {
      // A continuation byte or F8..FF cannot begin a sequence.
      return fail();
    }
    if (i + len > text.size()) return fail();
    for (size_t k = 1; k < len; ++k) {
      const auto cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) return fail();
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms fail here: C0 80 decodes to 0, below the least value 0x80 of a two-byte
    // sequence.
    if (cp < least || cp > kMaxCodePoint || IsSurrogate(cp)) return fail();
    *put++ = cp;
    i += len;
  }
  out.resize(static_cast<size_t>(put - out.data()));
  return true;
}

bool tessoran::IsUtf8(std::string_view text) {
  std::u32string scratch;
  return DecodeUtf8(text, scratch);
}

// ---- text strings ----

std::u32string tessoran::PDFTextToUnicode(std::string_view bytes) {
  // The UTF-16 mark is checked first and is not part of the returned text.
  if (HasPrefix(bytes, kUtf16Mark)) return Utf16ToUnicode(bytes.substr(kUtf16Mark.size()));
  if (HasPrefix(bytes, kUtf8Mark)) {
    std::u32string out;
    // Malformed UTF-8 behind the mark reads byte by byte, as Latin-1.
    if (DecodeUtf8(bytes.substr(kUtf8Mark.size()), out)) return out;
  }
  std::u32string out;
  out.reserve(bytes.size());
  // Also reached when UTF-8 behind the mark failed to decode; then the mark bytes are read as
  // characters too.
  for (unsigned char b : bytes) out.push_back(PDFDocToUnicode(b));
  return out;
}

std::string tessoran::PDFTextToUtf8(std::string_view bytes) { return Utf8Of(PDFTextToUnicode(bytes)); }

int tessoran::UnicodeToPDFDoc(char32_t cp) {
  // Code points whose byte has the same value; 0x18..0x1F and 0x80..0xA0 hold other characters in
  // PDFDocEncoding and are looked up in the tables.
  if (cp < 0x18 || (cp >= 0x20 && cp < 0x80) || (cp > 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int i = 0; i < 8; ++i)
    if (kDocLow[i] == cp) return 0x18 + i;
  // U+009F sits at entry 31 and so maps back to byte 0x9F.
  for (int i = 0; i < 33; ++i)
    if (kDocHigh[i] == cp) return 0x80 + i;
  return -1;
}

std::string tessoran::UnicodeToPDFText(std::u32string_view text) {
  std::string doc;
  doc.reserve(text.size());
  bool fits = true;
  for (char32_t cp : text) {
    const int b = UnicodeToPDFDoc(cp);
    // One character without a byte sends the whole text to UTF-16, so the rest of the loop is
    // skipped.
    if (b < 0) {
      fits = false;
      break;
    }
    doc.push_back(static_cast<char>(b));
  }
  // "þÿ..." in PDFDocEncoding would read back as UTF-16.
  if (fits && !HasPrefix(doc, kUtf16Mark) && !HasPrefix(doc, kUtf8Mark)) return doc;
  // Rebuilt from text, since doc may stop early.
  std::string out(kUtf16Mark);
  for (char32_t cp : text) AppendUtf16(out, cp);
  return out;
}

// ---- host text ----

bool tessoran::IsUtf16Text(std::string_view bytes) { return HasPrefix(bytes, kUtf16Mark); }

std::string tessoran::TextFromPDF(std::string_view bytes, TTextCoding coding) {
  return coding == TTextCoding::Utf8 ? PDFTextToUtf8(bytes) : DecodePDFDocText(bytes);
}

std::optional<std::string> tessoran::TextToPDF(std::string_view text, TTextCoding coding) {
  if (coding == TTextCoding::Windows1252) return EncodePDFDocText(text);
  std::u32string chars;
  if (!DecodeUtf8(text, chars)) return std::nullopt;
  return UnicodeToPDFText(chars);
}

std::optional<std::u32string> tessoran::HostTextToUnicode(std::string_view text, TTextCoding coding) {
  std::u32string chars;
  if (coding == TTextCoding::Utf8) {
    if (!DecodeUtf8(text, chars)) return std::nullopt;
    return chars;
  }
  chars.reserve(text.size());
  for (unsigned char b : text) chars.push_back(Win1252ToUnicode(b));
  return chars;
}

std::string tessoran::NameAsText(std::string_view bytes, TTextCoding coding) {
  // For UTF-8 hosts, bytes that are already valid UTF-8 pass unchanged; any other bytes are read
  // as Windows-1252 and re-encoded.
  if (coding == TTextCoding::Windows1252 || IsUtf8(bytes)) return std::string(bytes);
  return Win1252ToUtf8(bytes);
}

std::optional<std::string> tessoran::UnicodeToHostText(std::u32string_view text, TTextCoding coding) {
  if (coding == TTextCoding::Utf8) return Utf8Of(text);
  std::string out;
  out.reserve(text.size());
  for (char32_t cp : text) {
    const int b = UnicodeToWin1252(cp);
    // One character without a Windows-1252 byte refuses the whole text.
    if (b < 0) return std::nullopt;
    out.push_back(static_cast<char>(b));
  }
  return out;
}

// ---- comparison ----

char32_t tessoran::FoldCase(char32_t cp) {
  if ((cp >= 'A' && cp <= 'Z') || (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7)) return cp + 0x20;
  // Latin Extended-A: capitals at even code points, except the odd-aligned run 0x139..0x148 and
  // 0x179..0x17E; U+0130 and U+0178 stand alone.
  if (cp >= 0x100 && cp <= 0x17F) {
    if (cp == 0x178) return 0xFF;
    if (cp == 0x130 || cp == 0x131 || cp == 0x138 || cp == 0x149 || cp == 0x17F) return cp;
    const bool oddCapitals = (cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E);
    // 0x100, even and outside the odd runs, becomes 0x101; 0x139, odd inside a run, becomes 0x13A;
    // 0x13A maps to itself.
    return (cp % 2 == 1) == oddCapitals ? cp + 1 : cp;
  }
  if ((cp >= 0x391 && cp <= 0x3A9 && cp != 0x3A2)) return cp + 0x20;  // Greek
  if (cp >= 0x410 && cp <= 0x42F) return cp + 0x20;                  // Cyrillic
  // Maps 0x400..0x40F onto 0x450..0x45F.
  if (cp >= 0x400 && cp <= 0x40F) return cp + 0x50;
  const bool pairedCyrillic = (cp >= 0x460 && cp <= 0x481) || (cp >= 0x48A && cp <= 0x4BF) || (cp >= 0x4D0 && cp <= 0x4FF);
  if (pairedCyrillic && cp % 2 == 0) return cp + 1;
  if (cp >= 0x531 && cp <= 0x556) return cp + 0x30;  // Armenian
  return cp;
}

bool tessoran::SameTextIgnoringCase(std::u32string_view a, std::u32string_view b) {
  // Folding maps one code point to one, so texts of different lengths can never match.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  return true;
}
