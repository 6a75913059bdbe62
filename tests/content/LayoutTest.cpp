// Wrapping with fixed widths, and the exact operators of wrapped text, text boxes and fitting.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "TextCases.h"
#include "uPDFPainter.h"

using namespace tessoran;

namespace {

// Every byte 100 units wide: at size 10 a byte is 1 unit, so widths count bytes.
class TFixedWidths final : public TPDFGlyphWidths {
 public:
  int32_t GlyphWidth(unsigned char) const override { return 100; }
};

std::string Lines(const std::vector<TPDFWrappedLine>& lines) {
  std::string out;
  // Each line becomes [text], then P when it ends a paragraph, then its word count; so
  // "[abc]P1[]P1" is a paragraph line followed by an empty paragraph.
  for (const auto& l : lines) out += "[" + l.Text + (l.ParagraphEnd ? "]P" : "]") + std::to_string(l.WordCount);
  return out;
}

// Widths count bytes: "abc def" is 7 units, so it fits width 7 but not 6. With spacing 1 it needs
// 7 + 6 = 13. With spacing -0.5 the prefix "abcde" measures 5 − 2 = 3 while "abcdef" measures 3.5,
// so width 3 splits after five bytes. A width of zero or below still places one byte per line.
TEST(WrapText, Cases) {
  const struct {
    const char* label;
    std::string text;
    std::string breakText;
    double width;
    double charSpacing;
    const char* lines;
  } cases[] = {
      {"fits exactly", "abc def ghi", "\r", 7, 0, "[abc def]2[ghi]1"},
      {"one word per line", "abc def ghi", "\r", 6, 0, "[abc]1[def]1[ghi]1"},
      {"paragraphs and an empty one", "abc\r\rdef", "\r", 100, 0, "[abc]P1[]P1[def]1"},
      {"break text of two bytes", "a\r\nb", "\r\n", 100, 0, "[a]P1[b]1"},
      {"break at the end adds no line", "abc\r", "\r", 100, 0, "[abc]P1"},
      {"no break text", "a\rb c", "", 3, 0, "[a\rb]1[c]1"},
      {"spaces are dropped", "  a   b  ", "\r", 100, 0, "[a b]2"},
      {"spaces before a break", "ab  \rcd", "\r", 100, 0, "[ab]P1[cd]1"},
      {"long word split between bytes", "abcdefghij", "\r", 4, 0, "[abcd]1[efgh]1[ij]1"},
      {"long word after a short one", "x abcdefgh", "\r", 4, 0, "[x]1[abcd]1[efgh]1"},
      {"zero width: a byte per line", "ab c", "\r", 0, 0, "[a]1[b]1[c]1"},
      {"negative width still one byte per line", "ab", "\r", -5, 0, "[a]1[b]1"},
      {"empty text", "", "\r", 10, 0, ""},
      {"only breaks", "\r\r", "\r", 10, 0, "[]P1[]P1"},
      // 7 bytes and 6 character spacings between them.
      {"character spacing counts between bytes", "abc def", "\r", 13, 1, "[abc def]2"},
      {"character spacing too wide", "abc def", "\r", 12, 1, "[abc]1[def]1"},
      {"negative spacing that still widens", "abcdefgh", "\r", 3, -0.5, "[abcde]1[fgh]1"},
  };
  TFixedWidths widths;
  for (const auto& c : cases) {
    TPDFTextMeasure measure(widths, {10, c.charSpacing, 0, 100});
    EXPECT_EQ(Lines(WrapText(c.text, c.breakText, c.width, measure)), c.lines) << c.label;
  }
}

// x is 1 unit and y 5 units at size 10; with character spacing -2 an x makes a line narrower.
class TShrinkingWidths final : public TPDFGlyphWidths {
 public:
  // With spacing -2, each added x changes a line by 1 − 2 = −1, while each added y adds 5 − 2 = 3.
  int32_t GlyphWidth(unsigned char b) const override { return b == 'y' ? 500 : 100; }
};

TEST(WrapText, PrefixesThatShrinkAreTriedFromTheLongest) {
  TShrinkingWidths widths;
  TPDFTextMeasure measure(widths, {10, -2, 0, 100});
  // An added x makes a line narrower, so longer prefixes can measure less than shorter ones, and
  // the measure reports this.
  EXPECT_FALSE(measure.Monotone());
  // Line widths of the prefixes of yyxxxxyy: 5 8 7 6 5 4 7 10.
  EXPECT_EQ(Lines(WrapText("yyxxxxyy", "\r", 4.5, measure)), "[yyxxxx]1[y]1[y]1");
  // At width 4.5 every prefix of one to five bytes is too wide (5 to 8), but the six-byte prefix
  // measures 4, so the longest fitting prefix wins over stopping at the first overflow. Each lone
  // y is 5 wide and still takes a line of its own. In the second call, "ab" takes a line of its
  // own first.
  EXPECT_EQ(Lines(WrapText("ab yyxxxxyy", "\r", 4.5, measure)), "[ab]1[yyxxxx]1[y]1[y]1");
}

TEST(WrapText, LongInputStaysLinear) {
  TFixedWidths widths;
  TPDFTextMeasure measure(widths, {10, 0, 0, 100});
  std::string word(200000, 'x');
  // Width 1 holds one byte, so the 200000-byte word becomes 200000 lines.
  auto lines = WrapText(word, "\r", 1, measure);
  EXPECT_EQ(lines.size(), word.size());
  std::string words;
  for (int i = 0; i < 50000; ++i) words += "ab ";
  // "ab ab ab" is 8 units, so 50000 words make 16666 full lines of three words plus one line of
  // two, 16667 in all; the \r\n break text never occurs.
  EXPECT_EQ(WrapText(words, "\r\n", 8, measure).size(), 16667u);  // "ab ab ab" per line
  TPDFTextMeasure shrinking(widths, {10, -2, 0, 100});
  // With every byte 1 unit and spacing -2, prefixes measure 1, 0, −1 and so on, so every prefix
  // fits; the call still has to end and return lines.
  EXPECT_GT(WrapText(std::string(20000, 'y'), "\r", 1, shrinking).size(), 0u);
}

using textcases::kState;
using textcases::TCase;

TPDFFont BlockFont() { return textcases::FixedFont(1000); }

void RunCases(const std::vector<TCase>& cases) { textcases::RunCases(1000, cases); }

// At this font a byte is 10 units. Centring "ab cd" (50) in a box 60 wide at x 10 gives 10 + 5 =
// 15, and "ef" (20) gives 30. Left-aligned text puts its first matrix one pitch above y (100 + 10,
// or 100 + 12 with spacing 2) and steps down with ', while centred and right-aligned lines each
// get their own Tm.
TEST(WrappedText, Operators) {
  RunCases({
      {"left", [](TPDFPainter& p) { p.DrawWrappedText("ab cd ef", "\r", 10, 100, 50); },
       kState + "BT\n1 0 0 1 10 110 Tm\n10 TL\n(ab cd)'\n(ef)'\nET\n"},
      {"leading widens the pitch",
       [](TPDFPainter& p) {
         p.SetTextSpacing(2);
         p.DrawWrappedText("ab cd", "\r", 0, 100, 20);
       },
       kState + "BT\n1 0 0 1 0 112 Tm\n12 TL\n(ab)'\n(cd)'\nET\n"},
      {"centre inside the box",
       [](TPDFPainter& p) {
         p.SetTextAlign(kAlignCenter);
         p.DrawWrappedText("ab cd ef", "\r", 10, 100, 60);
       },
       kState + "BT\n1 0 0 1 15 100 Tm\n(ab cd)Tj\n1 0 0 1 30 90 Tm\n(ef)Tj\nET\n"},
      {"right inside the box",
       [](TPDFPainter& p) {
         p.SetTextAlign(kAlignRight);
         p.DrawWrappedText("ab cd ef", "\r", 10, 100, 60);
       },
       kState + "BT\n1 0 0 1 20 100 Tm\n(ab cd)Tj\n1 0 0 1 50 90 Tm\n(ef)Tj\nET\n"},
      {"justified: widened lines, then the recorded spacing",
       [](TPDFPainter& p) {
         p.SetTextAlign(kAlignJustify);
         // At width 90, "ab cd ef" measures 80 and has two spaces, so Tw is 10 / 2 = 5; "gh ij"
         // ends its paragraph and "kl" ends the text, so both are drawn at 0 Tw.
         p.DrawWrappedText("ab cd ef gh ij\rkl", "\r", 0, 100, 90);
       },
       kState + "BT\n1 0 0 1 0 110 Tm\n10 TL\n5 Tw\n(ab cd ef)'\n0 Tw\n(gh ij)'\n(kl)'\nET\n"},
      {"justify every line: single words spread by character spacing",
       [](TPDFPainter& p) {
         p.SetTextAlign(kAlignJustifyAll);
         // Single words have no spaces to widen, so character spacing spreads them: "abc" (30)
         // gets (40 − 30) / 2 = 5 over its two gaps, and "de" (20) gets 20 over one gap. The
         // spacing is reset with 0 Tw 0 Tc before the next DrawText.
         p.DrawWrappedText("abc de", "\r", 0, 100, 40);
         p.DrawText("x", 0, 0);
       },
       kState + "BT\n1 0 0 1 0 110 Tm\n10 TL\n5 Tc\n(abc)'\n20 Tc\n(de)'\nET\n0 Tw 0 Tc\n"
                "BT\n1 0 0 1 0 0 Tm\n(x)Tj\nET\n"},
      {"justify except paragraph ends",
       [](TPDFPainter& p) {
         p.SetTextAlign(kAlignJustifyParagraph);
         // In this mode "a b", which ends at the break text, stays as it is, while the last line
         // "c d" (30) is widened by 100 − 30 = 70 over its one space.
         p.DrawWrappedText("a b\rc d", "\r", 0, 100, 100);
       },
       kState + "BT\n1 0 0 1 0 110 Tm\n10 TL\n(a b)'\n70 Tw\n(c d)'\nET\n"},
      {"highlight and underline skip the empty line",
       [](TPDFPainter& p) {
         p.SetTextHighlight(kHighlightBox);
         p.SetTextUnderline(kUnderlineSingle);
         // The empty second line gets no box and no underline. Boxes are written before the text
         // and underlines after it, both placed from the baselines 100 and 80 of the first and
         // third lines.
         p.DrawWrappedText("abc\r\rdef", "\r", 0, 100, 100);
       },
       "0 0 0 RG\n0.5 0.5 0.5 rg\n1 w\n[] 0 d\n-0.5 98 31 10 re\nf\n0.5 0.5 0.5 rg\n-0.5 78 31 10 re\nf\n" +
           kState + "BT\n1 0 0 1 0 110 Tm\n10 TL\n(abc)'\n()'\n(def)'\nET\n"
           "0 0 0 RG\n0.625  w 0 J 0 j\n[] 0 d\n0 98.75 m 30 98.75 l S\n"
           "0 0 0 RG\n0.625  w 0 J 0 j\n[] 0 d\n0 78.75 m 30 78.75 l S\n"},
      {"nothing to draw writes nothing", [](TPDFPainter& p) { p.DrawWrappedText("", "\r", 0, 100, 100); }, ""},
      {"lines anchored at a point",
       [](TPDFPainter& p) {
         p.SetTextAlign(kAlignCenter);
         p.DrawMultiLineText("|", "ab|abcd", 100, 50);
       },
       kState + "BT\n1 0 0 1 90 50 Tm\n(ab)Tj\n1 0 0 1 80 40 Tm\n(abcd)Tj\nET\n"},
      {"lines with marks, justified within a width",
       [](TPDFPainter& p) {
         p.SetTextAlign(kAlignJustify);
         // Only the first line is widened: "a b" (30) has one space, so it gets 50 − 30 = 20 Tw,
         // then 0 Tw is written for the rest.
         p.DrawLines("|", "a b|c d|e", 0, 50, {{2, false}}, 50);
       },
       kState + "BT\n1 0 0 1 0 60 Tm\n10 TL\n20 Tw\n(a b)'\n0 Tw\n(c d)'\n(e)'\nET\n"},
      {"justified lines without a width stay as they are",
       [](TPDFPainter& p) {
         p.SetTextAlign(kAlignJustify);
         // A width of 0 leaves no room to widen into, so no Tw is written.
         p.DrawLines("|", "a b|c", 0, 50, {{2, false}}, 0);
       },
       kState + "BT\n1 0 0 1 0 60 Tm\n10 TL\n(a b)'\n(c)'\nET\n"},
  });
}

// DrawTextBox returns the number of lines drawn. In a box 50 high holding two lines of 10, the
// top, centred and bottom placements start at 102, 87 and 72, because the 30 units of slack are
// split 15 and 15. A height of 25 takes two lines, a height of 5 takes none, and mode 4 keeps only
// the first line.
TEST(TextBox, Operators) {
  RunCases({
      {"top placement", [](TPDFPainter& p) { EXPECT_EQ(p.DrawTextBox("ab cd", 1, 10, 100, 20, 50, "\r"), 2); },
       kState + "BT\n1 0 0 1 10 102 Tm\n10 TL\n(ab)'\n(cd)'\nET\n"},
      {"bottom placement", [](TPDFPainter& p) { p.DrawTextBox("ab cd", 2, 10, 100, 20, 50, "\r"); },
       kState + "BT\n1 0 0 1 10 72 Tm\n10 TL\n(ab)'\n(cd)'\nET\n"},
      {"centred placement", [](TPDFPainter& p) { p.DrawTextBox("ab cd", 0, 10, 100, 20, 50, "\r"); },
       kState + "BT\n1 0 0 1 10 87 Tm\n10 TL\n(ab)'\n(cd)'\nET\n"},
      {"single-line mode keeps the first line",
       [](TPDFPainter& p) { EXPECT_EQ(p.DrawTextBox("ab cd ef", 4, 10, 100, 20, 50, "\r"), 1); },
       kState + "BT\n1 0 0 1 10 102 Tm\n10 TL\n(ab)'\nET\n"},
      {"a low box keeps the lines that fit",
       [](TPDFPainter& p) { EXPECT_EQ(p.DrawTextBox("ab cd ef gh", 1, 0, 100, 20, 25, "\r"), 2); },
       kState + "BT\n1 0 0 1 0 102 Tm\n10 TL\n(ab)'\n(cd)'\nET\n"},
      {"a box lower than a line keeps nothing",
       [](TPDFPainter& p) { EXPECT_EQ(p.DrawTextBox("ab cd", 1, 0, 100, 20, 5, "\r"), 0); }, ""},
      {"centre alignment anchors at the middle",
       [](TPDFPainter& p) {
         p.SetTextAlign(kAlignCenter);
         // In a box from x 10 that is 40 wide, "ab" (20) is centred at 10 + 10 = 20 and drawn with
         // Tj on its own baseline rather than with '.
         p.DrawTextBox("ab", 1, 10, 100, 40, 50, "\r");
       },
       kState + "BT\n1 0 0 1 20 92 Tm\n(ab)Tj\nET\n"},
      {"trailing empty lines are dropped",
       [](TPDFPainter& p) { EXPECT_EQ(p.DrawTextBox("ab\r\r\r", 1, 0, 100, 20, 50, "\r"), 1); },
       kState + "BT\n1 0 0 1 0 102 Tm\n10 TL\n(ab)'\nET\n"},
      {"empty text", [](TPDFPainter& p) { EXPECT_EQ(p.DrawTextBox("", 1, 0, 100, 20, 50, "\r"), 0); }, ""},
      {"rotated box",
       [](TPDFPainter& p) { p.DrawRotatedTextBox("ab", 1, 10, 20, 30, 40, 90, "\r"); },
       "1 0 0 1 10 20 cm\n0 1 -1 0  0 0 cm\n" + kState +
           "BT\n1 0 0 1 0 2 Tm\n10 TL\n(ab)'\nET\n0 -1 1 0  0 0 cm\n1 0 0 1 -10 -20 cm\n"},
  });
}

TEST(TextBox, MeasuresWrappedText) {
  TPDFFont font = BlockFont();
  TPDFPainter p;
  p.SetFont(&font, 10);
  p.SetTextSpacing(2);
  // At width 20 each two-byte word (20 units) gets a line of its own, so there are 3 lines; the
  // height is three lines of 10 plus two gaps of 2, which is 34.
  EXPECT_EQ(p.GetWrappedTextLineCount("ab cd ef", "\r", 20), 3);
  EXPECT_DOUBLE_EQ(p.GetWrappedTextHeight("ab cd ef", "\r", 20), 34);
  EXPECT_DOUBLE_EQ(p.GetWrappedTextHeight("", "\r", 20), 0);
  // Lines are joined with "|", and the separator follows the last line too.
  EXPECT_EQ(p.GetWrappedText("ab cd ef", "|", "\r", 50), "ab cd|ef|");
  EXPECT_EQ(p.GetWrappedText("", "|", "\r", 50), "");
}

// The size FitTextBox drew at, from its Tf line.
double DrawnSize(const std::string& content) {
  size_t tf = content.find(" Tf\n");
  if (tf == std::string::npos) return -1;
  // tf points at the space before Tf, so searching back from tf − 1 finds the space in front of
  // the size.
  size_t start = content.rfind(' ', tf - 1);
  return std::atof(content.substr(start + 1, tf - start - 1).c_str());
}

// For every case the drawn size must not exceed the start size, the painter's own size must be
// back at the start size afterwards, and the text must fit at the drawn size within small
// tolerances.
TEST(FitTextBox, NeverAboveTheCurrentSize) {
  TPDFFont font = BlockFont();
  const struct {
    const char* label;
    const char* text;
    int mode;
    double width, height;
    double startSize;
  } cases[] = {
      {"single line, roomy box", "ab", 4, 500, 500, 12},
      {"single line, too wide", "abcdefghijklmnopqrst", 3, 100, 500, 12},
      {"single line, too low", "ab", 5, 500, 7.5, 12},
      {"wrapped, roomy box", "ab cd ef", 1, 500, 500, 12},
      {"wrapped, too low", "ab cd ef gh ij kl mn op", 1, 60, 40, 16},
      {"wrapped, big start size", "one two three four five six seven eight nine ten", 0, 100, 100, 100},
  };
  for (const auto& c : cases) {
    TPDFPainter p;
    p.SetFont(&font, c.startSize);
    p.FitTextBox(c.text, c.mode, 0, 1000, c.width, c.height, "\r");
    double size = DrawnSize(p.Content());
    ASSERT_GT(size, 0) << c.label;
    EXPECT_LE(size, c.startSize) << c.label;
    EXPECT_EQ(p.FontSize(), c.startSize) << c.label;
    TPDFPainter probe;
    probe.SetFont(&font, size);
    // This test measures modes 3 and above as a single line and the other modes as wrapped text.
    if (c.mode >= 3) {
      EXPECT_LE(probe.GetTextWidth(c.text), c.width + 0.01 * 20) << c.label;
      EXPECT_LE(probe.GetTextHeight(), c.height + 0.01) << c.label;
    } else {
      EXPECT_LE(probe.GetWrappedTextHeight(c.text, "\r", c.width), c.height + 0.2) << c.label;
    }
  }
}

TEST(FitTextBox, SearchResults) {
  TPDFFont font = BlockFont();
  TPDFPainter p;
  // 20 bytes in 100 units fit at size 5 at most; the steps of 10, 1 and 0.1 reach 5 with
  // rounding error in the sum, and the finest step stops just below.
  p.SetFont(&font, 12);
  p.FitTextBox("abcdefghijklmnopqrst", 3, 0, 100, 100, 500, "\r");
  EXPECT_DOUBLE_EQ(DrawnSize(p.Content()), 4.99);
  // Height 25 at pitch = size: the size where 3 lines fit.
  TPDFPainter q;
  q.SetFont(&font, 20);
  // Three lines at a pitch equal to the size fit when 3 × size ≤ 25, so the size has to land in
  // (8.3, 8.333].
  q.FitTextBox("ab cd ef", 1, 0, 100, 20, 25, "\r");
  double size = DrawnSize(q.Content());
  EXPECT_GT(size, 8.3);
  EXPECT_LE(size, 25.0 / 3);
}

TEST(FitTextBox, HopelessBoxesEndAfterTheirPasses) {
  TPDFFont font = BlockFont();
  std::string long_text;
  for (int i = 0; i < 2000; ++i) long_text += "word ";
  const struct {
    const char* text;
    int mode;
    double width, height;
  } cases[] = {
      {"abc", 3, 0, 0}, {"abc", 1, -5, -5}, {long_text.c_str(), 1, 10, 1}, {long_text.c_str(), 4, 1, 1000},
  };
  for (const auto& c : cases) {
    TPDFPainter p;
    p.SetFont(&font, 12);
    p.FitTextBox(c.text, c.mode, 0, 100, c.width, c.height, "\r");
    EXPECT_EQ(p.FontSize(), 12);
  }
  TPDFPainter none;
  // Without a font, FitTextBox returns 0 and writes nothing.
  EXPECT_EQ(none.FitTextBox("abc", 1, 0, 0, 10, 10, "\r"), 0);
  EXPECT_EQ(none.Content(), "");
}

}  // namespace
