// The 14 standard Type 1 fonts: their names, the name lists that recognise them in documents,
// their built-in width tables by code, and the glyph-name tables of the standard encodings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "uPDFFontData.h"

class TPDFArray;

namespace tessoran {

// BaseFont name of a standard font index 0..13; empty for other indexes.
std::string_view StandardFontName(int index);

// The standard font index whose name list holds baseFont as a whole entry, the last such list
// when several do; -1 when none does.
int FindStandardFont(std::string_view baseFont);

}  // namespace tessoran

// Code range and widths of a standard font as set up by TPDFFont: codes 24..255 in
// WinAnsiEncoding for the Latin fonts, 32..254 in the built-in encoding for Symbol and
// ZapfDingbats. Empty for other indexes.
struct TPDFStandardWidths {
  int32_t FirstCode = 0;
  int32_t LastCode = -1;
  std::vector<int32_t> Widths;
};

namespace tessoran {

const TPDFStandardWidths& StandardFontWidths(int index);

// Width of a Latin glyph by name in Latin font 0..11; -1 when the glyph is not in the table.
int32_t LatinGlyphWidth(int fontIndex, std::string_view glyphName);

// 256 glyph names of an encoding (TPDFStandardEncoding), ".notdef" where the encoding has no
// glyph. Built once.
const std::vector<std::string>& StandardGlyphNames(int encoding);

// The table of an encoding with a Differences array applied over it: a number sets the next
// code, each name fills the next code. Codes outside 0..255 are skipped.
std::vector<std::string> GlyphNamesWithDifferences(int encoding, const TPDFArray* differences);

// The character a glyph name stands for: a glyph of the Latin character set, or a name
// "uniXXXX" or "uXXXX" to "uXXXXXX" (Adobe Glyph List naming); 0 when unknown.
char32_t GlyphNameUnicode(std::string_view glyphName);

// The encoding (TPDFStandardEncoding) an /Encoding or /BaseEncoding name stands for; -1 for
// other names.
int EncodingByName(std::string_view name);

}  // namespace tessoran
