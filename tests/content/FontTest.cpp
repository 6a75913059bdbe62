/*
 * Tests TPDFFont built from the standard fonts and loaded from font dictionaries, checking the
 * dictionary it writes, its widths by code, its box, ascent and descent, and how text becomes
 * codes. TStore fakes the document's indirect objects by pointing the pool's lookup and new-object
 * callbacks at a map. As a result, InitStandard registers its dictionary in that map, and
 * LoadFromDictionary resolves its references from it. Further tests cover standard-name matching,
 * generated resource names, kerning pairs, changing the encoding, and the built-in glyph-name
 * tables with Differences applied.
 */
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>

#include "uPDFFont.h"
#include "uPDFResourceNames.h"
#include "uPDFStandardFonts.h"

using namespace tessoran;

namespace {

// A pool whose indirect objects live in a map, standing in for the document store.
struct TStore {
  // Its OnLookupIndirect and OnNewIndirect callbacks are set by the constructor to read and fill
  // Objects.
  TPDFStructure Pool;
  std::map<int32_t, TPDFObject*> Objects;
  // The number the next created object gets; a test can set it first, as the Helvetica test does
  // with 7.
  int32_t Next = 1;
  TStore() {
    // Resolves by object number only and ignores the generation; an unknown number yields nullptr,
    // which the unresolvable-reference case relies on.
    Pool.OnLookupIndirect = [this](TPDFIndRef*, int32_t num, int32_t) -> TPDFObject* {
      auto it = Objects.find(num);
      return it == Objects.end() ? nullptr : it->second;
    };
    // Gives each object the pool creates the next number with generation 0, stores it and holds
    // it, so InitStandard's dictionary becomes visible in Objects.
    Pool.OnNewIndirect = [this](void*, TPDFObject* obj, int32_t& num, int32_t& gen) {
      num = Next++;
      gen = 0;
      Objects[num] = obj;
      TPDFStructure::Hold(obj);
    };
  }
  // Parses text as object num and returns a reference to it.
  TPDFIndRef* Add(int32_t num, std::string_view text) {
    // A parse failure is reported, but the entry is still stored.
    TPDFObject* obj = Pool.Parse(text);
    EXPECT_NE(obj, nullptr) << text;
    Objects[num] = obj;
    TPDFStructure::Hold(obj);
    return Pool.NewReference(num, 0);
  }
  // Stores a stream made from the given bytes under num. The dictionary text is attached only if
  // it parses as a dictionary, and the same bytes are then set as the raw data.
  TPDFIndRef* AddStream(int32_t num, std::string_view dict, std::string data) {
    TPDFStream* s = Pool.NewStream(std::move(data));
    TPDFObject* d = Pool.Parse(dict);
    if (d && d->AsDictionary()) s->SetDictionary(d->AsDictionary());
    s->SetRawData(s->Data);
    Objects[num] = s;
    TPDFStructure::Hold(s);
    return Pool.NewReference(num, 0);
  }
};

// Next is set to 7 so the dictionary InitStandard creates becomes object 7. Its written text must
// match exactly, key order included, and the reference to it prints as "7 0 R". Code 160 measures
// 278, like the space, and the code range runs from 24 to 255.
TEST(StandardFont, HelveticaDictionaryAndIndirectObject) {
  TStore store;
  store.Next = 7;
  TPDFFont font(&store.Pool, "KavoF01234567");
  ASSERT_TRUE(font.InitStandard(4));
  EXPECT_EQ(font.Kind, kFontStandard);
  EXPECT_EQ(font.FontObjNum, 7);
  ASSERT_EQ(store.Objects[7], font.FontDictionary);
  EXPECT_EQ(font.FontDictionary->ToText(),
            "<<\n/Type /Font\n/Subtype /Type1\n/BaseFont /Helvetica\n/Encoding /WinAnsiEncoding\n>>\n");
  EXPECT_EQ(font.CharWidth(65), 667);
  EXPECT_EQ(font.CharWidth(160), 278);
  EXPECT_EQ(font.FirstCode, 24);
  EXPECT_EQ(font.LastCode, 255);
  TPDFIndRef* ref = font.NewReference();
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->ToText(), "7 0 R");
}

// Index 12 writes no /Encoding key. Code 32 measures 250, while codes 255 and 31 measure 0.
TEST(StandardFont, SymbolHasNoEncoding) {
  TStore store;
  TPDFFont font(&store.Pool, "F");
  ASSERT_TRUE(font.InitStandard(12));
  EXPECT_FALSE(font.FontDictionary->Contains("Encoding"));
  EXPECT_EQ(font.CharWidth(32), 250);
  EXPECT_EQ(font.CharWidth(255), 0);
  EXPECT_EQ(font.CharWidth(31), 0);
}

// Indices 14 and -1 are both refused: the kind stays kFontNotSet and no indirect object is
// created.
TEST(StandardFont, IndexOutsideTheTableIsRefused) {
  TStore store;
  TPDFFont font(&store.Pool, "F");
  EXPECT_FALSE(font.InitStandard(14));
  EXPECT_FALSE(font.InitStandard(-1));
  EXPECT_EQ(font.Kind, kFontNotSet);
  EXPECT_TRUE(store.Objects.empty());
}

// All 256 bytes go in. The result starts with the space, so every byte below 32 is dropped;
// together with the six bytes listed, that leaves 256 - 32 - 6 = 218 bytes.
TEST(StandardFont, EncodeTextDropsWhatTheFontCannotShow) {
  TStore store;
  TPDFFont font(&store.Pool, "F");
  font.InitStandard(4);
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  std::string shown = font.EncodeText(all);
  EXPECT_EQ(shown.find('\x17'), std::string::npos);  // 0..23 dropped
  EXPECT_EQ(shown.front(), ' ');
  for (unsigned char b : {127, 129, 141, 143, 144, 157}) EXPECT_EQ(shown.find(static_cast<char>(b)), std::string::npos);
  EXPECT_EQ(shown.size(), 256u - 32 - 6);
  // A dropped byte simply disappears, and its neighbours are kept.
  EXPECT_EQ(font.EncodeText("A\x01" "B"), "AB");
}

// Maps names, including alias spellings and -MT or comma-style suffixes, to a standard-font index,
// with -1 for no match. A subset prefix such as "ABCDEF+" is not matched here.
TEST(FontNames, RecognisedStandardNames) {
  const struct {
    const char* name;
    int index;
  } cases[] = {
      {"Helvetica", 4},       {"Arial", 4},          {"ArialMT", 4},          {"Arial,Bold", 5},
      {"Arial-BoldMT", 5},    {"CourierNewPSMT", 0}, {"Courier", 0},          {"TimesNewRoman", 8},
      {"Times-BoldItalic", 11}, {"Symbol", 12},      {"ZapfDingbats", 13},    {"Helvetica-Italic", 7},
      // Fragments of entries and empty names name no font.
      {"", -1},               {"Bold", -1},          {"MT", -1},              {"Arial*", -1},
      {"ABCDEF+Arial", -1},   {"Verdana", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(FindStandardFont(c.name), c.index) << c.name;
}

// Each call increments the counter, so two calls with the same second argument still give
// different names. A name is the prefix followed by eight lowercase hex digits, and
// GenerateResourceName builds the same shape from any prefix.
TEST(FontNames, GeneratedResourceNames) {
  int32_t counter = 0;
  std::string a = TPDFFont::NewResourceName(counter, 42);
  std::string b = TPDFFont::NewResourceName(counter, 42);
  EXPECT_EQ(counter, 2);
  EXPECT_TRUE(std::regex_match(a, std::regex("KavoF[0-9a-f]{8}"))) << a;
  EXPECT_NE(a, b);
  EXPECT_TRUE(std::regex_match(GenerateResourceName("KavoXO", "x"), std::regex("KavoXO[0-9a-f]{8}")));
}

// One row per font dictionary: what LoadFromDictionary makes of it.
TEST(LoadFont, SimpleFontDictionaries) {
  // For each row, the expected kind, the BaseFont as written in the dictionary (not the standard
  // name it maps to), one code's width and the ascent. With Widths and a descriptor present, the
  // dictionary's values win over the standard metrics. FirstChar 65.9 truncates to 65 and width
  // 500.7 to 500. Codes past a short Widths array take the average of its numbers, 500. FirstChar
  // 250 with six widths gives code 255 width 6, and a negative FirstChar leaves 'A' at 0.
  const struct {
    const char* label;
    const char* dict;
    int kind;
    const char* baseFont;
    unsigned char code;
    int width;
    int ascent;
  } cases[] = {
      {"Arial is Helvetica", "<< /Type /Font /Subtype /Type1 /BaseFont /Arial >>", kFontStandard, "Arial", 'A', 667, 718},
      // Without /Encoding its codes are StandardEncoding's, where 160 has no glyph.
      {"ArialMT too", "<< /Type /Font /Subtype /Type1 /BaseFont /ArialMT >>", kFontStandard, "ArialMT", 32, 278, 718},
      {"StandardEncoding widths by glyph name", "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", kFontStandard,
       "Helvetica", 39, 222, 718},
      {"Times-Roman", "<< /Subtype /Type1 /BaseFont /Times-Roman >>", kFontStandard, "Times-Roman", 'a', 444, 683},
      {"unknown Type 1", "<< /Subtype /Type1 /BaseFont /Frutiger >>", kFontType1, "Frutiger", 'A', 0, 0},
      {"no base font", "<< /Subtype /Type1 >>", kFontType1, "", 'A', 0, 0},
      {"fragment of a name", "<< /Subtype /Type1 /BaseFont /Bold >>", kFontType1, "Bold", 'A', 0, 0},
      {"descriptor wins over the name",
       "<< /Subtype /Type1 /BaseFont /Helvetica /FirstChar 65 /LastChar 66 /Widths [ 600 610 ] "
       "/FontDescriptor << /Ascent 700 /Descent -200 /FontBBox [ -10 -200 900 800 ] >> >>",
       kFontType1, "Helvetica", 'B', 610, 700},
      {"TrueType", "<< /Subtype /TrueType /BaseFont /Foo /FirstChar 32 /LastChar 34 /Widths [ 250 300 350 ] >>",
       kFontTrueType, "Foo", 34, 350, 0},
      {"TrueType with file",
       "<< /Subtype /TrueType /FirstChar 32 /LastChar 32 /Widths [ 250 ] /FontDescriptor << /FontFile2 1 0 R >> >>",
       kFontTrueTypeEmbedded, "", 32, 250, 0},
      {"Type 3", "<< /Subtype /Type3 /FirstChar 65 /LastChar 65 /Widths [ 7 ] >>", kFontType3, "", 'A', 7, 0},
      {"real numbers truncated", "<< /Subtype /TrueType /FirstChar 65.9 /LastChar 66.2 /Widths [ 500.7 ] >>",
       kFontTrueType, "", 'A', 500, 0},
      {"short Widths: the average for the rest", "<< /Subtype /TrueType /FirstChar 65 /LastChar 67 /Widths [ 500 /x ] >>",
       kFontTrueType, "", 'C', 500, 0},
      {"code range beyond one byte", "<< /Subtype /TrueType /FirstChar 250 /LastChar 99999999 /Widths [ 1 2 3 4 5 6 ] >>",
       kFontTrueType, "", 255, 6, 0},
      {"negative first code", "<< /Subtype /TrueType /FirstChar -5 /LastChar 70 /Widths [ 1 2 3 ] >>",
       kFontTrueType, "", 'A', 0, 0},
      {"standard with Widths at FirstChar",
       "<< /Subtype /Type1 /BaseFont /Helvetica /FirstChar 66 /LastChar 66 /Widths [ 999 ] >>", kFontStandard,
       "Helvetica", 'B', 999, 718},
  };
  // Each row gets a fresh store, so object 5 holds only that row's dictionary, and FontObjNum must
  // be 5.
  for (const auto& c : cases) {
    TStore store;
    TPDFIndRef* ref = store.Add(5, c.dict);
    TPDFFont font(&store.Pool, "F0");
    ASSERT_TRUE(font.LoadFromDictionary(ref)) << c.label;
    EXPECT_EQ(font.Kind, c.kind) << c.label;
    EXPECT_EQ(font.BaseFont, c.baseFont) << c.label;
    EXPECT_EQ(font.CharWidth(c.code), c.width) << c.label;
    EXPECT_EQ(font.Ascent, c.ascent) << c.label;
    EXPECT_EQ(font.FontObjNum, 5) << c.label;
  }
}

// Widths covers only code 66, so code 65 keeps the built-in 667 and the box top stays the built-in
// 931.
TEST(LoadFont, StandardWithWidthsKeepsBuiltInWidthsElsewhere) {
  TStore store;
  TPDFFont font(&store.Pool, "F0");
  font.LoadFromDictionary(store.Add(1, "<< /Subtype /Type1 /BaseFont /Helvetica /FirstChar 66 /LastChar 66 /Widths [ 999 ] >>"));
  EXPECT_EQ(font.CharWidth('A'), 667);
  EXPECT_EQ(font.CharWidth('B'), 999);
  EXPECT_EQ(font.BoxTop, 931);
}

// The descriptor reference is resolved during loading. Object 2, added afterwards, changes nothing
// until the font is loaded again through a new reference to object 1. The second load reads the
// metrics, and the /FontFile2 key makes the font embedded.
TEST(LoadFont, DescriptorMetrics) {
  TStore store;
  TPDFFont font(&store.Pool, "F0");
  font.LoadFromDictionary(store.Add(
      1, "<< /Subtype /TrueType /FontDescriptor 2 0 R >>"));
  store.Add(2, "<< /Ascent 905 /Descent -212 /FontBBox [ -665 -325 2000 1040 ] /FontFile2 3 0 R >>");
  // Loaded before the descriptor existed: nothing read.
  EXPECT_EQ(font.Ascent, 0);
  font.LoadFromDictionary(store.Pool.NewReference(1, 0));
  EXPECT_EQ(font.Kind, kFontTrueTypeEmbedded);
  EXPECT_EQ(std::vector<int>({font.Ascent, font.Descent, font.BoxLeft, font.BoxBottom, font.BoxRight, font.BoxTop}),
            std::vector<int>({905, -212, -665, -325, 2000, 1040}));
}

// A FontBBox with three numbers is not read, so the box stays 0. A name as Ascent leaves the
// ascent at 0.
TEST(LoadFont, BoxWithWrongCountIsIgnored) {
  TStore store;
  TPDFFont font(&store.Pool, "F0");
  font.LoadFromDictionary(store.Add(1, "<< /Subtype /TrueType /FontDescriptor << /FontBBox [ 1 2 3 ] /Ascent /x >> >>"));
  EXPECT_EQ(font.BoxTop, 0);
  EXPECT_EQ(font.Ascent, 0);
}

// Each round starts from a font that InitStandard already set up. A failed load resets it: the
// kind goes back to kFontNotSet, and widths and box read 0. Adding object 9 again each round
// replaces the earlier entry.
TEST(LoadFont, NotAFontDictionary) {
  TStore store;
  for (const char* text : {"42", "[ 1 2 ]", "/Name"}) {
    TPDFFont font(&store.Pool, "F0");
    font.InitStandard(4);
    EXPECT_FALSE(font.LoadFromDictionary(store.Add(9, text))) << text;
    EXPECT_EQ(font.Kind, kFontNotSet);
    EXPECT_EQ(font.CharWidth('A'), 0);
    EXPECT_EQ(font.BoxTop, 0);
  }
  TPDFFont font(&store.Pool, "F0");
  // Both an unresolvable reference and a null pointer are refused with false.
  EXPECT_FALSE(font.LoadFromDictionary(store.Pool.NewReference(99, 0)));  // unresolvable
  EXPECT_FALSE(font.LoadFromDictionary(nullptr));
}

// The ToUnicode CMap maps codes to Unicode, and EncodeText uses it in reverse. The range <0010>
// <0012> <0061> gives a, b and c codes 0x10 to 0x12, and the array form gives x code 0x20 and y
// code 0x21. In W, "3 [ 555 444 ]" covers codes 3 and 4, "16 18 333" covers 16 to 18, and "32 [
// 111 ]" covers 32. FirstCode and LastCode are therefore 3 and 32.
TEST(LoadFont, CompositeWithWidthsAndToUnicode) {
  TStore store;
  store.AddStream(3, "<< >>",
                  "/CIDInit /ProcSet findresource begin\n1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
                  "2 beginbfchar\n<0003> <0041>\n<0004> <0042>\nendbfchar\n"
                  "1 beginbfchar\n<0005> <0041>\nendbfchar\n"
                  "2 beginbfrange\n<0010> <0012> <0061>\n<0020> <0021> [<0078> <0079>]\nendbfrange\nend\n");
  store.Add(2, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Foo /DW 800 /W [ 3 [ 555 444 ] 16 18 333 32 [ 111 ] ] >>");
  TPDFFont font(&store.Pool, "F0");
  ASSERT_TRUE(font.LoadFromDictionary(
      store.Add(1, "<< /Type /Font /Subtype /Type0 /BaseFont /Foo /DescendantFonts [ 2 0 R ] /ToUnicode 3 0 R >>")));
  EXPECT_EQ(font.Kind, kFontCIDType2);
  // FontDictionary is the descendant (object 2), while TopDictionary is the Type0 dictionary
  // (object 1).
  EXPECT_EQ(font.FontDictionary, store.Objects[2]);
  EXPECT_EQ(font.TopDictionary, store.Objects[1]);
  EXPECT_EQ(font.FirstCode, 3);
  EXPECT_EQ(font.LastCode, 32);
  // U+0041 -> code 0003 (the first entry wins over 0005).
  EXPECT_EQ(font.EncodeText("A"), std::string("\0\3", 2));
  EXPECT_EQ(font.EncodeText("AbzB"), std::string("\0\3\0\x11\0\4", 6));  // z has no entry
  EXPECT_EQ(font.EncodeText("y"), std::string("\0\x21", 2));
  EXPECT_EQ(font.CharWidth('A'), 555);
  EXPECT_EQ(font.CharWidth('B'), 444);
  // CharWidth takes the character here and measures its code: 'a' maps to code 0x10, which is 16,
  // and "16 18 333" gives it 333.
  EXPECT_EQ(font.CharWidth('a'), 333);
  EXPECT_EQ(font.CharWidth('x'), 111);
  EXPECT_EQ(font.CharWidth('y'), 800);  // code 0x21 not in W: DW
  EXPECT_EQ(font.CharWidth('z'), 0);    // not shown at all
}

// Without ToUnicode, each character's value is written as its own two-byte code, high byte first.
// W gives code 65 the width 700, and any other code falls back to 1000 because there is no DW.
TEST(LoadFont, CompositeWithoutToUnicodeShowsTwoByteCodes) {
  TStore store;
  TPDFFont font(&store.Pool, "F0");
  font.LoadFromDictionary(store.Add(
      1, "<< /Subtype /Type0 /DescendantFonts [ << /Subtype /CIDFontType0 /W [ 65 65 700 ] >> ] >>"));
  EXPECT_EQ(font.Kind, kFontCIDType0);
  EXPECT_EQ(font.EncodeText("AB"), std::string("\0A\0B", 4));
  EXPECT_EQ(font.CharWidth('A'), 700);
  EXPECT_EQ(font.CharWidth('B'), 1000);  // no DW: 1000
}

// The range 0 to 2000000000 must not allocate one entry per code: Widths keeps at most 65536
// entries, and code 65 still gets 500. The negative range and the start at 70000 must not break
// the reading.
TEST(LoadFont, HostileCompositeWidthsStayBounded) {
  TStore store;
  TPDFFont font(&store.Pool, "F0");
  font.LoadFromDictionary(store.Add(
      1, "<< /Subtype /Type0 /DescendantFonts [ << /Subtype /CIDFontType2 /W [ 0 2000000000 500 -7 -1 9 70000 [ 1 ] ] >> ] >>"));
  EXPECT_LE(font.Widths.size(), 65536u);
  EXPECT_EQ(font.CharWidth('A'), 500);
  // A malformed group ends the reading; what was read stays.
  font.LoadFromDictionary(store.Add(2, "<< /Subtype /Type0 /DescendantFonts [ << /Subtype /CIDFontType2 /W [ 65 [ 300 ] /x 1 2 ] >> ] >>"));
  // The second load replaces the first load's widths: 'A' now measures 300.
  EXPECT_EQ(font.CharWidth('A'), 300);
}

// Kerning works with a null pool. A pair is ordered, so (V, A) is not (A, V), and setting a pair
// again replaces its value.
TEST(Font, KerningPairs) {
  TPDFFont font(nullptr, "F");
  EXPECT_FALSE(font.HasKerning());
  EXPECT_EQ(font.GetKerning('A', 'V'), 0);
  font.SetKerning('A', 'V', -80);
  font.SetKerning('T', 'o', -40);
  font.SetKerning('A', 'V', -90);
  EXPECT_EQ(font.GetKerning('A', 'V'), -90);
  EXPECT_EQ(font.GetKerning('T', 'o'), -40);
  EXPECT_EQ(font.GetKerning('V', 'A'), 0);
  EXPECT_TRUE(font.HasKerning());
}

// InitStandard(8) writes four keys, /Encoding among them. A new name replaces the value and keeps
// the count at 4, and an empty name removes the key.
TEST(Font, SetEncoding) {
  TStore store;
  TPDFFont font(&store.Pool, "F");
  font.InitStandard(8);
  font.SetEncoding("MacRomanEncoding");
  EXPECT_EQ(font.FontDictionary->GetText("Encoding"), "MacRomanEncoding");
  EXPECT_EQ(font.FontDictionary->Count(), 4);
  font.SetEncoding("");
  EXPECT_FALSE(font.FontDictionary->Contains("Encoding"));
}

// Each table has one glyph name per code. An encoding index not in the list, such as 6, gives
// .notdef everywhere.
TEST(GlyphNames, StandardEncodingTables) {
  const struct {
    int encoding;
    int code;
    const char* name;
  } cases[] = {
      {kWinAnsiEncoding, 65, "A"},          {kWinAnsiEncoding, 128, "Euro"},     {kWinAnsiEncoding, 160, "space"},
      {kWinAnsiEncoding, 173, "hyphen"},    {kWinAnsiEncoding, 127, "bullet"},   {kWinAnsiEncoding, 129, "bullet"},
      {kWinAnsiEncoding, 32, "space"},      {kWinAnsiEncoding, 31, ".notdef"},   {kStandardEncoding, 39, "quoteright"},
      {kStandardEncoding, 127, ".notdef"},  {kMacRomanEncoding, 202, "space"},   {kMacRomanEncoding, 219, "currency"},
      {kPDFDocEncoding, 160, "Euro"},       {kPDFDocEncoding, 173, ".notdef"},   {kSymbolEncoding, 97, "alpha"},
      {kSymbolEncoding, 240, ".notdef"},    {kZapfDingbatsEncoding, 33, "a1"},   {kZapfDingbatsEncoding, 255, ".notdef"},
      {6, 65, ".notdef"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StandardGlyphNames(c.encoding)[static_cast<size_t>(c.code)], c.name) << c.encoding << " " << c.code;
}

// Differences works as follows: a number sets the current code, and each name after it takes that
// code and advances it by one. So 65 /Aring /Bee sets 65 and 66 while 67 keeps C from the base
// table, and 254 /thorn /ydieresis sets 254 and 255. /beyond would land on 256, and codes -3 and
// 300 are out of range; none of them grows the table past 256 entries.
TEST(GlyphNames, DifferencesOverATable) {
  TPDFStructure pool;
  TPDFObject* diff = pool.Parse("[ 65 /Aring /Bee 254 /thorn /ydieresis /beyond -3 /neg 300 /far ]");
  auto names = GlyphNamesWithDifferences(kWinAnsiEncoding, diff->AsArray());
  EXPECT_EQ(names[65], "Aring");
  EXPECT_EQ(names[66], "Bee");
  EXPECT_EQ(names[67], "C");
  EXPECT_EQ(names[254], "thorn");
  EXPECT_EQ(names[255], "ydieresis");
  EXPECT_EQ(names.size(), 256u);
}

}  // namespace

namespace {

// EncodeUnicode returns false as soon as any character has no code, so "0123" fails on '3' even
// though 0 to 2 have codes. StandardEncoding puts U+2019 at 0x27 and U+201C at 0xAA. A TrueType
// font reaches U+0416 through the uni0416 name, while a standard font cannot. The embedded subset
// only encodes codes 48 to 50, the ones its Widths array covers.
TEST(LoadFont, TextInTheFontsOwnEncoding) {
  const struct {
    const char* label;
    const char* dict;
    std::u32string text;
    bool encoded;
    std::string codes;
  } cases[] = {
      {"WinAnsiEncoding", "<< /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>", U"Zo\u00EB \u20AC", true,
       "Zo\xEB \x80"},
      {"Type 1 without Encoding: StandardEncoding", "<< /Subtype /Type1 /BaseFont /Helvetica >>", U"a\u2019b\u201C", true,
       "a\x27" "b\xAA"},
      {"StandardEncoding has no accented letters", "<< /Subtype /Type1 /BaseFont /Helvetica >>", U"Zo\u00EB", false, ""},
      {"MacRomanEncoding", "<< /Subtype /Type1 /BaseFont /Times-Roman /Encoding /MacRomanEncoding >>", U"\u00E9\u2026", true,
       "\x8E\xC9"},
      {"Differences by glyph name", "<< /Subtype /TrueType /BaseFont /Arial /FirstChar 128 /LastChar 129 /Widths [ 600 700 ] "
       "/Encoding << /Differences [ 128 /Euro /uni0416 ] >> >>", U"\u20AC\u0416 A", true, "\x80\x81 A"},
      {"a standard font has no glyph for a uniXXXX name",
       "<< /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Differences [ 128 /uni0416 ] >> >>", U"\u0416", false, ""},
      {"symbolic font without Encoding keeps Windows-1252 codes",
       "<< /Subtype /TrueType /FirstChar 65 /LastChar 65 /Widths [ 500 ] /FontDescriptor << /Flags 4 >> >>", U"A", true, "A"},
      {"embedded subset: only the codes it gives widths for",
       "<< /Subtype /TrueType /BaseFont /ABCDEF+Foo /FirstChar 48 /LastChar 50 /Widths [ 500 500 500 ] "
       "/FontDescriptor << /Flags 32 /FontFile2 9 0 R >> >>", U"0123", false, ""},
  };
  // The codes are compared only when encoding succeeds; after a failure their content is not
  // checked.
  for (const auto& c : cases) {
    TStore store;
    TPDFFont font(&store.Pool, "F0");
    ASSERT_TRUE(font.LoadFromDictionary(store.Add(5, c.dict))) << c.label;
    std::string codes;
    EXPECT_EQ(font.EncodeUnicode(c.text, codes), c.encoded) << c.label;
    if (c.encoded) {
      EXPECT_EQ(codes, c.codes) << c.label;
    }
  }
}

// Covers codes outside the Widths range. These take the descriptor's MissingWidth when one is
// given, or else the standard base font's own width, as with 'W' in Helvetica at 944. A subset
// prefix before '+' is set aside to find that standard font, so '2' measures 556. Otherwise they
// take the average of the given widths: (400 + 600) / 2 = 500.
TEST(LoadFont, WidthsTheDictionaryLeavesOut) {
  const struct {
    const char* label;
    const char* dict;
    unsigned char code;
    int32_t width;
  } cases[] = {
      {"given width", "<< /Subtype /TrueType /FirstChar 48 /LastChar 48 /Widths [ 556 ] /FontDescriptor << /MissingWidth 333 >> >>",
       '0', 556},
      {"MissingWidth", "<< /Subtype /TrueType /FirstChar 48 /LastChar 48 /Widths [ 556 ] /FontDescriptor << /MissingWidth 333 >> >>",
       '2', 333},
      {"standard base font's metrics", "<< /Subtype /Type1 /BaseFont /Helvetica /FirstChar 48 /LastChar 48 /Widths [ 600 ] "
       "/FontDescriptor << /Flags 32 >> >>", 'W', 944},
      {"subset of a standard font", "<< /Subtype /TrueType /BaseFont /ABCDEF+Arial /FirstChar 48 /LastChar 48 /Widths [ 600 ] >>",
       '2', 556},
      {"average of the given widths", "<< /Subtype /TrueType /BaseFont /Foo /FirstChar 48 /LastChar 49 /Widths [ 400 600 ] >>",
       '2', 500},
  };
  for (const auto& c : cases) {
    TStore store;
    TPDFFont font(&store.Pool, "F0");
    ASSERT_TRUE(font.LoadFromDictionary(store.Add(5, c.dict))) << c.label;
    EXPECT_EQ(font.CharWidth(c.code), c.width) << c.label;
  }
}

}  // namespace
