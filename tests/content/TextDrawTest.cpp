// Exact operator text of single-line text drawing, measurement and text settings.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "TextCases.h"
#include "uPDFPainter.h"

namespace {

using textcases::kState;
using textcases::TCase;

// Every byte is 500 units wide, so at size 10 each character advances 5 points: "ab" is 10 wide
// and "0123456789" is 50.
TPDFFont FixedFont(const char* name = "F") { return textcases::FixedFont(500, name); }

void RunCases(const std::vector<TCase>& cases) { textcases::RunCases(500, cases); }

TEST(DrawText, Operators) {
  // Each case gets a new font and painter at size 10, so the first drawing of each case writes the
  // whole text state (kState) unless a setting changes part of it.
  RunCases({
      {"one line", [](TPDFPainter& p) { p.DrawText("Hi", 10, 20); }, kState + "BT\n1 0 0 1 10 20 Tm\n(Hi)Tj\nET\n"},
      {"two lines share a text object",
       [](TPDFPainter& p) {
         // Consecutive drawings with no setting between them stay inside one BT … ET, and each one
         // only writes its own Tm.
         p.DrawText("a", 10, 20);
         p.DrawText("b", 10, 8);
       },
       kState + "BT\n1 0 0 1 10 20 Tm\n(a)Tj\n1 0 0 1 10 8 Tm\n(b)Tj\nET\n"},
      {"a setting between them starts a new one",
       [](TPDFPainter& p) {
         p.DrawText("a", 0, 0);
         // A text setting ends the open text object, writes its operator outside it, and the next
         // drawing opens a new BT.
         p.SetTextColor(0, 0, 1);
         p.DrawText("b", 0, 0);
       },
       kState + "BT\n1 0 0 1 0 0 Tm\n(a)Tj\nET\n0 0 1 rg\nBT\n1 0 0 1 0 0 Tm\n(b)Tj\nET\n"},
      {"escaped bytes", [](TPDFPainter& p) { p.DrawText("(a\\b)", 0, 0); },
       kState + "BT\n1 0 0 1 0 0 Tm\n(\\(a\\\\b\\))Tj\nET\n"},
      {"centre of a text 50 wide at x 100",
       [](TPDFPainter& p) {
         // Centred at x 100 with a width of 50, the text starts at 100 − 25 = 75.
         p.SetTextAlign(kAlignCenter);
         p.DrawText("0123456789", 100, 0);
       },
       kState + "BT\n1 0 0 1 75 0 Tm\n(0123456789)Tj\nET\n"},
      {"right alignment without the last character spacing",
       [](TPDFPainter& p) {
         // The width is 10 × 5 plus one unit of spacing after each character but the last: 50 + 9
         // = 59, so the start is 100 − 59 = 41.
         p.SetTextAlign(kAlignRight);
         p.SetTextCharSpacing(1);
         p.DrawText("0123456789", 100, 0);
       },
       "0 Tr\n/F 10 Tf\n0 0 0 rg\n100 Tz\n0 Ts\n1 Tc 0 Tw\nBT\n1 0 0 1 41 0 Tm\n(0123456789)Tj\nET\n"},
      {"justified alignments draw as left",
       [](TPDFPainter& p) {
         p.SetTextAlign(kAlignJustifyAll);
         p.DrawText("ab", 100, 0);
       },
       kState + "BT\n1 0 0 1 100 0 Tm\n(ab)Tj\nET\n"},
      {"kerning pair",
       [](TPDFPainter& p) {
         // The pair's adjustment is written before the second glyph inside a TJ array.
         p.Font()->SetKerning('A', 'V', -80);
         p.UseKerning(true);
         p.DrawText("AV", 0, 0);
       },
       kState + "BT\n1 0 0 1 0 0 Tm\n[\n(A)\n-80 (V)] TJ\nET\n"},
      {"kerning without pairs, and empty text",
       [](TPDFPainter& p) {
         // With kerning on, the text goes through TJ even when no pair matches, but the empty text
         // still gives a plain Tj.
         p.UseKerning(true);
         p.DrawText("AB", 0, 0);
         p.DrawText("", 0, 0);
       },
       kState + "BT\n1 0 0 1 0 0 Tm\n[\n(AB)] TJ\n1 0 0 1 0 0 Tm\n()Tj\nET\n"},
      {"stroking render mode writes the stroke state",
       [](TPDFPainter& p) {
         // A stroking mode needs stroke colour, width and dash, so these come before the font
         // state.
         p.SetTextMode(1);
         p.DrawText("a", 0, 0);
       },
       "1 Tr\n0 0 0 RG\n1 w\n[] 0 d\n/F 10 Tf\n0 0 0 rg\n100 Tz\n0 Ts\n0 Tw 0 Tc\nBT\n1 0 0 1 0 0 Tm\n(a)Tj\nET\n"},
      {"render mode out of range",
       [](TPDFPainter& p) {
         p.DrawText("a", 0, 0);
         // The next drawing writes 0 Tr, so a mode of 9 ends up as mode 0.
         p.SetTextMode(9);
         p.DrawText("a", 0, 0);
       },
       kState + "BT\n1 0 0 1 0 0 Tm\n(a)Tj\nET\n0 Tr\nBT\n1 0 0 1 0 0 Tm\n(a)Tj\nET\n"},
      {"text settings",
       [](TPDFPainter& p) {
         p.SetTextWordSpacing(1.5);
         p.SetTextScaling(90);
         p.SetTextRise(-2);
         p.DrawText("a", 0, 0);
         // After the reset only the render mode, colour, scaling, rise and spacings are written
         // again; the font stays as already set.
         p.ClearTextFormatting();
         p.DrawText("a", 0, 0);
       },
       "0 Tr\n/F 10 Tf\n0 0 0 rg\n90 Tz\n-2 Ts\n0 Tc 1.5 Tw\nBT\n1 0 0 1 0 0 Tm\n(a)Tj\nET\n"
       "0 Tr\n0 0 0 rg\n100 Tz\n0 Ts\n0 Tc 0 Tw\nBT\n1 0 0 1 0 0 Tm\n(a)Tj\nET\n"},
      {"a font size of 0 becomes 1",
       [](TPDFPainter& p) {
         p.SetFont(p.Font(), 0);
         p.DrawText("a", 0, 0);
       },
       "0 Tr\n/F 1 Tf\n0 0 0 rg\n100 Tz\n0 Ts\n0 Tw 0 Tc\nBT\n1 0 0 1 0 0 Tm\n(a)Tj\nET\n"},
      {"a box after text gets its own fill colour back",
       [](TPDFPainter& p) {
         p.SetFillColor(1, 0, 0);
         // The first box writes the red fill. The text then sets black, so the second box must
         // write red again before it fills.
         p.DrawBox(true, false, 0, 1, 1, 1);
         p.DrawText("a", 0, 0);
         p.DrawBox(true, false, 0, 1, 1, 1);
       },
       "0 0 0 RG\n1 0 0 rg\n1 w\n[] 0 d\n0 0 1 1 re\nf\n0 Tr\n/F 10 Tf\n0 0 0 rg\n100 Tz\n0 Ts\n0 Tw 0 Tc\n"
       "BT\n1 0 0 1 0 0 Tm\n(a)Tj\nET\n1 0 0 rg\n0 0 1 1 re\nf\n"},
      {"highlight box",
       [](TPDFPainter& p) {
         p.SetTextHighlight(kHighlightBox);
         p.SetTextHighlightColor(1, 1, 0);
         // The box starts 0.5 left of x and is 50 + 1 wide. Its bottom is the baseline 20 plus the
         // descent −200 × 10 / 1000 = 18, and its height is the font box 1000 × 10 / 1000 = 10.
         p.DrawText("0123456789", 100, 20);
       },
       "0 0 0 RG\n1 1 0 rg\n1 w\n[] 0 d\n99.5 18 51 10 re\nf\n" + kState +
           "BT\n1 0 0 1 100 20 Tm\n(0123456789)Tj\nET\n"},
      {"rounded highlight",
       [](TPDFPainter& p) {
         p.SetTextHighlight(kHighlightRoundedBox);
         // No highlight colour is set, so the box fills with the default mid grey.
         p.DrawText("ab", 0, 0);
       },
       // Box from -0.5 to 10.5 and -2 to 8, radius 2.5.
       "0 0 0 RG\n0.5 0.5 0.5 rg\n1 w\n[] 0 d\n-0.5 0.5 m\n-0.5 -0.8807 0.6192 -2 2 -2 c\n8 -2 l\n"
       "9.3807 -2 10.5 -0.8807 10.5 0.5 c\n10.5 5.5 l\n10.5 6.8807 9.3807 8 8 8 c\n2 8 l\n"
       "0.6192 8 -0.5 6.8807 -0.5 5.5 c\n-0.5 0.5 l\nf\n" +
           kState + "BT\n1 0 0 1 0 0 Tm\n(ab)Tj\nET\n"},
      {"single underline in the text colour, state back afterwards",
       [](TPDFPainter& p) {
         p.SetTextUnderline(kUnderlineSingle);
         // The raw fill operator "0.5 g" is turned into the stroke form "0.5 G" for the underline.
         // The later line then restores black and width 1.
         p.SetTextColorRaw("0.5 g");
         p.DrawText("0123456789", 100, 20);
         p.DrawLine(0, 0, 1, 0);
       },
       "0 Tr\n/F 10 Tf\n0.5 g\n100 Tz\n0 Ts\n0 Tw 0 Tc\nBT\n1 0 0 1 100 20 Tm\n(0123456789)Tj\nET\n"
       "0.5 G\n0.625  w 0 J 0 j\n[] 0 d\n100 18.75 m 150 18.75 l S\n"
       "0 0 0 RG\n1  w 0 J 0 j\n[] 0 d\n0 0 m 1 0 l S\n"},
      {"double dashed underline with offset",
       [](TPDFPainter& p) {
         p.SetTextUnderline(kUnderlineDouble);
         // The dash lengths 2 and 1 come out multiplied by the 0.625 line width. The offset of 1
         // lowers the single line's 18.75 to 17.75, and the second line lies 2.25 below it, at
         // 15.5.
         p.SetTextUnderlineDash(2, 1);
         p.SetUnderlineOffset(1);
         p.SetTextUnderlineColor(1, 0, 0);
         p.DrawText("ab", 0, 20);
       },
       kState + "BT\n1 0 0 1 0 20 Tm\n(ab)Tj\nET\n1 0 0 RG\n0.625  w 0 J 0 j\n[ 1.25 0.625 ] 0 d\n"
                "0 17.75 m 10 17.75 l S\n0 15.5 m 10 15.5 l S\n"},
      {"strike-through and overline",
       [](TPDFPainter& p) {
         // The strike-through is at height 3 and the overline at 8.25, both running 5 points, the
         // width of "a".
         p.SetTextUnderline(kUnderlineThrough);
         p.DrawText("a", 0, 0);
         p.SetTextUnderline(kUnderlineAbove);
         p.DrawText("a", 0, 0);
       },
       kState + "BT\n1 0 0 1 0 0 Tm\n(a)Tj\nET\n0 0 0 RG\n0.625  w 0 J 0 j\n[] 0 d\n0 3 m 5 3 l S\n"
                "BT\n1 0 0 1 0 0 Tm\n(a)Tj\nET\n0 0 0 RG\n0.625  w 0 J 0 j\n[] 0 d\n0 8.25 m 5 8.25 l S\n"},
      {"appended text continues the line",
       [](TPDFPainter& p) {
         p.SetTextAlign(kAlignRight);
         p.DrawText("ab", 100, 0);
         // "ab" is right-aligned to start at 90 and ends at 100, so the appended space moves the
         // pen to 102.5, where "c" is drawn.
         p.AppendSpace(2.5);
         p.AppendText("c");
       },
       kState + "BT\n1 0 0 1 90 0 Tm\n(ab)Tj\n1 0 0 1 102.5 0 Tm\n(c)Tj\nET\n"},
      {"rotated text",
       [](TPDFPainter& p) { p.DrawRotatedText("A", 10, 20, 90); },
       "0 1 -1 0  10 20 cm\n" + kState + "BT\n1 0 0 1 0 0 Tm\n(A)Tj\nET\n0 -1 1 0  0 0 cm\n1 0 0 1 -10 -20 cm\n"},
  });
}

TEST(DrawText, WithoutAFontNothingIsDrawn) {
  // This painter has no font, so drawing calls return false and write nothing, and every measure
  // gives 0.
  TPDFPainter p;
  EXPECT_FALSE(p.DrawText("a", 0, 0));
  EXPECT_FALSE(p.DrawRotatedText("a", 0, 0, 10));
  EXPECT_FALSE(p.AppendText("a"));
  EXPECT_EQ(p.Content(), "");
  EXPECT_EQ(p.GetTextWidth("abc"), 0);
  EXPECT_EQ(p.GetTextHeight(), 0);
  EXPECT_EQ(p.GetTextAscent(), 0);
  EXPECT_EQ(p.GetTextBound(2), 0);
}

TEST(DrawText, StandardFontResourceName) {
  TPDFStructure pool;
  TPDFFont font(&pool, "KavoF1a2b3c4d");
  // The resource name is written exactly as given to the font, with the size, in the Tf operator.
  font.InitStandard(4);
  TPDFPainter p;
  p.SetFont(&font, 12);
  p.DrawText("Hello", 0, 0);
  EXPECT_NE(p.Content().find("\n/KavoF1a2b3c4d 12 Tf\n"), std::string::npos);
  // This is 0.75 at size 12, the same proportion as the 0.625 underline width at size 10.
  EXPECT_EQ(p.UnderlineWidth(), 0.75);
}

TEST(DrawText, CompositeFontTextIsEncoded) {
  TPDFStructure pool;
  // The W array gives code 65 ('A') a width of 600; no other code has an entry.
  TPDFObject* dict = pool.Parse("<< /Subtype /Type0 /DescendantFonts [ << /Subtype /CIDFontType2 /W [ 65 [ 600 ] ] >> ] >>");
  TPDFFont font(&pool, "C0");
  font.LoadFromDictionary(dict);
  TPDFPainter p;
  p.SetFont(&font, 10);
  p.DrawText("A(", 0, 0);
  // The expected string holds zero bytes, so its length of 6 is given explicitly. Each byte
  // becomes a two-byte code, and the '(' is escaped.
  EXPECT_NE(p.Content().find(std::string("(\0A\0\\(", 6) + ")Tj\n"), std::string::npos);
  EXPECT_DOUBLE_EQ(p.GetTextWidth("A("), 6 + 10);  // ( has no W entry: 1000
}

TEST(TextMeasure, WidthsAndBounds) {
  TPDFStructure pool;
  TPDFFont helvetica(&pool, "F");
  helvetica.InitStandard(4);
  TPDFPainter p;
  p.SetFont(&helvetica, 12);
  const struct {
    const char* label;
    std::function<double()> value;
    double expected;
  } cases[] = {
      {"Hello", [&] { return p.GetTextWidth("Hello"); }, 2278 * 12 / 1000.0},
      {"a byte without a width", [&] { return p.GetTextWidth("\x01"); }, 0},
      {"ascent", [&] { return p.GetTextAscent(); }, 718 * 12 / 1000.0},
      {"descent", [&] { return p.GetTextDescent(); }, -207 * 12 / 1000.0},
      {"height", [&] { return p.GetTextHeight(); }, 1156 * 12 / 1000.0},
      {"bound left", [&] { return p.GetTextBound(1); }, -166 * 12 / 1000.0},
      {"bound top", [&] { return p.GetTextBound(2); }, 931 * 12 / 1000.0},
      {"bound right", [&] { return p.GetTextBound(3); }, 12},
      {"bound bottom", [&] { return p.GetTextBound(4); }, -225 * 12 / 1000.0},
      {"bound other", [&] { return p.GetTextBound(5); }, 0},
      {"spacing",
       [&] {
         // "a b" has three characters, each adding 1 of character spacing, and one space adding 2
         // of word spacing: 3 + 2 on top of the glyph widths.
         p.SetTextCharSpacing(1);
         p.SetTextWordSpacing(2);
         return p.GetTextWidth("a b");
       },
       (556 + 278 + 556) * 12 / 1000.0 + 3 + 2},
      {"scaling",
       [&] {
         // The painter is shared across cases and they run in order, so the spacings set above
         // still apply here; scaling 50 halves the whole width.
         p.SetTextScaling(50);
         return p.GetTextWidth("a b");
       },
       ((556 + 278 + 556) * 12 / 1000.0 + 3 + 2) / 2},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.value(), c.expected, 1e-9) << c.label;
}

TEST(TextStyles, SnapshotAppliesToAnotherPainter) {
  TPDFFont font = FixedFont();
  TPDFPainter a;
  a.SetFont(&font, 14);
  a.SetTextColor(1, 0, 0);
  a.SetTextAlign(kAlignCenter);
  a.SetTextUnderline(kUnderlineSingle);
  a.SetTextCharSpacing(0.5);
  a.SetTextScaling(80);
  // The spacing set here is read back as Leading 3. Painter c never sets it, yet its content
  // matches, so it does not change a single drawn line.
  a.SetTextSpacing(3);
  a.UseKerning(true);
  a.SetUnderlineOffset(2);
  TPDFTextStyles styles;
  styles.Save("Title", a.GetTextStyle());
  styles.Save("Body", TPDFTextStyle{});
  a.SetTextColor(0, 0, 0);
  // Saving under an existing name replaces the entry: the count stays 2.
  styles.Save("Title", styles.Find("Title") ? *styles.Find("Title") : TPDFTextStyle{});
  EXPECT_EQ(styles.Count(), 2);

  TPDFPainter b;
  ASSERT_NE(styles.Find("Title"), nullptr);
  // Applying the style also gives b the font and size, though b never had SetFont called.
  b.ApplyTextStyle(*styles.Find("Title"));
  EXPECT_EQ(b.Font(), &font);
  EXPECT_EQ(b.FontSize(), 14);
  EXPECT_EQ(b.TextAlign(), kAlignCenter);
  EXPECT_EQ(b.Leading(), 3);
  EXPECT_EQ(b.UnderlineOffset(), 2);
  b.DrawText("ab", 0, 0);
  TPDFPainter c;
  c.SetFont(&font, 14);
  c.SetTextColor(1, 0, 0);
  c.SetTextAlign(kAlignCenter);
  c.SetTextUnderline(kUnderlineSingle);
  c.SetTextCharSpacing(0.5);
  c.SetTextScaling(80);
  c.UseKerning(true);
  c.SetUnderlineOffset(2);
  c.DrawText("ab", 0, 0);
  EXPECT_EQ(b.Content(), c.Content());

  // Remove reports true only while the name is present, so a second call returns false.
  EXPECT_TRUE(styles.Remove("Title"));
  EXPECT_FALSE(styles.Remove("Title"));
  EXPECT_EQ(styles.Find("Title"), nullptr);
  styles.ForgetFont(&font);
}

}  // namespace
