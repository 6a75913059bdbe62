// Drawing through the library object: the content each call writes, units and origin, the
// arguments refused without writing anything, a document that refuses changes, the barcode
// encoders, and barcodes drawn, rendered by poppler and read back by zbar.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../document/PdfFixture.h"
#include "TTessoran.h"
#include "TestSupport.h"
#include "uPDFBarcode.h"

namespace fs = std::filesystem;
using namespace tessoran;

namespace {

// Values the refusal cases feed in. kHuge is finite, yet far past the 10^7-point bound that the
// "line past 10^7 points" case probes, so it must be refused like NaN and infinity.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kHuge = 1e300;

// One content case: a label, a chain of calls on a fresh object, and the exact content string the
// page must hold afterwards.
struct TDrawCase {
  const char* Name;
  // The calls are joined with &&, so the first call that returns 0 stops the chain and the case
  // fails before its content is compared.
  std::function<bool(TTessoran&)> Calls;  // true when every call returned 1
  const char* Content;                    // the selected layer's content afterwards
};

// The content a fresh page gets from the calls; pending state is written by the first drawing.
TEST(DrawingTest, CallsWriteTheirOperators) {
  // The defaults "0 0 0 RG", "1 w" and "[] 0 d" are written only with the first stroke. A
  // fill-only circle gets just "1 1 1 rg". A width set explicitly is written as "2  w 0 J 0 j",
  // with cap and join. DrawBox takes the top edge, so top 110 and height 100 give bottom 10 with
  // the default origin. Options 0, 1 and 2 end in S, f and B. Colours are clamped: 2 becomes 1, -1
  // becomes 0 and 7 becomes 1. The rounded box's radius 50 is cut to 5, half the shorter side, and
  // its control offset 2.2385 is 5 × (1 − 0.55228).
  const std::vector<TDrawCase> cases = {
      {"line", [](TTessoran& l) { return l.DrawLine(10, 20, 30, 20); }, "0 0 0 RG\n1 w\n[] 0 d\n10 20 m 30 20 l S\n"},
      {"line width", [](TTessoran& l) { return l.SetLineWidth(2) && l.DrawLine(0, 0, 10, 0); },
       "0 0 0 RG\n2  w 0 J 0 j\n[] 0 d\n0 0 m 10 0 l S\n"},
      {"cap, join and dash",
       [](TTessoran& l) {
         // Cap 1 and join 2 show up as "1 J 2 j". Dash on 3 and off 2 becomes "[ 3 2 ] 0 d" with
         // phase 0.
         return l.SetLineCap(1) && l.SetLineJoin(2) && l.SetLineDash(3, 2) && l.DrawLine(0, 0, 5, 5);
       },
       "0 0 0 RG\n1  w 1 J 2 j\n[ 3 2 ] 0 d\n0 0 m 5 5 l S\n"},
      {"box filled and outlined", [](TTessoran& l) { return l.DrawBox(10, 110, 100, 100, 2); },
       "0 0 0 RG\n1 1 1 rg\n1 w\n[] 0 d\n10 10 100 100 re\nB\n"},
      {"box coloured",
       [](TTessoran& l) {
         return l.SetFillColorCMYK(0, 1, 0.5, 0) && l.SetLineColor(1, 0, 0) && l.DrawBox(0, 50, 20, 10, 1);
       },
       "1 0 0 RG\n0 1 0.5 0 k\n1 w\n[] 0 d\n0 40 20 10 re\nf\n"},
      {"colours clamped",
       [](TTessoran& l) {
         return l.SetFillColor(2, -1, 0.25) && l.SetLineColorCMYK(0, 0, 0, 7) && l.DrawBox(0, 1, 1, 1, 0);
       },
       "0 0 0 1 K\n1 0 0.25 rg\n1 w\n[] 0 d\n0 0 1 1 re\nS\n"},
      {"rounded box, radius cut to half the side", [](TTessoran& l) { return l.DrawRoundedBox(0, 10, 20, 10, 50, 0); },
       "0 0 0 RG\n1 1 1 rg\n1 w\n[] 0 d\n0 5 m\n0 2.2385 2.2385 0 5 0 c\n15 0 l\n17.7614 0 20 2.2385 20 5 c\n20 5 l\n"
       "20 7.7614 17.7614 10 15 10 c\n5 10 l\n2.2385 10 0 7.7614 0 5 c\n0 5 l\nS\n"},
      {"circle filled", [](TTessoran& l) { return l.DrawCircle(50, 50, 10, 1); },
       "1 1 1 rg\n40 50 m\n40 44.4771 44.4771 40 50 40 c\n55.5228 40 60 44.4771 60 50 c\n"
       "60 55.5228 55.5228 60 50 60 c\n44.4771 60 40 55.5228 40 50 c\nh\nf\n"},
      {"ellipse", [](TTessoran& l) { return l.DrawEllipse(0, 0, 20, 10, 0); },
       "0 0 0 RG\n1 w\n[] 0 d\n-20 0 m\n-20 -5.5228 -11.0456 -10 0 -10 c\n11.0456 -10 20 -5.5228 20 0 c\n"
       "20 5.5228 11.0456 10 0 10 c\n-11.0456 10 -20 5.5228 -20 0 c\nh\nS\n"},
      {"quarter pie", [](TTessoran& l) { return l.DrawArc(0, 0, 10, 0, 90, 1, 1); },
       "0 0 0 RG\n1 1 1 rg\n1 w\n[] 0 d\n0 0 m\n10 0 l\n10 5.5228 5.5228 10 0 10 c\n0 0 l\nh\nf\n"},
      {"open elliptic arc", [](TTessoran& l) { return l.DrawEllipticArc(0, 0, 20, 10, 90, 180, 0, 0); },
       "0 0 0 RG\n1 1 1 rg\n1 w\n[] 0 d\n0 10 m\n-11.0456 10 -20 5.5228 -20 0 c\nS\n"},
      {"path filled",
       [](TTessoran& l) {
         // Each path call appends one operator in order: m, l, c, then h for ClosePath.
         // DrawPath(1) fills with "f".
         return l.StartPath(0, 0) && l.AddLineToPath(10, 0) && l.AddCurveToPath(10, 5, 5, 10, 0, 10) && l.ClosePath() &&
                l.DrawPath(1);
       },
       "0 0 0 RG\n1 1 1 rg\n1 w\n[] 0 d\n0 0 m\n10 0 l\n10 5 5 10 0 10 c\nh\nf\n"},
      {"path even-odd, two subpaths",
       [](TTessoran& l) {
         // MovePath opens a second subpath with its own "m". DrawPathEvenOdd(2) both fills and
         // strokes, so it ends in "B*".
         return l.StartPath(0, 0) && l.AddLineToPath(4, 0) && l.MovePath(1, 1) && l.AddLineToPath(2, 2) &&
                l.DrawPathEvenOdd(2);
       },
       "0 0 0 RG\n1 1 1 rg\n1 w\n[] 0 d\n0 0 m\n4 0 l\n1 1 m\n2 2 l\nB*\n"},
      {"arc on a path: a half turn about (10, 0)",
       [](TTessoran& l) { return l.StartPath(20, 0) && l.AddArcToPath(10, 0, 180) && l.DrawPath(0); },
       "0 0 0 RG\n1 1 1 rg\n1 w\n[] 0 d\n20 0 m\n20 5.5228 15.5228 10 10 10 c\n4.4771 10 0 5.5228 0 0 c\nS\n"},
      {"clipping",
       [](TTessoran& l) {
         // The clipping operators end each path with "W n" or "W* n", which clip without painting.
         // This is why neither the stroke colour nor the width is written inside the q/Q pair.
         return l.SaveState() && l.StartPath(0, 0) && l.AddLineToPath(9, 0) && l.AddLineToPath(0, 9) &&
                l.SetClippingPath() && l.StartPath(1, 1) && l.AddLineToPath(2, 1) && l.SetClippingPathEvenOdd() &&
                l.LoadState();
       },
       "q\n0 0 m\n9 0 l\n0 9 l\nW n\n1 1 m\n2 1 l\nW* n\nQ\n"},
      {"inches", [](TTessoran& l) { return l.SetMeasurementUnits(2) && l.DrawLine(1, 1, 2, 0.5); },
       "0 0 0 RG\n1 w\n[] 0 d\n72 72 m 144 36 l S\n"},
      {"scale multiplied", [](TTessoran& l) { return l.SetScale(2) && l.MultiplyScale(3) && l.DrawLine(1, 0, 0, 1); },
       "0 0 0 RG\n1 w\n[] 0 d\n6 0 m 0 6 l S\n"},
      {"top-left origin: top and y grow downward",
       [](TTessoran& l) { return l.SetPageDimensions(200, 100) && l.SetOrigin(1) && l.DrawBox(10, 20, 30, 40, 0); },
       "0 0 0 RG\n1 1 1 rg\n1 w\n[] 0 d\n10 40 30 40 re\nS\n"},
      {"bottom-right origin mirrors x",
       [](TTessoran& l) { return l.SetPageDimensions(200, 100) && l.SetOrigin(3) && l.DrawLine(10, 10, 20, 10); },
       "0 0 0 RG\n1 w\n[] 0 d\n190 10 m 180 10 l S\n"},
      {"precision", [](TTessoran& l) { return l.SetPrecision(2) && l.DrawLine(1.23456, 0, 0, 2.0 / 3); },
       "0 0 0 RG\n1 w\n[] 0 d\n1.23 0 m 0 0.66 l S\n"},
      {"state saved and restored",
       [](TTessoran& l) {
         // LoadState writes Q, yet the line after it still carries "3  w 0 J 0 j". The width set
         // inside the saved state remains what gets written after the restore.
         return l.SaveState() && l.SetLineWidth(3) && l.DrawLine(0, 0, 1, 0) && l.LoadState() && l.DrawLine(0, 0, 0, 1);
       },
       "q\n0 0 0 RG\n3  w 0 J 0 j\n[] 0 d\n0 0 m 1 0 l S\nQ\n0 0 0 RG\n3  w 0 J 0 j\n[] 0 d\n0 0 m 0 1 l S\n"},
      {"a new page starts from the default line style and colours",
       [](TTessoran& l) {
         // NewPage returns the new page's number, 2. After SelectPage(2), the red line colour and
         // dash set on page 1 do not reach the line.
         return l.SetLineColor(1, 0, 0) && l.SetLineDash(2, 2) && l.NewPage() == 2 && l.SelectPage(2) &&
                l.DrawLine(0, 0, 1, 1);
       },
       "0 0 0 RG\n1 w\n[] 0 d\n0 0 m 1 1 l S\n"},
      {"barcode: one bar a module wide for each Code 39 element, in the bar colour",
       [](TTessoran& l) { return l.DrawBarcode(10, 100, 47, 20, "-", 0xFF0000, 0, TTessoran::kBarcodeCode39); },
       "q\n1 0 0 rg\n1 0 0 20 10 80 cm\n0 0 1 1 re\n4 0 1 1 re\n6 0 3 1 re\n10 0 3 1 re\n14 0 1 1 re\n16 0 1 1 re\n"
       "20 0 1 1 re\n22 0 1 1 re\n24 0 3 1 re\n28 0 3 1 re\n32 0 1 1 re\n36 0 1 1 re\n38 0 3 1 re\n42 0 3 1 re\n"
       "46 0 1 1 re\nf\nQ\n"},
  };
  // Each case gets its own TTessoran, so pending colours, widths, origins and units never leak
  // from one case into the next.
  for (const TDrawCase& c : cases) {
    TTessoran lib;
    EXPECT_TRUE(c.Calls(lib)) << c.Name;
    EXPECT_EQ(lib.GetPageContent(), c.Content) << c.Name;
  }

  // Units hold for the line width and dash given in them.
  TTessoran mm;
  // Units 1 are millimetres, so 25.4 becomes 72 points and 12.7 becomes 36, for the width and dash
  // as well as the coordinates.
  ASSERT_TRUE(mm.SetMeasurementUnits(1) && mm.SetLineWidth(25.4) && mm.SetLineDash(25.4, 12.7) &&
              mm.DrawLine(0, 0, 25.4, 0));
  EXPECT_EQ(mm.GetPageContent(), "0 0 0 RG\n72  w 0 J 0 j\n[ 72 36 ] 0 d\n0 0 m 72 0 l S\n");

  // The drawing survives a save and is read back from the file.
  TTessoran lib;
  // Top 110 and height 100 with the default bottom-left origin give the "10 10 100 100 re"
  // expected below.
  ASSERT_EQ(lib.DrawBox(10, 110, 100, 100, 2), 1);
  TTessoran other;
  // Saving and loading again goes through the file format, so the content compared next is what
  // was parsed from the page's stream.
  ASSERT_EQ(other.LoadFromString(lib.SaveToString()), 1);
  // Content read from a page ends in a blank, ready for the next operator.
  EXPECT_EQ(other.GetPageContent(), "0 0 0 RG\n1 1 1 rg\n1 w\n[] 0 d\n10 10 100 100 re\nB\n ");
}

// Each refused call returns 0, writes nothing and leaves the pending state as it was: a line
// drawn afterwards reads as on a fresh page.
TEST(DrawingTest, MeaninglessArgumentsWriteNothing) {
  // One refused call per entry. Each runs on its own object, and the loop below checks that it
  // returns 0 and writes no content.
  const std::vector<std::pair<const char*, std::function<int32_t(TTessoran&)>>> cases = {
      {"line NaN", [](TTessoran& l) { return l.DrawLine(kNaN, 0, 1, 1); }},
      {"line inf", [](TTessoran& l) { return l.DrawLine(0, 0, kInf, 1); }},
      {"line huge", [](TTessoran& l) { return l.DrawLine(0, kHuge, 1, 1); }},
      {"line past 10^7 points", [](TTessoran& l) { return l.DrawLine(0, 0, 2e7, 1); }},
      {"box negative width", [](TTessoran& l) { return l.DrawBox(0, 0, -1, 1, 0); }},
      {"box zero height", [](TTessoran& l) { return l.DrawBox(0, 0, 1, 0, 0); }},
      {"box huge", [](TTessoran& l) { return l.DrawBox(0, 0, kHuge, 1, 0); }},
      {"box NaN", [](TTessoran& l) { return l.DrawBox(kNaN, 0, 1, 1, 0); }},
      {"box options", [](TTessoran& l) { return l.DrawBox(0, 0, 1, 1, 3); }},
      {"box negative options", [](TTessoran& l) { return l.DrawBox(0, 0, 1, 1, -1); }},
      {"rounded box negative radius", [](TTessoran& l) { return l.DrawRoundedBox(0, 9, 9, 9, -1, 0); }},
      {"rounded box NaN radius", [](TTessoran& l) { return l.DrawRoundedBox(0, 9, 9, 9, kNaN, 0); }},
      {"circle zero radius", [](TTessoran& l) { return l.DrawCircle(0, 0, 0, 0); }},
      {"circle inf radius", [](TTessoran& l) { return l.DrawCircle(0, 0, kInf, 0); }},
      {"ellipse negative radius", [](TTessoran& l) { return l.DrawEllipse(0, 0, 1, -1, 0); }},
      {"arc NaN angle", [](TTessoran& l) { return l.DrawArc(0, 0, 1, kNaN, 90, 0, 0); }},
      {"arc inf angle", [](TTessoran& l) { return l.DrawArc(0, 0, 1, 0, -kInf, 0, 0); }},
      {"elliptic arc options", [](TTessoran& l) { return l.DrawEllipticArc(0, 0, 1, 1, 0, 90, 0, 7); }},
      {"path start NaN", [](TTessoran& l) { return l.StartPath(kNaN, 0); }},
      {"line without path", [](TTessoran& l) { return l.AddLineToPath(1, 1); }},
      {"move without path", [](TTessoran& l) { return l.MovePath(1, 1); }},
      {"curve without path", [](TTessoran& l) { return l.AddCurveToPath(1, 1, 2, 2, 3, 3); }},
      {"arc without path", [](TTessoran& l) { return l.AddArcToPath(1, 1, 90); }},
      {"close without path", [](TTessoran& l) { return l.ClosePath(); }},
      {"draw without path", [](TTessoran& l) { return l.DrawPath(0); }},
      {"even-odd without path", [](TTessoran& l) { return l.DrawPathEvenOdd(1); }},
      {"clip without path", [](TTessoran& l) { return l.SetClippingPath(); }},
      {"even-odd clip without path", [](TTessoran& l) { return l.SetClippingPathEvenOdd(); }},
      {"restore without save", [](TTessoran& l) { return l.LoadState(); }},
      {"width negative", [](TTessoran& l) { return l.SetLineWidth(-1); }},
      {"width NaN", [](TTessoran& l) { return l.SetLineWidth(kNaN); }},
      {"width huge", [](TTessoran& l) { return l.SetLineWidth(kHuge); }},
      {"cap 3", [](TTessoran& l) { return l.SetLineCap(3); }},
      {"join -1", [](TTessoran& l) { return l.SetLineJoin(-1); }},
      {"dash negative", [](TTessoran& l) { return l.SetLineDash(-1, 2); }},
      {"dash inf", [](TTessoran& l) { return l.SetLineDash(1, kInf); }},
      {"line colour NaN", [](TTessoran& l) { return l.SetLineColor(0, kNaN, 0); }},
      {"line colour CMYK inf", [](TTessoran& l) { return l.SetLineColorCMYK(0, 0, 0, kInf); }},
      {"fill colour inf", [](TTessoran& l) { return l.SetFillColor(-kInf, 0, 0); }},
      {"fill colour CMYK NaN", [](TTessoran& l) { return l.SetFillColorCMYK(kNaN, 0, 0, 0); }},
      {"separation NaN", [](TTessoran& l) { return l.AddSeparationColor("Spot", kNaN, 0, 0, 0); }},
      {"separation unknown", [](TTessoran& l) { return l.SetLineColorSep("Unknown", 1); }},
      {"precision 1", [](TTessoran& l) { return l.SetPrecision(1); }},
      {"precision 9", [](TTessoran& l) { return l.SetPrecision(9); }},
      {"scale 0", [](TTessoran& l) { return l.MultiplyScale(0); }},
      {"scale NaN", [](TTessoran& l) { return l.MultiplyScale(kNaN); }},
      {"scale to nothing", [](TTessoran& l) { return l.MultiplyScale(1e-320); }},
      {"scale inf", [](TTessoran& l) { return l.SetScale(kInf); }},
      {"transparency 101", [](TTessoran& l) { return l.SetTransparency(101); }},
      {"barcode zero width", [](TTessoran& l) { return l.DrawBarcode(0, 99, 0, 9, "A", 0, 0, 1); }},
      {"barcode NaN", [](TTessoran& l) { return l.DrawBarcode(0, kNaN, 9, 9, "A", 0, 0, 1); }},
      {"barcode colour", [](TTessoran& l) { return l.DrawBarcode(0, 99, 9, 9, "A", 0x1000000, 0, 1); }},
  };
  // The baseline is the content a fresh object writes for one line: the defaults followed by the
  // line itself.
  TTessoran fresh;
  ASSERT_EQ(fresh.DrawLine(0, 0, 1, 1), 1);
  const std::string baseline = fresh.GetPageContent();
  // After each refused call, the same line must match the baseline exactly. This shows that a
  // refused setter (width, dash, colour, scale, precision) left no pending value behind.
  for (const auto& [name, call] : cases) {
    TTessoran lib;
    EXPECT_EQ(call(lib), 0) << name;
    // An empty page content shows that the refused call wrote nothing at all, not even a q or a
    // colour operator.
    EXPECT_EQ(lib.GetPageContent(), "") << name;
    ASSERT_EQ(lib.DrawLine(0, 0, 1, 1), 1) << name;
    EXPECT_EQ(lib.GetPageContent(), baseline) << name;
  }

  // A separation colour and a transparency defined here are used by the drawing.
  TTessoran lib;
  // A separation name can be added only once. The second AddSeparationColor with the same name
  // returns 0.
  ASSERT_EQ(lib.AddSeparationColor("Spot", 0, 1, 0, 0), 1);
  EXPECT_EQ(lib.AddSeparationColor("Spot", 0, 1, 0, 0), 0);
  // Tints of NaN or infinity are refused for a known separation as well, and the check after them
  // finds the page still empty.
  EXPECT_EQ(lib.SetFillColorSep("Spot", kNaN), 0);
  EXPECT_EQ(lib.SetLineColorSep("Spot", kInf), 0);
  EXPECT_EQ(lib.GetPageContent(), "");
  // A valid tint of 0.5 is written only when the box is drawn, as " cs 0.5 scn". The 25 percent
  // transparency is written as a graphics state selected with " gs".
  ASSERT_EQ(lib.SetFillColorSep("Spot", 0.5), 1);
  ASSERT_EQ(lib.SetTransparency(25), 1);
  ASSERT_EQ(lib.DrawBox(0, 10, 10, 10, 1), 1);
  const std::string content = lib.GetPageContent();
  EXPECT_NE(content.find(" cs 0.5 scn\n"), std::string::npos) << content;
  EXPECT_NE(content.find(" gs\n"), std::string::npos) << content;
}

// A document with a security handler the library does not have: every drawing method refuses
// (0, last error 105) and the saved bytes stay as they were. The measurement settings belong
// to this object, not to the document, and keep working.
TEST(DrawingTest, RefusingDocumentChangesNothing) {
  // A three-object document whose trailer names an /Encrypt filter that the library does not
  // implement. Loading succeeds, but every change is to be refused.
  const std::string file = fixture::Classic({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                                             {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                                             {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>"}},
                                            "/Root 1 0 R /Encrypt << /Filter /FooSecurity /V 2 /R 3 >> "
                                            "/ID [<00112233445566778899aabbccddeeff> "
                                            "<00112233445566778899aabbccddeeff>]")
                               .Bytes;
  TTessoran lib;
  ASSERT_EQ(lib.LoadFromString(file), 1);
  // This snapshot of the saved bytes is compared at the end, to show that none of the refused
  // calls reached the document.
  const std::string before = lib.SaveToString();
  ASSERT_FALSE(before.empty());
  const std::vector<std::pair<const char*, std::function<int32_t(TTessoran&)>>> refused = {
      {"StartPath", [](TTessoran& l) { return l.StartPath(0, 0); }},
      {"AddLineToPath", [](TTessoran& l) { return l.AddLineToPath(1, 1); }},
      {"AddCurveToPath", [](TTessoran& l) { return l.AddCurveToPath(1, 1, 2, 2, 3, 3); }},
      {"AddArcToPath", [](TTessoran& l) { return l.AddArcToPath(1, 1, 90); }},
      {"MovePath", [](TTessoran& l) { return l.MovePath(1, 1); }},
      {"ClosePath", [](TTessoran& l) { return l.ClosePath(); }},
      {"DrawPath", [](TTessoran& l) { return l.DrawPath(0); }},
      {"DrawPathEvenOdd", [](TTessoran& l) { return l.DrawPathEvenOdd(0); }},
      {"SetClippingPath", [](TTessoran& l) { return l.SetClippingPath(); }},
      {"SetClippingPathEvenOdd", [](TTessoran& l) { return l.SetClippingPathEvenOdd(); }},
      {"DrawLine", [](TTessoran& l) { return l.DrawLine(0, 0, 9, 9); }},
      {"DrawBox", [](TTessoran& l) { return l.DrawBox(0, 9, 9, 9, 2); }},
      {"DrawRoundedBox", [](TTessoran& l) { return l.DrawRoundedBox(0, 9, 9, 9, 2, 2); }},
      {"DrawCircle", [](TTessoran& l) { return l.DrawCircle(9, 9, 9, 2); }},
      {"DrawEllipse", [](TTessoran& l) { return l.DrawEllipse(9, 9, 9, 5, 2); }},
      {"DrawArc", [](TTessoran& l) { return l.DrawArc(9, 9, 9, 0, 90, 1, 2); }},
      {"DrawEllipticArc", [](TTessoran& l) { return l.DrawEllipticArc(9, 9, 9, 5, 0, 90, 0, 0); }},
      {"SetLineWidth", [](TTessoran& l) { return l.SetLineWidth(2); }},
      {"SetLineCap", [](TTessoran& l) { return l.SetLineCap(1); }},
      {"SetLineJoin", [](TTessoran& l) { return l.SetLineJoin(1); }},
      {"SetLineDash", [](TTessoran& l) { return l.SetLineDash(3, 2); }},
      {"SetLineColor", [](TTessoran& l) { return l.SetLineColor(1, 0, 0); }},
      {"SetLineColorCMYK", [](TTessoran& l) { return l.SetLineColorCMYK(1, 0, 0, 0); }},
      {"AddSeparationColor", [](TTessoran& l) { return l.AddSeparationColor("Spot", 0, 1, 0, 0); }},
      {"SetLineColorSep", [](TTessoran& l) { return l.SetLineColorSep("Spot", 1); }},
      {"SetFillColor", [](TTessoran& l) { return l.SetFillColor(1, 0, 0); }},
      {"SetFillColorCMYK", [](TTessoran& l) { return l.SetFillColorCMYK(1, 0, 0, 0); }},
      {"SetFillColorSep", [](TTessoran& l) { return l.SetFillColorSep("Spot", 1); }},
      {"SetTransparency", [](TTessoran& l) { return l.SetTransparency(50); }},
      {"SaveState", [](TTessoran& l) { return l.SaveState(); }},
      {"LoadState", [](TTessoran& l) { return l.LoadState(); }},
      {"SetPrecision", [](TTessoran& l) { return l.SetPrecision(6); }},
      {"DrawBarcode", [](TTessoran& l) { return l.DrawBarcode(0, 99, 95, 50, "400638133393", 0, 0, 2); }},
  };
  // Each drawing call, path step, style setter and state call returns 0 and sets the last error to
  // kErrorEncryptedUnchangeable.
  for (const auto& [name, call] : refused) {
    EXPECT_EQ(call(lib), 0) << name;
    EXPECT_EQ(lib.LastErrorCode(), TTessoran::kErrorEncryptedUnchangeable) << name;
  }
  // These settings belong to the object, not the document, and return 1 here. The order matters:
  // GetOrigin returns 1 only because SetOrigin(1) ran just before it.
  const std::vector<std::pair<const char*, std::function<int32_t(TTessoran&)>>> settings = {
      {"SetMeasurementUnits", [](TTessoran& l) { return l.SetMeasurementUnits(1); }},
      {"SetScale", [](TTessoran& l) { return l.SetScale(2); }},
      {"MultiplyScale", [](TTessoran& l) { return l.MultiplyScale(2); }},
      {"SetOrigin", [](TTessoran& l) { return l.SetOrigin(1); }},
      {"GetOrigin", [](TTessoran& l) { return l.GetOrigin(); }},
  };
  for (const auto& [name, call] : settings) EXPECT_EQ(call(lib), 1) << name;
  // Even after the settings changed, nothing was written to the page, and the saved bytes still
  // equal the snapshot.
  EXPECT_EQ(lib.GetPageContent(), "");
  EXPECT_EQ(lib.SaveToString(), before);
}

// Error codes: 301 marks bad options or an unknown type, 302 text the encoder cannot take, and 303
// a wrong EAN-13 check digit. A success leaves the last error at 0.
TEST(DrawingTest, BarcodeErrorCodes) {
  struct TCase {
    const char* Text;
    int32_t Options, Type;
    int32_t Result, Error;
  };
  // EAN-13 takes 12 digits and appends the check digit, or takes 13 digits and verifies the last
  // one. It accepts options 0 and 2 but not 1 or 3. Code 39 refuses lowercase and '*' and rejects
  // options 4 and 8. Code 128 refuses a tab and the byte 0xE9 and rejects negative options. Types
  // 0 and 4 are refused.
  const std::vector<TCase> cases = {
      {"400638133393", 0, TTessoran::kBarcodeEAN13, 1, 0},
      {"4006381333931", 0, TTessoran::kBarcodeEAN13, 1, 0},
      {"4006381333932", 0, TTessoran::kBarcodeEAN13, 0, 303},
      {"40063813339X", 0, TTessoran::kBarcodeEAN13, 0, 302},
      {"40063813339", 0, TTessoran::kBarcodeEAN13, 0, 302},
      {"", 0, TTessoran::kBarcodeEAN13, 0, 302},
      {"400638133393", 1, TTessoran::kBarcodeEAN13, 0, 301},
      {"400638133393", 2, TTessoran::kBarcodeEAN13, 1, 0},
      {"400638133393", 3, TTessoran::kBarcodeEAN13, 0, 301},
      {"CODE-39", 3, TTessoran::kBarcodeCode39, 1, 0},
      {"CODE-39", 4, TTessoran::kBarcodeCode39, 0, 301},
      {"Any text 128", 3, TTessoran::kBarcodeCode128, 1, 0},
      {"Any text 128", -2, TTessoran::kBarcodeCode128, 0, 301},
      {"CODE-39", 0, TTessoran::kBarcodeCode39, 1, 0},
      {"CODE-39", 1, TTessoran::kBarcodeCode39, 1, 0},
      {"CODE-39", 8, TTessoran::kBarcodeCode39, 0, 301},
      {"code", 0, TTessoran::kBarcodeCode39, 0, 302},
      {"A*B", 0, TTessoran::kBarcodeCode39, 0, 302},
      {"Any text 128", 0, TTessoran::kBarcodeCode128, 1, 0},
      {"Any text 128", 1, TTessoran::kBarcodeCode128, 1, 0},
      {"Any text 128", -1, TTessoran::kBarcodeCode128, 0, 301},
      {"tab\there", 0, TTessoran::kBarcodeCode128, 0, 302},
      {"caf\xE9", 0, TTessoran::kBarcodeCode128, 0, 302},
      {"123", 0, 0, 0, 301},
      {"123", 0, 4, 0, 301},
  };
  // Each case uses a fresh object, so the last error code read next comes only from this
  // DrawBarcode call.
  for (const TCase& c : cases) {
    TTessoran lib;
    EXPECT_EQ(lib.DrawBarcode(10, 100, 95, 50, c.Text, 0, c.Options, c.Type), c.Result) << c.Text << " " << c.Type;
    EXPECT_EQ(lib.LastErrorCode(), c.Error) << c.Text << " " << c.Type;
    // A refused barcode writes nothing to the page, for every failing case.
    if (c.Result == 0) {
      EXPECT_EQ(lib.GetPageContent(), "") << c.Text;
    }
  }
}

// The text under the bars comes in the selected font, or Helvetica added for it, and leaves the
// text settings as they were.
TEST(DrawingTest, BarcodeText) {
  // The object starts with no font, so the human-readable text must add one.
  TTessoran lib;
  ASSERT_EQ(lib.FontCount(), 0);
  ASSERT_EQ(
      lib.DrawBarcode(10, 100, 95, 50, "400638133393", 0, TTessoran::kBarcodeHumanReadable, TTessoran::kBarcodeEAN13),
      1);
  // The added font becomes font 1 and is selected. The text printed under the bars includes the
  // computed check digit 1.
  EXPECT_EQ(lib.FontCount(), 1);
  EXPECT_EQ(lib.SelectedFont(), 1);
  const std::string content = lib.GetPageContent();
  EXPECT_NE(content.find("(4006381333931)Tj\n"), std::string::npos) << content;
  // The bars' fill and the closing Q come last, after the text.
  EXPECT_EQ(content.substr(content.size() - 4), "f\nQ\n");

  // Options 3 on Code 128 include the text. Because a font is already selected, no second font is
  // added, and text size 20 stays as it was after the barcode.
  ASSERT_EQ(lib.SetTextSize(20), 1);
  ASSERT_EQ(lib.DrawBarcode(10, 300, 200, 50, "Tessoran", 0, 3, TTessoran::kBarcodeCode128), 1);
  EXPECT_EQ(lib.FontCount(), 1);
  EXPECT_EQ(lib.GetTextSize(), 20);
  EXPECT_NE(lib.GetPageContent().find("(Tessoran)Tj\n"), std::string::npos);
}

TEST(DrawingTest, BarcodeEncoders) {
  // The check digit weights the 12 digits 1, 3, 1, 3 and so on. For 400638133393:
  // 4+0+0+18+3+24+1+9+3+9+9+9 = 89, and (10 − 89 mod 10) mod 10 = 1. It returns −1 for 11 digits
  // or for a non-digit.
  for (const auto& [digits, check] : std::vector<std::pair<std::string, int32_t>>{{"400638133393", 1},
                                                                                  {"590123412345", 7},
                                                                                  {"978030640615", 7},
                                                                                  {"000000000000", 0},
                                                                                  {"12345678901", -1},
                                                                                  {"40063813339a", -1}}) {
    EXPECT_EQ(EAN13CheckDigit(digits), check) << digits;
  }
  // EAN-13 totals 95 modules: two guards of 3, two halves of 42, and a centre guard of 5.
  const TBarcode ean = EncodeBarcode(TBarcodeType::kEAN13, 0, "400638133393");
  EXPECT_EQ(ean.Text, "4006381333931");
  int32_t modules = 0;
  for (int32_t w : ean.Widths) modules += w;
  EXPECT_EQ(modules, 95);
  EXPECT_EQ(ean.Widths.size(), 59u);  // 30 bars and the 29 spaces between them

  struct TCode128Case {
    const char* Text;
    bool SetB;
    std::vector<int32_t> Values;
    int32_t Checksum;
  };
  // 104 and 105 start sets B and C, 99 switches to C and 100 switches back to B. For PJJ123C the
  // checksum is 104 + 1×48 + 2×42 + 3×42 + 4×17 + 5×18 + 6×19 + 7×35 = 879, and 879 mod 103 = 55.
  // A run of five digits between letters stays in set B, while six switch to C and back. In
  // AB12345, one digit is taken in B so that the four left can pair in C. SetB keeps every digit
  // in B.
  const std::vector<TCode128Case> code128 = {
      {"PJJ123C", false, {104, 48, 42, 42, 17, 18, 19, 35}, 55},
      {"1234567890", false, {105, 12, 34, 56, 78, 90}, 85},
      {"1234567890", true, {104, 17, 18, 19, 20, 21, 22, 23, 24, 25, 16}, 0},
      {"AB12345", false, {104, 33, 34, 17, 99, 23, 45}, 0},
      {"A123456B", false, {104, 33, 99, 12, 34, 56, 100, 34}, 0},
      {"A12345B", false, {104, 33, 17, 18, 19, 20, 21, 34}, 0},
      {"12", false, {105, 12}, 0},
      {"1", false, {104, 17}, 0},
      {"\x7F", false, {}, 0},
      {"", false, {}, 0},
  };
  // A checksum of 0 in the table means none is given, so only the values are compared.
  for (const TCode128Case& c : code128) {
    EXPECT_EQ(Code128Values(c.Text, c.SetB), c.Values) << c.Text;
    if (c.Checksum) {
      EXPECT_EQ(Code128Checksum(c.Values), c.Checksum) << c.Text;
    }
  }
  // Each Code 128 symbol is 11 modules and the stop is 13, so a start, seven characters and a
  // check value give 9 × 11 + 13 modules.
  const TBarcode c128 = EncodeBarcode(TBarcodeType::kCode128, 0, "PJJ123C");
  modules = 0;
  for (int32_t w : c128.Widths) modules += w;
  EXPECT_EQ(modules, 9 * 11 + 13);  // start, seven characters and the check value, then the stop

  // The Code 39 check character is the sum of the character values mod 43. For the single letter A
  // it is A itself, and for a character outside the set the result is 0.
  EXPECT_EQ(Code39CheckCharacter("CODE39"), 'W');
  EXPECT_EQ(Code39CheckCharacter("A"), 'A');
  EXPECT_EQ(Code39CheckCharacter("a"), 0);
  // With kBarcodeCheckCharacter, "A" encodes as four characters of nine elements each, with three
  // gaps between them, giving 39 widths.
  const TBarcode c39 = EncodeBarcode(TBarcodeType::kCode39, kBarcodeCheckCharacter, "A");
  EXPECT_EQ(c39.Widths.size(), 4u * 9 + 3);  // *, A, check A, * and the gaps between them
}

// ---- barcodes read back by a barcode reader ----

std::string RunCommand(const std::string& command) {
  // Runs the command through a shell with a 60-second limit and stderr discarded, and returns
  // everything it printed. If the pipe cannot be opened, the result is empty.
  std::string text;
  FILE* pipe = ::popen(("timeout 60 " + command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return text;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
  ::pclose(pipe);
  return text;
}

// Both tools are looked for only at these fixed paths. Anywhere else, the test is skipped.
TEST(DrawingTest, BarcodesReadBack) {
  if (!fs::exists("/usr/bin/zbarimg") || !fs::exists("/usr/bin/pdftoppm"))
    GTEST_SKIP() << "needs zbarimg (zbar-tools) and pdftoppm (poppler-utils)";
  const fs::path dir = fs::temp_directory_path() / ("tessoran-barcodes-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  TTessoran lib;
  ASSERT_EQ(lib.SetPageDimensions(300, 400), 1);
  // Top-left origin and millimetres, so that the placement goes through both conversions.
  ASSERT_EQ(lib.SetOrigin(1), 1);
  ASSERT_EQ(lib.SetMeasurementUnits(1), 1);
  // mm is the number of millimetres in one point. So "20 * mm" millimetres converts back to
  // exactly 20 points, and the sizes below can be read as points.
  const double mm = 25.4 / 72;
  // The EAN-13 width of 142.5 points is 1.5 points for each of its 95 modules. The human-readable
  // text is drawn below the bars.
  ASSERT_EQ(lib.DrawBarcode(20 * mm, 20 * mm, 142.5 * mm, 80 * mm, "400638133393", 0, TTessoran::kBarcodeHumanReadable,
                            TTessoran::kBarcodeEAN13),
            1);
  ASSERT_EQ(lib.DrawBarcode(20 * mm, 140 * mm, 215 * mm, 60 * mm, "CODE-39", 0x000080, 0, TTessoran::kBarcodeCode39),
            1);
  ASSERT_EQ(lib.DrawBarcode(20 * mm, 260 * mm, 200 * mm, 60 * mm, "Tessoran 2026", 0, 0, TTessoran::kBarcodeCode128),
            1);
  const fs::path pdf = dir / "barcodes.pdf";
  ASSERT_EQ(lib.SaveToFile(pdf.string()), 1);
  // The exit status of the render is not checked here. The next line checks instead that the PNG
  // exists.
  RunCommand("pdftoppm -r 300 -png -f 1 -l 1 -singlefile " + pdf.string() + " " + (dir / "page").string());
  ASSERT_TRUE(fs::exists(dir / "page.png"));
  // A set makes the comparison independent of the order zbarimg reports in, and collapses repeated
  // reads of one code. The EAN-13 reads back with its appended check digit.
  std::set<std::string> read;
  std::istringstream lines(RunCommand("zbarimg --raw -q " + (dir / "page.png").string()));
  for (std::string line; std::getline(lines, line);) read.insert(line);
  EXPECT_EQ(read, (std::set<std::string>{"4006381333931", "CODE-39", "Tessoran 2026"}));
  fs::remove_all(dir);
}

}  // namespace
