// Text through the library object: the operators each drawing method and text setting writes,
// measurements in the document's units, refusals of bad numbers and unshowable text, named
// styles, HTML-like markup, PDF text strings, and that a document refusing changes gets
// nothing from any of these methods.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../document/PdfFixture.h"
#include "TTessoran.h"
#include "TestSupport.h"
#include "uPDFDocument.h"
#include "uPDFNames.h"

namespace fs = std::filesystem;

namespace {

// These are values the argument checks must refuse: NaN, infinity, and the finite kHuge, which
// every case using it expects to be rejected.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
constexpr double kHuge = 1e12;

// What the first text drawing writes for Helvetica ("/F" here) at size 10.
const std::string kState = "0 Tr\n/F 10 Tf\n0 0 0 rg\n100 Tz\n0 Ts\n0 Tw 0 Tc\n";

// Helvetica at size 10 selected on a new document.
void Helvetica10(TTessoran& lib) {
  // Standard font 4 is Helvetica. Together with SetTextSize(10) it gives the state that kState
  // spells out.
  ASSERT_EQ(lib.AddStandardFont(4), 1);
  ASSERT_EQ(lib.SetTextSize(10), 1);
}

// The selected layer's content with the generated font names as /F.
std::string Content(TTessoran& lib) {
  // Font resource names are generated, so each "/KavoF" followed by eight lowercase hex digits
  // becomes "/F". The expected strings can then use one fixed name.
  return std::regex_replace(lib.GetPageContent(), std::regex("/KavoF[0-9a-f]{8}"), "/F");
}

// The fonts of the saved document's first page: resource name -> base font.
std::map<std::string, std::string> PageFonts(TTessoran& lib) {
  // Saves the current document, loads the bytes into a separate TPDFDocument and maps each /Font
  // entry of the page that object reports as current to its /BaseFont. A failed load or a page
  // without fonts gives an empty map, and entries whose value is not a dictionary are left out.
  std::map<std::string, std::string> out;
  TPDFDocument doc;
  if (!doc.LoadFromString(lib.SaveToString())) return out;
  TPDFDictionary* page = doc.PageTree().CurrentPageDictionary();
  TPDFDictionary* resources = page ? page->GetDictionary(pdfkey::kResources) : nullptr;
  TPDFDictionary* fonts = resources ? resources->GetDictionary(pdfkey::kFont) : nullptr;
  if (!fonts) return out;
  for (int i = 0; i < fonts->Count(); ++i) {
    const std::string name = fonts->EntryAt(i).first->Value;
    TPDFDictionary* font = fonts->GetDictionary(name);
    if (font) out[name] = font->GetText(pdfkey::kBaseFont);
  }
  return out;
}

// A document whose encryption the library cannot handle: it refuses every change.
std::string LockedDocument() {
  // The trailer holds an inline /Encrypt dictionary whose filter the library has no handler for,
  // plus an /ID pair, over one 200 by 200 page. The load succeeds, but
  // ADocumentThatRefusesChangesGetsNothing expects every change to be refused.
  return fixture::Classic({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                           {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                           {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>"}},
                          "/Root 1 0 R /Encrypt << /Filter /FooSecurity /V 2 /R 3 >> "
                          "/ID [<00112233445566778899aabbccddeeff> <00112233445566778899aabbccddeeff>]")
      .Bytes;
}

// Draw returns the sum of the 0-or-1 results of its calls, so Result is the number of calls
// expected to succeed. Written is compared with the whole content.
struct TDrawCase {
  const char* Label;
  std::function<int32_t(TTessoran&)> Draw;
  int32_t Result;
  std::string Written;  // what follows the text state in the content
};

// Each drawing method gets a fresh page, and its whole content is checked. In the underline case
// the line is stroked after ET: 0.625 wide, 1.25 below the baseline at 20, running over the 5
// points of "c" from 10 to 15.
TEST(TextDrawingTest, OperatorsOfTheDrawingMethods) {
  // This is the highlight rectangle for "c" at (10, 0). The letter is 5 wide, and the box starts
  // at 9.5 and is 6 wide, half a point more on each side. Its bottom, −2.25, and its height,
  // 11.56, are the text's bottom bound and line height at size 10. It is drawn before the text
  // state.
  const std::string highlightBox = "0 0 0 RG\n0.5 0.5 0.5 rg\n1 w\n[] 0 d\n9.5 -2.25 6 11.56 re\nf\n";
  // Worked positions at size 10, where "c" is 5 wide. Centring "cc" (10 wide) at 100 starts it at
  // 95, and right alignment starts it at 90. AppendSpace(2) after "c" at 10 puts the next text at
  // 10 + 5 + 2 = 17. Spaced letters step 15 from 10. Right-aligned spaced "cs" spans 10 + 5 = 15,
  // so it starts at 85. The arc case puts a centred "c" at the circle's top, (100, 150), starting
  // 2.5 to the left.
  const std::vector<TDrawCase> cases = {
      {"one line", [](TTessoran& l) { return l.DrawText(10, 20, "Hi"); }, 1,
       kState + "BT\n1 0 0 1 10 20 Tm\n(Hi)Tj\nET\n"},
      {"escaped bytes", [](TTessoran& l) { return l.DrawText(0, 0, "(a\\b)"); }, 1,
       kState + "BT\n1 0 0 1 0 0 Tm\n(\\(a\\\\b\\))Tj\nET\n"},
      {"two lines share a text object", [](TTessoran& l) { return l.DrawText(10, 20, "a") + l.DrawText(10, 8, "b"); },
       2, kState + "BT\n1 0 0 1 10 20 Tm\n(a)Tj\n1 0 0 1 10 8 Tm\n(b)Tj\nET\n"},
      {"centred", [](TTessoran& l) { return l.SetTextAlign(1) + l.DrawText(100, 0, "cc"); }, 2,
       kState + "BT\n1 0 0 1 95 0 Tm\n(cc)Tj\nET\n"},
      {"right", [](TTessoran& l) { return l.SetTextAlign(2) + l.DrawText(100, 0, "cc"); }, 2,
       kState + "BT\n1 0 0 1 90 0 Tm\n(cc)Tj\nET\n"},
      {"appended", [](TTessoran& l) { return l.DrawText(10, 20, "c") + l.AppendSpace(2) + l.AppendText("s"); }, 3,
       kState + "BT\n1 0 0 1 10 20 Tm\n(c)Tj\n1 0 0 1 17 20 Tm\n(s)Tj\nET\n"},
      {"rotated", [](TTessoran& l) { return l.DrawRotatedText(100, 200, 90, "A"); }, 1,
       "0 1 -1 0  100 200 cm\n" + kState + "BT\n1 0 0 1 0 0 Tm\n(A)Tj\nET\n0 -1 1 0  0 0 cm\n1 0 0 1 -100 -200 cm\n"},
      {"spaced", [](TTessoran& l) { return l.DrawSpacedText(10, 20, 15, "abc"); }, 1,
       kState + "BT\n1 0 0 1 10 20 Tm\n(a)Tj\n1 0 0 1 25 20 Tm\n(b)Tj\n1 0 0 1 40 20 Tm\n(c)Tj\nET\n"},
      {"spaced, right-aligned over its span",
       [](TTessoran& l) { return l.SetTextAlign(2) + l.DrawSpacedText(100, 20, 10, "cs"); }, 2,
       kState + "BT\n1 0 0 1 85 20 Tm\n(c)Tj\n1 0 0 1 95 20 Tm\n(s)Tj\nET\n"},
      {"multi-line", [](TTessoran& l) { return l.DrawMultiLineText(10, 100, "|", "a|b"); }, 1,
       kState + "BT\n1 0 0 1 10 111.56 Tm\n11.56 TL\n(a)'\n(b)'\nET\n"},
      {"wrapped", [](TTessoran& l) { return l.DrawWrappedText(10, 100, 30, "aaa bbb"); }, 1,
       kState + "BT\n1 0 0 1 10 111.56 Tm\n11.56 TL\n(aaa)'\n(bbb)'\nET\n"},
      {"wrapped at CR LF", [](TTessoran& l) { return l.DrawWrappedText(10, 100, 300, "a\r\nb"); }, 1,
       kState + "BT\n1 0 0 1 10 111.56 Tm\n11.56 TL\n(a)'\n(b)'\nET\n"},
      {"box at the top", [](TTessoran& l) { return l.DrawTextBox(10, 100, 100, 50, "abc", 1); }, 1,
       kState + "BT\n1 0 0 1 10 102.25 Tm\n11.56 TL\n(abc)'\nET\n"},
      {"box, first line only", [](TTessoran& l) { return l.DrawTextBox(10, 100, 100, 50, "a\r\nb", 4); }, 1,
       kState + "BT\n1 0 0 1 10 102.25 Tm\n11.56 TL\n(a)'\nET\n"},
      {"box too low for the second line", [](TTessoran& l) { return l.DrawTextBox(10, 100, 100, 20, "a\r\nb", 1); }, 1,
       kState + "BT\n1 0 0 1 10 102.25 Tm\n11.56 TL\n(a)'\nET\n"},
      {"rotated box", [](TTessoran& l) { return l.DrawRotatedTextBox(10, 100, 100, 50, 90, "abc", 1); }, 1,
       "1 0 0 1 10 100 cm\n0 1 -1 0  0 0 cm\n" + kState +
           "BT\n1 0 0 1 0 2.25 Tm\n11.56 TL\n(abc)'\nET\n0 -1 1 0  0 0 cm\n1 0 0 1 -10 -100 cm\n"},
      {"arc, one character centred on the top",
       [](TTessoran& l) { return l.SetTextAlign(1) + l.DrawTextArc(100, 100, 50, 90, 0, "c"); }, 2,
       kState + "BT\n1 0 0 1 97.5 150 Tm\n(c)Tj\nET\n"},
      {"underline", [](TTessoran& l) { return l.SetTextUnderline(1) + l.DrawText(10, 20, "c"); }, 2,
       kState + "BT\n1 0 0 1 10 20 Tm\n(c)Tj\nET\n0 0 0 RG\n0.625  w 0 J 0 j\n[] 0 d\n10 18.75 m 15 18.75 l S\n"},
      {"highlight", [](TTessoran& l) { return l.SetTextHighlight(1) + l.DrawText(10, 0, "c"); }, 2,
       highlightBox + kState + "BT\n1 0 0 1 10 0 Tm\n(c)Tj\nET\n"},
  };
  // Line-based methods set the text matrix one leading (11.56) above the first line, because '
  // moves down a line before it shows text. Boxes start at top + 2.25, so the first baseline is
  // 102.25 − 11.56 = 90.69 and its top bound, 9.31, reaches 100. A second line needs 23.12, more
  // than the 20-high box, so only one line is drawn there. Rotations wrap everything in cm
  // operators and undo them afterwards.
  for (const TDrawCase& c : cases) {
    TTessoran lib;
    Helvetica10(lib);
    EXPECT_EQ(c.Draw(lib), c.Result) << c.Label;
    EXPECT_EQ(Content(lib), c.Written) << c.Label;
  }
}

// Set must return 1. State is the whole text-state prefix expected before BT.
struct TSettingCase {
  const char* Label;
  std::function<int32_t(TTessoran&)> Set;
  std::string State;  // the text state written before the next text
};

// Settings write nothing when they are called; they appear in the state written before the next
// text. Colour components are clamped into 0..1 (2 → 1, −1 → 0). Once either spacing has been set,
// Tc is written before Tw. Mode 1 adds stroke colour, line width and dash before the font. The
// cleared case sums 1 + 1 − 1 + 1 − 1 = 1.
TEST(TextDrawingTest, SettingsWriteTheirOperatorsWithTheNextText) {
  const std::vector<TSettingCase> cases = {
      {"colour", [](TTessoran& l) { return l.SetTextColor(1, 0, 0.5); },
       "0 Tr\n/F 10 Tf\n1 0 0.5 rg\n100 Tz\n0 Ts\n0 Tw 0 Tc\n"},
      {"colour clamped", [](TTessoran& l) { return l.SetTextColor(2, -1, 0); },
       "0 Tr\n/F 10 Tf\n1 0 0 rg\n100 Tz\n0 Ts\n0 Tw 0 Tc\n"},
      {"CMYK", [](TTessoran& l) { return l.SetTextColorCMYK(0, 0, 0, 1); },
       "0 Tr\n/F 10 Tf\n0 0 0 1 k\n100 Tz\n0 Ts\n0 Tw 0 Tc\n"},
      {"scaling", [](TTessoran& l) { return l.SetTextScaling(50); },
       "0 Tr\n/F 10 Tf\n0 0 0 rg\n50 Tz\n0 Ts\n0 Tw 0 Tc\n"},
      {"rise", [](TTessoran& l) { return l.SetTextRise(2); }, "0 Tr\n/F 10 Tf\n0 0 0 rg\n100 Tz\n2 Ts\n0 Tw 0 Tc\n"},
      {"character spacing", [](TTessoran& l) { return l.SetTextCharSpacing(1); },
       "0 Tr\n/F 10 Tf\n0 0 0 rg\n100 Tz\n0 Ts\n1 Tc 0 Tw\n"},
      {"word spacing", [](TTessoran& l) { return l.SetTextWordSpacing(1.5); },
       "0 Tr\n/F 10 Tf\n0 0 0 rg\n100 Tz\n0 Ts\n0 Tc 1.5 Tw\n"},
      {"stroking mode", [](TTessoran& l) { return l.SetTextMode(1); },
       "1 Tr\n0 0 0 RG\n1 w\n[] 0 d\n/F 10 Tf\n0 0 0 rg\n100 Tz\n0 Ts\n0 Tw 0 Tc\n"},
      {"cleared",
       [](TTessoran& l) { return l.SetTextColor(1, 0, 0) + l.SetTextScaling(50) - 1 + l.ClearTextFormatting() - 1; },
       "0 Tr\n/F 10 Tf\n0 0 0 rg\n100 Tz\n0 Ts\n0 Tc 0 Tw\n"},
  };
  for (const TSettingCase& c : cases) {
    TTessoran lib;
    Helvetica10(lib);
    EXPECT_EQ(c.Set(lib), 1) << c.Label;
    ASSERT_EQ(lib.DrawText(0, 0, "c"), 1);
    EXPECT_EQ(Content(lib), c.State + "BT\n1 0 0 1 0 0 Tm\n(c)Tj\nET\n") << c.Label;
  }
}

// For both placements, six "c" characters, each 5 wide, go on a circle of radius 50 around (100,
// 100). The regex pulls out the six Tm numbers: a and b give the baseline direction, and e and f
// give the character's origin. Moving 2.5 along the baseline from the origin reaches the
// character's middle, taken relative to the centre.
TEST(TextDrawingTest, TextOnAnArcFollowsTheCircle) {
  for (int32_t placement : {0, 1}) {
    TTessoran lib;
    Helvetica10(lib);
    ASSERT_EQ(lib.DrawTextArc(100, 100, 50, 90, placement, "cccccc"), 1);
    const std::string content = Content(lib);
    const std::regex tm(R"((\S+) (\S+) (\S+) (\S+) (\S+) (\S+) Tm\n\(c\)Tj)");
    int count = 0;
    double lastAngle = 0;
    for (auto it = std::sregex_iterator(content.begin(), content.end(), tm); it != std::sregex_iterator(); ++it) {
      const double a = std::stod((*it)[1]), b = std::stod((*it)[2]), e = std::stod((*it)[5]), f = std::stod((*it)[6]);
      // The middle of each character (5 wide) lies on the circle, its baseline along the tangent.
      const double mx = e + 2.5 * a - 100, my = f + 2.5 * b - 100;
      // On the circle means a distance of 50 within 0.01. Along the tangent means the dot product
      // of the baseline and the radius vector is near 0.
      EXPECT_NEAR(std::hypot(mx, my), 50, 0.01) << placement;
      EXPECT_NEAR(a * mx + b * my, 0, 0.02) << placement;
      // The letters' up direction points away from the centre outside, towards it inside.
      const double up = -b * mx + a * my;
      if (placement == 0) {
        EXPECT_GT(up, 0);
      } else {
        EXPECT_LT(up, 0);
      }
      const double angle = std::atan2(my, mx);
      // Outside reads clockwise (angles fall), inside counter-clockwise; left alignment starts at 90.
      if (count == 0) {
        // 0.05 radian is 2.5 / 50, half a character's arc from the start at 90 degrees, on the
        // side the text runs towards.
        EXPECT_NEAR(angle, M_PI / 2 + (placement == 0 ? -0.05 : 0.05), 0.001);
      } else if (placement == 0) {
        EXPECT_LT(angle, lastAngle);
      } else {
        EXPECT_GT(angle, lastAngle);
      }
      lastAngle = angle;
      ++count;
    }
    // All six characters must be found; the content is printed if they are not.
    EXPECT_EQ(count, 6) << content;
  }
}

TEST(TextDrawingTest, FittedBoxesShrinkAndSetTheSizeBack) {
  TTessoran lib;
  Helvetica10(lib);
  // 41.14 wide at size 10: fits 20 at about 4.86.
  ASSERT_EQ(lib.FitTextBox(10, 100, 20, 50, "abcdefgh", 4), 1);
  // Fitting lowers only the size written in Tf; GetTextSize still reports 10 afterwards.
  EXPECT_DOUBLE_EQ(lib.GetTextSize(), 10);
  std::smatch m;
  const std::string content = Content(lib);
  ASSERT_TRUE(std::regex_search(content, m, std::regex(R"(/F (\S+) Tf)")));
  const double size = std::stod(m[1]);
  // Width grows in step with the size: 41.14 / 10 = 4.114 per point of size. The fitted size times
  // 4.114 must stay within the 20-wide box, and 20 / 4.114 ≈ 4.86 is why a size above 4.8 is
  // expected.
  EXPECT_LE(size * 4.114, 20.0001);
  EXPECT_GT(size, 4.8);
  // Text that fits already keeps the size; rotated, it is framed by the turn.
  TTessoran other;
  Helvetica10(other);
  // "abc" fits 100 by 50 at size 10, so the output equals what DrawRotatedTextBox writes for the
  // same arguments in OperatorsOfTheDrawingMethods.
  ASSERT_EQ(other.FitRotatedTextBox(10, 100, 100, 50, 90, "abc", 1), 1);
  EXPECT_EQ(Content(other), "1 0 0 1 10 100 cm\n0 1 -1 0  0 0 cm\n" + kState +
                                "BT\n1 0 0 1 0 2.25 Tm\n11.56 TL\n(abc)'\nET\n0 -1 1 0  0 0 cm\n1 0 0 1 -10 -100 cm\n");
}

// Without a font the width and height are 0. The values are in points at size 10. Two wrapped
// lines give 2 × 11.56 = 23.12. Two HTML paragraphs give 28.9, which is 23.12 plus 5.78, half a
// line height. GetTextBound 1..4 give left, top, right and bottom, and 5 gives 0.
TEST(TextDrawingTest, MeasuresInTheDocumentsUnits) {
  TTessoran lib;
  EXPECT_EQ(lib.GetTextWidth("Hello"), 0) << "no font yet";
  EXPECT_EQ(lib.GetTextHeight(), 0);
  Helvetica10(lib);
  struct {
    const char* Label;
    std::function<double(TTessoran&)> Measure;
    double Points;
  } cases[] = {
      {"width", [](TTessoran& l) { return l.GetTextWidth("Hello"); }, 22.78},
      {"height", [](TTessoran& l) { return l.GetTextHeight(); }, 11.56},
      {"ascent", [](TTessoran& l) { return l.GetTextAscent(); }, 7.18},
      {"descent", [](TTessoran& l) { return l.GetTextDescent(); }, -2.07},
      {"bound left", [](TTessoran& l) { return l.GetTextBound(1); }, -1.66},
      {"bound top", [](TTessoran& l) { return l.GetTextBound(2); }, 9.31},
      {"bound right", [](TTessoran& l) { return l.GetTextBound(3); }, 10},
      {"bound bottom", [](TTessoran& l) { return l.GetTextBound(4); }, -2.25},
      {"bound 5", [](TTessoran& l) { return l.GetTextBound(5); }, 0},
      {"wrapped height", [](TTessoran& l) { return l.GetWrappedTextHeight(30, "aaa bbb"); }, 23.12},
      {"wrapped lines", [](TTessoran& l) { return l.GetWrappedTextLineCount(30, "aaa bbb"); }, 2},
      {"HTML height", [](TTessoran& l) { return l.GetHTMLTextHeight(100, "a<br>b"); }, 23.12},
      {"HTML paragraphs", [](TTessoran& l) { return l.GetHTMLTextHeight(100, "<p>a</p><p>b</p>"); }, 28.9},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.Measure(lib), c.Points, 1e-9) << c.Label;
  ASSERT_EQ(lib.SetMeasurementUnits(1), 1);  // millimetres
  for (const auto& c : cases) {
    // The line count has no unit, so it stays 2 in millimetres, while every length is multiplied
    // by 25.4 / 72.
    const bool count = std::string(c.Label) == "wrapped lines";
    // Widths given in millimetres: 30 points are 10.583 mm, 100 points 35.28 mm.
    if (std::string(c.Label).rfind("wrapped", 0) == 0 || std::string(c.Label).rfind("HTML", 0) == 0) continue;
    EXPECT_NEAR(c.Measure(lib), count ? c.Points : c.Points * 25.4 / 72, 1e-9) << c.Label;
  }
  // The wrap width is converted as well, so the same 30 points given in millimetres still wrap
  // into two lines.
  EXPECT_NEAR(lib.GetWrappedTextHeight(30 * 25.4 / 72, "aaa bbb"), 23.12 * 25.4 / 72, 1e-9);
  EXPECT_EQ(lib.GetWrappedTextLineCount(30 * 25.4 / 72, "aaa bbb"), 2);
  // Drawing places in millimetres from the top-left corner when asked.
  ASSERT_EQ(lib.SetOrigin(1), 1);
  ASSERT_EQ(lib.DrawText(25.4, 25.4, "c"), 1);
  std::smatch m;
  const std::string content = Content(lib);
  ASSERT_TRUE(std::regex_search(content, m, std::regex(R"(1 0 0 1 (\S+) (\S+) Tm)"))) << content;
  EXPECT_NEAR(std::stod(m[1]), 72, 1e-3);
  EXPECT_NEAR(std::stod(m[2]), lib.PageHeight() * 72 / 25.4 - 72, 1e-3);
}

// GetWrappedText joins the lines with the given separator and ends with one too, and it always
// breaks at CR LF. GetWrappedTextBreakString and GetWrappedTextLineCount break at CR LF until
// SetBreakString changes the break, while GetWrappedText keeps CR LF. Without Unicode mode the
// bytes are Windows-1252 and pass through unchanged.
TEST(TextDrawingTest, WrappedTextComesBackAsHostText) {
  TTessoran lib;
  Helvetica10(lib);
  EXPECT_EQ(lib.GetWrappedText(30, "|", "aaa bbb"), "aaa|bbb|");
  EXPECT_EQ(lib.GetWrappedText(300, "|", "a\r\nb"), "a|b|");
  EXPECT_EQ(lib.GetWrappedTextBreakString(300, "|", "a#b"), "a#b|") << "CR LF until set";
  ASSERT_EQ(lib.SetBreakString("#"), 1);
  EXPECT_EQ(lib.GetWrappedTextBreakString(300, "|", "a#b"), "a|b|");
  EXPECT_EQ(lib.GetWrappedTextLineCount(300, "a#b#c"), 3);
  EXPECT_EQ(lib.GetWrappedText(300, "|", "a#b"), "a#b|") << "GetWrappedText keeps CR LF";
  EXPECT_EQ(lib.GetWrappedText(300, "|", "caf\xE9 \x80"), "caf\xE9 \x80|");
  // In Unicode mode text is UTF-8 in both directions, and at width 20 the two words land on
  // separate lines. A character Helvetica cannot show makes the whole call return "" or 0. The é
  // of the drawn word reaches the content as the single byte E9.
  lib.SetUnicodeText(1);
  EXPECT_EQ(lib.GetWrappedText(20, "/", "caf\xC3\xA9 \xE2\x82\xAC"), "caf\xC3\xA9/\xE2\x82\xAC/");
  EXPECT_EQ(lib.GetWrappedText(300, "|", "\xD0\x9C"), "") << "no Cyrillic in Helvetica";
  EXPECT_EQ(lib.GetTextWidth("\xD0\x9C"), 0);
  EXPECT_EQ(lib.DrawText(0, 0, "\xD0\x9C"), 0);
  EXPECT_EQ(lib.DrawText(0, 0, "caf\xC3\xA9"), 1);
  EXPECT_NE(Content(lib).find("(caf\xE9)Tj"), std::string::npos);
}

// Every case runs on a fresh object with Helvetica at size 10 and must return 0. Cases that need a
// spot colour add one first; AddSeparationColor returns 1, so "- 1 +" leaves only the refused
// call's result. DrawHTMLText returns a height, and DrawHTMLTextBox returns undrawn markup whose
// size must also be 0.
TEST(TextDrawingTest, RefusedArgumentsWriteNothing) {
  struct {
    const char* Label;
    std::function<int32_t(TTessoran&)> Call;
  } cases[] = {
      {"text NaN x", [](TTessoran& l) { return l.DrawText(kNaN, 0, "a"); }},
      {"text infinite y", [](TTessoran& l) { return l.DrawText(0, kInf, "a"); }},
      {"text huge x", [](TTessoran& l) { return l.DrawText(kHuge, 0, "a"); }},
      {"box zero width", [](TTessoran& l) { return l.DrawTextBox(0, 100, 0, 50, "a", 1); }},
      {"box negative height", [](TTessoran& l) { return l.DrawTextBox(0, 100, 50, -5, "a", 1); }},
      {"box options 6", [](TTessoran& l) { return l.DrawTextBox(0, 100, 50, 50, "a", 6); }},
      {"box options -1", [](TTessoran& l) { return l.DrawTextBox(0, 100, 50, 50, "a", -1); }},
      {"rotated box NaN angle", [](TTessoran& l) { return l.DrawRotatedTextBox(0, 100, 50, 50, kNaN, "a", 1); }},
      {"fit NaN top", [](TTessoran& l) { return l.FitTextBox(0, kNaN, 50, 50, "a", 1); }},
      {"fit rotated huge width", [](TTessoran& l) { return l.FitRotatedTextBox(0, 100, kHuge, 50, 0, "a", 1); }},
      {"arc zero radius", [](TTessoran& l) { return l.DrawTextArc(100, 100, 0, 90, 0, "a"); }},
      {"arc negative radius", [](TTessoran& l) { return l.DrawTextArc(100, 100, -5, 90, 0, "a"); }},
      {"arc placement 2", [](TTessoran& l) { return l.DrawTextArc(100, 100, 50, 90, 2, "a"); }},
      {"arc infinite angle", [](TTessoran& l) { return l.DrawTextArc(100, 100, 50, kInf, 0, "a"); }},
      {"wrapped narrower than W", [](TTessoran& l) { return l.DrawWrappedText(0, 100, 9, "a"); }},
      {"wrapped NaN width", [](TTessoran& l) { return l.DrawWrappedText(0, 100, kNaN, "a"); }},
      {"multi-line huge y", [](TTessoran& l) { return l.DrawMultiLineText(0, -kHuge, "|", "a"); }},
      {"rotated NaN angle", [](TTessoran& l) { return l.DrawRotatedText(0, 0, kNaN, "a"); }},
      {"spaced zero spacing", [](TTessoran& l) { return l.DrawSpacedText(0, 0, 0, "a"); }},
      {"spaced negative spacing", [](TTessoran& l) { return l.DrawSpacedText(0, 0, -3, "a"); }},
      {"append space NaN", [](TTessoran& l) { return l.AppendSpace(kNaN); }},
      {"size NaN", [](TTessoran& l) { return l.SetTextSize(kNaN); }},
      {"size 0", [](TTessoran& l) { return l.SetTextSize(0); }},
      {"size negative", [](TTessoran& l) { return l.SetTextSize(-3); }},
      {"size huge", [](TTessoran& l) { return l.SetTextSize(kHuge); }},
      {"separation tint NaN",
       [](TTessoran& l) { return l.AddSeparationColor("Spot", 0, 1, 0, 0) - 1 + l.SetTextColorSep("Spot", kNaN); }},
      {"highlight separation tint infinite",
       [](TTessoran& l) {
         return l.AddSeparationColor("Spot", 0, 1, 0, 0) - 1 + l.SetTextHighlightColorSep("Spot", kInf);
       }},
      {"underline separation tint NaN",
       [](TTessoran& l) {
         return l.AddSeparationColor("Spot", 0, 1, 0, 0) - 1 + l.SetTextUnderlineColorSep("Spot", kNaN);
       }},
      {"align 6", [](TTessoran& l) { return l.SetTextAlign(6); }},
      {"align -1", [](TTessoran& l) { return l.SetTextAlign(-1); }},
      {"colour NaN", [](TTessoran& l) { return l.SetTextColor(kNaN, 0, 0); }},
      {"CMYK infinite", [](TTessoran& l) { return l.SetTextColorCMYK(0, 0, 0, kInf); }},
      {"mode 8", [](TTessoran& l) { return l.SetTextMode(8); }},
      {"rise NaN", [](TTessoran& l) { return l.SetTextRise(kNaN); }},
      {"scaling 0", [](TTessoran& l) { return l.SetTextScaling(0); }},
      {"scaling huge", [](TTessoran& l) { return l.SetTextScaling(kHuge); }},
      {"leading infinite", [](TTessoran& l) { return l.SetTextSpacing(kInf); }},
      {"character spacing huge", [](TTessoran& l) { return l.SetTextCharSpacing(kHuge); }},
      {"word spacing NaN", [](TTessoran& l) { return l.SetTextWordSpacing(kNaN); }},
      {"highlight 3", [](TTessoran& l) { return l.SetTextHighlight(3); }},
      {"highlight colour NaN", [](TTessoran& l) { return l.SetTextHighlightColor(0, kNaN, 0); }},
      {"highlight CMYK NaN", [](TTessoran& l) { return l.SetTextHighlightColorCMYK(kNaN, 0, 0, 0); }},
      {"underline 5", [](TTessoran& l) { return l.SetTextUnderline(5); }},
      {"underline colour infinite", [](TTessoran& l) { return l.SetTextUnderlineColor(0, 0, -kInf); }},
      {"underline CMYK NaN", [](TTessoran& l) { return l.SetTextUnderlineColorCMYK(0, kNaN, 0, 0); }},
      {"underline dash negative", [](TTessoran& l) { return l.SetTextUnderlineDash(-1, 2); }},
      {"underline dash NaN", [](TTessoran& l) { return l.SetTextUnderlineDash(1, kNaN); }},
      {"style without a name", [](TTessoran& l) { return l.SaveStyle(""); }},
      {"unknown style", [](TTessoran& l) { return l.ApplyStyle("none"); }},
      {"remove unknown style", [](TTessoran& l) { return l.RemoveStyle("none"); }},
      {"HTML font 0", [](TTessoran& l) { return l.SetHTMLNormalFont(0); }},
      {"HTML bold font 2", [](TTessoran& l) { return l.SetHTMLBoldFont(2); }},
      {"HTML italic font -1", [](TTessoran& l) { return l.SetHTMLItalicFont(-1); }},
      {"HTML italic font lowest",
       [](TTessoran& l) { return l.SetHTMLItalicFont(std::numeric_limits<int32_t>::min()); }},
      {"HTML bold italic font 9", [](TTessoran& l) { return l.SetHTMLBoldItalicFont(9); }},
      {"HTML zero width", [](TTessoran& l) { return static_cast<int32_t>(l.DrawHTMLText(0, 100, 0, "a")); }},
      {"HTML NaN left", [](TTessoran& l) { return static_cast<int32_t>(l.DrawHTMLText(kNaN, 100, 50, "a")); }},
      {"HTML box zero height",
       [](TTessoran& l) { return static_cast<int32_t>(l.DrawHTMLTextBox(0, 100, 50, 0, "a").size()); }},
      {"HTML box infinite top",
       [](TTessoran& l) { return static_cast<int32_t>(l.DrawHTMLTextBox(0, kInf, 50, 50, "a").size()); }},
  };
  for (const auto& c : cases) {
    TTessoran lib;
    Helvetica10(lib);
    EXPECT_EQ(c.Call(lib), 0) << c.Label;
    // Nothing was written, and the state the next text writes is the untouched one.
    EXPECT_EQ(Content(lib), "") << c.Label;
    ASSERT_EQ(lib.DrawText(0, 0, "c"), 1);
    EXPECT_EQ(Content(lib), kState + "BT\n1 0 0 1 0 0 Tm\n(c)Tj\nET\n") << c.Label;
  }
  // Text a font cannot show draws nothing in any method.
  TTessoran lib;
  Helvetica10(lib);
  lib.SetUnicodeText(1);
  const std::string cyrillic = "\xD0\x9C";
  EXPECT_EQ(lib.DrawTextBox(0, 100, 50, 50, cyrillic, 1), 0);
  EXPECT_EQ(lib.FitTextBox(0, 100, 50, 50, cyrillic, 1), 0);
  EXPECT_EQ(lib.DrawRotatedTextBox(0, 100, 50, 50, 10, cyrillic, 1), 0);
  EXPECT_EQ(lib.FitRotatedTextBox(0, 100, 50, 50, 10, cyrillic, 1), 0);
  EXPECT_EQ(lib.DrawTextArc(100, 100, 50, 90, 0, cyrillic), 0);
  EXPECT_EQ(lib.DrawWrappedText(0, 100, 50, cyrillic), 0);
  EXPECT_EQ(lib.DrawMultiLineText(0, 100, "|", cyrillic), 0);
  EXPECT_EQ(lib.DrawMultiLineText(0, 100, cyrillic, "a"), 0);
  EXPECT_EQ(lib.DrawRotatedText(0, 100, 10, cyrillic), 0);
  EXPECT_EQ(lib.DrawSpacedText(0, 100, 10, cyrillic), 0);
  EXPECT_EQ(lib.AppendText(cyrillic), 0);
  EXPECT_EQ(lib.DrawHTMLText(0, 100, 50, "<b>" + cyrillic + "</b>"), 0);
  EXPECT_EQ(lib.FontCount(), 1) << "the bold face was not added";
  EXPECT_EQ(lib.GetHTMLTextHeight(50, cyrillic), 0);
  EXPECT_EQ(lib.GetWrappedTextLineCount(50, cyrillic), 0);
  EXPECT_EQ(lib.SetBreakString("\xC3"), 0) << "not UTF-8";
  EXPECT_EQ(Content(lib), "");
}

// SaveStyle with no font first adds Helvetica as handle 1 at size 12. A style holds the font,
// size, colour and alignment. Applying "plain" brings back left alignment, so "c" lands at 100.
// Applying "title" brings back Times-Roman, size 20, red and right alignment.
TEST(TextDrawingTest, NamedStylesKeepAndRestoreTheTextSettings) {
  TTessoran lib;
  EXPECT_EQ(lib.SaveStyle("plain"), 1) << "adds Helvetica";
  EXPECT_EQ(lib.FontCount(), 1);
  EXPECT_DOUBLE_EQ(lib.GetTextSize(), 12);
  ASSERT_EQ(lib.AddStandardFont(8), 2);  // Times-Roman
  ASSERT_EQ(lib.SetTextSize(20), 1);
  ASSERT_EQ(lib.SetTextColor(1, 0, 0), 1);
  ASSERT_EQ(lib.SetTextAlign(2), 1);
  ASSERT_EQ(lib.SaveStyle("title"), 1);
  ASSERT_EQ(lib.ApplyStyle("plain"), 1);
  EXPECT_DOUBLE_EQ(lib.GetTextSize(), 12);
  EXPECT_EQ(lib.SelectedFont(), 1);
  ASSERT_EQ(lib.DrawText(100, 0, "c"), 1) << "left-aligned again";
  EXPECT_EQ(Content(lib), "0 Tr\n/F 12 Tf\n0 0 0 rg\n100 Tz\n0 Ts\n0 Tc 0 Tw\nBT\n1 0 0 1 100 0 Tm\n(c)Tj\nET\n");
  ASSERT_EQ(lib.ApplyStyle("title"), 1);
  EXPECT_EQ(lib.SelectedFont(), 2);
  ASSERT_EQ(lib.DrawText(100, 0, "o"), 1);
  EXPECT_NE(Content(lib).find("/F 20 Tf\n1 0 0 rg\n"), std::string::npos) << Content(lib);
  EXPECT_NE(Content(lib).find("1 0 0 1 90 0 Tm"), std::string::npos) << "right-aligned, o is 10 wide at 20 in Times";
  // Saving again under a name replaces; removing forgets.
  ASSERT_EQ(lib.SetTextSize(8), 1);
  ASSERT_EQ(lib.SaveStyle("title"), 1);
  ASSERT_EQ(lib.SetTextSize(30), 1);
  ASSERT_EQ(lib.ApplyStyle("title"), 1);
  EXPECT_DOUBLE_EQ(lib.GetTextSize(), 8);
  EXPECT_EQ(lib.RemoveStyle("title"), 1);
  EXPECT_EQ(lib.ApplyStyle("title"), 0);
  EXPECT_EQ(lib.RemoveStyle("title"), 0);
  // Encrypting reads the document again with new fonts: the styles keep their settings and
  // let go of the fonts that went.
  ASSERT_EQ(lib.SetTextSize(9), 1);
  ASSERT_EQ(lib.SaveStyle("small"), 1);
  // Encrypt reads the document again with new fonts. ApplyStyle("small") still succeeds but
  // selects no font (handle 0).
  ASSERT_EQ(lib.Encrypt("owner", "", TTessoran::Permissions(1, 1, 1, 1, 1, 1, 1, 1), 1), 1);
  EXPECT_EQ(lib.ApplyStyle("small"), 1);
  EXPECT_EQ(lib.SelectedFont(), 0);
  // Styles belong to their document.
  ASSERT_NE(lib.NewDocument(), 0);
  EXPECT_EQ(lib.ApplyStyle("plain"), 0);
}

// ToPDFUnicode writes FE FF followed by UTF-16 big-endian, so "" gives just those two bytes.
// Outside Unicode mode the input is Windows-1252, so 0x80 becomes 20 AC. In Unicode mode each
// character becomes one 16-bit unit, a four-byte UTF-8 character becomes a surrogate pair, and a
// cut-off UTF-8 byte gives "".
TEST(TextDrawingTest, PDFUnicodeStrings) {
  TTessoran lib;
  EXPECT_EQ(lib.ToPDFUnicode(""), "\xFE\xFF");
  EXPECT_EQ(lib.ToPDFUnicode("A\x80"), std::string("\xFE\xFF\x00\x41\x20\xAC", 6));
  lib.SetUnicodeText(1);
  EXPECT_EQ(lib.ToPDFUnicode("\xC3\xA9\xD0\x9C"), std::string("\xFE\xFF\x00\xE9\x04\x1C", 6));
  EXPECT_EQ(lib.ToPDFUnicode("\xF0\x9F\x98\x80"), std::string("\xFE\xFF\xD8\x3D\xDE\x00", 6)) << "a surrogate pair";
  EXPECT_EQ(lib.ToPDFUnicode("\xC3"), "") << "not UTF-8";
}

// The shown texts of the content, each with the base font it is shown in.
std::vector<std::string> ShownRuns(TTessoran& lib) {
  const std::map<std::string, std::string> fonts = PageFonts(lib);
  std::vector<std::string> out;
  std::string font;
  std::istringstream lines(lib.GetPageContent());
  std::string line;
  const std::regex tf(R"(^/(\S+) \S+ Tf$)");
  std::smatch m;
  while (std::getline(lines, line)) {
    if (std::regex_match(line, m, tf)) {
      auto it = fonts.find(m[1]);
      font = it == fonts.end() ? "?" : it->second;
    } else if (line.size() > 3 && line[0] == '(' && line.compare(line.size() - 3, 3, ")Tj") == 0) {
      std::string text;
      for (size_t i = 1; i + 3 < line.size(); ++i) {
        if (line[i] == '\\') ++i;
        text.push_back(line[i]);
      }
      out.push_back(font + ":" + text);
    }
  }
  return out;
}

TEST(TextDrawingTest, HTMLMarkupSwitchesFaces) {
  // Runs lists the shown strings in order, each with its base font. In the &nbsp; case the literal
  // is split after \xA0 so that the following b is not read as one more hex digit of the escape.
  struct {
    const char* Html;
    std::vector<std::string> Runs;
  } cases[] = {
      {"plain text", {"Helvetica:plain text"}},
      {"a <b>bold</b> c", {"Helvetica:a ", "Helvetica-Bold:bold", "Helvetica: c"}},
      {"<i>it</i><b><i>bi</i></b><STRONG>s</STRONG><em>e</em>",
       {"Helvetica-Oblique:it", "Helvetica-BoldOblique:bi", "Helvetica-Bold:s", "Helvetica-Oblique:e"}},
      {"x &amp; &lt;y&gt; &quot;z&quot; &bogus; &#65;&#x42;", {"Helvetica:x & <y> \"z\" &bogus; AB"}},
      {"a&nbsp;b",
       {"Helvetica:a\xA0"
        "b"}},
      {"one<br>two", {"Helvetica:one", "Helvetica:two"}},
      {"  spread \r\n  out  ", {"Helvetica:spread out"}},
      {"<unknown attr=1>a</unknown> <!-- x -->b", {"Helvetica:a b"}},
      {"a < b", {"Helvetica:a < b"}},
      {"<font color=\"#ff0000\" size=20>big</font>", {"Helvetica:big"}},
      {"<u>under</u>", {"Helvetica:under"}},
  };
  // Each case starts fresh, and SetTextSize(10) adds Helvetica first. In the table, b and strong
  // give bold, i and em give oblique, and both together give bold-oblique. Known and numeric
  // entities are decoded, unknown ones are kept, br splits a run, white space collapses and is
  // trimmed, unknown tags and comments vanish, and a lone < stays as text.
  for (const auto& c : cases) {
    TTessoran lib;
    ASSERT_EQ(lib.SetTextSize(10), 1);
    EXPECT_GT(lib.DrawHTMLText(10, 700, 300, c.Html), 0) << c.Html;
    EXPECT_EQ(ShownRuns(lib), c.Runs) << c.Html << "\n" << lib.GetPageContent();
  }
  // Colour, size and underline reach the operators; the settings come back afterwards.
  TTessoran lib;
  ASSERT_EQ(lib.SetTextSize(10), 1);
  ASSERT_GT(lib.DrawHTMLText(10, 700, 300, "<font color=\"red\" size=20>big</font> <u>u</u>"), 0);
  const std::string content = Content(lib);
  EXPECT_NE(content.find("/F 20 Tf\n1 0 0 rg\n"), std::string::npos) << content;
  EXPECT_NE(content.find(" l S\n"), std::string::npos) << "the underline";
  EXPECT_DOUBLE_EQ(lib.GetTextSize(), 10);
  ASSERT_EQ(lib.DrawText(0, 0, "c"), 1);
  EXPECT_NE(Content(lib).find("/F 10 Tf\n0 0 0 rg\n"), std::string::npos);
  // Faces set by handle take the place of the Helvetica family.
  TTessoran faces;
  ASSERT_EQ(faces.AddStandardFont(8), 1);  // Times-Roman
  ASSERT_EQ(faces.AddStandardFont(9), 2);  // Times-Bold
  ASSERT_EQ(faces.SetHTMLNormalFont(1), 1);
  ASSERT_EQ(faces.SetHTMLBoldFont(2), 1);
  ASSERT_GT(faces.DrawHTMLText(10, 700, 300, "r <b>b</b>"), 0);
  EXPECT_EQ(ShownRuns(faces), (std::vector<std::string>{"Times-Roman:r ", "Times-Bold:b"}));
  EXPECT_EQ(faces.FontCount(), 2) << "no Helvetica needed";
}

TEST(TextDrawingTest, HTMLBoxesHandOnTheRest) {
  TTessoran lib;
  ASSERT_EQ(lib.SetTextSize(10), 1);
  // Bold lines are 11.9 high: two fit into 25.
  EXPECT_EQ(lib.DrawHTMLTextBox(10, 700, 300, 25, "<b>one<br>two</b><br>three"), "three");
  EXPECT_EQ(ShownRuns(lib), (std::vector<std::string>{"Helvetica-Bold:one", "Helvetica-Bold:two"}));
  TTessoran narrow;
  ASSERT_EQ(narrow.SetTextSize(10), 1);
  // A box 20 wide and 13 high holds one line, "ab". The rest comes back with its open font and b
  // tags reopened before "cd" and closed after it, followed by " e".
  EXPECT_EQ(narrow.DrawHTMLTextBox(10, 700, 20, 13, "<font size=10><b>ab cd</b></font> e"),
            "<font size=10><b>cd</b></font> e");
  EXPECT_EQ(narrow.DrawHTMLTextBox(10, 700, 300, 50, "x <i>y</i>"), "") << "all drawn";
  // An empty return means everything was drawn. A box too low for a single line returns the input
  // unchanged.
  EXPECT_EQ(narrow.DrawHTMLTextBox(10, 700, 300, 5, "x"), "x") << "not even one line fits";
  // Nested fonts come back in order; hostile markup costs no more than its length.
  EXPECT_EQ(narrow.DrawHTMLTextBox(10, 700, 300, 5, "<font color=red><font size=8><i>x</i></font></font>"),
            "<font color=\"#ff0000\"><font color=\"#ff0000\" size=8><i>x</i></font></font>");
  // In the nested case above, the inner font is reopened with the outer colour as well as its own
  // size, and red comes back as "#ff0000". Here there are 20000 pairs of font and b tags: the rest
  // must end with the innermost b and the text, and stay under 2000 bytes.
  std::string deep;
  for (int i = 0; i < 20000; ++i) deep += "<font size=9><b>";
  deep += "deep";
  const std::string rest = narrow.DrawHTMLTextBox(10, 700, 300, 5, deep);
  ASSERT_GT(rest.size(), 7u);
  EXPECT_EQ(rest.substr(rest.size() - 7), "<b>deep");
  EXPECT_LT(rest.size(), 2000u) << "32 levels reopened at most";
  // Strings of 50000 '<' or '&', and 50000 '>' followed by "<b", are still measured as text with a
  // positive height.
  for (const std::string& junk : {std::string(50000, '<'), std::string(50000, '&'), std::string(50000, '>') + "<b"}) {
    EXPECT_GT(narrow.GetHTMLTextHeight(300, junk), 0);
  }
  // Heights: what was drawn, and what would be.
  TTessoran heights;
  ASSERT_EQ(heights.SetTextSize(10), 1);
  // Measuring alone lets the bold face raise the line to 11.9 without adding a font. Drawing the
  // same markup returns the same height and adds Helvetica-Bold next to the Helvetica that
  // SetTextSize added.
  EXPECT_NEAR(heights.GetHTMLTextHeight(100, "a <b>b</b>"), 11.9, 1e-9) << "the tallest face sets the line";
  EXPECT_EQ(heights.FontCount(), 1) << "measuring adds no font";
  EXPECT_NEAR(heights.DrawHTMLText(10, 700, 100, "a <b>b</b>"), 11.9, 1e-9);
  EXPECT_EQ(heights.FontCount(), 2) << "the Helvetica there already, and Helvetica-Bold";
}

TEST(TextDrawingTest, HTMLWordsReadBackInOrder) {
  // Skipped when pdftotext is missing. The saved file is turned back into text with a 60-second
  // limit. Runs of white space and form feeds then become single spaces, and the words must come
  // out in source order across bold, italic, colour, br, paragraphs and the &amp; entity.
  if (std::system("pdftotext -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "poppler-utils not installed";
  const fs::path dir = fs::temp_directory_path() / ("tessoran-html-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  TTessoran lib;
  ASSERT_EQ(lib.SetTextSize(11), 1);
  ASSERT_GT(lib.DrawHTMLText(72, 720, 200,
                             "<p>Alpha <b>Bravo</b> <i>Charlie</i></p><p><font color=blue>Delta</font><br>"
                             "<u>Echo</u> Foxtrot &amp; Golf</p>"),
            0);
  ASSERT_EQ(lib.SaveToFile((dir / "html.pdf").string()), 1);
  ASSERT_EQ(
      std::system(
          ("timeout 60 pdftotext '" + (dir / "html.pdf").string() + "' '" + (dir / "html.txt").string() + "'").c_str()),
      0);
  std::string text = testsupport::ReadFileBytes(dir / "html.txt");
  text = std::regex_replace(text, std::regex(R"([\s\f]+)"), " ");
  EXPECT_NE(text.find("Alpha Bravo Charlie Delta Echo Foxtrot & Golf"), std::string::npos) << text;
  fs::remove_all(dir);
}

TEST(TextDrawingTest, ADocumentThatRefusesChangesGetsNothing) {
  TTessoran lib;
  // The load succeeds, and the bytes saved before any call are kept for comparison. Results are
  // converted to double so that int, double and string-size returns fit one table, and each must
  // be 0, getters and measurements included.
  ASSERT_EQ(lib.LoadFromString(LockedDocument()), 1);
  const std::string before = lib.SaveToString();
  ASSERT_FALSE(before.empty());
  struct {
    const char* Label;
    std::function<double(TTessoran&)> Call;
  } cases[] = {
      {"DrawText", [](TTessoran& l) { return l.DrawText(10, 10, "a"); }},
      {"DrawTextBox", [](TTessoran& l) { return l.DrawTextBox(0, 100, 50, 50, "a", 1); }},
      {"DrawTextArc", [](TTessoran& l) { return l.DrawTextArc(100, 100, 50, 90, 0, "a"); }},
      {"DrawWrappedText", [](TTessoran& l) { return l.DrawWrappedText(0, 100, 50, "a"); }},
      {"DrawMultiLineText", [](TTessoran& l) { return l.DrawMultiLineText(0, 100, "|", "a"); }},
      {"DrawRotatedText", [](TTessoran& l) { return l.DrawRotatedText(0, 100, 10, "a"); }},
      {"DrawRotatedTextBox", [](TTessoran& l) { return l.DrawRotatedTextBox(0, 100, 50, 50, 10, "a", 1); }},
      {"DrawSpacedText", [](TTessoran& l) { return l.DrawSpacedText(0, 100, 10, "a"); }},
      {"FitTextBox", [](TTessoran& l) { return l.FitTextBox(0, 100, 50, 50, "a", 1); }},
      {"FitRotatedTextBox", [](TTessoran& l) { return l.FitRotatedTextBox(0, 100, 50, 50, 10, "a", 1); }},
      {"GetWrappedText", [](TTessoran& l) { return static_cast<double>(l.GetWrappedText(50, "|", "a").size()); }},
      {"GetWrappedTextBreakString",
       [](TTessoran& l) { return static_cast<double>(l.GetWrappedTextBreakString(50, "|", "a").size()); }},
      {"GetWrappedTextHeight", [](TTessoran& l) { return l.GetWrappedTextHeight(50, "a"); }},
      {"GetWrappedTextLineCount", [](TTessoran& l) { return l.GetWrappedTextLineCount(50, "a"); }},
      {"SetBreakString", [](TTessoran& l) { return l.SetBreakString("#"); }},
      {"GetTextWidth", [](TTessoran& l) { return l.GetTextWidth("a"); }},
      {"GetTextHeight", [](TTessoran& l) { return l.GetTextHeight(); }},
      {"GetTextAscent", [](TTessoran& l) { return l.GetTextAscent(); }},
      {"GetTextDescent", [](TTessoran& l) { return l.GetTextDescent(); }},
      {"GetTextBound", [](TTessoran& l) { return l.GetTextBound(2); }},
      {"GetTextSize", [](TTessoran& l) { return l.GetTextSize(); }},
      {"SetTextSize", [](TTessoran& l) { return l.SetTextSize(10); }},
      {"SetTextAlign", [](TTessoran& l) { return l.SetTextAlign(1); }},
      {"SetTextColor", [](TTessoran& l) { return l.SetTextColor(1, 0, 0); }},
      {"SetTextColorCMYK", [](TTessoran& l) { return l.SetTextColorCMYK(1, 0, 0, 0); }},
      {"SetTextColorSep", [](TTessoran& l) { return l.SetTextColorSep("Spot", 1); }},
      {"SetTextMode", [](TTessoran& l) { return l.SetTextMode(1); }},
      {"SetTextRise", [](TTessoran& l) { return l.SetTextRise(1); }},
      {"SetTextScaling", [](TTessoran& l) { return l.SetTextScaling(50); }},
      {"SetTextSpacing", [](TTessoran& l) { return l.SetTextSpacing(1); }},
      {"SetTextCharSpacing", [](TTessoran& l) { return l.SetTextCharSpacing(1); }},
      {"SetTextWordSpacing", [](TTessoran& l) { return l.SetTextWordSpacing(1); }},
      {"SetTextHighlight", [](TTessoran& l) { return l.SetTextHighlight(1); }},
      {"SetTextHighlightColor", [](TTessoran& l) { return l.SetTextHighlightColor(1, 0, 0); }},
      {"SetTextHighlightColorCMYK", [](TTessoran& l) { return l.SetTextHighlightColorCMYK(1, 0, 0, 0); }},
      {"SetTextHighlightColorSep", [](TTessoran& l) { return l.SetTextHighlightColorSep("Spot", 1); }},
      {"SetTextUnderline", [](TTessoran& l) { return l.SetTextUnderline(1); }},
      {"SetTextUnderlineColor", [](TTessoran& l) { return l.SetTextUnderlineColor(1, 0, 0); }},
      {"SetTextUnderlineColorCMYK", [](TTessoran& l) { return l.SetTextUnderlineColorCMYK(1, 0, 0, 0); }},
      {"SetTextUnderlineColorSep", [](TTessoran& l) { return l.SetTextUnderlineColorSep("Spot", 1); }},
      {"SetTextUnderlineDash", [](TTessoran& l) { return l.SetTextUnderlineDash(1, 1); }},
      {"ClearTextFormatting", [](TTessoran& l) { return l.ClearTextFormatting(); }},
      {"AppendText", [](TTessoran& l) { return l.AppendText("a"); }},
      {"AppendSpace", [](TTessoran& l) { return l.AppendSpace(1); }},
      {"SaveStyle", [](TTessoran& l) { return l.SaveStyle("s"); }},
      {"ApplyStyle", [](TTessoran& l) { return l.ApplyStyle("s"); }},
      {"RemoveStyle", [](TTessoran& l) { return l.RemoveStyle("s"); }},
      {"CharWidth", [](TTessoran& l) { return l.CharWidth('a'); }},
      {"GetKerning", [](TTessoran& l) { return l.GetKerning("AV"); }},
      {"SetKerning", [](TTessoran& l) { return l.SetKerning("AV", -10); }},
      {"UseKerning", [](TTessoran& l) { return l.UseKerning(1); }},
      {"DrawHTMLText", [](TTessoran& l) { return l.DrawHTMLText(0, 100, 50, "a"); }},
      {"DrawHTMLTextBox",
       [](TTessoran& l) { return static_cast<double>(l.DrawHTMLTextBox(0, 100, 50, 50, "a").size()); }},
      {"GetHTMLTextHeight", [](TTessoran& l) { return l.GetHTMLTextHeight(50, "a"); }},
      {"SetHTMLNormalFont", [](TTessoran& l) { return l.SetHTMLNormalFont(1); }},
      {"SetHTMLBoldFont", [](TTessoran& l) { return l.SetHTMLBoldFont(1); }},
      {"SetHTMLItalicFont", [](TTessoran& l) { return l.SetHTMLItalicFont(1); }},
      {"SetHTMLBoldItalicFont", [](TTessoran& l) { return l.SetHTMLBoldItalicFont(1); }},
  };
  for (const auto& c : cases) EXPECT_EQ(c.Call(lib), 0) << c.Label;
  // A pure conversion: it does not touch the document.
  EXPECT_EQ(lib.ToPDFUnicode("a"), std::string("\xFE\xFF\x00\x61", 4));
  // No call added a font, and saving now gives the same bytes as before the calls.
  EXPECT_EQ(lib.FontCount(), 0);
  EXPECT_EQ(lib.SaveToString(), before);
}

}  // namespace
