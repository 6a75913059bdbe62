// Field properties: each read from the field's own dictionary or up its /Parent chain, resolved
// or not as the property says; sub names; the page from /P and the tab order; actions; the
// form's fonts.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "FormFixture.h"
#include "uPDFDocument.h"
#include "uPDFForm.h"

namespace {

using formfixture::TFormSpec;

// One member per property read; Read turns each into text so that a single table can hold every
// expectation.
enum class TProp {
  Type, Value, Description, Alignment, MaxLength, Flags, ReadOnly, Multiline, AnnotFlags, Visible, Printable,
  Caption, Rotation, BC1, BC2, BC3, BG1, BorderStyle, BorderWidth, DashLength, GapLength,
  DAText, FontResource, FontBaseName, FontObject, TextSize, Color1, Color2, Color3, ColorSpace,
};

// %g prints 0.5 as "0.5", 2 as "2", and booleans as "1" or "0", matching the text in the rows.
std::string Num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

std::string Read(TPDFField& f, TProp p) {
  switch (p) {
    case TProp::Type: return Num(f.FieldType());
    case TProp::Value: return f.FieldValue();
    case TProp::Description: return f.Description();
    case TProp::Alignment: return Num(f.Alignment());
    case TProp::MaxLength: return Num(f.MaxLength());
    case TProp::Flags: return Num(f.Flags());
    case TProp::ReadOnly: return Num(f.ReadOnly());
    // Bit 13 counted from 1 is the value 4096 in /Ff, as the "own multiline" row shows.
    case TProp::Multiline: return Num(f.TextFlag(13));
    case TProp::AnnotFlags: return Num(f.AnnotFlags());
    case TProp::Visible: return Num(f.IsVisible());
    case TProp::Printable: return Num(f.IsPrintable());
    case TProp::Caption: return f.Caption();
    case TProp::Rotation: return Num(f.Rotation());
    case TProp::BC1: return Num(f.BorderColorComponent(1));
    case TProp::BC2: return Num(f.BorderColorComponent(2));
    case TProp::BC3: return Num(f.BorderColorComponent(3));
    case TProp::BG1: return Num(f.BackgroundColorComponent(1));
    case TProp::BorderStyle: return f.BorderStyleName();
    // Indexes 0, 1 and 2 give the border width, dash length and gap length, as the rows with /W 2
    // and /D [3 1] show.
    case TProp::BorderWidth: return Num(f.BorderMetric(0));
    case TProp::DashLength: return Num(f.BorderMetric(1));
    case TProp::GapLength: return Num(f.BorderMetric(2));
    case TProp::DAText: return f.DAText();
    case TProp::FontResource: return f.DAFontResource();
    case TProp::FontBaseName: return f.DAFontBaseName();
    // "none" stands for a font that is not an indirect object, such as a font dictionary written
    // inline in /DR.
    case TProp::FontObject: return f.DAFontObject() ? f.DAFontObject()->ToText() : "none";
    case TProp::TextSize: return Num(f.DAFontSize());
    case TProp::Color1: return Num(f.DAColorComponent(1));
    case TProp::Color2: return Num(f.DAColorComponent(2));
    case TProp::Color3: return Num(f.DAColorComponent(3));
    case TProp::ColorSpace: return f.DAColorSpace();
  }
  return {};
}

// FormExtra defaults to empty; the form rows use it to put /DA or /DR into the form dictionary.
struct TPropCase {
  const char* Label;
  const char* Parent;  // entries of the parent field 10
  const char* Own;     // entries of the field read, 11 (a kid of 10)
  TProp Prop;
  const char* Expected;
  const char* FormExtra = "";
};

// Objects the rows refer to: 20 a number, 21 a font, 22 a string, 23 an /MK, 24 a /BS,
// 25 a DA string, 26 a resources dictionary.
const std::vector<fixture::TObject> kShared = {
    {20, "2"},
    {21, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
    {22, "(indirect)"},
    {23, "<< /CA <FEFF0041> >>"},
    {24, "<< /S /I >>"},
    {25, "(/F1 9 Tf)"},
    {26, "<< /Font << /F1 21 0 R >> >>"},
};

// Properties inherit differently. /FT, /V, /Q, /MaxLen, /Ff and /DA are looked for up the /Parent
// chain, while /TU, /F and the bits TextFlag reads are the field's own. A present entry of the
// wrong kind ends the walk: /V null or /Q (x) hide the parent's value instead of falling through
// to it.
TEST(FieldPropsTest, PropertiesReadOwnOrInherited) {
  // References are resolved for /V, /TU, /Q, /MaxLen, /MK, /R, /BS and /DA. An /Ff given by
  // reference reads as 0, and so does a /BC item given by reference. A text value is decoded from
  // UTF-16 or PDFDocEncoding, and a check box state name is returned as it stands. A number, array
  // or dictionary value gives nothing, and /Q is rounded, 1.6 to 2.
  const TPropCase cases[] = {
      {"type from the parent", "/FT /Btn /Ff 32768", "", TProp::Type, "4"},
      {"own type wins", "/FT /Tx", "/FT /Ch", TProp::Type, "5"},
      {"text value decoded", "/FT /Tx", "/V <FEFF00410042>", TProp::Value, "AB"},
      {"text value inherited", "/FT /Tx /V (p)", "", TProp::Value, "p"},
      {"text value in PDFDocEncoding", "/FT /Tx", "/V (\\200)", TProp::Value, "\x95"},
      {"choice value decoded", "/FT /Ch", "/V (\\200)", TProp::Value, "\x95"},
      {"check box state name as it is", "/FT /Btn", "/V /#80", TProp::Value, "\x80"},
      {"boolean value", "/FT /Tx", "/V true", TProp::Value, "true"},
      {"number value gives nothing", "/FT /Tx", "/V 5", TProp::Value, ""},
      {"multiple selection gives nothing", "/FT /Ch", "/V [(a) (b)]", TProp::Value, ""},
      {"value by reference", "/FT /Tx", "/V 22 0 R", TProp::Value, "indirect"},
      {"dictionary of a text field gives nothing", "/FT /Tx", "/V << /A 1 >>", TProp::Value, ""},
      {"present null ends the walk", "/FT /Tx /V (p)", "/V null", TProp::Value, ""},
      {"description decoded", "", "/TU <FEFF00E9>", TProp::Description, "\xE9"},
      {"description by reference", "", "/TU 22 0 R", TProp::Description, "indirect"},
      {"description is the field's own", "/TU (p)", "", TProp::Description, ""},
      {"alignment from the parent", "/Q 1", "", TProp::Alignment, "1"},
      {"own alignment wins", "/Q 1", "/Q 2", TProp::Alignment, "2"},
      {"alignment by reference", "", "/Q 20 0 R", TProp::Alignment, "2"},
      {"alignment rounded", "", "/Q 1.6", TProp::Alignment, "2"},
      {"alignment of another type ends the walk", "/Q 1", "/Q (x)", TProp::Alignment, "0"},
      {"max length inherited", "/MaxLen 5", "", TProp::MaxLength, "5"},
      {"max length by reference", "", "/MaxLen 20 0 R", TProp::MaxLength, "2"},
      {"flags inherited", "/Ff 4097", "", TProp::Flags, "4097"},
      {"flags by reference are not read", "", "/Ff 20 0 R", TProp::Flags, "0"},
      {"read only inherited", "/Ff 1", "", TProp::ReadOnly, "1"},
      {"read only clear", "", "/Ff 2", TProp::ReadOnly, "0"},
      {"text flags are the field's own", "/Ff 4096", "", TProp::Multiline, "0"},
      {"own multiline", "", "/Ff 4096", TProp::Multiline, "1"},
      {"annotation flags are the field's own", "/F 4", "", TProp::AnnotFlags, "0"},
      {"annotation flags", "", "/F 6", TProp::AnnotFlags, "6"},
      {"caption", "", "/MK << /CA (Push) >>", TProp::Caption, "Push"},
      {"caption through a referenced MK", "", "/MK 23 0 R", TProp::Caption, "A"},
      {"rotation", "", "/MK << /R 90 >>", TProp::Rotation, "90"},
      {"rotation by reference", "", "/MK << /R 20 0 R >>", TProp::Rotation, "2"},
      {"border colour", "", "/MK << /BC [1 0.5] >>", TProp::BC1, "1"},
      {"border colour second", "", "/MK << /BC [1 0.5] >>", TProp::BC2, "0.5"},
      {"border colour beyond the array", "", "/MK << /BC [1 0.5] >>", TProp::BC3, "0"},
      {"border colour item not a number", "", "/MK << /BC [20 0 R 1 1] >>", TProp::BC1, "0"},
      {"background colour", "", "/MK << /BG [0.25 0 0] >>", TProp::BG1, "0.25"},
      {"no border style", "", "", TProp::BorderStyle, "S"},
      {"dashed", "", "/BS << /S /D >>", TProp::BorderStyle, "D"},
      {"border type checked", "", "/BS << /Type /Foo /S /D >>", TProp::BorderStyle, "S"},
      {"border type given", "", "/BS << /Type /Border /S /B >>", TProp::BorderStyle, "B"},
      {"style not a name", "", "/BS << /S (D) >>", TProp::BorderStyle, "S"},
      {"border style by reference", "", "/BS 24 0 R", TProp::BorderStyle, "I"},
      {"border width", "", "/BS << /W 2 /S /D /D [3 1] >>", TProp::BorderWidth, "2"},
      {"dash length", "", "/BS << /W 2 /S /D /D [3 1] >>", TProp::DashLength, "3"},
      {"gap length", "", "/BS << /W 2 /S /D /D [3 1] >>", TProp::GapLength, "1"},
      {"dash of a solid border", "", "/BS << /W 2 /D [3 1] >>", TProp::DashLength, "0"},
      {"dash array of one item", "", "/BS << /S /D /D [3] >>", TProp::DashLength, "0"},
      {"width of a disqualified style", "", "/BS << /Type /X /W 2 >>", TProp::BorderWidth, "0"},
      {"own DA", "", "/DA (/Helv 12 Tf 0 g)", TProp::DAText, "/Helv 12 Tf 0 g"},
      {"parent DA", "/DA (/F2 8 Tf)", "", TProp::TextSize, "8"},
      {"form DA when no field has one", "", "", TProp::TextSize, "10", "/DA (/F1 10 Tf 0 0 1 rg)"},
      {"form DA colour", "", "", TProp::Color3, "1", "/DA (/F1 10 Tf 0 0 1 rg)"},
      {"form DA colour space", "", "", TProp::ColorSpace, "DeviceRGB", "/DA (/F1 10 Tf 0 0 1 rg)"},
      {"DA of another type ends the search", "", "/DA 5", TProp::DAText, "", "/DA (/F1 10 Tf)"},
      {"DA by reference", "", "/DA 25 0 R", TProp::TextSize, "9"},
      {"cmyk component", "", "/DA (0.2 0.3 0.4 0.5 k /F1 12 Tf)", TProp::Color2, "0.3"},
      {"cmyk size", "", "/DA (0.2 0.3 0.4 0.5 k /F1 12 Tf)", TProp::TextSize, "12"},
      {"gray", "", "/DA (/Helv 0 Tf 0.5 g)", TProp::Color1, "0.5"},
      {"font resource", "", "/DA (0 g /F1 9 Tf)", TProp::FontResource, "F1"},
      {"font base name", "", "/DA (/F1 12 Tf)", TProp::FontBaseName, "Helvetica", "/DR << /Font << /F1 21 0 R >> >>"},
      {"font object", "", "/DA (/F1 12 Tf)", TProp::FontObject, "21 0 R", "/DR << /Font << /F1 21 0 R >> >>"},
      {"font missing from the resources", "", "/DA (/F9 12 Tf)", TProp::FontBaseName, "", "/DR << /Font << /F1 21 0 R >> >>"},
      {"missing font keeps its resource name", "", "/DA (/F9 12 Tf)", TProp::FontResource, "F9", "/DR 26 0 R"},
      {"resources by reference", "", "/DA (/F1 12 Tf)", TProp::FontBaseName, "Helvetica", "/DR 26 0 R"},
      {"direct font dictionary has no object", "", "/DA (/F1 12 Tf)", TProp::FontObject, "none",
       "/DR << /Font << /F1 << /BaseFont /Courier >> >> >>"},
      {"direct font dictionary has a name", "", "/DA (/F1 12 Tf)", TProp::FontBaseName, "Courier",
       "/DR << /Font << /F1 << /BaseFont /Courier >> >> >>"},
  };
  // With no /BS the style is S. A /BS whose /Type is not /Border reads as absent, giving style S
  // and width 0, and an /S that is no name also gives S. Dash and gap come only from /S /D with a
  // /D array of two items, so a solid style or [3] give 0.
  for (const TPropCase& c : cases) {
    TFormSpec recipe;
    recipe.AcroFormExtra = c.FormExtra;
    recipe.Objects = kShared;
    // The field's own /DA wins, then a parent's, then the form's. A /DA that is no string, like
    // /DA 5, ends the search with empty text instead of reaching the form's. Font rows look the
    // resource name up in the form's /DR /Font, resolving /DR by reference. A name not found there
    // keeps its resource name but has no base name.
    recipe.Objects.push_back({10, std::string("<< /T (p) /Kids [11 0 R] ") + c.Parent + " >>"});
    recipe.Objects.push_back({11, std::string("<< /T (k) /Parent 10 0 R ") + c.Own + " >>"});
    TPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromString(formfixture::Build(recipe))) << c.Label;
    ASSERT_TRUE(doc.LoadForm()) << c.Label;
    // A record made directly, so that kids of check boxes can be read too.
    TPDFField field(doc.LookupIndirect(11, 0)->AsDictionary(), nullptr);
    // Form is set by hand because the /DA and font rows fall back to the form's /DA and /DR
    // through it.
    field.Form = doc.Form();
    EXPECT_EQ(Read(field, c.Prop), c.Expected) << c.Label;
  }
}

// With /F as a number, bit 2 or bit 32 hides the field, and bit 4 prints it unless bit 2 is set
// too. So 36 = 32 + 4 is hidden but printable, 6 = 4 + 2 is neither, and 28 = 16 + 8 + 4 is both.
// The value 4.4 reads as 4, while a reference or a string counts as no /F: visible but not
// printed.
TEST(FieldPropsTest, VisibleAndPrintable) {
  const struct {
    const char* Own;
    bool Visible, Printable;
  } cases[] = {
      {"", true, false},          {"/F 4", true, true},       {"/F 6", false, false},
      {"/F 36", false, true},     {"/F 32", false, false},    {"/F 2", false, false},
      {"/F 0", true, false},      {"/F 28", true, true},      {"/F 20 0 R", true, false},
      {"/F (4)", true, false},    {"/F 38", false, false},    {"/F 4.4", true, true},
  };
  for (const auto& c : cases) {
    TFormSpec recipe;
    recipe.Objects = kShared;
    recipe.Objects.push_back({10, std::string("<< /T (f) /FT /Tx ") + c.Own + " >>"});
    TPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromString(formfixture::Build(recipe)));
    ASSERT_TRUE(doc.LoadForm());
    TPDFField* f = doc.Form()->FieldAt(0);
    EXPECT_EQ(f->IsVisible(), c.Visible) << c.Own;
    EXPECT_EQ(f->IsPrintable(), c.Printable) << c.Own;
  }
}

// Expected lists each sub name with the /Kids index it came from, using -1 for names not tied to a
// kid.
struct TSubCase {
  const char* Label;
  const char* Field;
  std::vector<fixture::TObject> Kids;
  const char* Expected;  // "name/kid" items
};

std::string SubListing(TPDFField& f) {
  std::string out;
  for (int32_t i = 0; i < f.SubCount(); ++i) {
    if (!out.empty()) out += " ";
    out += f.SubName(i) + "/" + std::to_string(f.SubKidIndex(i));
  }
  return out;
}

TEST(FieldPropsTest, SubNames) {
  // Check box names are Off first, which is always present, then the keys of /N, /R and /D in that
  // order, whatever order the dictionary gives. Keys that differ only in letter case count once,
  // while accented spellings stay distinct. An /AP given by reference is not read.
  const TSubCase cases[] = {
      {"check box states", "/FT /Btn /AP << /N << /Yes 1 /Off 2 >> /D << /Yes 3 /Off 4 >> >>", {}, "Off/-1 Yes/-1"},
      {"check box without appearance", "/FT /Btn", {}, "Off/-1"},
      {"check box appearance by reference is not read", "/FT /Btn /AP 20 0 R", {{20, "<< /N << /Yes 1 >> >>"}}, "Off/-1"},
      {"rollover and down states follow", "/FT /Btn /AP << /D << /Push 1 >> /R << /Over 1 >> /N << /On 1 >> >>", {}, "Off/-1 On/-1 Over/-1 Push/-1"},
      {"letter case does not make a new name", "/FT /Btn /AP << /N << /On 1 /on 2 /ON 3 >> >>", {}, "Off/-1 On/-1"},
      {"accents do", "/FT /Btn /AP << /N << /#C9t#E9 1 /Ete 2 /#E9t#E9 3 >> >>", {}, "Off/-1 \xC9t\xE9/-1 Ete/-1"},
      {"radio kids",
       "/FT /Btn /Ff 49152 /Kids [20 0 R 21 0 R]",
       {{20, "<< /AP << /N << /A 1 /Off 2 >> >> >>"}, {21, "<< /AP << /N << /B 1 /Off 2 >> >> >>"}},
       "A/0 Off/-1 B/1"},
      {"radio kids counted with skipped items",
       "/FT /Btn /Ff 49152 /Kids [(x) 20 0 R 22 0 R 21 0 R]",
       {{20, "<< /AP << /N << /A 1 >> >> >>"}, {21, "<< /AP << /N << /B 1 /a 2 >> >> >>"}, {22, "<< /AP 23 0 R >>"}, {23, "<< /N << /C 1 >> >>"}},
       "A/1 B/3"},
      {"button with kids is read as a radio group", "/FT /Btn /Kids [20 0 R]", {{20, "<< /AP << /N << /Yes 1 /Off 2 >> >> >>"}}, "Yes/0 Off/-1"},
      {"choice options", "/FT /Ch /Opt [[(e1) (Export 1)] (Two) 5 [] 20 0 R]", {{20, "(Three)"}}, "e1/0 Two/0 Three/0"},
      {"options by reference", "/FT /Ch /Opt 20 0 R", {{20, "[(a) (A) (b)]"}}, "a/0 b/0"},
      {"options are decoded like the value they are compared with", "/FT /Ch /Opt [(\\200)]", {}, "\x95/0"},
      {"options in UTF-16", "/FT /Ch /Opt [<FEFF004D0061006E> [<FEFF0057006F006D0061006E> (shown)]]", {}, "Man/0 Woman/0"},
      {"text field has none", "/FT /Tx /Opt [(a)]", {}, ""},
  };
  // A radio group, flagged 49152 or any button with /Kids, takes names from each kid's /N with
  // that kid's index in /Kids, counting skipped items such as (x) at 0. Off gets no forced place
  // and keeps -1, and a kid's /AP by reference yields nothing. Choice /Opt items give a string,
  // the first string of a pair, or a referenced string; numbers and empty arrays are skipped, and
  // case duplicates are dropped.
  for (const TSubCase& c : cases) {
    TFormSpec recipe;
    recipe.Objects = c.Kids;
    recipe.Objects.push_back({10, std::string("<< /T (f) ") + c.Field + " >>"});
    TPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromString(formfixture::Build(recipe))) << c.Label;
    ASSERT_TRUE(doc.LoadForm()) << c.Label;
    TPDFField* f = doc.Form()->FieldAt(0);
    EXPECT_EQ(SubListing(*f), c.Expected) << c.Label;
    // An out-of-range index gives an empty name, and SubKidIndex past the end gives 0, not -1.
    EXPECT_EQ(f->SubName(-1), "") << c.Label;
    EXPECT_EQ(f->SubName(f->SubCount()), "") << c.Label;
    EXPECT_EQ(f->SubKidIndex(f->SubCount()), 0) << c.Label;
  }
}

// A field whose /P is the third page of Pages[Pages[p1 p2] p3].
TEST(FieldPropsTest, PageNumberWalksUpFromP) {
  const std::string file = fixture::Classic({
      {1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>"},
      {2, "<< /Type /Pages /Kids [5 0 R 8 0 R] /Count 3 >>"},
      {5, "<< /Type /Pages /Parent 2 0 R /Kids [6 0 R 7 0 R] /Count 2 >>"},
      {6, "<< /Type /Page /Parent 5 0 R >>"},
      {7, "<< /Type /Page /Parent 5 0 R /Annots [12 0 R 11 0 R] >>"},
      {8, "<< /Type /Page /Parent 2 0 R /Annots [13 0 R 10 0 R] >>"},
      {4, "<< /Fields [10 0 R 11 0 R 12 0 R 13 0 R 14 0 R] >>"},
      {10, "<< /T (third) /FT /Tx /P 8 0 R >>"},
      {11, "<< /T (second) /FT /Tx /P 7 0 R >>"},
      {12, "<< /T (no P) /FT /Tx >>"},
      {13, "<< /T (P not a page object) /FT /Tx /P 99 0 R >>"},
      {14, "<< /T (P direct) /FT /Tx /P << /Type /Page >> >>"},
  }).Bytes;
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromString(file));
  ASSERT_TRUE(doc.LoadForm());
  TPDFForm* form = doc.Form();
  // PageNumber counts the pages before /P by walking up. Page 8's parent 2 has 5 before it with
  // /Count 2, so 8 is page 2 + 1 = 3. Page 7 follows 6 inside 5, so it is page 2. TabOrder is the
  // field's 1-based place in its page's /Annots: second in [13 10] and second in [12 11].
  EXPECT_EQ(form->FieldAt(0)->PageNumber(), 3);
  EXPECT_EQ(form->FieldAt(0)->TabOrder(), 2);
  EXPECT_EQ(form->FieldAt(1)->PageNumber(), 2);
  EXPECT_EQ(form->FieldAt(1)->TabOrder(), 2);
  // Without /P the page number is -1 and the tab order 0 until a page is known. SearchWidgetPage
  // finds the widget in page 2's /Annots, and after SetPageCache(2) it is first there.
  TPDFField* noP = form->FieldAt(2);
  EXPECT_EQ(noP->PageNumber(), -1);
  EXPECT_EQ(noP->TabOrder(), 0);
  EXPECT_EQ(form->SearchWidgetPage(*noP), 2);
  noP->SetPageCache(2);
  EXPECT_EQ(noP->TabOrder(), 1);
  // A /P that leads nowhere counts no pages before it.
  EXPECT_EQ(form->FieldAt(3)->PageNumber(), 1);
  EXPECT_EQ(form->FieldAt(3)->TabOrder(), 0);
  // A /P written as an inline dictionary gives -1, unlike a /P reference to a non-page object,
  // which gives 1.
  EXPECT_EQ(form->FieldAt(4)->PageNumber(), -1);
}

TEST(FieldPropsTest, PageNumberOfACyclicTreeEnds) {
  const std::string file = fixture::Classic({
      {1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 /Parent 5 0 R >>"},
      {3, "<< /Type /Page /Parent 2 0 R >>"},
      {5, "<< /Type /Pages /Kids [3 0 R 2 0 R] /Count 1 /Parent 2 0 R >>"},
      {4, "<< /Fields [10 0 R] >>"},
      {10, "<< /T (a) /FT /Tx /P 5 0 R >>"},
  }).Bytes;
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromString(file));
  ASSERT_TRUE(doc.LoadForm());
  // Pages 2 and 5 are each other's parent and kid; only a positive result, meaning the walk ended,
  // is required.
  EXPECT_GT(doc.Form()->FieldAt(0)->PageNumber(), 0);
}

TEST(FieldPropsTest, ActionTexts) {
  TFormSpec recipe;
  recipe.Fields = "[10 0 R 11 0 R]";
  recipe.Objects = {
      {10, "<< /T (a) /FT /Btn /Ff 65536 /AA << /K << /S /JavaScript /JS (k\\200) >> /Fo 12 0 R >> "
           "/A << /S /URI /URI (http://x/\\200) /JS (up) >> >>"},
      {11, "<< /T (b) /FT /Tx /AA << /U << /JS (mouse up) /URI (u) >> >> >>"},
      {12, "<< /S /JavaScript /JS 13 0 R >>"},
      {13, "<< /Length 6 >>\nstream\nfocus!\nendstream"},
  };
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromString(formfixture::Build(recipe)));
  ASSERT_TRUE(doc.LoadForm());
  using K = TPDFField::TActionKind;
  TPDFField* a = doc.Form()->FieldAt(0);
  // K reads /AA /K and decodes its script. Fo reaches action 12 by reference, and its /JS is
  // stream 13, read as its six bytes. U reads field a's /A, which holds both /URI and /JS, so the
  // kind argument picks one. K has no /URI, so it gives "".
  EXPECT_EQ(a->ActionText("K", K::JavaScript), "k\x95");
  EXPECT_EQ(a->ActionText("Fo", K::JavaScript), "focus!");
  EXPECT_EQ(a->ActionText("U", K::JavaScript), "up");
  EXPECT_EQ(a->ActionText("U", K::URI), "http://x/\x80");  // links are not decoded
  EXPECT_EQ(a->ActionText("K", K::URI), "");
  EXPECT_EQ(a->ActionText("X", K::JavaScript), "");
  TPDFField* b = doc.Form()->FieldAt(1);
  // Field b has no /A, and U is then read from /AA /U. That action has no /S, yet both its texts
  // come back.
  EXPECT_EQ(b->ActionText("U", K::JavaScript), "mouse up");
  EXPECT_EQ(b->ActionText("U", K::URI), "u");
}

TEST(FieldPropsTest, FormFonts) {
  const struct {
    const char* Label;
    const char* Extra;
    int Count;
    const char* Names;  // "resource=base" per font
    const char* First;
  } cases[] = {
      {"two fonts", "/DR << /Font << /Helv 21 0 R /ZaDb << /BaseFont /ZapfDingbats >> >> >>", 2,
       "Helv=Helvetica ZaDb=ZapfDingbats", "Helv"},
      {"font without a base name", "/DR << /Font << /F1 << /Subtype /Type3 >> /F2 20 0 R >> >>", 2, "F1= F2=", "F1"},
      {"no fonts", "/DR << /Font << >> >>", 0, "", ""},
      {"font not a dictionary", "/DR << /Font 20 0 R >>", 0, "", ""},
      {"resources by reference", "/DR 26 0 R", 1, "F1=Helvetica", "F1"},
      {"resources missing", "", 0, "", ""},
  };
  // Fonts are the /DR /Font entries, indexed from 1 in dictionary order. A font with no /BaseFont,
  // or a reference to a non-dictionary such as 20, still counts but has an empty base name. A
  // /Font that is no dictionary gives no fonts at all. Index 0 and Count + 1 give empty text.
  for (const auto& c : cases) {
    TFormSpec recipe;
    recipe.AcroFormExtra = c.Extra;
    recipe.Objects = kShared;
    recipe.Fields = "[]";
    TPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromString(formfixture::Build(recipe))) << c.Label;
    ASSERT_TRUE(doc.LoadForm()) << c.Label;
    TPDFForm* form = doc.Form();
    EXPECT_EQ(form->FontCount(), c.Count) << c.Label;
    std::string names;
    for (int32_t i = 1; i <= form->FontCount(); ++i)
      names += (i > 1 ? " " : "") + form->FontResourceName(i) + "=" + form->FontBaseName(i);
    EXPECT_EQ(names, c.Names) << c.Label;
    EXPECT_EQ(form->FirstFontResourceName(), c.First) << c.Label;
    EXPECT_EQ(form->FontResourceName(0), "") << c.Label;
    EXPECT_EQ(form->FontBaseName(c.Count + 1), "") << c.Label;
  }
}

}  // namespace
