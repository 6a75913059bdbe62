// How field appearances lay out their text: comb cells, list boxes, automatic sizes, borders,
// line breaks and overflow, each checked on the drawn content.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "FormDoc.h"

namespace {

using formfixture::TFormDoc;

// The content of field 10's appearance, drawn with /NeedAppearances false.
std::string Drawn(const std::string& field, const std::string& formExtra = "") {
  // Object 10 becomes the only field, and "/NeedAppearances false" goes before any extra AcroForm
  // text, so the appearance is built and stored rather than left to a viewer.
  TFormDoc d({{10, "<< /T (f) " + field + " >>"}}, "/NeedAppearances false " + formExtra);
  // The appearance is built explicitly before reading, so Appearance(10) returns freshly drawn
  // content and not whatever the fixture held.
  d.Field().BuildAppearance();
  return d.Appearance(10);
}

// The x of every text matrix ("1 0 0 1 x y Tm"), in order.
std::vector<double> TextXs(const std::string& content) {
  std::vector<double> xs;
  // Every occurrence of " Tm" is visited, each search starting one past the last, so a content
  // stream with no text matrix yields an empty vector.
  for (size_t tm = content.find(" Tm"); tm != std::string::npos; tm = content.find(" Tm", tm + 1)) {
    // The operands start at the beginning of the line. If no newline comes before, rfind gives
    // npos and adding 1 wraps to 0, the start of the content.
    const size_t start = content.rfind('\n', tm) + 1;
    double m[6] = {};
    // Only lines with six leading numbers count; m[4] is the horizontal translation. For example
    // "1 0 0 1 2 15.548 Tm" gives 2.
    if (std::sscanf(content.c_str() + start, "%lf %lf %lf %lf %lf %lf", &m[0], &m[1], &m[2], &m[3], &m[4], &m[5]) == 6)
      xs.push_back(m[4]);
  }
  return xs;
}

bool Has(const std::string& content, const std::string& piece) { return content.find(piece) != std::string::npos; }

// Ff 16777216 is the comb flag. With Rect width 100 and MaxLen 5 each cell is 20 wide. A digit is
// 0.556*12 = 6.672 wide, so the first digit starts at 10 - 3.336 = 6.664.
TEST(AppearanceLayoutTest, CombCells) {
  // Helvetica digits are 556/1000 wide: each is centred in its cell of width W / MaxLen.
  const struct {
    const char* Label;
    const char* Field;
    double Cell;
    int Shown;
    bool Dividers;
  } cases[] = {
      {"bordered comb", "/V (12345) /MaxLen 5 /Rect [0 0 100 20] /MK << /BC [0] >>", 20, 5, true},
      {"comb without border", "/V (123) /MaxLen 4 /Rect [0 0 100 20]", 25, 3, false},
      {"longer value shows its first cells", "/V (1234567) /MaxLen 4 /Rect [0 0 80 20]", 20, 4, false},
  };
  for (const auto& c : cases) {
    const std::string content =
        Drawn(std::string("/FT /Tx /Ff 16777216 /DA (/Helv 12 Tf 0 g) ") + c.Field);
    const std::vector<double> xs = TextXs(content);
    // With a 7-character value and MaxLen 4, only 4 runs are drawn, one per cell, and the rest is
    // dropped.
    ASSERT_EQ(xs.size(), static_cast<size_t>(c.Shown)) << c.Label << "\n" << content;
    for (size_t i = 0; i < xs.size(); ++i)
      EXPECT_NEAR(xs[i] + 0.556 * 12 / 2, c.Cell * (static_cast<double>(i) + 0.5), 0.01) << c.Label << " cell " << i;
    // The divider at x = 20 only appears where a border colour is set. The 80-wide case also has
    // 20-wide cells but no /BC, so it must lack it.
    EXPECT_EQ(Has(content, "20 0 m 20 20 l S"), c.Dividers) << c.Label << "\n" << content;
  }
  // Without the comb flag the same value is one run.
  EXPECT_EQ(TextXs(Drawn("/FT /Tx /V (12345) /MaxLen 5 /Rect [0 0 100 20] /DA (/Helv 12 Tf 0 g)")).size(), 1u);
  // Nor with more cells than any form has (no millions of dividers).
  EXPECT_EQ(TextXs(Drawn("/FT /Tx /Ff 16777216 /V (12345) /MaxLen 2000000000 /Rect [0 0 100 20] /MK << /BC [0] >> "
                         "/DA (/Helv 12 Tf 0 g)")).size(),
            1u);
}

// The box is 60 high, so the first line band runs down from 59: a at 59 - 13.872 = 45.128, b at
// 31.256, c at 17.384. Each selection band's y tells which option is highlighted.
TEST(AppearanceLayoutTest, ListBoxes) {
  // Helvetica's font box is 1156/1000 high: 13.872 a line at 12 pt, from 1 below the top.
  const struct {
    const char* Label;
    const char* Field;
    std::vector<std::string> Shown;
    std::vector<std::string> Bands;
  } cases[] = {
      {"single selection from /V", "/Opt [(a) (b) (c)] /V (b)", {"(a)Tj", "(b)Tj", "(c)Tj"}, {"0 31.256 100 13.872 re"}},
      {"/I wins over /V", "/Opt [(a) (b) (c)] /V (b) /I [2]", {"(a)Tj", "(b)Tj", "(c)Tj"}, {"0 17.384 100 13.872 re"}},
      {"multiple selection", "/Ff 2097152 /Opt [(a) (b) (c)] /V [(a) (c)]", {"(a)Tj", "(b)Tj", "(c)Tj"},
       {"0 45.128 100 13.872 re", "0 17.384 100 13.872 re"}},
      {"display texts, from the top index", "/Opt [[(x) (Ex)] [(y) (Why)] [(z) (Zed)]] /TI 1 /V (z)", {"(Why)Tj", "(Zed)Tj"},
       {"0 31.256 100 13.872 re"}},
      {"nothing selected", "/Opt [(a) (b)]", {"(a)Tj", "(b)Tj"}, {}},
  };
  for (const auto& c : cases) {
    const std::string content = Drawn(std::string("/FT /Ch /Rect [0 0 100 60] /DA (/Helv 12 Tf 0 g) ") + c.Field);
    size_t at = 0;
    for (const std::string& line : c.Shown) {
      // Each expected line is searched from the last match onward, so the lines must appear in the
      // listed order.
      const size_t found = content.find(line, at);
      EXPECT_NE(found, std::string::npos) << c.Label << ": no " << line << " in order in\n" << content;
      if (found != std::string::npos) at = found;
    }
    EXPECT_EQ(TextXs(content).size(), c.Shown.size()) << c.Label << "\n" << content;
    for (const std::string& band : c.Bands) EXPECT_TRUE(Has(content, band)) << c.Label << ": no " << band << "\n" << content;
    // The highlight fill colour appears exactly when some option is selected.
    EXPECT_EQ(Has(content, "0.6 0.75 0.86 rg"), !c.Bands.empty()) << c.Label;
    // The text colour comes back after a band.
    if (!c.Bands.empty()) {
      // The search starts at the first highlight colour, so this checks that the text colour "0 g"
      // from /DA is set again after the band.
      EXPECT_TRUE(Has(content.substr(content.find("0.6 0.75 0.86 rg")), "0 g")) << c.Label;
    }
  }
  // A combo box still shows its value on one line.
  const std::string combo = Drawn("/FT /Ch /Ff 131072 /Opt [(a) (b)] /V (b) /Rect [0 0 100 20] /DA (/Helv 12 Tf 0 g)");
  // Ff 131072 marks a combo box, which draws only its value and not its option list.
  EXPECT_TRUE(Has(combo, "(b)Tj")) << combo;
  EXPECT_FALSE(Has(combo, "(a)Tj")) << combo;
}

// "/Helv 0 Tf" in /DA asks for an automatic size. The expected sizes show it shrinks for low or
// narrow boxes and for multiline text that overflows the height.
TEST(AppearanceLayoutTest, AutomaticSize) {
  const struct {
    const char* Label;
    const char* Field;
    const char* Size;  // the Tf line
    const char* Shown;
  } cases[] = {
      {"short value at 12 pt", "/V (Hi) /Rect [0 0 200 30]", "/Helv 12 Tf", "(Hi)Tj"},
      {"low box limits the size", "/V (Hi) /Rect [0 0 200 10]", "/Helv 8.6486 Tf", "(Hi)Tj"},
      {"long value shrinks to the width on one line", "/V (A long value that cannot fit) /Rect [0 0 60 40]",
       "/Helv 4.75", "(A long value that cannot fit)Tj"},
      {"multiline starts at 12 pt", "/Ff 4096 /V (one two) /Rect [0 0 200 100]", "/Helv 12 Tf", "(one two)'"},
      {"multiline shrinks to fit the height", "/Ff 4096 /V (one two three four five six seven eight) /Rect [0 0 60 40]",
       "/Helv 9 Tf", "(seven eight)'"},
  };
  for (const auto& c : cases) {
    const std::string content = Drawn(std::string("/FT /Tx /DA (/Helv 0 Tf 0 g) ") + c.Field);
    // Some expected sizes are prefixes like "/Helv 4.75", so the check tolerates further digits of
    // the computed size.
    EXPECT_TRUE(Has(content, c.Size)) << c.Label << "\n" << content;
    EXPECT_TRUE(Has(content, c.Shown)) << c.Label << "\n" << content;
  }
  // A single line is centred vertically whatever the size.
  const std::string low = Drawn("/FT /Tx /DA (/Helv 0 Tf 0 g) /V (Hi) /Rect [0 0 200 40]");
  // The text x is 2, matching the borderless inset, and the baseline 15.548 places one 12 pt line
  // in the middle of a 40-high box.
  EXPECT_TRUE(Has(low, "1 0 0 1 2 15.548 Tm")) << low;
}

// Text x is 2 plus twice the border width: 2 with no border, 4 with width 1, 8 with width 3.
TEST(AppearanceLayoutTest, Borders) {
  const struct {
    const char* Label;
    const char* Field;
    std::vector<std::string> Present;
    std::vector<std::string> Absent;
    double TextX;
  } cases[] = {
      {"transparent border and background", "/MK << /BC [] /BG [] >>", {}, {" re\nf", "\nS\n", " RG", " w\n"}, 2},
      {"border without background is not filled", "/MK << /BC [0] >>", {"0.5 0.5 99 19 re\nS"}, {" re\nf", " re\nB"}, 4},
      {"thick border at its width, text inset twice", "/MK << /BC [0] >> /BS << /W 3 >>", {"3  w", "1.5 1.5 97 17 re\nS", "3 3 94 14 re\nW n"}, {}, 8},
      {"background fills the box", "/MK << /BC [1 0 0] /BG [0 0 1] >>", {"0 0 1 rg", "0 0 100 20 re\nf"}, {}, 4},
  };
  for (const auto& c : cases) {
    const std::string content = Drawn(std::string("/FT /Tx /V (x) /Rect [0 0 100 20] /DA (/Helv 12 Tf 0 g) ") + c.Field);
    for (const std::string& p : c.Present) EXPECT_TRUE(Has(content, p)) << c.Label << ": no " << p << "\n" << content;
    for (const std::string& p : c.Absent) EXPECT_FALSE(Has(content, p)) << c.Label << ": " << p << "\n" << content;
    const std::vector<double> xs = TextXs(content);
    ASSERT_EQ(xs.size(), 1u) << c.Label;
    EXPECT_DOUBLE_EQ(xs[0], c.TextX) << c.Label;
  }
}

TEST(AppearanceLayoutTest, TextOddities) {
  const struct {
    const char* Label;
    const char* Field;
    std::vector<std::string> Present;
  } cases[] = {
      {"line breaks of a single line show as spaces", "/V (line1\\nline2\\r\\nline3) /DA (/Helv 12 Tf 0 g)",
       {"(line1 line2 line3)Tj"}},
      {"negative size is its magnitude", "/V (x) /DA (/Helv -10 Tf 0 g)", {"/Helv 10 Tf", "(x)Tj"}},
      {"overflowing lines are drawn and clipped", "/Ff 4096 /V (first\\nsecond\\nthird) /DA (/Helv 12 Tf 0 g)",
       {"0 0 100 20 re\nW n", "(first)'", "(second)'", "(third)'"}},
  };
  for (const auto& c : cases) {
    const std::string content = Drawn(std::string("/FT /Tx /Rect [0 0 100 20] ") + c.Field);
    size_t at = 0;
    for (const std::string& p : c.Present) {
      const size_t found = content.find(p, at);
      EXPECT_NE(found, std::string::npos) << c.Label << ": no " << p << " in order in\n" << content;
      if (found != std::string::npos) at = found;
    }
  }
}

// The stored appearance object 30 shows the old value "One", so a changed value must not leave it
// in place.
TEST(AppearanceLayoutTest, ChangedChoicesAreDrawnAgain) {
  const std::string combo =
      "<< /T (c) /FT /Ch /Ff 131072 /Opt [(One) (Two)] /V (One) /Rect [0 0 100 20] /DA (/Helv 12 Tf 0 g) "
      "/AP << /N 30 0 R >> >>";
  const fixture::TObject oldAP{30, "<< /Length 9 >>\nstream\n(One)Tj  \nendstream"};
  {
    TFormDoc d({{10, combo}, oldAP}, "/NeedAppearances false");
    ASSERT_TRUE(d.Field().SetFieldValue("Two"));
    EXPECT_TRUE(Has(d.Appearance(10), "(Two)Tj")) << d.Appearance(10);
  }
  {
    TFormDoc d({{10, combo}, oldAP}, "/NeedAppearances true");
    ASSERT_TRUE(d.Field().SetFieldValue("Two"));
    // When NeedAppearances is true, no new appearance is drawn, and At reports "-" for the field's
    // /AP.
    EXPECT_EQ(d.At(10, "AP"), "-");
  }
}

}  // namespace
