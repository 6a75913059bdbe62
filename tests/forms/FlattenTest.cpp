// Flattening: which appearance each field type leaves on which page, the placement lines, and
// that the field leaves the form and the pages' /Annots.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "FormFixture.h"
#include "uPDFDocument.h"
#include "uPDFForm.h"
#include "uPDFPageTree.h"

namespace {

using formfixture::TFormSpec;

// Appearance streams: 30 the text appearance, 31 and 32 the on and off states, 33 and 34 the
// states of the other radio kid.
const std::vector<fixture::TObject> kAppearances = {
    {30, "<< /Type /XObject /BBox [0 0 200 20] /Length 0 >>\nstream\n\nendstream"},
    {31, "<< /BBox [0 0 10 10] /Length 0 >>\nstream\n\nendstream"},
    {32, "<< /BBox [0 0 10 10] /Length 0 >>\nstream\n\nendstream"},
    {33, "<< /BBox [0 0 10 10] /Length 0 >>\nstream\n\nendstream"},
    {34, "<< /BBox [0 0 10 10] /Length 0 >>\nstream\n\nendstream"},
};

struct TResult {
  std::vector<std::string> Drawn;  // per page: the object numbers drawn, "30 31"
  std::string Lines;               // the placement lines of the page drawn on last
};

// The form XObjects a page's content draws by name, through its /Resources /XObject.
std::string DrawnOn(TPDFDocument& doc, int32_t page, std::string* lines) {
  TPDFPageTree& tree = doc.PageTree();
  // The page is made current before its streams and dictionary are read, and FlushDrawing runs
  // first so that the content read below holds what flattening drew on it.
  tree.SelectPage(page);
  tree.FlushDrawing();
  std::string content;
  // All content streams are joined with newlines, so a name drawn in any stream of the page is
  // found by one scan.
  for (TPDFStream* s : tree.ContentStreams()) content += s->DecodedData() + "\n";
  const TPDFDictionary* resources = tree.CurrentPageDictionary()->GetDictionary("Resources");
  const TPDFDictionary* xobjects = resources ? resources->GetDictionary("XObject") : nullptr;
  std::string drawn;
  // Matches KavoField with eight lowercase hex digits, followed by Do; group 1 is the name without
  // its slash, which is the key looked up in /XObject.
  static const std::regex kDo("/(KavoField[0-9a-f]{8}) Do");
  for (auto it = std::sregex_iterator(content.begin(), content.end(), kDo); it != std::sregex_iterator(); ++it) {
    // The entry is taken unresolved so that its reference number can be read. A name bound to 30 0
    // R adds 30; a name missing from /XObject, or bound to something that is not a reference, adds
    // a question mark.
    const TPDFObject* v = xobjects ? xobjects->GetValue((*it)[1].str(), false) : nullptr;
    const auto* ref = v && v->Kind() == TPDFKind::IndRef ? static_cast<const TPDFIndRef*>(v) : nullptr;
    // Numbers are joined by single spaces in drawing order, e.g. "34 32" for two widgets on one
    // page.
    drawn += (drawn.empty() ? "" : " ") + (ref ? std::to_string(ref->RefNum) : std::string("?"));
  }
  // The caller's string is left untouched when nothing was drawn, so it only ever holds the
  // content of a page that shows a flattened appearance.
  if (lines && !drawn.empty()) *lines = content;
  return drawn;
}

TEST(FlattenTest, EachTypeDrawsItsAppearance) {
  // One field, with its kids, per case. Annots gives each page's /Annots, Result what FlattenEntry
  // returns, and Drawn the object numbers DrawnOn reports per page afterwards.
  struct TCase {
    const char* Label;
    std::vector<fixture::TObject> Fields;  // field 10 first, then its kids
    std::vector<std::string> Annots;       // per page
    bool Result;
    std::vector<std::string> Drawn;  // per page after flattening
  };
  // Button cases draw the stream named by /AS: /Off picks 32. In the radio group, kid 11 (/A)
  // draws 31 on page 1, while kids 12 and 13, both /Off, draw 34 and 32 on page 2. These cases
  // draw nothing yet still succeed: a state without an appearance, a field with no /P that no page
  // lists, a state appearance that is no stream, and a missing /Rect. A /Rect with swapped corners
  // is drawn, and only the signature is refused.
  const TCase cases[] = {
      {"text field on page 2",
       {{10, "<< /T (t) /FT /Tx /V (Hi) /P 101 0 R /Rect [100 700 300 720] /AP << /N 30 0 R >> >>"}},
       {"", "[10 0 R]"},
       true,
       {"", "30"}},
      {"check box drawn with its Off state",
       {{10, "<< /T (c) /FT /Btn /AS /Off /P 3 0 R /Rect [0 0 10 10] /AP << /N << /Yes 31 0 R /Off 32 0 R >> >> >>"}},
       {"[10 0 R]"},
       true,
       {"32"}},

      {"radio kids each on their own page",
       {{10, "<< /T (r) /FT /Btn /Ff 49152 /V /A /Kids [11 0 R 12 0 R 13 0 R] >>"},
        {11, "<< /Parent 10 0 R /AS /A /P 3 0 R /Rect [0 0 10 10] /AP << /N << /A 31 0 R /Off 32 0 R >> >> >>"},
        {12, "<< /Parent 10 0 R /AS /Off /P 101 0 R /Rect [0 0 10 10] /AP << /N << /B 33 0 R /Off 34 0 R >> >> >>"},
        {13, "<< /Parent 10 0 R /AS /Off /P 101 0 R /Rect [0 20 10 30] /AP << /N << /C 33 0 R /Off 32 0 R >> >> >>"}},
       {"[11 0 R]", "[12 0 R 13 0 R]"},
       true,
       {"31", "34 32"}},
      {"check box whose state has no appearance",
       {{10, "<< /T (c) /FT /Btn /AS /Maybe /P 3 0 R /Rect [0 0 10 10] /AP << /N << /Yes 31 0 R >> >> >>"}},
       {"[10 0 R]"},
       true,
       {""}},
      {"page unknown", {{10, "<< /T (t) /FT /Tx /Rect [0 0 200 20] /AP << /N 30 0 R >> >>"}}, {""}, true, {""}},
      {"state appearance not a stream",
       {{10, "<< /T (c) /FT /Btn /AS /Yes /P 3 0 R /Rect [0 0 10 10] /AP << /N << /Yes 20 0 R >> >> >>"},
        {20, "<< /A 1 >>"}},
       {"[10 0 R]"},
       true,
       {""}},
      {"no size", {{10, "<< /T (t) /FT /Tx /P 3 0 R /AP << /N 30 0 R >> >>"}}, {"[10 0 R]"}, true, {""}},
      {"corners in another order",
       {{10, "<< /T (c) /FT /Btn /AS /Yes /P 3 0 R /Rect [10 10 0 0] /AP << /N << /Yes 31 0 R >> >> >>"}},
       {"[10 0 R]"},
       true,
       {"31"}},
      {"signature refused",
       {{10, "<< /T (s) /FT /Sig /P 3 0 R /Rect [0 0 200 20] /AP << /N 30 0 R >> >>"}},
       {"[10 0 R]"},
       false,
       {""}},
  };
  for (const TCase& c : cases) {
    TFormSpec recipe;
    recipe.PageAnnots = c.Annots;
    // Field 10 is also put in /CO so the case can check that a flattened field leaves the
    // calculation order too; /Fields keeps its default of field 10 alone.
    recipe.AcroFormExtra = "/CO [10 0 R]";
    recipe.Objects = kAppearances;
    recipe.Objects.insert(recipe.Objects.end(), c.Fields.begin(), c.Fields.end());
    TPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromString(formfixture::Build(recipe))) << c.Label;
    ASSERT_TRUE(doc.LoadForm()) << c.Label;
    TPDFForm& form = *doc.Form();
    // Entry 0 is field 10 in every case. Success removes it from the list, leaving a count of 0,
    // while the refused signature stays with a count of 1.
    EXPECT_EQ(form.FlattenEntry(0, form.TreeSelector()), c.Result) << c.Label;
    EXPECT_EQ(form.Count(), c.Result ? 0 : 1) << c.Label;
    for (size_t p = 0; p < c.Drawn.size(); ++p) {
      // Pages are numbered from 1 here, so Drawn[p] is checked against page p + 1.
      EXPECT_EQ(DrawnOn(doc, static_cast<int32_t>(p + 1), nullptr), c.Drawn[p]) << c.Label << " page " << p + 1;
      const TPDFArray* annots = doc.PageTree().FindPage(static_cast<int32_t>(p + 1))->GetArray("Annots");
      // After success a page's /Annots may be gone or left empty, but it must not still list the
      // field.
      if (c.Result && annots) {
        EXPECT_EQ(annots->Count(), 0) << c.Label << " page " << p + 1;
      }
    }
    // Object 4 is the form dictionary the fixture writes; its /CO started with one reference to
    // field 10.
    const TPDFArray* co = doc.LookupIndirect(4, 0)->AsDictionary()->GetArray("CO");
    EXPECT_EQ(co->Count(), c.Result ? 0 : 1) << c.Label;
  }
}

TEST(FlattenTest, PlacementAndFreshNames) {
  TFormSpec recipe;
  recipe.Fields = "[10 0 R 11 0 R]";
  // Both widgets sit on page 2, which is object 101, and page 1 has no /Annots.
  recipe.PageAnnots = {"", "[10 0 R 11 0 R]"};
  recipe.Objects = kAppearances;
  recipe.Objects.push_back({10, "<< /T (a) /FT /Tx /P 101 0 R /Rect [100 700 300 720] /AP << /N 30 0 R >> >>"});
  // An appearance whose box does not start at the origin is placed as a viewer places it (a
  // check box's, which flattening does not draw anew).
  recipe.Objects.push_back(
      {11, "<< /T (b) /FT /Btn /AS /Yes /P 101 0 R /Rect [100 600 300 620] /AP << /N << /Yes 35 0 R >> >> >>"});
  // The box is 200 by 20 like the widget's /Rect but starts at (50, 50), so the appearance must be
  // shifted back by that origin.
  recipe.Objects.push_back({35, "<< /BBox [50 50 250 70] /Length 0 >>\nstream\n\nendstream"});
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromString(formfixture::Build(recipe)));
  ASSERT_TRUE(doc.LoadForm());
  TPDFForm& form = *doc.Form();
  // Entry 1 is flattened first, so entry 0 still names field 10 afterwards, and field 11's
  // appearance 35 is drawn before 30.
  ASSERT_TRUE(form.FlattenEntry(1, form.TreeSelector()));
  ASSERT_TRUE(form.FlattenEntry(0, form.TreeSelector()));
  std::string lines;
  EXPECT_EQ(DrawnOn(doc, 2, &lines), "35 30");
  // For 35 the translation is the /Rect corner (100, 600) less the box origin (50, 50), giving
  // (50, 550). The 10 and 0.1 scales cancel, so the box corner (50, 50) lands at (100, 600).
  EXPECT_NE(lines.find("q\n10 0 0 10 50 550 cm\n0.1 0 0 0.1 0 0 cm\n/KavoField"), std::string::npos) << lines;
  // Stream 30's box starts at the origin, so it is moved straight to its /Rect corner (100, 700).
  EXPECT_NE(lines.find("q\n10 0 0 10 100 700 cm\n0.1 0 0 0.1 0 0 cm\n/KavoField"), std::string::npos) << lines;
  std::smatch m;
  // [^] matches any character, newlines included, so the two captures are the names of the first
  // and last Do on the page, and they must differ.
  ASSERT_TRUE(std::regex_search(lines, m, std::regex("(KavoField\\w+) Do[^]*(KavoField\\w+) Do")));
  EXPECT_NE(m[1].str(), m[2].str());
  // Stream 30 was written with /Type /XObject but no /Subtype; after being drawn by name, its
  // dictionary reads /Subtype /Form.
  EXPECT_EQ(doc.LookupIndirect(30, 0)->AsStream()->Dict->GetValue("Subtype", false)->ToText(), "/Form");
}

// Viewers show a hidden widget nowhere and a NoView one only in print (12.5.3): flattening
// draws what is shown somewhere; every field leaves the form.
TEST(FlattenTest, VisibilityDecidesWhatIsDrawn) {
  const struct {
    int Flags;
    const char* Drawn;
  } cases[] = {{0, "30"}, {4, "30"}, {2, ""}, {6, ""}, {32, ""}, {36, "30"}};
  for (const auto& c : cases) {
    TFormSpec recipe;
    recipe.PageAnnots = {"[10 0 R]"};
    recipe.Objects = kAppearances;
    recipe.Objects.push_back({10, "<< /T (t) /FT /Tx /F " + std::to_string(c.Flags) +
                                      " /P 3 0 R /Rect [0 0 200 20] /AP << /N 30 0 R >> >>"});
    TPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromString(formfixture::Build(recipe)));
    ASSERT_TRUE(doc.LoadForm());
    ASSERT_TRUE(doc.Form()->FlattenEntry(0, doc.Form()->TreeSelector()));
    // The field leaves the list whether or not it was drawn.
    EXPECT_EQ(doc.Form()->Count(), 0) << c.Flags;
    EXPECT_EQ(DrawnOn(doc, 1, nullptr), c.Drawn) << "/F " << c.Flags;
  }
}

// Page content that leaves the graphics state changed (here the matrix turned upside down) is
// put inside q ... Q first, so that the appearance lands where the viewer showed the widget.
TEST(FlattenTest, DrawnInTheStateThePageStartsWith) {
  const struct {
    const char* Label;
    std::string Content;
    // Isolated says whether the page's own content should end up between an added stream opening
    // with q and a stream starting with Q.
    bool Isolated;
  } cases[] = {
      {"matrix left turned", "1 0 0 -1 0 792 cm 0 0 10 10 re f", true},
      {"q left open", "q 0 0 1 rg", true},
      {"balanced content stays as it is", "q 1 0 0 -1 0 792 cm Q", false},
  };
  for (const auto& c : cases) {
    TFormSpec recipe;
    // The fixture writes this text right after /Annots, so the page gets /Contents 40 0 R as well.
    recipe.PageAnnots = {"[10 0 R] /Contents 40 0 R"};
    recipe.Objects = kAppearances;
    recipe.Objects.push_back({10, "<< /T (t) /FT /Tx /P 3 0 R /Rect [100 700 300 720] /AP << /N 30 0 R >> >>"});
    recipe.Objects.push_back(
        {40, "<< /Length " + std::to_string(c.Content.size()) + " >>\nstream\n" + c.Content + "\nendstream"});
    TPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromString(formfixture::Build(recipe))) << c.Label;
    ASSERT_TRUE(doc.LoadForm()) << c.Label;
    ASSERT_TRUE(doc.Form()->FlattenEntry(0, doc.Form()->TreeSelector())) << c.Label;
    EXPECT_EQ(DrawnOn(doc, 1, nullptr), "30") << c.Label;
    std::vector<std::string> streams;
    for (TPDFStream* s : doc.PageTree().ContentStreams()) streams.push_back(s->DecodedData());
    // When wrapped there are three streams: an opening stream, the untouched original and the
    // drawing stream. When left as it is there are two: the original and the drawing stream.
    ASSERT_EQ(streams.size(), c.Isolated ? 3u : 2u) << c.Label;
    EXPECT_EQ(streams[c.Isolated ? 1 : 0], c.Content) << c.Label;
    // The balanced content itself starts with q and a space, so testing for q and a newline tells
    // the added opening stream apart from it.
    EXPECT_EQ(streams.front().rfind("q\n", 0) == 0, c.Isolated) << c.Label << ": " << streams.front();
    EXPECT_EQ(streams.back().rfind("Q\n", 0) == 0, c.Isolated) << c.Label << ": " << streams.back();
  }
}

// A NoRotate widget (/F 16) on a turned page turns with the page about its upper-left corner,
// as viewers show it; other widgets keep their place.
TEST(FlattenTest, NoRotateWidgetOnATurnedPage) {
  // /F 20 is NoRotate (16) with print (4). On a page turned 90 or 270 degrees, the widget is
  // turned about the /Rect's upper-left corner (100, 720), and the box is then placed 20, its
  // height, below that corner. /F 4, or an unturned page, gives the plain move to the lower-left
  // corner (100, 700). The expected strings keep two spaces before the translation.
  const struct {
    int Rotate;
    int Flags;
    const char* Placement;
  } cases[] = {
      {90, 20, "0 1 -1 0  100 720 cm\nq\n10 0 0 10 0 -20 cm"},
      {270, 20, "0 -1 1 0  100 720 cm\nq\n10 0 0 10 0 -20 cm"},
      {90, 4, "q\n10 0 0 10 100 700 cm"},
      {0, 20, "q\n10 0 0 10 100 700 cm"},
  };
  for (const auto& c : cases) {
    TFormSpec recipe;
    // Appended after /Annots, so the page gets its /Rotate from this string.
    recipe.PageAnnots = {"[10 0 R] /Rotate " + std::to_string(c.Rotate)};
    recipe.Objects = kAppearances;
    recipe.Objects.push_back({10, "<< /T (t) /FT /Tx /F " + std::to_string(c.Flags) +
                                      " /P 3 0 R /Rect [100 700 300 720] /AP << /N 30 0 R >> >>"});
    TPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromString(formfixture::Build(recipe)));
    ASSERT_TRUE(doc.LoadForm());
    ASSERT_TRUE(doc.Form()->FlattenEntry(0, doc.Form()->TreeSelector()));
    std::string lines;
    EXPECT_EQ(DrawnOn(doc, 1, &lines), "30") << c.Rotate;
    EXPECT_NE(lines.find(c.Placement), std::string::npos) << c.Rotate << " /F " << c.Flags << "\n" << lines;
  }
}

TEST(FlattenTest, RadioKidThroughItsRecordDrawsNothing) {
  TFormSpec recipe;
  recipe.PageAnnots = {"[11 0 R]"};
  recipe.Objects = kAppearances;
  recipe.Objects.push_back({10, "<< /T (r) /FT /Btn /Ff 49152 /Kids [11 0 R] >>"});
  recipe.Objects.push_back(
      {11, "<< /Parent 10 0 R /AS /A /P 3 0 R /Rect [0 0 10 10] /AP << /N << /A 31 0 R /Off 32 0 R >> >> >>"});
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromString(formfixture::Build(recipe)));
  ASSERT_TRUE(doc.LoadForm());
  TPDFForm& form = *doc.Form();
  // KidField counts kids from 1, so this is a record for kid 11, made apart from the form's list.
  auto kid = form.FieldAt(0)->KidField(1);
  ASSERT_TRUE(kid);
  // Drawing through such a record reports success but puts nothing on the page, and the group
  // stays in the form.
  EXPECT_TRUE(form.DrawFieldFlat(*kid, form.TreeSelector()));
  EXPECT_EQ(DrawnOn(doc, 1, nullptr), "");
  EXPECT_EQ(form.Count(), 1);
}

TEST(FlattenTest, ExistingAppearancesArePlacedAsTheyAre) {
  // Text field 10 has an appearance of its own (30) and is placed with it; text field 11 has
  // none and is drawn from its value.
  TFormSpec recipe;
  recipe.Fields = "[10 0 R 11 0 R]";
  recipe.PageAnnots = {"[10 0 R 11 0 R]"};
  recipe.AcroFormExtra = "/DR << /Font << /Helv 20 0 R >> >>";
  recipe.Objects = kAppearances;
  recipe.Objects.push_back({20, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"});
  recipe.Objects.push_back(
      {10, "<< /T (a) /FT /Tx /V (new) /P 3 0 R /Rect [0 0 200 20] /DA (/Helv 12 Tf 0 g) /AP << /N 30 0 R >> >>"});
  recipe.Objects.push_back({11, "<< /T (b) /FT /Tx /V (drawn) /P 3 0 R /Rect [0 30 200 50] /DA (/Helv 12 Tf 0 g) >>"});
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromString(formfixture::Build(recipe)));
  ASSERT_TRUE(doc.LoadForm());
  TPDFForm& form = *doc.Form();
  // Stream 30 as read, although field 10's /V (new) differs from what it shows.
  const std::string before = doc.LookupIndirect(30, 0)->AsStream()->DecodedData();
  // Field 11 goes first so that entry 0 still names field 10 on the second call.
  ASSERT_TRUE(form.FlattenEntry(1, form.TreeSelector()));
  ASSERT_TRUE(form.FlattenEntry(0, form.TreeSelector()));
  EXPECT_EQ(form.Count(), 0);
  // The existing appearance is placed, not drawn again.
  EXPECT_EQ(doc.LookupIndirect(30, 0)->AsStream()->DecodedData(), before);
  const std::string drawn = DrawnOn(doc, 1, nullptr);
  // Field 11 was flattened first, with an appearance made for it.
  const size_t space = drawn.find(' ');
  ASSERT_NE(space, std::string::npos) << drawn;
  EXPECT_EQ(drawn.substr(space + 1), "30") << drawn;
  // The first number drawn is the object made for field 11; its content must show the value
  // (drawn) through Tj.
  const int32_t made = std::stoi(drawn.substr(0, space));
  EXPECT_NE(doc.LookupIndirect(made, 0)->AsStream()->DecodedData().find("(drawn)Tj"), std::string::npos);
}

TEST(FlattenTest, AllAtOnceAsOneByOne) {
  // A text field listed twice in /Fields, a radio group over two pages, a signature, and an
  // untyped container of two text widgets: flattening all at once leaves what flattening each
  // from the last to the first (and deleting the emptied container) leaves.
  TFormSpec recipe;
  // Field 10 is listed twice but entered once, and radio kids 11 and 12 are no entries, so the
  // list holds 10, 14, 15, 16, 17 and 18.
  recipe.Fields = "[10 0 R 14 0 R 15 0 R 10 0 R 16 0 R]";
  recipe.PageAnnots = {"[10 0 R 11 0 R 15 0 R 17 0 R]", "[12 0 R 18 0 R]"};
  recipe.AcroFormExtra = "/CO [10 0 R 17 0 R]";
  recipe.Objects = kAppearances;
  recipe.Objects.push_back({10, "<< /T (t) /FT /Tx /P 3 0 R /Rect [0 0 200 20] /AP << /N 30 0 R >> >>"});
  recipe.Objects.push_back({14, "<< /T (r) /FT /Btn /Ff 49152 /Kids [11 0 R 12 0 R] >>"});
  recipe.Objects.push_back({11, "<< /Parent 14 0 R /AS /A /P 3 0 R /Rect [0 0 10 10] /AP << /N << /A 31 0 R /Off 32 0 R >> >> >>"});
  recipe.Objects.push_back({12, "<< /Parent 14 0 R /AS /Off /P 101 0 R /Rect [0 0 10 10] /AP << /N << /B 33 0 R /Off 34 0 R >> >> >>"});
  recipe.Objects.push_back({15, "<< /T (s) /FT /Sig /P 3 0 R /Rect [0 40 200 60] >>"});
  recipe.Objects.push_back({16, "<< /T (box) /Kids [17 0 R 18 0 R] >>"});
  recipe.Objects.push_back({17, "<< /Parent 16 0 R /T (a) /FT /Tx /P 3 0 R /Rect [0 70 100 90] /AP << /N 30 0 R >> >>"});
  recipe.Objects.push_back({18, "<< /Parent 16 0 R /T (b) /FT /Tx /P 101 0 R /Rect [0 70 100 90] /AP << /N 30 0 R >> >>"});
  struct TAfter {
    int32_t Count;
    std::string Fields, CO, Annots1, Annots2, Drawn1, Drawn2;
  };
  // Each call builds a fresh document from the same recipe, flattens it one way, and records the
  // form and pages as text.
  auto after = [&](bool all) {
    TPDFDocument doc;
    EXPECT_TRUE(doc.LoadFromString(formfixture::Build(recipe)));
    EXPECT_TRUE(doc.LoadForm());
    TPDFForm& form = *doc.Form();
    if (all) {
      form.FlattenAll(form.TreeSelector());
    } else {
      // Entries are taken from the last down, and an index past the end is skipped because earlier
      // flattening may have removed entries. When flattening fails, an untyped entry whose /Kids
      // key is left with no kids is deleted; that is container 16 once 17 and 18 are flattened.
      // The signature 15 stays.
      for (int32_t q = form.Count() - 1; q >= 0; --q) {
        if (q >= form.Count() || form.FlattenEntry(q, form.TreeSelector())) continue;
        TPDFField* f = form.FieldAt(q);
        if (f->FieldType() == kFieldUnknown && f->KidCount() == 0 && f->Dict->Contains("Kids")) form.DeleteField(q);
      }
    }
    TAfter a;
    a.Count = form.Count();
    a.Fields = doc.LookupIndirect(4, 0)->AsDictionary()->GetValue("Fields")->ToText();
    a.CO = doc.LookupIndirect(4, 0)->AsDictionary()->GetValue("CO")->ToText();
    a.Annots1 = doc.PageTree().FindPage(1)->GetValue("Annots")->ToText();
    a.Annots2 = doc.PageTree().FindPage(2)->GetValue("Annots")->ToText();
    a.Drawn1 = DrawnOn(doc, 1, nullptr);
    a.Drawn2 = DrawnOn(doc, 2, nullptr);
    return a;
  };
  const TAfter one = after(false);
  const TAfter all = after(true);
  // Only signature 15 survives, in /Fields and on page 1.
  EXPECT_EQ(all.Count, 1);
  EXPECT_EQ(all.Count, one.Count);
  EXPECT_EQ(all.Fields, one.Fields);
  EXPECT_EQ(all.Fields, "[ 15 0 R ]");
  EXPECT_EQ(all.CO, one.CO);
  EXPECT_EQ(all.Annots1, one.Annots1);
  EXPECT_EQ(all.Annots1, "[ 15 0 R ]");
  EXPECT_EQ(all.Annots2, one.Annots2);
  // The same appearances, drawn in list order rather than from the last.
  auto sorted = [](std::string s) {
    std::sort(s.begin(), s.end());
    return s;
  };
  EXPECT_EQ(sorted(all.Drawn1), sorted(one.Drawn1));
  EXPECT_EQ(sorted(all.Drawn2), sorted(one.Drawn2));
  // Page 1 draws 30 for field 10, 31 for radio kid 11 in state /A, and 30 for field 17.
  EXPECT_EQ(sorted(all.Drawn1), sorted("30 31 30"));
}

}  // namespace
