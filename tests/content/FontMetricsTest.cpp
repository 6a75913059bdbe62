// The compiled standard-font tables against the published metrics they were made from.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "uPDFFont.h"
#include "uPDFFontData.h"
#include "uPDFStandardFonts.h"

namespace {

// Base font names by standard-font index, the same index that InitStandard and the compiled tables
// use. This order fixes which index is which: 4 is Helvetica, 8 Times-Roman, 12 Symbol and 13
// ZapfDingbats, as the later tests assume.
const char* const kBaseFonts[kStandardFontCount] = {
    "Courier",     "Courier-Bold", "Courier-BoldOblique", "Courier-Oblique", "Helvetica",
    "Helvetica-Bold", "Helvetica-BoldOblique", "Helvetica-Oblique", "Times-Roman", "Times-Bold",
    "Times-Italic", "Times-BoldItalic", "Symbol",          "ZapfDingbats"};

// The folder is fixed when the tests are compiled, through TESSORAN_FONT_DATA_DIR.
std::filesystem::path FontDataDir() { return TESSORAN_FONT_DATA_DIR; }

// Skips the test instead of failing it when latin-glyphs.tsv is missing. GTEST_SKIP returns from
// the enclosing function, so the macro must be used in the test body itself. The do-while(0)
// wrapper makes it act as one statement after an if.
#define REQUIRE_FONT_DATA()                                                                         \
  do {                                                                                              \
    if (!std::filesystem::exists(FontDataDir() / "latin-glyphs.tsv"))                               \
      GTEST_SKIP() << "font data folder " << FontDataDir() << " not found; skipped";               \
  } while (0)

// Drops the first line as a header, then splits each following line on tabs. An empty line gives a
// row with no cells, and two adjacent tabs give an empty cell between them.
std::vector<std::vector<std::string>> ReadTsv(const std::filesystem::path& p) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(testsupport::ReadFileBytes(p));
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream ls(line);
    while (std::getline(ls, cell, '\t')) cells.push_back(cell);
    // getline finds no final cell after a trailing tab, so one is added to keep the column count;
    // for example, "a\tb\t" gives a, b and an empty cell.
    if (!line.empty() && line.back() == '\t') cells.emplace_back();
    rows.push_back(cells);
  }
  return rows;
}

// An AFM file's character metrics: width by glyph name and by code (encoded glyphs only).
struct TAfm {
  // Holds every character line's width by name, whether or not the glyph has a code.
  std::map<std::string, int> ByName;
  // Holds only glyphs with a code of 0 or more, so unencoded glyphs (code -1 in AFM files) stay
  // out.
  std::map<int, int> ByCode;
};

TAfm ReadAfm(const std::string& font) {
  TAfm afm;
  std::istringstream in(testsupport::ReadFileBytes(FontDataDir() / "afm" / (font + ".afm")));
  std::string line;
  while (std::getline(in, line)) {
    // Only lines starting with "C " hold character metrics; rfind with position 0 is a starts-with
    // test.
    if (line.rfind("C ", 0) != 0) continue;
    // width stays -1 if a line has no WX field.
    int code = 0, width = -1;
    std::string name;
    std::istringstream fields(line);
    std::string field;
    // Fields are separated by semicolons, each a key followed by its value. For example, "C 65 ;
    // WX 667 ; N A" gives code 65, width 667 and name A. Other keys, such as B, are read and
    // ignored, and >> skips the leading space.
    while (std::getline(fields, field, ';')) {
      std::istringstream f(field);
      std::string key;
      f >> key;
      if (key == "C") f >> code;
      if (key == "WX") f >> width;
      if (key == "N") f >> name;
    }
    // A later line with the same name or code overwrites the earlier one.
    afm.ByName[name] = width;
    if (code >= 0) afm.ByCode[code] = width;
  }
  return afm;
}

// For each Latin font, every glyph in kLatinGlyphs must appear in that font's AFM file with the
// same width. The non-empty check stops early when the AFM file yielded no character lines,
// instead of reporting every glyph as missing.
TEST(StandardFontData, LatinWidthsEqualTheAfmFiles) {
  REQUIRE_FONT_DATA();
  for (int f = 0; f < kLatinFontCount; ++f) {
    TAfm afm = ReadAfm(kBaseFonts[f]);
    ASSERT_FALSE(afm.ByName.empty()) << kBaseFonts[f];
    for (const TPDFLatinGlyph& g : kLatinGlyphs) {
      auto it = afm.ByName.find(g.Name);
      ASSERT_NE(it, afm.ByName.end()) << kBaseFonts[f] << " lacks " << g.Name;
      EXPECT_EQ(g.Widths[f], it->second) << kBaseFonts[f] << " " << g.Name;
    }
  }
}

// The symbolic tables are indexed by code minus kSymbolicFirstCode. A code the AFM file does not
// encode must have width 0, and glyphs counts the codes with a positive width.
TEST(StandardFontData, SymbolicWidthsEqualTheAfmFiles) {
  REQUIRE_FONT_DATA();
  for (int f : {kSymbolFontIndex, kZapfDingbatsFontIndex}) {
    TAfm afm = ReadAfm(kBaseFonts[f]);
    const TPDFSymbolicGlyph* table = f == kSymbolFontIndex ? kSymbolGlyphs : kZapfDingbatsGlyphs;
    int glyphs = 0;
    for (int code = kSymbolicFirstCode; code <= kSymbolicLastCode; ++code) {
      auto it = afm.ByCode.find(code);
      int expected = it == afm.ByCode.end() ? 0 : it->second;
      EXPECT_EQ(table[code - kSymbolicFirstCode].Width, expected) << kBaseFonts[f] << " code " << code;
      glyphs += expected > 0;
    }
    EXPECT_EQ(glyphs, f == kSymbolFontIndex ? 189 : 202);
  }
}

// Compares the compiled tables with the data files cell by cell. In latin-glyphs.tsv each row has
// 17 cells: the glyph name, then the codes per encoding starting at cell 1, then the widths per
// Latin font starting at cell 5. An empty code cell must match -1, meaning no code in that
// encoding.
TEST(StandardFontData, TablesEqualTheDataFiles) {
  REQUIRE_FONT_DATA();
  auto latin = ReadTsv(FontDataDir() / "latin-glyphs.tsv");
  ASSERT_EQ(latin.size(), static_cast<size_t>(kLatinGlyphCount));
  for (int g = 0; g < kLatinGlyphCount; ++g) {
    const auto& row = latin[static_cast<size_t>(g)];
    ASSERT_EQ(row.size(), 17u);
    EXPECT_EQ(row[0], kLatinGlyphs[g].Name);
    for (int e = 0; e < kLatinEncodingCount; ++e)
      EXPECT_EQ(row[1 + e].empty() ? -1 : std::stoi(row[1 + e]), kLatinGlyphs[g].Codes[e]) << row[0];
    for (int f = 0; f < kLatinFontCount; ++f) EXPECT_EQ(std::stoi(row[5 + f]), kLatinGlyphs[g].Widths[f]) << row[0];
  }
  // Symbolic rows hold the code label, the width and an optional glyph name; a row with only two
  // cells must match an empty name.
  for (auto [file, table] : {std::pair{"symbol-widths.tsv", kSymbolGlyphs}, std::pair{"zapfdingbats-widths.tsv", kZapfDingbatsGlyphs}}) {
    auto rows = ReadTsv(FontDataDir() / file);
    ASSERT_EQ(rows.size(), static_cast<size_t>(kSymbolicCodeCount));
    for (int i = 0; i < kSymbolicCodeCount; ++i) {
      EXPECT_EQ(std::stoi(rows[i][1]), table[i].Width) << file << " " << rows[i][0];
      EXPECT_EQ(rows[i].size() > 2 ? rows[i][2] : "", table[i].Name) << file << " " << rows[i][0];
    }
  }
  // Only rows of font-metrics.tsv whose third cell is "required" are checked. Cell 0 gives the
  // index, cell 1 the base font, and cells 4 to 9 the box, ascent and descent. The number of such
  // rows must equal kStandardFontCount.
  int required = 0;
  for (const auto& row : ReadTsv(FontDataDir() / "font-metrics.tsv")) {
    if (row[2] != "required") continue;
    int i = std::stoi(row[0]);
    const TPDFStandardFontMetrics& m = kStandardFontMetrics[i];
    EXPECT_EQ(row[1], kBaseFonts[i]);
    EXPECT_EQ(std::vector<int>({m.BoxLeft, m.BoxBottom, m.BoxRight, m.BoxTop, m.Ascent, m.Descent}),
              std::vector<int>({std::stoi(row[4]), std::stoi(row[5]), std::stoi(row[6]), std::stoi(row[7]),
                                std::stoi(row[8]), std::stoi(row[9])}))
        << row[1];
    ++required;
  }
  EXPECT_EQ(required, kStandardFontCount);
}

// Every glyph a standard font shows through WinAnsiEncoding measures its published width.
TEST(StandardFontData, InitStandardWidthsFollowWinAnsiCodes) {
  // A fresh font is built for each Latin index on one shared pool.
  TPDFStructure pool;
  for (int f = 0; f < kLatinFontCount; ++f) {
    TPDFFont font(&pool, "F");
    ASSERT_TRUE(font.InitStandard(f));
    int shown = 0;
    for (const TPDFLatinGlyph& g : kLatinGlyphs) {
      // Glyphs with no WinAnsiEncoding code (negative) are skipped; all the others are measured at
      // their code.
      int code = g.Codes[kWinAnsiEncoding];
      if (code < 0) continue;
      EXPECT_EQ(font.CharWidth(static_cast<unsigned char>(code)), g.Widths[f]) << kBaseFonts[f] << " " << g.Name;
      ++shown;
    }
    EXPECT_EQ(shown, 216);
    // Code 160 must measure like the space.
    EXPECT_EQ(font.CharWidth(160), font.CharWidth(' '));
    EXPECT_EQ(font.CharWidth(173), font.CharWidth('-'));  // soft hyphen shows the hyphen
    // These codes must measure 0.
    for (int code : {24, 31, 127, 129, 141, 143, 144, 157}) EXPECT_EQ(font.CharWidth(code), 0) << code;
  }
}

// The telling values, one row per font and code.
TEST(StandardFontData, TellingValues) {
  // Rows are font index, code and expected width. Indices 0 to 3, 4 to 7 and 8 to 11 form three
  // families that share one space width each: 600, 278 and 250. For Symbol, codes 240 and 255
  // measure 0.
  const struct {
    int font;
    unsigned char code;
    int width;
  } cases[] = {
      {0, ' ', 600},  {1, ' ', 600},  {2, ' ', 600},  {3, ' ', 600},  {4, ' ', 278},  {5, ' ', 278},
      {6, ' ', 278},  {7, ' ', 278},  {8, ' ', 250},  {9, ' ', 250},  {10, ' ', 250}, {11, ' ', 250},
      {4, 'A', 667},  {5, 'A', 722},  {8, 'A', 722},  {10, 'A', 611}, {4, 'a', 556},  {8, 'a', 444},
      {4, 128, 556},  {8, 128, 500},  {0, 128, 600},  {12, 32, 250},  {13, 32, 278},  {12, 255, 0},
      {12, 160, 750}, {13, 128, 390}, {12, 240, 0},
  };
  TPDFStructure pool;
  for (const auto& c : cases) {
    TPDFFont font(&pool, "F");
    ASSERT_TRUE(font.InitStandard(c.font));
    EXPECT_EQ(font.CharWidth(c.code), c.width) << "font " << c.font << " code " << int(c.code);
  }
}

// Each row gives a font index with its expected box, ascent and descent; the last two rows carry
// the same numbers.
TEST(StandardFontData, FontBoxesAscentAndDescent) {
  const struct {
    int font;
    int left, bottom, right, top, ascent, descent;
  } cases[] = {
      {0, -28, -250, 628, 805, 629, -157},    {1, -113, -250, 749, 801, 626, -142},
      {2, -56, -250, 868, 801, 626, -142},    {3, -28, -250, 742, 805, 629, -157},
      {4, -166, -225, 1000, 931, 718, -207},  {5, -170, -228, 1003, 962, 718, -207},
      {6, -174, -228, 1114, 962, 718, -207},  {7, -170, -225, 1116, 931, 718, -207},
      {8, -168, -218, 1000, 898, 683, -217},  {9, -168, -218, 1000, 935, 676, -205},
      {10, -169, -217, 1010, 883, 683, -205}, {11, -200, -218, 996, 921, 699, -205},
      {12, -180, -293, 1090, 1010, 699, -205}, {13, -180, -293, 1090, 1010, 699, -205},
  };
  TPDFStructure pool;
  for (const auto& c : cases) {
    TPDFFont font(&pool, "F");
    ASSERT_TRUE(font.InitStandard(c.font));
    // Comparing two vectors prints all six values when any of them differ, not just the first.
    EXPECT_EQ(std::vector<int>({font.BoxLeft, font.BoxBottom, font.BoxRight, font.BoxTop, font.Ascent, font.Descent}),
              std::vector<int>({c.left, c.bottom, c.right, c.top, c.ascent, c.descent}))
        << font.BaseFont;
    // BaseFont must be the name from kBaseFonts, so the font must carry its standard name and no
    // alias.
    EXPECT_EQ(font.BaseFont, kBaseFonts[c.font]);
  }
}

}  // namespace
