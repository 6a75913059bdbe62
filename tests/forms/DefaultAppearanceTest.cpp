// The /DA rules: what the readers find in a default appearance string, and where the rewriting
// steps cut it. Substring search decides, so font names that contain operator letters are
// part of the rows.
#include <gtest/gtest.h>

#include <string>

#include "uPDFDefaultAppearance.h"

namespace {

// One row per default appearance string, giving the resource name and size that FontResource and
// FontSize should read from the tokens in front of Tf.
struct TFontCase {
  const char* Label;
  const char* DA;
  const char* Resource;
  double Size;
};

TEST(DefaultAppearanceTest, FontResourceAndSize) {
  // The size comes from the token just before Tf, and the resource from the token before that,
  // with its leading slashes stripped. In "/Helv /F1 Tf" the size token "/F1" is no number, so the
  // size is 0, yet Helv is still the resource. A font token without a slash gives no resource.
  // "/Helv Tf" has only a size token, so both values come back empty.
  const TFontCase cases[] = {
      {"usual", "/Helv 12 Tf 0 g", "Helv", 12},
      {"automatic size", "/Helv 0 Tf 0 g", "Helv", 0},
      {"colour first", "0 g /F1 9 Tf", "F1", 9},
      {"fractional size", "/HeBo 8.00 Tf 0.000 0.000 0.502 rg", "HeBo", 8},
      {"two spaces before the size", "/Helv  0 Tf 0 g", "Helv", 0},
      {"trailing space before Tf", "/F1 12  Tf", "F1", 12},
      {"no Tf", "0 g", "", 0},
      {"no size token", "/Helv Tf", "", 0},
      {"size is a name", "/Helv /F1 Tf", "Helv", 0},
      {"double slash", "//Helvetica 12 Tf 0 g", "Helvetica", 12},
      {"line break before the font", "0 0 0 rg\n/Helvetica 15 Tf", "Helvetica", 15},
      {"nothing before Tf", "Tf", "", 0},
      {"empty", "", "", 0},
      {"font token without slash", "Helv 12 Tf", "", 12},
      {"negative size", "/F1 -3 Tf", "F1", -3},
  };
  for (const TFontCase& c : cases) {
    EXPECT_EQ(pdfda::FontResource(c.DA), c.Resource) << c.Label << ": " << c.DA;
    EXPECT_DOUBLE_EQ(pdfda::FontSize(c.DA), c.Size) << c.Label << ": " << c.DA;
  }
}

// One row per string, giving the first three colour components and the space name ColorSpace
// should report; the name is empty when no colour operator is found.
struct TColorCase {
  const char* Label;
  const char* DA;
  double C1, C2, C3, C4;
  const char* Space;
};

TEST(DefaultAppearanceTest, ColourComponentsAndSpace) {
  // Operands are counted back from the operator, so "0.7 rg" puts 0.7 in the third component and
  // leaves the first two at 0. A gray level is returned for every component asked for. The
  // operator is found by substring search, so letters inside a font name such as "Regular" or "Kk"
  // are hit first. The token before such a hit is no number, which makes the components 0.
  const TColorCase cases[] = {
      {"gray", "/Helv 0 Tf 0 g", 0, 0, 0, 0, "DeviceGray"},
      {"gray level for every component", "/Helv 12 Tf 0.5 g", 0.5, 0.5, 0.5, 0.5, "DeviceGray"},
      {"rgb", "/Helv 9 Tf 1 0 0 rg", 1, 0, 0, 0, "DeviceRGB"},
      {"rgb before the font", "0.2 0.4 0.6 rg /F1 10 Tf", 0.2, 0.4, 0.6, 0, "DeviceRGB"},
      {"cmyk", "0.2 0.3 0.4 0.5 k /F1 12 Tf", 0.2, 0.3, 0.4, 0.5, "DeviceCMYK"},
      {"separation", "/Helv 9 Tf /CS0 cs 0.5 scn", 0.5, 0.5, 0.5, 0.5, "Separation: /CS0"},
      {"no colour", "/Helv 12 Tf", 0, 0, 0, 0, ""},
      // "g" inside the font name comes first: the token before it is no number.
      {"g inside a font name", "/MyriadPro-Regular 10.00 Tf 0 g", 0, 0, 0, 0, "DeviceGray"},
      {"rg inside a font name wins", "/Burger 12 Tf 0.5 g", 0, 0, 0, 0, "DeviceGray"},
      {"k inside a font name", "/Kk 12 Tf 0 g", 0, 0, 0, 0, "DeviceGray"},
      {"double space takes an empty token", "/F 9 Tf 1  0 0 rg", 0, 0, 0, 0, "DeviceRGB"},
      {"too few rgb operands", "0.7 rg", 0, 0, 0.7, 0, "DeviceRGB"},
      {"empty", "", 0, 0, 0, 0, ""},
  };
  for (const TColorCase& c : cases) {
    const double expected[] = {c.C1, c.C2, c.C3};
    for (int n = 1; n <= 3; ++n)
      EXPECT_DOUBLE_EQ(pdfda::ColorComponent(c.DA, n), expected[n - 1]) << c.Label << ": component " << n;
    EXPECT_EQ(pdfda::ColorSpace(c.DA), c.Space) << c.Label;
  }
  // Component numbers outside the operands of the found operator read as 0: 5 for k, and 4 or 0
  // for rg. A separation tint, like a gray level, answers any component number, here 7.
  EXPECT_DOUBLE_EQ(pdfda::ColorComponent("0.2 0.3 0.4 0.5 k", 4), 0.5);
  EXPECT_DOUBLE_EQ(pdfda::ColorComponent("0.2 0.3 0.4 0.5 k", 5), 0);
  EXPECT_DOUBLE_EQ(pdfda::ColorComponent("1 0.5 0 rg", 4), 0);
  EXPECT_DOUBLE_EQ(pdfda::ColorComponent("1 0.5 0 rg", 0), 0);
  EXPECT_DOUBLE_EQ(pdfda::ColorComponent("/Helv 9 Tf /CS0 cs 0.5 scn", 7), 0.5);
}

struct TRewriteCase {
  const char* Label;
  const char* Before;
  const char* After;
  bool Found;
};

// The return value tells whether Tf was found, not whether anything changed. With no token before
// the size, as in "12 Tf" and "Tf 0 g", the string stays as it was yet true comes back. Spacing
// around the replaced token is kept.
TEST(DefaultAppearanceTest, ReplaceSizeToken) {
  const TRewriteCase cases[] = {
      {"usual", "/Helv 0 Tf 0 g", "/Helv 10.5 Tf 0 g", true},
      {"spaces before Tf", "/Helv 12   Tf", "/Helv 10.5   Tf", true},
      {"colour first", "0 g /F1 9 Tf", "0 g /F1 10.5 Tf", true},
      {"no token before", "12 Tf", "12 Tf", true},
      {"Tf at the start", "Tf 0 g", "Tf 0 g", true},
      {"no Tf", "0 g", "0 g", false},
  };
  for (const TRewriteCase& c : cases) {
    std::string da = c.Before;
    EXPECT_EQ(pdfda::ReplaceSizeToken(da, "10.5"), c.Found) << c.Label;
    EXPECT_EQ(da, c.After) << c.Label;
  }
}

// The token before the size is replaced whatever it holds, "x" included, and the new name gets a
// leading slash. With only a size before Tf, nothing is written and false comes back.
TEST(DefaultAppearanceTest, ReplaceFontToken) {
  const TRewriteCase cases[] = {
      {"font after the colour", "0 g /Helv 12 Tf", "0 g /F2 12 Tf", true},
      {"font first", "/Helv 12 Tf 0 g", "/F2 12 Tf 0 g", true},
      {"any token before the size", "x 12 Tf", "/F2 12 Tf", true},
      {"no font token", "12 Tf 0 g", "12 Tf 0 g", false},
      {"no Tf", "0 g", "0 g", false},
  };
  for (const TRewriteCase& c : cases) {
    std::string da = c.Before;
    EXPECT_EQ(pdfda::ReplaceFontToken(da, "F2"), c.Found) << c.Label;
    EXPECT_EQ(da, c.After) << c.Label;
  }
}

// One colour operator is cut together with its operands, and rg is looked for before g, so "0 g"
// survives in the fourth row. The spaces around the cut are not all dropped, as the first two rows
// show. A separation colour is left in place.
TEST(DefaultAppearanceTest, RemoveColor) {
  const TRewriteCase cases[] = {
      {"gray at the end", "/Helv 12 Tf 0 g", "/Helv 12 Tf ", true},
      {"rgb in front", "1 0 0 rg /F1 12 Tf", " /F1 12 Tf", true},
      {"cmyk in the middle", "/F1 9 Tf 0 0 0 1 k 2 Tz", "/F1 9 Tf 2 Tz", true},
      {"rgb found before gray", "0 g /F1 9 Tf 1 1 0 rg", "0 g /F1 9 Tf ", true},
      {"separation stays", "/F1 9 Tf /CS0 cs 0.5 scn", "/F1 9 Tf /CS0 cs 0.5 scn", true},
      {"no colour", "/F1 9 Tf", "/F1 9 Tf", true},
  };
  for (const TRewriteCase& c : cases) {
    std::string da = c.Before;
    pdfda::RemoveColor(da);
    EXPECT_EQ(da, c.After) << c.Label;
  }
}

}  // namespace
