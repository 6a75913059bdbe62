// Field values, the field-changed step, /DA rewriting and the appearance generator, each
// checked on the entries and content they write.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FormDoc.h"
#include "uPDFDocument.h"
#include "uPDFField.h"
#include "uPDFForm.h"

namespace {

using formfixture::TFormSpec;

using formfixture::TFormDoc;

// One SetFieldValue scenario: the objects that make up field 10, extra form-dictionary entries,
// the value to set, and an object number with a slash-separated path whose text must equal
// Expected, where "-" means the entry must be absent.
struct TValueCase {
  const char* Label;
  std::vector<fixture::TObject> Objects;  // field 10 and its kids
  const char* FormExtra;
  const char* Value;
  // Object 4 is where the FormExtra entries land, so the /NeedAppearances cases read it there; 10
  // is the field, 11 and 12 the radio kids, and 30 the old appearance stream.
  int32_t Object;  // where to look
  const char* Path;
  const char* Expected;
};

// Starts off, with both /Yes and /Off normal appearances, so turning it on only changes /V and /AS
// and leaves /AP untouched.
const char* const kCheckBox = "<< /T (c) /FT /Btn /V /Off /AS /Off /AP << /N << /Yes 1 /Off 2 >> >> /Rect [0 0 10 10] >>";
// Its kids 11 and 12 carry the states A and B, and the parent's /V and /AS follow the chosen kid.
const char* const kRadio = "<< /T (r) /FT /Btn /Ff 49152 /V /A /Kids [11 0 R 12 0 R] >>";
const char* const kRadioA = "<< /Parent 10 0 R /AS /A /AP << /N << /A 1 /Off 2 >> >> /Rect [0 0 10 10] >>";
// Kid B names its state only under /D, not /N, so the "known through /D" case proves states are
// collected from every appearance subdictionary.
const char* const kRadioB = "<< /Parent 10 0 R /AS /Off /AP << /D << /B 1 /Off 2 >> >> /Rect [20 0 30 10] >>";
// The /N appearance is object 30, so a test can see whether the old stream is removed or rewritten
// under the same number.
const char* const kTextWithAP = "<< /T (t) /FT /Tx /Rect [0 0 200 20] /DA (/Helv 12 Tf 0 g) /AP << /N 30 0 R >> >>";
const char* const kCombo = "<< /T (ch) /FT /Ch /Ff 131072 /Opt [(One) (Two)] /V (One) /I [0] >>";
// The second option is an [export display] pair; "TWO" matches export "two" ignoring case and
// selects index 1.
const char* const kEditCombo = "<< /T (ch) /FT /Ch /Ff 393216 /Opt [(One) [(two) (Two shown)]] >>";
// Starts with One selected at index 0, so further values are added to the selection rather than
// replacing it.
const char* const kList = "<< /T (ls) /FT /Ch /Ff 2097152 /Opt [(One) (Two) (Three)] /V (One) /I [0] >>";

TEST(FieldValuesTest, SetFieldValueByType) {
  // A three-byte stream; after an in-place redraw the same object 30 carries a new filter and
  // resources.
  const fixture::TObject oldAP{30, "<< /Length 3 >>\nstream\nold\nendstream"};
  // The cases show how /NeedAppearances steers the field-changed step. Without the entry, the
  // first change sets it true on the form and drops the widget's /AP. With true, /AP is dropped as
  // well. Only false makes the library redraw in place: object 30 is reused, compressed, and given
  // the form's font resources, where F2 resolves to Courier. Signature values with a prefix up to
  // the colon land in /V subentries, unprefixed text writes nothing, and signatures skip the
  // changed step.
  const TValueCase cases[] = {
      {"text value", {{10, kTextWithAP}, oldAP}, "", "Hello \x80", 10, "V", "(Hello \xA0)"},
      {"first change asks the viewer", {{10, kTextWithAP}, oldAP}, "", "x", 4, "NeedAppearances", "true"},
      {"appearance removed for the viewer", {{10, kTextWithAP}, oldAP}, "", "x", 10, "AP", "-"},
      {"NeedAppearances true removes too", {{10, kTextWithAP}, oldAP}, "/NeedAppearances true", "x", 10, "AP", "-"},
      {"NeedAppearances false rebuilds in place", {{10, kTextWithAP}, oldAP}, "/NeedAppearances false", "x", 10, "AP/N/BBox",
       "[ 0 0 200 20 ]"},
      {"rebuilt stream compressed", {{10, kTextWithAP}, oldAP}, "/NeedAppearances false", "x", 30, "Filter", "/FlateDecode"},
      {"rebuilt stream uses the form resources", {{10, kTextWithAP}, oldAP}, "/NeedAppearances false", "x", 30,
       "Resources/Font/F2/BaseFont", "/Courier"},
      {"check box on", {{10, kCheckBox}}, "", "Yes", 10, "V", "/Yes"},
      {"check box state", {{10, kCheckBox}}, "", "Yes", 10, "AS", "/Yes"},
      {"check box keeps its appearance", {{10, kCheckBox}}, "/NeedAppearances false", "Yes", 10, "AP/N/Yes", "1"},
      {"radio parent value", {{10, kRadio}, {11, kRadioA}, {12, kRadioB}}, "", "B", 10, "V", "/B"},
      {"radio parent state", {{10, kRadio}, {11, kRadioA}, {12, kRadioB}}, "", "B", 10, "AS", "/B"},
      {"radio other kid off", {{10, kRadio}, {11, kRadioA}, {12, kRadioB}}, "", "B", 11, "AS", "/Off"},
      {"radio kid known through /D", {{10, kRadio}, {11, kRadioA}, {12, kRadioB}}, "", "B", 12, "AS", "/B"},
      {"unknown state turns every kid off", {{10, kRadio}, {11, kRadioA}, {12, kRadioB}}, "", "Z", 11, "AS", "/Off"},
      {"combo not an option drops the value", {{10, kCombo}}, "", "three", 10, "V", "-"},
      {"combo not an option drops the selection", {{10, kCombo}}, "", "three", 10, "I", "-"},
      {"editable combo takes typed text", {{10, kEditCombo}}, "", "three", 10, "V", "(three)"},
      {"option matched ignoring case, written as given", {{10, kCombo}}, "", "two", 10, "V", "(two)"},
      {"option position", {{10, kCombo}}, "", "two", 10, "I", "[ 1 ]"},
      {"export value of a pair", {{10, kEditCombo}}, "", "TWO", 10, "I", "[ 1 ]"},
      {"multiple selection adds", {{10, kList}}, "", "Two", 10, "V", "[ (One) (Two) ]"},
      {"multiple selection index", {{10, kList}}, "", "Three", 10, "I", "[ 0 2 ]"},
      {"multiple selection once", {{10, kList}}, "", "One", 10, "V", "[ (One) ]"},
      {"signature reason", {{10, "<< /T (s) /FT /Sig >>"}}, "", "KavoReason:Approved", 10, "V/Reason", "(Approved)"},
      {"signature placeholder", {{10, "<< /T (s) /FT /Sig >>"}}, "", "KavoReason:Approved", 10, "V/ByteRange",
       "[ 999999990 999999991 999999992 999999993 ]"},
      {"signature extra certificate", {{10, "<< /T (s) /FT /Sig >>"}}, "", "KavoExtraCert:c2", 10, "V/Cert", "[ () (c2) ]"},
      {"signature text without prefix", {{10, "<< /T (s) /FT /Sig >>"}}, "", "Approved", 10, "V", "-"},
      {"signature runs no changed step", {{10, "<< /T (s) /FT /Sig >>"}}, "", "KavoName:me", 4, "NeedAppearances", "-"},
      {"push button holds no value", {{10, "<< /T (p) /FT /Btn /Ff 65536 >>"}}, "", "x", 10, "V", "-"},
  };
  // Each case gets a fresh document, so a /NeedAppearances written by one case cannot leak into
  // the next.
  for (const TValueCase& c : cases) {
    TFormDoc d(c.Objects, c.FormExtra);
    d.Field().SetFieldValue(c.Value);
    EXPECT_EQ(d.At(c.Object, c.Path), c.Expected) << c.Label;
  }
}

// SetDefaultValue writes /DV with the same option check as /V: a non-option is dropped for a plain
// combo and kept for an editable one. It leaves /I, /AS and the appearance alone.
TEST(FieldValuesTest, DefaultValues) {
  const struct {
    const char* Field;
    const char* Value;
    const char* Path;
    const char* Expected;
  } cases[] = {
      {kTextWithAP, "d", "DV", "(d)"},
      {kTextWithAP, "d", "AP/N/Length", "0"},  // no field-changed step
      {kCombo, "two", "DV", "(two)"},
      {kCombo, "two", "I", "[ 0 ]"},  // the selection belongs to /V
      {kCombo, "three", "DV", "-"},
      {kEditCombo, "three", "DV", "(three)"},
      {kCheckBox, "Yes", "DV", "/Yes"},
      {kCheckBox, "Yes", "AS", "/Off"},
  };
  for (const auto& c : cases) {
    // Object 30 is an empty stream, so AP/N/Length still reading "0" proves nothing was redrawn.
    TFormDoc d({{10, c.Field}, {30, "<< /Length 0 >>\nstream\n\nendstream"}}, "");
    d.Field().SetDefaultValue(c.Value);
    EXPECT_EQ(d.At(10, c.Path), c.Expected) << c.Field << " " << c.Value << " " << c.Path;
  }
}

TEST(FieldValuesTest, TextFieldWithWidgetKids) {
  // "t" with two widget kids that are list entries ("t." titles).
  const std::vector<fixture::TObject> objects = {
      {10, "<< /T (t) /FT /Tx /DA (/Helv 10 Tf 0 g) /Kids [11 0 R 12 0 R] >>"},
      {11, "<< /Parent 10 0 R /Subtype /Widget /Rect [0 0 100 20] /AP << /N 30 0 R >> >>"},
      {12, "<< /Parent 10 0 R /Subtype /Widget /Rect [0 40 100 60] /AP << /N 31 0 R >> >>"},
      {30, "<< /Length 3 >>\nstream\nold\nendstream"},
      {31, "<< /Length 3 >>\nstream\nold\nendstream"},
  };
  {
    // With no /NeedAppearances, each kid widget loses its own /AP; the value itself stays on
    // parent 10.
    TFormDoc d(objects, "");
    d.Field().SetFieldValue("v");
    EXPECT_EQ(d.At(11, "AP"), "-");
    EXPECT_EQ(d.At(12, "AP"), "-");
  }
  {
    // Drawn by the library: each widget shows the parent's value.
    TFormDoc d(objects, "/NeedAppearances false");
    d.Field().SetFieldValue("shown");
    // Appearance(11) gives the decoded normal appearance of kid 11; both kids draw the parent's
    // value.
    EXPECT_NE(d.Appearance(11).find("(shown)Tj"), std::string::npos) << d.Appearance(11);
    EXPECT_NE(d.Appearance(12).find("(shown)Tj"), std::string::npos) << d.Appearance(12);
  }
}

// SetDASize replaces the operand before Tf, cutting it to four decimals (9.87659 gives 9.8765), or
// appends a Tf with the first font. SetDAFont keeps the size, or uses 0 when there is no Tf. The
// colour setters swap the old colour operator, leaving a double space, and cut components to three
// decimals. An empty /DA gets a complete default string.
TEST(FieldValuesTest, DefaultAppearanceWriters) {
  using TOp = std::function<void(TPDFField&)>;
  const struct {
    const char* Label;
    const char* DA;  // the field's own /DA, "" for none
    TOp Op;
    const char* Expected;
  } cases[] = {
      {"size replaced", "/Helv 12 Tf 0 g", [](TPDFField& f) { f.SetDASize(10.5); }, "(/Helv 10.5 Tf 0 g)"},
      {"zero size replaced", "/Helv 0 Tf 0 g", [](TPDFField& f) { f.SetDASize(10); }, "(/Helv 10 Tf 0 g)"},
      {"size cut, not rounded", "/Helv 0 Tf 0 g", [](TPDFField& f) { f.SetDASize(9.87659); }, "(/Helv 9.8765 Tf 0 g)"},
      {"size without Tf appends the first font", "0 g", [](TPDFField& f) { f.SetDASize(10); }, "(0 g /Helv 10 Tf)"},
      {"size of an empty DA", "", [](TPDFField& f) { f.SetDASize(8); }, "(/Helv 8 Tf 0 0 0 rg)"},
      {"font replaced", "0 g /Helv 12 Tf", [](TPDFField& f) { f.SetDAFont("F2"); }, "(0 g /F2 12 Tf)"},
      {"font at the start", "/Helv 12 Tf 0 g", [](TPDFField& f) { f.SetDAFont("F2"); }, "(/F2 12 Tf 0 g)"},
      {"font without Tf appended", "0 g", [](TPDFField& f) { f.SetDAFont("F2"); }, "(0 g /F2 0 Tf)"},
      {"font of an empty DA", "", [](TPDFField& f) { f.SetDAFont("F2"); }, "(/F2 0 Tf 0 0 0 rg)"},
      {"red replaces gray", "/Helv 12 Tf 0 g", [](TPDFField& f) { f.SetDAColorRGB(1, 0, 0); }, "(/Helv 12 Tf  1 0 0 rg)"},
      {"components cut to 3 decimals", "/Helv 12 Tf 0 g", [](TPDFField& f) { f.SetDAColorRGB(0.12345, 0, 1); },
       "(/Helv 12 Tf  0.123 0 1 rg)"},
      {"rgb replaced", "/Helv 12 Tf 0 0 1 rg", [](TPDFField& f) { f.SetDAColorRGB(0, 1, 0); }, "(/Helv 12 Tf  0 1 0 rg)"},
      {"cmyk", "/Helv 12 Tf 0 g", [](TPDFField& f) { f.SetDAColorCMYK(0, 0.5, 0, 1); }, "(/Helv 12 Tf  0 0.5 0 1 k)"},
      {"colour of an empty DA", "", [](TPDFField& f) { f.SetDAColorRGB(0, 0, 1); }, "(/Helv 0 Tf 0 0 1 rg)"},
      {"separation", "/Helv 12 Tf", [](TPDFField& f) { f.SetDAColorSeparation("CS0", 0.5); },
       "(/Helv 12 Tf /CS0 cs 0.5 scn)"},
  };
  for (const auto& c : cases) {
    // An empty DA means the field is written with no /DA entry at all.
    const std::string da = *c.DA ? std::string("/DA (") + c.DA + ")" : "";
    TFormDoc d({{10, "<< /T (t) /FT /Tx " + da + " >>"}}, "");
    c.Op(d.Field());
    EXPECT_EQ(d.At(10, "DA"), c.Expected) << c.Label;
  }
}

TEST(FieldValuesTest, DAWritersLeaveInheritedEntries) {
  // Kid 11 has no /DA of its own; the nearest inherited one is the parent's Helv 12, not the
  // form's F2 9.
  TFormDoc d({{10, "<< /T (p) /DA (/Helv 12 Tf 0 g) /Kids [11 0 R] >>"}, {11, "<< /T (k) /FT /Tx /Parent 10 0 R >>"}},
             "/DA (/F2 9 Tf 0 g)");
  d.Field(1).SetDASize(14);
  d.Field(1).SetAlignment(2);
  // The rewritten string comes from the parent's /DA but is stored on the kid only; the parent and
  // the form keep theirs.
  EXPECT_EQ(d.At(11, "DA"), "(/Helv 14 Tf 0 g)");
  EXPECT_EQ(d.At(10, "DA"), "(/Helv 12 Tf 0 g)");
  EXPECT_EQ(d.At(4, "DA"), "(/F2 9 Tf 0 g)");
  EXPECT_EQ(d.At(11, "Q"), "2");
}

struct TDrawCase {
  const char* Label;
  const char* Field;  // entries of field 10 besides /T, /Rect and /DA
  const char* Rect;
  const char* DA;
  std::vector<const char*> Contains;  // pieces of the content, in this order
};

// Each case draws with /NeedAppearances false. Worked numbers: a border of width 1 is stroked at
// an inset of 0.5, so the rectangle 0 0 100 20 becomes 0.5 0.5 99 19. A quarter turn on [0 0 20
// 100] translates by the width, 20. Size 0 picks at most 12 and shrinks to 4.75 for long text in a
// 60-wide box. "secret" masks to six asterisks. Multiline text wraps at spaces.
TEST(FieldValuesTest, AppearanceContent) {
  const TDrawCase cases[] = {
      {"single line", "/FT /Tx /V (Hello)", "[ 0 0 200 20 ]", "/Helv 12 Tf 0 g",
       {"/Tx BMC q ", "0 g", "BT", "2 ", "(Hello)Tj", "ET", " Q EMC"}},
      {"rgb text colour", "/FT /Tx /V (a)", "[ 0 0 200 20 ]", "/Helv 12 Tf 1 0 0 rg", {"1 0 0 rg", "(a)Tj"}},
      {"cmyk text colour", "/FT /Tx /V (a)", "[ 0 0 200 20 ]", "/Helv 12 Tf 0 0 0 1 k", {"0 0 0 1 k", "(a)Tj"}},
      {"rotated a quarter turn", "/FT /Tx /V (r) /MK << /R 90 >>", "[0 0 20 100]", "/Helv 12 Tf 0 g",
       {"/Tx BMC q ", "0 1 -1 0  20 0 \ncm", "(r)Tj"}},
      {"rotated a half turn", "/FT /Tx /V (r) /MK << /R 180 >>", "[0 0 100 20]", "/Helv 12 Tf 0 g",
       {"-1 0 0 -1  100 20 \ncm", "(r)Tj"}},
      {"auto size is 12 pt at most", "/FT /Tx /V (Hello)", "[0 0 100 20]", "/Helv 0 Tf 0 g", {"/Helv 12 Tf", "(Hello)Tj"}},
      {"auto size shrinks long text", "/FT /Tx /V (A long value that cannot fit)", "[0 0 60 20]", "/Helv 0 Tf 0 g",
       {"/Helv 4.75", "(A long value that cannot fit)Tj"}},
      {"multiline wraps", "/FT /Tx /Ff 4096 /V (one two three four five six)", "[0 0 60 60]", "/Helv 10 Tf 0 g",
       {"(one two)'", "(three four)'", "(five six)'"}},
      {"fitted multiline keeps a long word whole", "/FT /Tx /Ff 4096 /V (Unbreakable)", "[0 0 60 200]", "/Helv 0 Tf 0 g",
       {"(Unbreakable)'"}},
      {"rectangle corners in any order", "/FT /Tx /V (corners)", "[200 20 0 0]", "/Helv 12 Tf 0 g", {"(corners)Tj"}},
      {"multiline keeps line breaks", "/FT /Tx /Ff 4096 /V (first\\nsecond)", "[0 0 200 60]", "/Helv 10 Tf 0 g",
       {"(first)'", "(second)'"}},
      {"password masked", "/FT /Tx /Ff 8192 /V (secret)", "[ 0 0 200 20 ]", "/Helv 12 Tf 0 g", {"(******)Tj"}},
      {"background and border", "/FT /Tx /V (b) /MK << /BC [1 0 0] /BG [0 0 1] >>", "[0 0 100 20]", "/Helv 12 Tf 0 g",
       {"1 0 0 RG", "0 0 1 rg", "0 0 100 20 re", "0.5 0.5 99 19 re", "(b)Tj"}},
      {"dashed border", "/FT /Tx /V (d) /MK << /BC [0] >> /BS << /W 1 /S /D /D [3 2] >>", "[0 0 100 20]",
       "/Helv 12 Tf 0 g", {"[ 3 2 ] 0 d", "0.5 0.5 99 19 re", "(d)Tj"}},
      {"underline", "/FT /Tx /V (u) /MK << /BC [0] >> /BS << /W 1 /S /U >>", "[0 0 100 20]", "/Helv 12 Tf 0 g",
       {"0 0.5 m", "100 0.5 l", "(u)Tj"}},
      {"beveled push button", "/FT /Btn /Ff 65536 /MK << /BC [0] /BG [0.8 0.8 0.8] /CA (OK) >> /BS << /W 1 /S /B >>",
       "[0 0 80 20]", "/Helv 12 Tf 0 g", {"1 1 1 rg", "1 19 m", "0.56 0.56 0.56 rg", "1 1 m", "(OK)Tj"}},
      {"inset border", "/FT /Btn /Ff 65536 /MK << /BC [0] /CA (I) >> /BS << /W 1 /S /I >>", "[0 0 80 20]",
       "/Helv 12 Tf 0 g", {"0.5 0.5 0.5 rg", "1 19 m", "0.7 0.7 0.7 rg", "1 1 m", "(I)Tj"}},
      {"choice shows its value", "/FT /Ch /Ff 131072 /Opt [(One)] /V (One)", "[0 0 100 20]", "/Helv 12 Tf 0 g",
       {"(One)Tj"}},
  };
  for (const TDrawCase& c : cases) {
    TFormDoc d({{10, std::string("<< /T (f) ") + c.Field + " /Rect " + c.Rect + " /DA (" + c.DA + ") >>"}},
               "/NeedAppearances false");
    d.Field().BuildAppearance();
    const std::string content = d.Appearance(10);
    // The search start moves past each match, so every piece must appear after the one before it.
    size_t at = 0;
    for (const char* piece : c.Contains) {
      const size_t found = content.find(piece, at);
      EXPECT_NE(found, std::string::npos) << c.Label << ": no \"" << piece << "\" in order in\n" << content;
      // After a miss, the start stays put, so later pieces are still checked from the same point.
      if (found != std::string::npos) at = found + 1;
    }
  }
}

// A combo box shows the display text of the option whose export value it holds.
TEST(FieldValuesTest, ChoiceShowsTheOptionsDisplayText) {
  const struct {
    const char* Value;
    const char* Shown;
  } cases[] = {{"qux", "(Qux shown)Tj"}, {"plain", "(plain)Tj"}, {"typed", "(typed)Tj"}};
  for (const auto& c : cases) {
    TFormDoc d({{10, std::string("<< /T (f) /FT /Ch /Ff 393216 /Opt [[(qux) (Qux shown)] (plain)] /V (") + c.Value +
                         ") /Rect [0 0 100 20] /DA (/Helv 12 Tf 0 g) >>"}},
               "/NeedAppearances false");
    d.Field().BuildAppearance();
    EXPECT_NE(d.Appearance(10).find(c.Shown), std::string::npos) << c.Value << "\n" << d.Appearance(10);
  }
}

TEST(FieldValuesTest, AppearanceAlignment) {
  // The x of the text matrix: left at 2, centred and right by the text width.
  const struct {
    int Q;
    double MinX, MaxX;
  } cases[] = {{0, 2, 2}, {1, 80, 100}, {2, 170, 198}};
  for (const auto& c : cases) {
    TFormDoc d({{10, "<< /T (f) /FT /Tx /V (Hello) /Q " + std::to_string(c.Q) +
                         " /Rect [0 0 200 20] /DA (/Helv 12 Tf 0 g) >>"}},
               "/NeedAppearances false");
    d.Field().BuildAppearance();
    const std::string content = d.Appearance(10);
    const size_t tm = content.find(" Tm");
    ASSERT_NE(tm, std::string::npos) << content;
    // The Tm operands begin the line holding " Tm"; if no newline precedes it, rfind gives npos
    // and adding 1 wraps to 0, the start of the content.
    const size_t lineStart = content.rfind('\n', tm) + 1;
    // m[4] is the e operand of Tm, the horizontal offset of the text.
    double m[6] = {};
    ASSERT_EQ(std::sscanf(content.c_str() + lineStart, "%lf %lf %lf %lf %lf %lf", &m[0], &m[1], &m[2], &m[3], &m[4], &m[5]), 6)
        << content;
    EXPECT_GE(m[4], c.MinX) << c.Q << "\n" << content;
    EXPECT_LE(m[4], c.MaxX) << c.Q << "\n" << content;
  }
}

TEST(FieldValuesTest, AppearanceNotDrawn) {
  const struct {
    const char* Label;
    const char* Field;
    const char* FormExtra;
    const char* ExpectedAP;  // /AP /N /Length afterwards, "-" without
  } cases[] = {
      {"empty rectangle", "/FT /Tx /V (x) /Rect [0 0 0 20] /DA (/Helv 12 Tf 0 g)", "", "-"},
      {"check box", "/FT /Btn /V (x) /Rect [0 0 10 10] /DA (/Helv 12 Tf 0 g)", "", "-"},
  };
  // Neither a zero-width rectangle nor a check box gets a normal appearance from BuildAppearance.
  for (const auto& c : cases) {
    TFormDoc d({{10, std::string("<< /T (f) ") + c.Field + " >>"}, {30, "<< /Length 3 >>\nstream\nold\nendstream"}},
               c.FormExtra);
    d.Field().BuildAppearance();
    EXPECT_EQ(d.At(10, "AP/N/Length"), c.ExpectedAP) << c.Label;
  }
}

// A font named in /DA but missing from /DR, or no font at all (which uses Helv), is added to the
// form's /DR as Helvetica, and the content selects it. A font already present in /DR is used as it
// is.
TEST(FieldValuesTest, FontsTheResourcesLack) {
  const struct {
    const char* Label;
    const char* DA;
    const char* FormExtra;
    const char* Resource;  // the /DR /Font entry the content uses
    const char* BaseFont;
  } cases[] = {
      {"font missing from the resources", "/F9 12 Tf 0 g", "", "F9", "/Helvetica"},
      {"no font in /DA", "0 g", "", "Helv", "/Helvetica"},
      {"font given directly", "/F7 12 Tf 0 g", "/DR << /Font << /F7 << /Type /Font /Subtype /Type1 /BaseFont /Courier >> >> >>",
       "F7", "/Courier"},
  };
  for (const auto& c : cases) {
    TFormSpec recipe;
    recipe.AcroFormExtra = c.FormExtra;
    recipe.Objects = {{10, std::string("<< /T (f) /FT /Tx /V (shown) /Rect [0 0 100 20] /DA (") + c.DA + ") >>"}};
    TPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromString(formfixture::Build(recipe)));
    ASSERT_TRUE(doc.LoadForm());
    doc.Form()->FieldAt(0)->BuildAppearance();
    // The form's /DR is read after drawing, so it holds whatever entry BuildAppearance added.
    TPDFDictionary* dr = doc.Form()->AcroForm->GetDictionary("DR");
    ASSERT_NE(dr, nullptr) << c.Label;
    const TPDFDictionary* fonts = dr->GetDictionary("Font");
    ASSERT_NE(fonts, nullptr) << c.Label;
    const TPDFObject* font = fonts->GetValue(c.Resource, true);
    ASSERT_NE(font, nullptr) << c.Label;
    EXPECT_EQ(static_cast<const TPDFDictionary*>(font)->GetValue("BaseFont", true)->ToText(), c.BaseFont) << c.Label;
    TPDFObject* n = doc.Form()->FieldAt(0)->Dict->GetDictionary("AP")->GetValue("N", true);
    const std::string content = n->AsStream()->DecodedData();
    // The resource name followed by a space shows that the content's Tf operator selects it.
    EXPECT_NE(content.find(std::string("/") + c.Resource + " "), std::string::npos) << c.Label << "\n" << content;
    EXPECT_NE(content.find("(shown)"), std::string::npos) << c.Label << "\n" << content;
  }
}

TEST(FieldValuesTest, AddFontToForm) {
  TFormDoc d({{10, "<< /T (f) /FT /Tx >>"}}, "");
  TPDFFont* font = d.Doc.AddStandardFont(2);
  ASSERT_NE(font, nullptr);
  // The returned number resolves back to the font's resource name through FontResourceName.
  EXPECT_EQ(d.Doc.Form()->AddFontToForm(*font), 3);
  EXPECT_EQ(d.Doc.Form()->FontResourceName(3), font->ResourceName);
  // The form's /DA now names the new font at size 0 in black rg.
  EXPECT_EQ(d.At(4, "DA"), "(/" + font->ResourceName + " 0 Tf 0 0 0 rg)");
}

TEST(FieldValuesTest, AddFontToFormWithoutResources) {
  TFormSpec recipe;
  recipe.Objects = {{10, "<< /T (f) /FT /Tx >>"}};
  // /DR is a number, not a dictionary, and the form already has a /DA.
  recipe.AcroFormExtra = "/DR 5 /DA (/X 0 Tf)";
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromString(formfixture::Build(recipe)));
  ASSERT_TRUE(doc.LoadForm());
  TPDFFont* font = doc.AddStandardFont(4);
  ASSERT_NE(font, nullptr);
  // Adding still succeeds, and the font becomes the first font resource.
  EXPECT_EQ(doc.Form()->AddFontToForm(*font), 1);
  EXPECT_EQ(doc.Form()->FirstFontResourceName(), font->ResourceName);
  // Unlike the case with no form /DA, an existing form /DA is left unchanged.
  EXPECT_EQ(doc.Form()->AcroForm->GetValue("DA", true)->ToText(), "(/X 0 Tf)");
}

}  // namespace
