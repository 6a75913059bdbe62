// Form-field queries of the library object: index checks (list and sub-field indexes), the
// page search and tab order, unit and origin conversion, and the readers over a small form.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../forms/FormFixture.h"
#include "TTessoran.h"

namespace {

// Entries: 1 "name" (text, /P page 1), 2 "r" (radio group A/Off/B, widgets on page 2),
// 3 "c" (check box), 4 "cmyk" (text without /P, third on page 2), 5 "parent" (text with one
// widget kid), 6 "parent." (that widget).
std::string SampleForm() {
  // Entries follow /Fields: 10, 12, 15, 16 and 17, with 17's kid 18 right after it as entry 6. The
  // radio kids 13 and 14 are not entries.
  formfixture::TFormSpec recipe;
  recipe.Fields = "[10 0 R 12 0 R 15 0 R 16 0 R 17 0 R]";
  recipe.AcroFormExtra = "/DR << /Font << /Helv 20 0 R >> >>";
  // Page 1 holds entries 1 and 3; page 2 holds the two radio kids and entry 4.
  recipe.PageAnnots = {"[10 0 R 15 0 R]", "[13 0 R 14 0 R 16 0 R]"};
  recipe.Objects = {
      {10, "<< /Type /Annot /Subtype /Widget /T (name) /FT /Tx /P 3 0 R /Rect [100 700 300 720] /Q 1 "
           "/MaxLen 10 /TU (desc\\200) /DA (/Helv 12 Tf 1 0 0 rg) /F 4 /V (Hello) /Ff 12288 "
           "/BS << /W 2 /S /D /D [3 1] >> /MK << /BC [0 0 1] /BG [1 1 0] /R 90 >> "
           "/AA << /K << /S /JavaScript /JS (check\\(\\)) >> >> /A << /S /URI /URI (https://example.org) >> >>"},
      {12, "<< /T (r) /FT /Btn /Ff 49152 /V /B /Kids [13 0 R 14 0 R] /DA (/Helv 0 Tf 0 g) >>"},
      {13, "<< /Subtype /Widget /Parent 12 0 R /Rect [10 10 20 20] /AP << /N << /A 1 /Off 2 >> >> /F 4 >>"},
      {14, "<< /Subtype /Widget /Parent 12 0 R /Rect [30 10 40 20] /AP << /N << /B 1 /Off 2 >> >> /F 6 >>"},
      {15, "<< /Subtype /Widget /T (c) /FT /Btn /P 3 0 R /V /Yes /AP << /N << /Yes 1 /Off 2 >> >> /Rect [0 0 5 5] >>"},
      {16, "<< /Subtype /Widget /T (cmyk) /FT /Tx /DA (0.1 0.2 0.3 0.4 k /Helv 9 Tf) /F 32 >>"},
      {17, "<< /T (parent) /FT /Tx /Kids [18 0 R] /V (kid value) >>"},
      {18, "<< /Subtype /Widget /Parent 17 0 R /Rect [0 0 50 10] >>"},
      {20, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
  };
  return formfixture::Build(recipe);
}

int32_t SubIndex(int32_t index, int32_t sub) {
  return static_cast<int32_t>(static_cast<uint32_t>(index) * 256u + static_cast<uint32_t>(sub) + 0x55000000u);
}

struct TLib {
  TTessoran Lib;
  // Nothing in this file is saved, so the library uses its default clock.
  TLib() { EXPECT_EQ(Lib.LoadFromString(SampleForm()), 1); }
};

TEST(FormQueriesTest, TheFormFillersGetters) {
  TLib t;
  TTessoran& lib = t.Lib;
  ASSERT_EQ(lib.FormFieldCount(), 6);
  EXPECT_EQ(lib.GetFormFieldTitle(1), "name");
  EXPECT_EQ(lib.GetFormFieldPage(1), 1);
  EXPECT_EQ(lib.GetFormFieldSubCount(1), 0);
  EXPECT_EQ(lib.GetFormFieldAlignment(1), 1);
  // The octal escape \200 puts byte 0x80 in the PDF string, and it comes back as 0x95, so the
  // reader converts the string rather than copying its bytes.
  EXPECT_EQ(lib.GetFormFieldDescription(1), "desc\x95");
  EXPECT_EQ(lib.GetFormFieldMaxLen(1), 10);
  EXPECT_EQ(lib.GetFormFieldPrintable(1), 1);
  // The DA names /Helv, and /DR maps that name to the font object whose /BaseFont is returned.
  EXPECT_EQ(lib.GetFormFieldFontName(1), "Helvetica");
  EXPECT_DOUBLE_EQ(lib.GetFormFieldTextSize(1), 12);
  EXPECT_EQ(lib.GetFormFieldType(1), 1);
  // Entry 1 is first in page 1's /Annots, which gives tab order 1.
  EXPECT_EQ(lib.GetFormFieldTabOrder(1), 1);
  // The DA ends with 1 0 0 rg: component 1 is 1, and components 2 and 3 are 0.
  EXPECT_DOUBLE_EQ(lib.GetFormFieldColor(1, 3), 0);
  EXPECT_DOUBLE_EQ(lib.GetFormFieldColor(1, 2), 0);
  EXPECT_DOUBLE_EQ(lib.GetFormFieldColor(1, 1), 1);
  EXPECT_EQ(lib.GetFormFieldVisible(1), 1);
  EXPECT_EQ(lib.GetFormFieldValue(1), "Hello");

  EXPECT_EQ(lib.GetFormFieldType(2), 4);
  EXPECT_EQ(lib.GetFormFieldValue(2), "B");
  // Sub names are the kids' appearance states in order, each taken once: kid 13 gives A and Off,
  // and kid 14 adds B, so the list is A, Off, B.
  ASSERT_EQ(lib.GetFormFieldSubCount(2), 3);
  EXPECT_EQ(lib.GetFormFieldSubName(2, 1), "A");
  EXPECT_EQ(lib.GetFormFieldSubName(2, 2), "Off");
  EXPECT_EQ(lib.GetFormFieldSubName(2, 3), "B");
  // Sub numbers run from 1 to 3, so 0 and 4 give empty names.
  EXPECT_EQ(lib.GetFormFieldSubName(2, 0), "");
  EXPECT_EQ(lib.GetFormFieldSubName(2, 4), "");
  EXPECT_EQ(lib.GetFormFieldType(3), 3);
  EXPECT_EQ(lib.GetFormFieldValue(3), "Yes");
  // /F 32 sets the NoView bit without the Print bit, so entry 4 reads as neither visible nor
  // printable.
  EXPECT_EQ(lib.GetFormFieldVisible(4), 0);
  EXPECT_EQ(lib.GetFormFieldPrintable(4), 0);
  EXPECT_EQ(lib.GetFormFieldTitle(6), "parent.");
  // The widget has no /V of its own, so its value is the parent's.
  EXPECT_EQ(lib.GetFormFieldValue(6), "kid value");
  EXPECT_EQ(lib.LastErrorCode(), 0);
}

TEST(FormQueriesTest, InvalidIndexesGiveNothing) {
  TLib t;
  TTessoran& lib = t.Lib;
  using TIntQuery = std::function<int32_t(int32_t)>;
  using TRealQuery = std::function<double(int32_t)>;
  using TTextQuery = std::function<std::string(int32_t)>;
  const std::vector<std::pair<const char*, TIntQuery>> ints = {
      {"HasParent", [&](int32_t i) { return lib.FormFieldHasParent(i); }},
      {"Alignment", [&](int32_t i) { return lib.GetFormFieldAlignment(i); }},
      {"AnnotFlags", [&](int32_t i) { return lib.GetFormFieldAnnotFlags(i); }},
      {"BorderStyle", [&](int32_t i) { return lib.GetFormFieldBorderStyle(i); }},
      {"Flags", [&](int32_t i) { return lib.GetFormFieldFlags(i); }},
      {"KidCount", [&](int32_t i) { return lib.GetFormFieldKidCount(i); }},
      {"MaxLen", [&](int32_t i) { return lib.GetFormFieldMaxLen(i); }},
      {"Page", [&](int32_t i) { return lib.GetFormFieldPage(i); }},
      {"Printable", [&](int32_t i) { return lib.GetFormFieldPrintable(i); }},
      {"ReadOnly", [&](int32_t i) { return lib.GetFormFieldReadOnly(i); }},
      {"Rotation", [&](int32_t i) { return lib.GetFormFieldRotation(i); }},
      {"SubCount", [&](int32_t i) { return lib.GetFormFieldSubCount(i); }},
      {"SubTempIndex", [&](int32_t i) { return lib.GetFormFieldSubTempIndex(i, 1); }},
      {"TabOrder", [&](int32_t i) { return lib.GetFormFieldTabOrder(i); }},
      {"TextFlags", [&](int32_t i) { return lib.GetFormFieldTextFlags(i, 1); }},
      {"Type", [&](int32_t i) { return lib.GetFormFieldType(i); }},
      {"Visible", [&](int32_t i) { return lib.GetFormFieldVisible(i); }},
  };
  const std::vector<std::pair<const char*, TRealQuery>> reals = {
      {"BackgroundColor", [&](int32_t i) { return lib.GetFormFieldBackgroundColor(i, 1); }},
      {"BorderColor", [&](int32_t i) { return lib.GetFormFieldBorderColor(i, 1); }},
      {"BorderProperty", [&](int32_t i) { return lib.GetFormFieldBorderProperty(i, 1); }},
      {"Bound", [&](int32_t i) { return lib.GetFormFieldBound(i, 2); }},
      {"Color", [&](int32_t i) { return lib.GetFormFieldColor(i, 1); }},
      {"TextSize", [&](int32_t i) { return lib.GetFormFieldTextSize(i); }},
  };
  const std::vector<std::pair<const char*, TTextQuery>> texts = {
      {"ChildTitle", [&](int32_t i) { return lib.GetFormFieldChildTitle(i); }},
      {"Description", [&](int32_t i) { return lib.GetFormFieldDescription(i); }},
      {"FontName", [&](int32_t i) { return lib.GetFormFieldFontName(i); }},
      {"JavaScript", [&](int32_t i) { return lib.GetFormFieldJavaScript(i, "K"); }},
      {"SubName", [&](int32_t i) { return lib.GetFormFieldSubName(i, 1); }},
      {"Title", [&](int32_t i) { return lib.GetFormFieldTitle(i); }},
      {"Value", [&](int32_t i) { return lib.GetFormFieldValue(i); }},
      {"WebLink", [&](int32_t i) { return lib.GetFormFieldWebLink(i, "U"); }},
  };
  // Sub-field indexes of an entry beyond the list, and of entry 0.
  for (int32_t index : {0, -1, 7, SubIndex(7, 1), SubIndex(0, 1), INT32_MIN, INT32_MAX}) {
    // SubIndex(0, 1) names a sub-field of the nonexistent entry 0, and INT32_MIN and INT32_MAX are
    // the ends of the range. Each integer and real query must give 0, and each text query an empty
    // string.
    for (const auto& [name, query] : ints) EXPECT_EQ(query(index), 0) << name << " " << index;
    for (const auto& [name, query] : reals) EXPECT_EQ(query(index), 0.0) << name << " " << index;
    for (const auto& [name, query] : texts) EXPECT_EQ(query(index), "") << name << " " << index;
  }
  // Indexes that name entries 1 and 2 work for the same queries.
  EXPECT_NE(lib.GetFormFieldTitle(1), "");
  // The web link comes from the URI action in /A. The JavaScript comes from the K entry of /AA,
  // whose escaped parentheses are unescaped in the result.
  EXPECT_EQ(lib.GetFormFieldWebLink(1, "U"), "https://example.org");
  EXPECT_EQ(lib.GetFormFieldJavaScript(1, "K"), "check()");
}

TEST(FormQueriesTest, WithoutAFormEverythingIsEmpty) {
  // No document has been loaded, so there is no form to read.
  TTessoran lib;
  EXPECT_EQ(lib.FormFieldCount(), 0);
  EXPECT_EQ(lib.GetFormFieldTitle(1), "");
  EXPECT_EQ(lib.FindFormFieldByTitle(""), 0);
  EXPECT_EQ(lib.GetFormFieldValueByTitle(""), "");
  EXPECT_EQ(lib.GetFormFontCount(), 0);
  EXPECT_EQ(lib.GetFormFontName(1), "");
  // A sub-field index is refused as well when there is no form.
  EXPECT_EQ(lib.GetFormFieldType(SubIndex(1, 1)), 0);
}

TEST(FormQueriesTest, SubFieldIndexes) {
  TLib t;
  TTessoran& lib = t.Lib;
  // Radio group 2: sub names A (kid 0), Off (no kid), B (kid 1).
  const int32_t second = lib.GetFormFieldSubTempIndex(2, 3);
  // 1426063360 is 0x55000000, the offset SubIndex adds, so this index is 512 + 3 + 1426063360 =
  // 1426063875.
  EXPECT_EQ(second, 2 * 256 + 3 + 1426063360);
  // Sub 3 is B, which only kid 14 shows. Its /Rect starts at 30, and its /F 6 includes the Hidden
  // bit 2, so it reads as not visible.
  EXPECT_DOUBLE_EQ(lib.GetFormFieldBound(second, 0), 30);
  EXPECT_EQ(lib.GetFormFieldType(second), 4);
  EXPECT_EQ(lib.GetFormFieldVisible(second), 0);
  // The page comes from finding kid 14 in page 2's /Annots. A sub-field index reports no parent.
  EXPECT_EQ(lib.GetFormFieldPage(second), 2);
  EXPECT_EQ(lib.FormFieldHasParent(second), 0);
  EXPECT_DOUBLE_EQ(lib.GetFormFieldBound(lib.GetFormFieldSubTempIndex(2, 1), 0), 10);
  // Sub 2, Off, stands for no kid, so its type and bounds read 0 even though an index is handed
  // out.
  const int32_t off = lib.GetFormFieldSubTempIndex(2, 2);
  EXPECT_EQ(off, 2 * 256 + 2 + 1426063360);
  EXPECT_EQ(lib.GetFormFieldType(off), 0);
  EXPECT_DOUBLE_EQ(lib.GetFormFieldBound(off, 2), 0);
  // Subs 4 and 0 fall outside the three names and give no index.
  EXPECT_EQ(lib.GetFormFieldSubTempIndex(2, 4), 0);
  EXPECT_EQ(lib.GetFormFieldSubTempIndex(2, 0), 0);
  // A check box's sub names stand for no kid.
  const int32_t yes = lib.GetFormFieldSubTempIndex(3, 2);
  // 3 * 256 + 2 + 1426063360 = 1426064130.
  EXPECT_EQ(yes, 3 * 256 + 2 + 1426063360);
  EXPECT_EQ(lib.GetFormFieldType(yes), 0);
  // Only check boxes and radio groups have sub-field indexes.
  EXPECT_EQ(lib.GetFormFieldSubTempIndex(1, 1), 0);
  // List-only methods refuse them.
  EXPECT_EQ(lib.GetFormFieldTitle(second), "");
  EXPECT_EQ(lib.GetFormFieldValue(second), "");
}

TEST(FormQueriesTest, PageSearchAndTabOrder) {
  TLib t;
  TTessoran& lib = t.Lib;
  ASSERT_EQ(lib.SelectPage(1), 1);
  // Entry 4 has no /P and is third in page 2's /Annots.
  EXPECT_EQ(lib.GetFormFieldTabOrder(4), 0);
  // Entry 4 has no /P, so its tab order reads 0 before any page search. GetFormFieldPage finds it
  // in page 2's /Annots, after which the tab order is its place there, third, and the selected
  // page stays 1.
  EXPECT_EQ(lib.GetFormFieldPage(4), 2);
  EXPECT_EQ(lib.GetFormFieldTabOrder(4), 3);
  EXPECT_EQ(lib.SelectedPage(), 1);
  EXPECT_EQ(lib.GetFormFieldPage(3), 1);
  // Entry 3 is second in page 1's /Annots, after entry 1.
  EXPECT_EQ(lib.GetFormFieldTabOrder(3), 2);
  // The radio group itself is on no page; its widgets are.
  EXPECT_EQ(lib.GetFormFieldPage(2), 0);
  EXPECT_EQ(lib.GetFormFieldTabOrder(2), 0);
}

TEST(FormQueriesTest, UnitsAndOrigin) {
  TLib t;
  TTessoran& lib = t.Lib;
  // Millimetres per point: 25.4 mm for every 72 points.
  const double mm = 25.4 / 72;
  // Rect [100 700 300 720] gives bound 0 as the left, 100, and bound 1 as the top, 720. Bound 2 is
  // the width, 300 - 100 = 200, and bound 3 the height, 720 - 700 = 20. Bound 4 is out of range
  // and gives 0.
  EXPECT_DOUBLE_EQ(lib.GetFormFieldBound(1, 0), 100);
  EXPECT_DOUBLE_EQ(lib.GetFormFieldBound(1, 1), 720);
  EXPECT_DOUBLE_EQ(lib.GetFormFieldBound(1, 2), 200);
  EXPECT_DOUBLE_EQ(lib.GetFormFieldBound(1, 3), 20);
  EXPECT_DOUBLE_EQ(lib.GetFormFieldBound(1, 4), 0);
  // /BS gives width 2 and dash [3 1], so properties 1, 2 and 3 read 2, 3 and 1, and property 0
  // gives 0.
  EXPECT_DOUBLE_EQ(lib.GetFormFieldBorderProperty(1, 1), 2);
  EXPECT_DOUBLE_EQ(lib.GetFormFieldBorderProperty(1, 2), 3);
  EXPECT_DOUBLE_EQ(lib.GetFormFieldBorderProperty(1, 3), 1);
  EXPECT_DOUBLE_EQ(lib.GetFormFieldBorderProperty(1, 0), 0);
  ASSERT_EQ(lib.SetMeasurementUnits(TTessoran::kUnitsMillimetres), 1);
  // After switching to millimetres, lengths are scaled by mm: 200 points become about 70.56 mm.
  EXPECT_DOUBLE_EQ(lib.GetFormFieldBound(1, 2), 200 * mm);
  EXPECT_DOUBLE_EQ(lib.GetFormFieldBorderProperty(1, 1), 2 * mm);
  // The test takes the page as 612 by 792 points. From a top corner, the top edge lies 792 - 720 =
  // 72 points down, 25.4 mm. From a right corner, the left edge is 612 - 100 = 512 points in.
  const struct {
    int32_t Corner;
    double Left, Top;
  } corners[] = {
      {TTessoran::kOriginBottomLeft, 100, 720},
      {TTessoran::kOriginTopLeft, 100, 792 - 720},
      {TTessoran::kOriginTopRight, 612 - 100, 792 - 720},
      {TTessoran::kOriginBottomRight, 612 - 100, 720},
  };
  for (const auto& c : corners) {
    ASSERT_EQ(lib.SetOrigin(c.Corner), 1);
    EXPECT_DOUBLE_EQ(lib.GetFormFieldBound(1, 0), c.Left * mm) << c.Corner;
    EXPECT_DOUBLE_EQ(lib.GetFormFieldBound(1, 1), c.Top * mm) << c.Corner;
    // The height is the same from every corner.
    EXPECT_DOUBLE_EQ(lib.GetFormFieldBound(1, 3), 20 * mm) << c.Corner;
  }
}

TEST(FormQueriesTest, ColoursFlagsAndStyles) {
  TLib t;
  TTessoran& lib = t.Lib;
  // Entry 4's /DA is CMYK: components 1..3 give cyan, magenta and yellow.
  EXPECT_DOUBLE_EQ(lib.GetFormFieldColor(4, 1), 0.1);
  // Component 4 reads 0 even though the DA gives 0.4.
  EXPECT_DOUBLE_EQ(lib.GetFormFieldColor(4, 3), 0.3);
  EXPECT_DOUBLE_EQ(lib.GetFormFieldColor(4, 0), 0);
  EXPECT_DOUBLE_EQ(lib.GetFormFieldColor(4, 4), 0);
  // /MK /BC [0 0 1] makes border component 3 equal to 1. Component 4 lies past the three values.
  EXPECT_DOUBLE_EQ(lib.GetFormFieldBorderColor(1, 3), 1);
  EXPECT_DOUBLE_EQ(lib.GetFormFieldBorderColor(1, 4), 0);
  // /MK /BG [1 1 0] makes component 2 equal to 1 and component 3 equal to 0.
  EXPECT_DOUBLE_EQ(lib.GetFormFieldBackgroundColor(1, 2), 1);
  EXPECT_DOUBLE_EQ(lib.GetFormFieldBackgroundColor(1, 3), 0);
  // The rotation comes from /MK /R 90.
  EXPECT_EQ(lib.GetFormFieldRotation(1), 90);
  // /BS /S /D gives style 1. Entry 2 has no /BS and gives 0.
  EXPECT_EQ(lib.GetFormFieldBorderStyle(1), 1);
  EXPECT_EQ(lib.GetFormFieldBorderStyle(2), 0);
  EXPECT_EQ(lib.GetFormFieldAnnotFlags(1), 4);
  // /Ff 12288: multiline (which 1) and password (which 2).
  const int32_t expected[] = {0, 1, 1, 0, 0, 0, 0, 0};
  // 12288 = 4096 + 8192, the two bits that read as text flags 1 and 2.
  for (int32_t which = 0; which <= 7; ++which)
    EXPECT_EQ(lib.GetFormFieldTextFlags(1, which), expected[which]) << which;
  EXPECT_EQ(lib.GetFormFieldFlags(1), 12288);
  // Bit 1 of /Ff is clear, so the field is not read-only.
  EXPECT_EQ(lib.GetFormFieldReadOnly(1), 0);
}

TEST(FormQueriesTest, TitlesKidsAndFonts) {
  TLib t;
  TTessoran& lib = t.Lib;
  // Titles are matched with case, so "Name" finds nothing, and the kid is found by its full title
  // "parent.".
  EXPECT_EQ(lib.FindFormFieldByTitle("cmyk"), 4);
  EXPECT_EQ(lib.FindFormFieldByTitle("parent."), 6);
  EXPECT_EQ(lib.FindFormFieldByTitle("Name"), 0);
  EXPECT_EQ(lib.GetFormFieldValueByTitle("name"), "Hello");
  EXPECT_EQ(lib.GetFormFieldValueByTitle("missing"), "");
  EXPECT_EQ(lib.FormFieldHasParent(5), 0);
  EXPECT_EQ(lib.FormFieldHasParent(6), 1);
  // Entry 5 has one kid, and the radio group has two.
  EXPECT_EQ(lib.GetFormFieldKidCount(5), 1);
  EXPECT_EQ(lib.GetFormFieldKidCount(2), 2);
  // The widget kid has no /T, so its child title is empty, while the parent's own /T is "parent".
  EXPECT_EQ(lib.GetFormFieldChildTitle(6), "");
  EXPECT_EQ(lib.GetFormFieldChildTitle(5), "parent");
  // /DR holds one font, Helvetica, and font numbers start at 1.
  EXPECT_EQ(lib.GetFormFontCount(), 1);
  EXPECT_EQ(lib.GetFormFontName(1), "Helvetica");
  EXPECT_EQ(lib.GetFormFontName(0), "");
  EXPECT_EQ(lib.GetFormFontName(2), "");
}

}  // namespace
