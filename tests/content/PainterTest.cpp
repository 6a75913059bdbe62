// Exact operator text of the painter's content, graphics state and shape operations.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <functional>
#include <locale>
#include <string>

#include "uPDFPainter.h"

namespace {

// One painter case: a label for failure messages, the drawing calls, and the exact content
// expected.
struct TCase {
  const char* label;
  std::function<void(TPDFPainter&)> draw;
  const char* content;
};

void RunCases(const std::vector<TCase>& cases) {
  for (const TCase& c : cases) {
    // Each case gets a fresh painter, so state written by one case cannot hide state lines in
    // another.
    TPDFPainter p;
    c.draw(p);
    EXPECT_EQ(p.Content(), c.content) << c.label;
  }
}

// State lines are written just before the first operation that needs them, and only when they have
// changed. DrawBox takes y as the top edge, so a box at y 110 that is 100 high writes re at 110 −
// 100 = 10.
TEST(Painter, ShapesAndPendingState) {
  RunCases({
      {"first box writes the whole state", [](TPDFPainter& p) { p.DrawBox(true, true, 10, 110, 100, 100); },
       "0 0 0 RG\n1 1 1 rg\n1 w\n[] 0 d\n10 10 100 100 re\nB\n"},
      {"second box writes nothing pending",
       [](TPDFPainter& p) {
         p.DrawBox(true, false, 0, 10, 10, 10);
         p.DrawBox(false, true, 0, 5, 5, 5);
       },
       "0 0 0 RG\n1 1 1 rg\n1 w\n[] 0 d\n0 0 10 10 re\nf\n0 0 5 5 re\nS\n"},
      {"box painted neither way ends its path", [](TPDFPainter& p) { p.DrawBox(false, false, 0, 1, 1, 1); },
       "0 0 0 RG\n1 1 1 rg\n1 w\n[] 0 d\n0 0 1 1 re\nn\n"},
      {"line width keeps two spaces",
       [](TPDFPainter& p) {
         // After SetLineWidth, SetLineCap or SetLineJoin, the style is written as one line, with
         // two spaces after the width.
         p.SetLineWidth(2);
         p.DrawLine(0, 0, 10, 0);
       },
       "0 0 0 RG\n2  w 0 J 0 j\n[] 0 d\n0 0 m 10 0 l S\n"},
      {"line", [](TPDFPainter& p) { p.DrawLine(10, 20, 30, 20); }, "0 0 0 RG\n1 w\n[] 0 d\n10 20 m 30 20 l S\n"},
      {"cap and join rebuild the style",
       [](TPDFPainter& p) {
         p.DrawLine(0, 0, 1, 1);
         p.SetLineCap(1);
         // A join of 7 is written as 0 j.
         p.SetLineJoin(7);
         p.DrawLine(0, 0, 1, 1);
       },
       "0 0 0 RG\n1 w\n[] 0 d\n0 0 m 1 1 l S\n1  w 1 J 0 j\n0 0 m 1 1 l S\n"},
      {"dash and solid dash",
       [](TPDFPainter& p) {
         p.SetLineDash(3, 2);
         p.DrawLine(0, 0, 1, 0);
         // A dash of 0.05 writes the solid dash [] 0 d, and the raw form is copied as given.
         p.SetLineDash(0.05, 2);
         p.DrawLine(0, 0, 1, 0);
         p.SetLineDashRaw("[ 1 ] 0 d");
         p.DrawLine(0, 0, 1, 0);
       },
       "0 0 0 RG\n1 w\n[ 3 2 ] 0 d\n0 0 m 1 0 l S\n[] 0 d\n0 0 m 1 0 l S\n[ 1 ] 0 d\n0 0 m 1 0 l S\n"},
      {"colours are clamped",
       [](TPDFPainter& p) {
         p.SetFillColor(1, 0.5, 2);
         // Components are clamped to 0..1, so 2 becomes 1 and −1 becomes 0; the stroke colour is
         // written before the fill colour.
         p.SetLineColorCMYK(0.1, 0.2, 0.3, -1);
         p.DrawBox(true, true, 0, 1, 1, 1);
       },
       "0.1 0.2 0.3 0 K\n1 0.5 1 rg\n1 w\n[] 0 d\n0 0 1 1 re\nB\n"},
      {"separation and CMYK colours",
       [](TPDFPainter& p) {
         p.SetFillColorSep("CS0", 0.5);
         // Separation colours name their colour space resource, and 1.5 is clamped to 1. The
         // second box writes only the two colours that changed.
         p.SetLineColorSep("CS1", 1.5);
         p.DrawBox(true, true, 0, 1, 1, 1);
         p.SetFillColorCMYK(0, 0, 0, 1);
         p.SetLineColor(1, 0, 0);
         p.DrawBox(true, true, 0, 1, 1, 1);
       },
       "/CS1 CS 1 SCN\n/CS0 cs 0.5 scn\n1 w\n[] 0 d\n0 0 1 1 re\nB\n1 0 0 RG\n0 0 0 1 k\n0 0 1 1 re\nB\n"},
      {"raw colours",
       [](TPDFPainter& p) {
         p.SetFillColorRaw("0.5 g");
         p.SetLineColorRaw("0.2 G");
         p.DrawBox(true, true, 0, 1, 1, 1);
       },
       "0.2 G\n0.5 g\n1 w\n[] 0 d\n0 0 1 1 re\nB\n"},
      {"numbers are cut, not rounded",
       [](TPDFPainter& p) { p.DrawBox(false, true, 72.123456, 100.0 + 1.0 / 3, 2.0 / 3, -0.25); },
       "0 0 0 RG\n1 1 1 rg\n1 w\n[] 0 d\n72.1234 100.5833 0.6666 -0.25 re\nS\n"},
      {"tiny and huge numbers are written 0", [](TPDFPainter& p) { p.DrawLine(0.00001, -1e-7, 1e16, 1e300); },
       "0 0 0 RG\n1 w\n[] 0 d\n0 0 m 0 0 l S\n"},
      {"precision 2", [](TPDFPainter& p) {
         // Numbers are truncated to the precision, not rounded: 72.123456 is written as 72.1234 at
         // the default four places, and 0.999 as 0.99 at two places. Values below the last place,
         // and huge ones such as 1e16, are written as 0.
         p.SetPrecision(2);
         p.DrawLine(1.0 / 3, 0.999, 12.5, 0);
       },
       "0 0 0 RG\n1 w\n[] 0 d\n0.33 0.99 m 12.5 0 l S\n"},
      {"path painted with its state",
       [](TPDFPainter& p) {
         p.StartPath(1, 2);
         p.AddLineToPath(3, 4);
         p.AddCurveToPath(5, 6, 7, 8, 9, 10);
         p.ClosePath();
         p.DrawPath(true, false);
       },
       "0 0 0 RG\n1 1 1 rg\n1 w\n[] 0 d\n1 2 m\n3 4 l\n5 6 7 8 9 10 c\nh\nf\n"},
      {"even-odd painting",
       [](TPDFPainter& p) {
         p.StartPath(0, 0);
         p.MovePath(5, 5);
         p.AddLineToPath(6, 6);
         // Fill and stroke use B*, fill alone uses f*, and stroke alone uses a plain S, since the
         // even-odd rule only affects filling.
         p.DrawPathEvenOdd(true, true);
         p.StartPath(0, 0);
         p.DrawPathEvenOdd(true, false);
         p.StartPath(0, 0);
         p.DrawPathEvenOdd(false, true);
       },
       "0 0 0 RG\n1 1 1 rg\n1 w\n[] 0 d\n0 0 m\n5 5 m\n6 6 l\nB*\n0 0 m\nf*\n0 0 m\nS\n"},
      {"no open path: nothing written, state stays pending",
       [](TPDFPainter& p) {
         // None of these calls has an open path, so none writes anything, and the state lines
         // still come out with the later box.
         p.AddLineToPath(3, 4);
         p.ClosePath();
         p.DrawPath(true, true);
         p.SetClippingPath();
         p.DrawBox(true, false, 0, 1, 1, 1);
       },
       "0 0 0 RG\n1 1 1 rg\n1 w\n[] 0 d\n0 0 1 1 re\nf\n"},
      {"path painted once, then closed",
       [](TPDFPainter& p) {
         p.StartPath(0, 0);
         p.AddLineToPath(1, 1);
         p.DrawPath(false, true);
         // The first DrawPath ends the path, so the second finds none and writes nothing.
         p.DrawPath(false, true);
       },
       "0 0 0 RG\n1 1 1 rg\n1 w\n[] 0 d\n0 0 m\n1 1 l\nS\n"},
      {"clipping paths",
       [](TPDFPainter& p) {
         p.StartPath(0, 0);
         p.AddLineToPath(1, 0);
         // Clipping ends with W n and paints nothing, so no state lines are written.
         p.SetClippingPath();
         p.StartPath(2, 2);
         p.SetClippingPathEvenOdd();
       },
       "0 0 m\n1 0 l\nW n\n2 2 m\nW* n\n"},
      {"rounded box",
       [](TPDFPainter& p) {
         p.DrawRoundedBox(true, true, 0, 10, 20, 10, 2);
         // With radius 0 the corner curves are still written, each collapsed onto its corner
         // point.
         p.DrawRoundedBox(false, true, 0, 10, 20, 10, 0);
       },
       "0 0 0 RG\n1 1 1 rg\n1 w\n[] 0 d\n0 2 m\n0 0.8954 0.8954 0 2 0 c\n18 0 l\n19.1045 0 20 0.8954 20 2 c\n20 8 l\n"
       "20 9.1045 19.1045 10 18 10 c\n2 10 l\n0.8954 10 0 9.1045 0 8 c\n0 2 l\nB\n"
       "0 0 0 RG\n1 1 1 rg\n1 w\n0 0 m\n0 0 0 0 0 0 c\n20 0 l\n20 0 20 0 20 0 c\n20 10 l\n20 10 20 10 20 10 c\n0 10 l\n"
       "0 10 0 10 0 10 c\n0 0 l\nS\n"},
      {"filled circle writes the fill colour only",
       [](TPDFPainter& p) { p.DrawCircle(true, false, 10, 10, 5); },
       "1 1 1 rg\n5 10 m\n5 7.2385 7.2385 5 10 5 c\n12.7614 5 15 7.2385 15 10 c\n15 12.7614 12.7614 15 10 15 c\n"
       "7.2385 15 5 12.7614 5 10 c\nh\nf\n"},
      {"stroked ellipse writes the stroke state only",
       [](TPDFPainter& p) { p.DrawEllipse(false, true, 0, 0, 2, 1); },
       "0 0 0 RG\n1 w\n[] 0 d\n-2 0 m\n-2 -0.5522 -1.1045 -1 0 -1 c\n1.1045 -1 2 -0.5522 2 0 c\n"
       "2 0.5522 1.1045 1 0 1 c\n-1.1045 1 -2 0.5522 -2 0 c\nh\nS\n"},
      {"quarter arc as a pie",
       [](TPDFPainter& p) { p.DrawArc(true, false, 0, 0, 10, 0, 90, true, true); },
       "0 0 0 RG\n1 1 1 rg\n1 w\n[] 0 d\n0 0 m\n10 0 l\n10 5.5228 5.5228 10 0 10 c\n0 0 l\nh\nf\n"},
      {"half arc in two pieces, a path being built survives",
       [](TPDFPainter& p) {
         // The arc goes out as its own path, and the 180 degrees are written as two quarter
         // curves. The path opened at 7 7 is left open and painted by the DrawPath that follows.
         p.StartPath(7, 7);
         p.DrawArc(false, true, 0, 0, 1, 0, 180, false, false);
         p.DrawPath(false, true);
       },
       "0 0 0 RG\n1 1 1 rg\n1 w\n[] 0 d\n1 0 m\n1 0.5522 0.5522 1 0 1 c\n-0.5522 1 -1 0.5522 -1 0 c\nS\n7 7 m\nS\n"},
      {"save and load state; restoring makes everything pending again",
       [](TPDFPainter& p) {
         p.SaveState();
         p.DrawLine(0, 0, 1, 0);
         // After Q the viewer is back in the state saved by q, so the painter forgets what it
         // wrote and rewrites every state line.
         p.LoadState();
         p.DrawLine(0, 0, 1, 0);
       },
       "q\n0 0 0 RG\n1 w\n[] 0 d\n0 0 m 1 0 l S\nQ\n0 0 0 RG\n1 w\n[] 0 d\n0 0 m 1 0 l S\n"},
      {"mark all dirty",
       [](TPDFPainter& p) {
         p.DrawLine(0, 0, 1, 0);
         // MarkAllDirty causes the same rewrite of state lines without a q and Q.
         p.MarkAllDirty();
         p.DrawLine(0, 0, 1, 0);
       },
       "0 0 0 RG\n1 w\n[] 0 d\n0 0 m 1 0 l S\n0 0 0 RG\n1 w\n[] 0 d\n0 0 m 1 0 l S\n"},
      {"rotation", [](TPDFPainter& p) { p.Rotate(20, 0, 90); }, "0 1 -1 0  20 0 \ncm\n"},
      {"rotation 180", [](TPDFPainter& p) { p.Rotate(200, 20, 180); }, "-1 0 0 -1  200 20 \ncm\n"},
      {"graphics state", [](TPDFPainter& p) { p.ApplyGraphicsState("KavoGS0a1b2c3d"); }, "/KavoGS0a1b2c3d gs\n"},
      {"names are written in name syntax", [](TPDFPainter& p) { p.ApplyGraphicsState("G S"); }, "/G#20S gs\n"},
      {"raw lines, numbers and strings",
       [](TPDFPainter& p) {
         p.AddLine("BX");
         p.AddNumber(12.5);
         p.AddNumber(2);
         // Parentheses and backslashes are escaped, control characters get their \n, \r, \t, \b
         // and \f escapes, and a byte above 127 is copied as it is.
         p.AddString("a(b)c\\ \n\r\t\b\f\xE9", "Tj");
       },
       "BX\n12.5 2 (a\\(b\\)c\\\\ \\n\\r\\t\\b\\f\xE9)Tj\n"},
  });
}

// Captured pages and images are drawn inside q and Q with y as the top edge; the scale is written
// as a matrix of 10 times the factor followed by one of 0.1.
TEST(Painter, FormXObjectsAndImages) {
  TPDFCapturedPage field;
  field.ResourceName = "KavoField0a1b2c3d";
  field.Width = 200;
  field.Height = 20;
  TPDFCapturedPage page;
  page.ResourceName = "KavoXO1";
  page.Width = 100;
  page.Height = 50;
  // For this 100 by 50 page drawn 200 by 100 at x 0 and top 100, the factor is 2, so the
  // translation is 0 − 10 × 2 = −20 and (100 − 100) − 5 × 2 = −10.
  page.XOffset = 10;
  page.YOffset = 5;
  RunCases({
      {"field appearance at its rectangle",
       [&](TPDFPainter& p) { EXPECT_TRUE(p.DrawCapturedPage(field, 100, 720, 200, 20)); },
       "q\n10 0 0 10 100 700 cm\n0.1 0 0 0.1 0 0 cm\n/KavoField0a1b2c3d Do\nQ\n"},
      {"captured page scaled, with offsets",
       [&](TPDFPainter& p) { p.DrawCapturedPage(page, 0, 100, 200, 100); },
       "q\n20 0 0 20 -20 -10 cm\n0.1 0 0 0.1 0 0 cm\n/KavoXO1 Do\nQ\n"},
      {"rotated captured page",
       [&](TPDFPainter& p) { p.DrawRotatedCapturedPage(page, 10, 20, 100, 50, 90); },
       "q\n0 1 -1 0  10 20 cm\nq\n10 0 0 10 -10 -55 cm\n0.1 0 0 0.1 0 0 cm\n/KavoXO1 Do\nQ\nQ\n"},
      {"no natural size: nothing",
       [&](TPDFPainter& p) {
         // A page with no width or height is refused and writes nothing.
         TPDFCapturedPage empty;
         EXPECT_FALSE(p.DrawCapturedPage(empty, 0, 0, 10, 10));
         EXPECT_FALSE(p.DrawRotatedCapturedPage(empty, 0, 0, 10, 10, 45));
       },
       ""},
      {"image", [](TPDFPainter& p) { p.DrawImage("Im1", false, 10, 110, 50, 100); },
       "q\n50 0 0 100 10 10 cm\n/Im1 Do\nQ\n"},
      {"stencil mask takes the fill colour, which stays pending",
       [](TPDFPainter& p) {
         p.SetFillColor(1, 0, 0);
         // The stencil's fill colour is set inside q, so after Q it counts as unwritten, and the
         // next box writes it again along with the rest of the state.
         p.DrawImage("Im1", true, 0, 10, 10, 10);
         p.DrawBox(true, false, 0, 1, 1, 1);
       },
       "q\n1 0 0 rg\n10 0 0 10 0 0 cm\n/Im1 Do\nQ\n0 0 0 RG\n1 0 0 rg\n1 w\n[] 0 d\n0 0 1 1 re\nf\n"},
      {"rotated image", [](TPDFPainter& p) { p.DrawRotatedImage("Im1", false, 10, 110, 50, 100, 180); },
       "q\n-1 0 0 -1  10 110 cm\nq\n50 0 0 100 0 -100 cm\n/Im1 Do\nQ\nQ\n"},
  });
}

// Both the C locale and the C++ global locale are switched to one with a decimal comma, yet the
// output must still use points. Both locales are restored before the comparison.
TEST(Painter, NumbersIgnoreTheLocale) {
  std::string saved = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "fr_FR.UTF-8"))
    GTEST_SKIP() << "no comma-decimal locale installed";
  std::locale keep = std::locale::global(std::locale(std::setlocale(LC_ALL, nullptr)));
  TPDFPainter p;
  p.SetLineWidth(0.5);
  p.SetLineDash(2.5, 1.25);
  p.DrawLine(12.5, -0.75, 1.0 / 3, 7);
  std::locale::global(keep);
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(p.Content(), "0 0 0 RG\n0.5  w 0 J 0 j\n[ 2.5 1.25 ] 0 d\n12.5 -0.75 m 0.3333 7 l S\n");
}

TEST(Painter, ContentAccess) {
  TPDFPainter p;
  EXPECT_EQ(p.GetContent(), "\n");
  // SetContent adds a trailing space when the text lacks one, keeps text that already ends in a
  // space, and leaves empty text empty; GetContent appends a newline.
  p.SetContent("0 0 m");
  EXPECT_EQ(p.Content(), "0 0 m ");
  EXPECT_EQ(p.GetContent(), "0 0 m \n");
  p.SetContent("BT ET ");
  EXPECT_EQ(p.Content(), "BT ET ");
  p.SetContent("");
  EXPECT_EQ(p.Content(), "");
  p.AddLine("q");
  EXPECT_EQ(p.GetContent(), "q\n");
  p.SetPrecision(12);
  EXPECT_EQ(p.Precision(), 8);
  // Precision is held between 2 and 8, so 12 becomes 8 and 0 becomes 2.
  p.SetPrecision(0);
  EXPECT_EQ(p.Precision(), 2);
  EXPECT_EQ(p.NumText(1.0 / 3), "0.33 ");
  // Numbers PDF cannot write come out as 0 rather than as undefined conversions.
  for (double v : {std::nan(""), HUGE_VAL, -HUGE_VAL}) EXPECT_EQ(p.NumText(v), "0 ") << v;
}

TEST(Painter, ResetKeepsLineValuesAndPath) {
  TPDFPainter p;
  p.SetLineWidth(3);
  p.SetFillColor(1, 0, 0);
  p.StartPath(5, 5);
  p.DrawLine(0, 0, 1, 1);
  // Reset empties the content but keeps the line width value and the open path, which the DrawPath
  // after it still paints.
  p.Reset();
  EXPECT_EQ(p.Content(), "");
  EXPECT_EQ(p.LineWidth(), 3);
  EXPECT_TRUE(p.PathOpen());
  p.DrawPath(true, false);
  EXPECT_EQ(p.Content(), "0 0 0 RG\n1 1 1 rg\n1 w\n[] 0 d\n5 5 m\nf\n");
}

// OnChange fires once for each call that writes content and sees that content already in place;
// setters, StartPath, and calls that find no open path fire nothing.
TEST(Painter, ChangeNotification) {
  TPDFPainter p;
  int calls = 0;
  std::string seen;
  p.OnChange = [&](TPDFPainter& painter) {
    ++calls;
    seen = painter.Content();
  };
  const struct {
    const char* label;
    std::function<void()> op;
    int notified;
  } cases[] = {
      {"settings", [&] { p.SetFillColor(1, 0, 0), p.SetLineWidth(2), p.SetLineDash(1, 1), p.StartPath(0, 0); }, 0},
      {"line", [&] { p.DrawLine(0, 0, 1, 1); }, 1},
      {"box", [&] { p.DrawBox(true, true, 0, 1, 1, 1); }, 1},
      {"rounded box", [&] { p.DrawRoundedBox(true, true, 0, 1, 1, 1, 0.1); }, 1},
      {"path", [&] { p.DrawPath(true, true); }, 1},
      {"path not open", [&] { p.DrawPath(true, true); }, 0},
      {"clip", [&] { p.StartPath(0, 0), p.SetClippingPath(); }, 1},
      {"clip without path", [&] { p.SetClippingPathEvenOdd(); }, 0},
      {"save", [&] { p.SaveState(); }, 1},
      {"load", [&] { p.LoadState(); }, 1},
      {"circle", [&] { p.DrawCircle(true, true, 0, 0, 1); }, 1},
      {"image", [&] { p.DrawImage("I", false, 0, 0, 1, 1); }, 1},
      {"reset", [&] { p.Reset(); }, 1},
  };
  // The cases share one painter and run in order: "path not open" relies on "path" having ended
  // the path, and "clip without path" relies on "clip" having used up its path.
  for (const auto& c : cases) {
    calls = 0;
    c.op();
    EXPECT_EQ(calls, c.notified) << c.label;
    if (c.notified) {
      EXPECT_EQ(seen, p.Content()) << c.label;
    }
  }
}

}  // namespace
