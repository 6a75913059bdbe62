/*
 * Serves lookups over the Latin and symbolic glyph tables: standard font names and their aliases,
 * per-font width arrays by code, and 256-entry glyph-name tables per encoding, with or without a
 * Differences array applied. Width and glyph-name tables are built on first use into
 * function-local statics and returned by reference. Out-of-range indexes get a shared empty or
 * all-.notdef table. Glyph names map back to Unicode through the Latin table's WinAnsi or
 * PDFDocEncoding code, or through uniXXXX/uXXXX naming.
 */
#include "uPDFStandardFonts.h"

#include <array>
#include <cmath>

#include "uPDFStructure.h"
#include "uPDFTextUtils.h"
#include "uPDFUnicodeText.h"

using namespace tessoran;

namespace {

// Indexed by standard font index, in the same order as kNameLists below, so a FindStandardFont
// result indexes both arrays.
constexpr std::string_view kBaseFonts[kStandardFontCount] = {
    "Courier",     "Courier-Bold", "Courier-BoldOblique", "Courier-Oblique", "Helvetica",
    "Helvetica-Bold", "Helvetica-BoldOblique", "Helvetica-Oblique", "Times-Roman", "Times-Bold",
    "Times-Italic", "Times-BoldItalic", "Symbol",          "ZapfDingbats"};

// Names under which documents refer to the standard fonts, each entry ended by "*".
constexpr std::string_view kNameLists[kStandardFontCount] = {
    "Courier*CourierNew*CourierNewPSMT*",
    "Courier-Bold*Courier,Bold*CourierNew-Bold*CourierNew,Bold*CourierNewPS-BoldMT*",
    "Courier-BoldOblique*Courier,BoldItalic*CourierNew-BoldItalic*CourierNew,BoldItalic*CourierNewPS-BoldItalicMT*",
    "Courier-Oblique*Courier,Italic*CourierNew-Italic*CourierNew,Italic*CourierNewPS-ItalicMT*",
    "Helvetica*Arial*ArialMT*",
    "Helvetica-Bold*Helvetica,Bold*Arial-Bold*Arial,Bold*Arial-BoldMT*",
    "Helvetica-BoldOblique*Helvetica-BoldItalic*Helvetica,BoldItalic*Arial-BoldItalic*Arial,BoldItalic*Arial-"
    "BoldItalicMT*",
    "Helvetica-Oblique*Helvetica-Italic*Helvetica,Italic*Arial-Italic*Arial,Italic*Arial-ItalicMT*",
    "Times-Roman*TimesNewRoman*TimesNewRomanPS*TimesNewRomanPSMT*",
    "Times-Bold*TimesNewRoman-Bold*TimesNewRoman,Bold*TimesNewRomanPS-Bold*TimesNewRomanPS-BoldMT*",
    "Times-Italic*TimesNewRoman-Italic*TimesNewRoman,Italic*TimesNewRomanPS-Italic*TimesNewRomanPS-ItalicMT*",
    "Times-BoldItalic*TimesNewRoman-BoldItalic*TimesNewRoman,BoldItalic*TimesNewRomanPS-BoldItalic*"
    "TimesNewRomanPS-BoldItalicMT*",
    "Symbol*",
    "ZapfDingbats*"};

// Code range of the Latin fonts: WinAnsiEncoding from 24, the lowest code a simple font
// program of this family is set up for, to 255.
constexpr int32_t kLatinFirstCode = 24;
constexpr int32_t kLatinLastCode = 255;
// WinAnsiEncoding codes that show another glyph's shape: the no-break space and the soft
// hyphen, which the Latin table lists only under space and hyphen.
constexpr int32_t kWinAnsiNoBreakSpace = 160;
constexpr int32_t kWinAnsiSoftHyphen = 173;
// MacRomanEncoding's no-break space, which gets the glyph name space in the MacRoman table.
constexpr int32_t kMacRomanNoBreakSpace = 202;
// From this code up, WinAnsiEncoding codes left without a glyph name are named bullet.
constexpr int32_t kFirstBulletFallback = 33;

// Reverse of the Latin table's WinAnsi column, built once on first call: entry c holds the glyph
// whose WinAnsi code is c, the last such glyph if two share a code, or -1.
int LatinGlyphIndexByWinAnsi(int32_t code) {
  static const std::array<int16_t, 256> index = [] {
    std::array<int16_t, 256> t;
    t.fill(-1);
    for (int g = 0; g < kLatinGlyphCount; ++g) {
      int c = kLatinGlyphs[g].Codes[kWinAnsiEncoding];
      if (c >= 0 && c < 256) t[static_cast<size_t>(c)] = static_cast<int16_t>(g);
    }
    return t;
  }();
  return code >= 0 && code < 256 ? index[static_cast<size_t>(code)] : -1;
}

// Latin indexes yield 232 widths for codes 24..255 (255 - 24 + 1); Symbol and ZapfDingbats copy
// kSymbolicCodeCount widths from their own table; any other index keeps the default FirstCode 0,
// LastCode -1 and no widths.
TPDFStandardWidths BuildWidths(int index) {
  TPDFStandardWidths w;
  if (index >= 0 && index < kLatinFontCount) {
    w.FirstCode = kLatinFirstCode;
    w.LastCode = kLatinLastCode;
    int g32 = LatinGlyphIndexByWinAnsi(32);
    int g45 = LatinGlyphIndexByWinAnsi('-');
    for (int32_t c = kLatinFirstCode; c <= kLatinLastCode; ++c) {
      int g = LatinGlyphIndexByWinAnsi(c);
      if (c == kWinAnsiNoBreakSpace) g = g32;
      if (c == kWinAnsiSoftHyphen) g = g45;
      // A code with no Latin glyph still fills its slot, with width 0, so Widths[c - FirstCode]
      // stays aligned with the code.
      w.Widths.push_back(g >= 0 ? kLatinGlyphs[g].Widths[index] : 0);
    }
  } else if (index == kSymbolFontIndex || index == kZapfDingbatsFontIndex) {
    const TPDFSymbolicGlyph* table = index == kSymbolFontIndex ? kSymbolGlyphs : kZapfDingbatsGlyphs;
    w.FirstCode = kSymbolicFirstCode;
    w.LastCode = kSymbolicLastCode;
    for (int i = 0; i < kSymbolicCodeCount; ++i) w.Widths.push_back(table[i].Width);
  }
  return w;
}

// Starts from 256 .notdef names and fills each code a glyph lists for the encoding; Latin
// encodings take the Latin table's column, the two symbolic encodings their own built-in tables.
std::vector<std::string> BuildGlyphNames(int encoding) {
  std::vector<std::string> names(256, ".notdef");
  if (encoding >= 0 && encoding < kLatinEncodingCount) {
    for (const auto& g : kLatinGlyphs) {
      int c = g.Codes[encoding];
      if (c >= 0 && c < 256) names[static_cast<size_t>(c)] = g.Name;
    }
    if (encoding == kWinAnsiEncoding) {
      names[kWinAnsiNoBreakSpace] = "space";
      names[kWinAnsiSoftHyphen] = "hyphen";
      // Runs after the two overrides above, so only codes still unnamed from 33 up become bullet;
      // codes below 33 stay .notdef.
      for (int c = kFirstBulletFallback; c < 256; ++c)
        if (names[static_cast<size_t>(c)] == ".notdef") names[static_cast<size_t>(c)] = "bullet";
    } else if (encoding == kMacRomanEncoding) {
      names[kMacRomanNoBreakSpace] = "space";
    }
  } else if (encoding == kSymbolEncoding || encoding == kZapfDingbatsEncoding) {
    const TPDFSymbolicGlyph* table = encoding == kSymbolEncoding ? kSymbolGlyphs : kZapfDingbatsGlyphs;
    // Entries with an empty name leave their code at .notdef.
    for (int i = 0; i < kSymbolicCodeCount; ++i)
      if (table[i].Name[0] != '\0') names[static_cast<size_t>(kSymbolicFirstCode + i)] = table[i].Name;
  }
  return names;
}

}  // namespace

std::string_view tessoran::StandardFontName(int index) {
  return index >= 0 && index < kStandardFontCount ? kBaseFonts[index] : std::string_view();
}

// Scans every list to its end without stopping at a match, so the last list holding the name wins;
// comparison is exact and case-sensitive, so "Arial,Bold" gives 5 (Helvetica-Bold) while "arial"
// gives -1.
int tessoran::FindStandardFont(std::string_view baseFont) {
  if (baseFont.empty()) return -1;
  int found = -1;
  for (int i = 0; i < kStandardFontCount; ++i) {
    // Whole entries only: a fragment such as "Bold" or an empty name names no font.
    std::string_view list = kNameLists[i];
    size_t start = 0;
    while (start < list.size()) {
      size_t star = list.find('*', start);
      if (star == std::string_view::npos) break;
      if (list.substr(start, star - start) == baseFont) {
        found = i;
        break;
      }
      start = star + 1;
    }
  }
  return found;
}

const TPDFStandardWidths& tessoran::StandardFontWidths(int index) {
  // Built once on first call; C++ initialises a function-local static only once, even when first
  // calls run concurrently.
  static const std::array<TPDFStandardWidths, kStandardFontCount> tables = [] {
    std::array<TPDFStandardWidths, kStandardFontCount> t;
    for (int i = 0; i < kStandardFontCount; ++i) t[static_cast<size_t>(i)] = BuildWidths(i);
    return t;
  }();
  // Returned for out-of-range indexes: FirstCode 0, LastCode -1, no widths.
  static const TPDFStandardWidths none;
  return index >= 0 && index < kStandardFontCount ? tables[static_cast<size_t>(index)] : none;
}

namespace {

// Position of a glyph in the Latin table, or -1.
int LatinGlyphIndex(std::string_view glyphName) {
  // Binary search: relies on kLatinGlyphs being sorted by Name in the byte order that
  // std::string_view::compare uses.
  int lo = 0, hi = kLatinGlyphCount - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int cmp = std::string_view(kLatinGlyphs[mid].Name).compare(glyphName);
    if (cmp == 0) return mid;
    if (cmp < 0)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return -1;
}

// The value of hexadecimal digits, or -1.
int64_t HexValue(std::string_view digits) {
  // Accepts only digits and uppercase A..F, so "uni00e9" fails; an empty string gives 0.
  int64_t v = 0;
  for (char c : digits) {
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

}  // namespace

int32_t tessoran::LatinGlyphWidth(int fontIndex, std::string_view glyphName) {
  if (fontIndex < 0 || fontIndex >= kLatinFontCount) return -1;
  const int g = LatinGlyphIndex(glyphName);
  return g >= 0 ? kLatinGlyphs[g].Widths[fontIndex] : -1;
}

char32_t tessoran::GlyphNameUnicode(std::string_view glyphName) {
  const int g = LatinGlyphIndex(glyphName);
  if (g >= 0) {
    // A glyph in the Latin table maps through its WinAnsi code first, and through its
    // PDFDocEncoding code only when it has no WinAnsi code; a table glyph with neither gives 0
    // without trying the uni forms.
    const int win = kLatinGlyphs[g].Codes[kWinAnsiEncoding];
    if (win >= 0) return Win1252ToUnicode(static_cast<unsigned char>(win));
    const int doc = kLatinGlyphs[g].Codes[kPDFDocEncoding];
    if (doc >= 0) {
      const std::u32string text = PDFTextToUnicode(std::string(1, static_cast<char>(doc)));
      // Accepted only when the one byte decodes to exactly one character.
      return text.size() == 1 ? text[0] : 0;
    }
    return 0;
  }
  // uniXXXX names one character of the Basic Multilingual Plane, uXXXX..uXXXXXX any.
  int64_t v = -1;
  // Only a 7-character "uni" name qualifies: "uni0041" gives 0x41.
  if (glyphName.size() == 7 && glyphName.substr(0, 3) == "uni") v = HexValue(glyphName.substr(3));
  // Names of 5 to 7 characters that start with u but not uni take 4 to 6 hex digits: "u1F600"
  // gives 0x1F600.
  if (glyphName.size() >= 5 && glyphName.size() <= 7 && glyphName[0] == 'u' && glyphName.substr(0, 3) != "uni")
    v = HexValue(glyphName.substr(1));
  // v is still -1 when neither form matched or a digit was invalid; control codes below 0x20,
  // surrogates and values past 0x10FFFF also give 0.
  if (v < 0x20 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  return static_cast<char32_t>(v);
}

int tessoran::EncodingByName(std::string_view name) {
  if (name == "StandardEncoding") return kStandardEncoding;
  if (name == "MacRomanEncoding") return kMacRomanEncoding;
  if (name == "WinAnsiEncoding") return kWinAnsiEncoding;
  if (name == "PDFDocEncoding") return kPDFDocEncoding;
  return -1;
}

const std::vector<std::string>& tessoran::StandardGlyphNames(int encoding) {
  // One table per encoding value 0..5, built once; any other encoding gets a shared all-.notdef
  // table.
  static const std::array<std::vector<std::string>, 6> tables = [] {
    std::array<std::vector<std::string>, 6> t;
    for (int e = 0; e < 6; ++e) t[static_cast<size_t>(e)] = BuildGlyphNames(e);
    return t;
  }();
  static const std::vector<std::string> none(256, ".notdef");
  return encoding >= 0 && encoding < 6 ? tables[static_cast<size_t>(encoding)] : none;
}

std::vector<std::string> tessoran::GlyphNamesWithDifferences(int encoding, const TPDFArray* differences) {
  // A copy of the cached table, so Differences never alter the shared one.
  std::vector<std::string> names = StandardGlyphNames(encoding);
  if (!differences) return names;
  int64_t code = 0;
  for (int i = 0; i < differences->Count(); ++i) {
    TPDFObject* item = differences->ItemResolved(i);
    if (!item) continue;
    if (item->Kind() == TPDFKind::Numeric) {
      double v = static_cast<TPDFNumeric*>(item)->Value;
      // A number sets the next code, truncated toward zero (65.7 gives 65, -0.5 gives 0); a value
      // at or below -1, at or above 256, or not finite parks the code at 256, so names are dropped
      // until the next number.
      code = std::isfinite(v) && v > -1 && v < 256 ? static_cast<int64_t>(v) : 256;
    } else if (item->Kind() == TPDFKind::Name) {
      if (code >= 0 && code < 256) names[static_cast<size_t>(code)] = static_cast<TPDFName*>(item)->Value;
      // Counting stops at 256: [254 /a /b /c] names codes 254 and 255 and drops /c without the
      // counter growing further; items that are neither numbers nor names are ignored.
      if (code < 256) ++code;
    }
  }
  return names;
}
