// Field editing: the literal entries each setter writes into the field's own dictionary, the
// calculation order, and the structure operations (delete, move to a page, tab order).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FormFixture.h"
#include "uPDFDocument.h"
#include "uPDFForm.h"
#include "uPDFPageTree.h"

namespace {

using formfixture::TFormSpec;
using TOp = std::function<void(TPDFField&)>;

// PDF text on one line with the spaces inside brackets dropped: "[1 2]", "<</W 2>>".
std::string Compact(const std::string& text) {
  // Newlines become spaces, runs of spaces collapse, spaces after '[' or '<' and before ']' or '>'
  // are dropped, and trailing spaces are trimmed. So "<< /W 2 >>" becomes "<</W 2>>", and rows can
  // compare written objects whatever spacing the writer used.
  std::string out;
  for (char ch : text) {
    if (ch == '\n' || ch == '\r') ch = ' ';
    if (ch == ' ' && (out.empty() || out.back() == ' ' || out.back() == '[' || out.back() == '<')) continue;
    if ((ch == ']' || ch == '>') && !out.empty() && out.back() == ' ') out.pop_back();
    out += ch;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The entry under key of dict (not resolved) as compact PDF text; "none" when missing. A key
// "MK/BC" reads one level down through the resolved /MK.
std::string Entry(TPDFDictionary* dict, const std::string& key) {
  // Each slash steps one dictionary down through a resolved lookup, so "AA/K/JS" reads /AA, then
  // its /K, then /JS. Only the last key is read unresolved, so a reference stored there shows as
  // "30 0 R". A missing level gives "none", just like a missing key.
  const size_t slash = key.find('/');
  if (slash != std::string::npos) {
    TPDFDictionary* inner = dict->GetDictionary(key.substr(0, slash));
    return inner ? Entry(inner, key.substr(slash + 1)) : "none";
  }
  TPDFObject* v = dict->GetValue(key, false);
  return v ? Compact(v->ToText()) : "none";
}

// Loads a fixture document and its form. Failures are reported through EXPECT, so each test still
// goes on to its own checks.
struct TDoc {
  TPDFDocument Doc;
  explicit TDoc(const TFormSpec& recipe) {
    EXPECT_TRUE(Doc.LoadFromString(formfixture::Build(recipe)));
    EXPECT_TRUE(Doc.LoadForm());
  }
  TPDFForm& Form() { return *Doc.Form(); }
  // Looks up objects by number with generation 0. Annots reads a page's own /Annots unresolved,
  // with pages counted from 1.
  TPDFDictionary* Object(int num) { return Doc.LookupIndirect(num, 0)->AsDictionary(); }
  std::string Annots(int page) { return Entry(Doc.PageTree().FindPage(page), "Annots"); }
};

TEST(FieldEditTest, SettersWriteTheOwnEntries) {
  struct TCase {
    const char* Label;
    const char* Own;  // entries of field 10, /T (f)
    TOp Op;
    const char* Key;
    const char* Expected;
  };
  // Annotation flag rows: /F 4 becomes 36 = 4 + 32 for hidden but printable, and 34 = 2 + 32 for
  // neither. 132 = 128 + 4 keeps 128 when printing is turned off. Read only toggles the value 1 in
  // /Ff, 4096 to 4097 and back. SetMaxLength also trims /V to that many characters, and 0 leaves
  // ().
  const TCase cases[] = {
      {"hidden but printable from /F 4", "/FT /Tx /F 4", [](TPDFField& f) { f.SetVisibility(false, true); }, "F", "36"},
      {"visible and printable without /F", "/FT /Tx", [](TPDFField& f) { f.SetVisibility(true, true); }, "F", "4"},
      {"neither", "/FT /Tx /F 4", [](TPDFField& f) { f.SetVisibility(false, false); }, "F", "34"},
      {"other bits kept", "/FT /Tx /F 132", [](TPDFField& f) { f.SetVisibility(true, false); }, "F", "128"},
      {"annotation flags replace", "/FT /Tx /F (x)", [](TPDFField& f) { f.SetAnnotFlags(6); }, "F", "6"},
      {"field flags", "/FT /Tx /Ff 1", [](TPDFField& f) { f.SetFlags(4096); }, "Ff", "4096"},
      {"read only on", "/FT /Tx /Ff 4096", [](TPDFField& f) { f.SetReadOnly(true); }, "Ff", "4097"},
      {"read only off", "/FT /Tx /Ff 4097", [](TPDFField& f) { f.SetReadOnly(false); }, "Ff", "4096"},
      {"comb cleared by the text flags", "/FT /Tx /Ff 16777216",
       [](TPDFField& f) { f.SetTextFlags(true, false, false, false, true); }, "Ff", "8392704"},
      {"text flags leave a check box alone", "/FT /Btn /Ff 16777216",
       [](TPDFField& f) { f.SetTextFlags(true, true, true, true, true); }, "Ff", "16777216"},
      {"max length cuts the value", "/FT /Tx /V (abcdef)", [](TPDFField& f) { f.SetMaxLength(3); }, "V", "(abc)"},
      {"max length written", "/FT /Tx /V (abcdef)", [](TPDFField& f) { f.SetMaxLength(3); }, "MaxLen", "3"},
      {"max length 0 empties", "/FT /Tx /V (abcdef)", [](TPDFField& f) { f.SetMaxLength(0); }, "V", "()"},
      {"description encoded", "/FT /Tx", [](TPDFField& f) { f.SetDescription("\x95"); }, "TU", "(\x80)"},
      {"bounds", "/FT /Tx /Rect [0 0 1 1]", [](TPDFField& f) { f.SetBounds(72, 720, 144, 18); }, "Rect",
       "[72 702 216 720]"},
      {"bounds without a rectangle", "/FT /Tx", [](TPDFField& f) { f.SetBounds(10, 30, 5, 20); }, "Rect",
       "[10 10 15 30]"},
      {"bounds over a short rectangle", "/FT /Tx /Rect [1 (x)]", [](TPDFField& f) { f.SetBounds(1, 2, 3, 2); },
       "Rect", "[1 0 4 2]"},
      {"background RGB", "/FT /Tx", [](TPDFField& f) { f.SetBackgroundColor({1, 0.5, 0}); }, "MK/BG", "[1 0.5 0]"},
      {"border CMYK", "/FT /Tx /MK << /BC [1] >>", [](TPDFField& f) { f.SetBorderColor({0, 0.1, 0.2, 0.3}); },
       "MK/BC", "[0 0.1 0.2 0.3]"},
      {"separation border", "/FT /Tx", [](TPDFField& f) { f.SetSeparationBorder("CS1", 0.5); }, "MK/BC", "[0.5]"},
      {"separation border space", "/FT /Tx", [](TPDFField& f) { f.SetSeparationBorder("CS1", 0.5); },
       "MK/KavoBCColorSpace", "/CS1"},
      {"separation background space", "/FT /Tx", [](TPDFField& f) { f.SetSeparationBackground("CS2", 1); },
       "MK/KavoBGColorSpace", "/CS2"},
      {"caption", "/FT /Btn /Ff 65536", [](TPDFField& f) { f.SetCaption("Go"); }, "MK/CA", "(Go)"},
      {"rotation", "/FT /Tx /MK << /R 90 >>", [](TPDFField& f) { f.SetRotation(-90); }, "MK/R", "-90"},
      {"icon", "/FT /Btn /Ff 65536", [](TPDFField& f) { f.SetIcon("RI", 30, 0); }, "MK/RI", "30 0 R"},
      {"icon placement", "/FT /Btn /Ff 65536", [](TPDFField& f) { f.SetIconFit(2, "B", "P", 0.25, 1); }, "MK/TP",
       "2"},
      {"icon fit", "/FT /Btn /Ff 65536", [](TPDFField& f) { f.SetIconFit(2, "B", "P", 0.25, 1); }, "MK/IF",
       "<</SW /B /S /P /A [0.25 1]>>"},
      {"dashed border", "/FT /Tx /BS << /W 1 /S /S >>", [](TPDFField& f) { f.SetBorderStyle("D", 2, 3, 1); },
       "BS", "<</Type /Border /W 2 /S /D /D [3 1]>>"},
      {"solid border drops the dash", "/FT /Tx /BS << /S /D /D [3 1] /W 1 >>",
       [](TPDFField& f) { f.SetBorderStyle("S", 1, 3, 1); }, "BS", "<</Type /Border /W 1 /S /S>>"},
      {"highlight", "/FT /Btn /H /I", [](TPDFField& f) { f.SetHighlight("P"); }, "H", "/P"},
      {"mouse-up script is /A", "/FT /Tx",
       [](TPDFField& f) { f.SetAction("U", TPDFField::TActionKind::JavaScript, "go()"); }, "A",
       "<</Type /Action /S /JavaScript /JS (go\\(\\))>>"},
      {"keystroke script under /AA", "/FT /Tx",
       [](TPDFField& f) { f.SetAction("K", TPDFField::TActionKind::JavaScript, "k()"); }, "AA/K/JS", "(k\\(\\))"},
      {"link", "/FT /Tx /AA 5", [](TPDFField& f) { f.SetAction("Fo", TPDFField::TActionKind::URI, "http://a.b"); },
       "AA/Fo/URI", "(http://a.b)"},
  };
  for (const TCase& c : cases) {
    TFormSpec recipe;
    // Each row builds one widget: object 10, with /T (f) and /P 3 0 R, listed in the first page's
    // /Annots. Op runs on form entry 0, and Key is read from object 10's own dictionary.
    recipe.PageAnnots = {"[10 0 R]"};
    recipe.Objects = {{10, std::string("<< /Type /Annot /Subtype /Widget /T (f) /P 3 0 R ") + c.Own + " >>"}};
    TDoc d(recipe);
    // SetBounds(x, top, width, height) writes [x top-height x+width top]. So (72, 720, 144, 18)
    // gives [72 702 216 720] and (10, 30, 5, 20) gives [10 10 15 30], whatever /Rect held before.
    // The comb row expects 16777216 cleared and 4096 + 8388608 = 8392704 set.
    c.Op(*d.Form().FieldAt(0));
    // Keys such as "MK/BC" check entries written into /MK. The separation setters write the tint
    // into /BC or /BG and the space name under a key of its own. SetAction with "U" writes /A, and
    // other triggers go under /AA; an /AA that is no dictionary, like /AA 5, is replaced.
    EXPECT_EQ(Entry(d.Object(10), c.Key), c.Expected) << c.Label;
  }
}

// The /MK and /BS that these setters create are stored in the field as indirect references rather
// than inline, so the unresolved entry has kind IndRef.
TEST(FieldEditTest, NewAppearanceDictionariesAreIndirect) {
  TFormSpec recipe;
  recipe.Objects = {{10, "<< /T (f) /FT /Tx >>"}};
  TDoc d(recipe);
  TPDFField& f = *d.Form().FieldAt(0);
  f.SetCaption("x");
  f.SetBorderStyle("S", 1, 0, 0);
  TPDFDictionary* dict = d.Object(10);
  for (const char* key : {"MK", "BS"}) {
    TPDFObject* v = dict->GetValue(key, false);
    ASSERT_NE(v, nullptr) << key;
    EXPECT_EQ(v->Kind(), TPDFKind::IndRef) << key;
  }
}

TEST(FieldEditTest, CalculationOrder) {
  // Field 10 is r; 11 and 12 are a and b.
  const struct {
    const char* Label;
    const char* CO;  // "" for none
    int32_t Position;
    const char* Expected;
  } cases[] = {
      {"moved to the front", "/CO [11 0 R 12 0 R 10 0 R]", 0, "[10 0 R 11 0 R 12 0 R]"},
      {"inserted at the front", "/CO [11 0 R 12 0 R]", 0, "[10 0 R 11 0 R 12 0 R]"},
      {"appended beyond the end", "/CO [11 0 R 12 0 R]", 99, "[11 0 R 12 0 R 10 0 R]"},
      {"appended for a negative position", "/CO [11 0 R]", -1, "[11 0 R 10 0 R]"},
      {"moved to the end", "/CO [10 0 R 11 0 R 12 0 R]", 99, "[11 0 R 12 0 R 10 0 R]"},
      {"made when missing", "", 3, "[10 0 R]"},
      {"left alone when not an array", "/CO 5", 0, "5"},
  };
  // SetCalcOrder puts the field's reference at Position in the /CO array held by object 4. An
  // existing entry is moved rather than duplicated, and a position past the end or below 0
  // appends. A missing /CO is made holding just this field, and a /CO that is no array is left as
  // it was.
  for (const auto& c : cases) {
    TFormSpec recipe;
    recipe.Fields = "[10 0 R 11 0 R 12 0 R]";
    recipe.AcroFormExtra = c.CO;
    recipe.Objects = {{10, "<< /T (r) /FT /Tx >>"}, {11, "<< /T (a) /FT /Tx >>"}, {12, "<< /T (b) /FT /Tx >>"}};
    TDoc d(recipe);
    d.Form().SetCalcOrder(*d.Form().FieldAt(0)->Ref(), c.Position);
    EXPECT_EQ(Entry(d.Object(4), "CO"), c.Expected) << c.Label;
  }
}

// Entries: 1 "t" (text with widget kids 11 and 12, both on page 1), 2 "t." (11), 3 "t." (12),
// 4 "other" (13, on page 2).
TFormSpec StructureForm() {
  // Field 10 appears twice in both /Fields and /CO. Its two widgets share page 1 with text
  // annotation 20, which is no field, and widget 13 sits alone on page 2.
  TFormSpec recipe;
  recipe.Fields = "[10 0 R 13 0 R 10 0 R]";  // a field listed twice is one entry
  recipe.PageAnnots = {"[11 0 R 20 0 R 12 0 R]", "[13 0 R]"};
  recipe.AcroFormExtra = "/CO [10 0 R 13 0 R 10 0 R]";
  recipe.Objects = {
      {10, "<< /T (t) /FT /Tx /Kids [11 0 R 12 0 R] >>"},
      {11, "<< /Type /Annot /Subtype /Widget /Parent 10 0 R /P 3 0 R /Rect [0 0 10 10] >>"},
      {12, "<< /Type /Annot /Subtype /Widget /Parent 10 0 R /P 3 0 R /Rect [20 0 30 10] >>"},
      {13, "<< /Type /Annot /Subtype /Widget /T (other) /FT /Tx /P 101 0 R /Rect [0 0 10 10] >>"},
      {20, "<< /Type /Annot /Subtype /Text /Rect [0 0 1 1] >>"},
  };
  return recipe;
}

TEST(FieldEditTest, DeleteRemovesEveryWidget) {
  TDoc d(StructureForm());
  ASSERT_EQ(d.Form().Count(), 4);
  // A widget kid entry leaves its parent's /Kids as well.
  ASSERT_TRUE(d.Form().DeleteField(1));
  EXPECT_EQ(Entry(d.Object(10), "Kids"), "[12 0 R]");
  EXPECT_EQ(d.Annots(1), "[20 0 R 12 0 R]");
  // Deleting the parent "t" takes its remaining widget 12 off page 1 and removes both listings of
  // 10 from /Fields and /CO; page 2 and field 13 are untouched. Index 5 is past the entries left,
  // so false comes back.
  ASSERT_TRUE(d.Form().DeleteField(0));
  EXPECT_EQ(d.Annots(1), "[20 0 R]");
  EXPECT_EQ(d.Annots(2), "[13 0 R]");
  EXPECT_EQ(Entry(d.Object(4), "Fields"), "[13 0 R]");
  EXPECT_EQ(Entry(d.Object(4), "CO"), "[13 0 R]");
  EXPECT_FALSE(d.Form().DeleteField(5));
}

TEST(FieldEditTest, MoveToPageAndTabOrder) {
  TDoc d(StructureForm());
  TPDFForm& form = d.Form();
  const int32_t other = form.FindTitle("other");
  ASSERT_GE(other, 0);
  // Page 7 does not exist, so MoveToPage refuses and page 2 keeps its widget. A move appends the
  // widget to the new page's /Annots, removes it from the old page and rewrites /P to the new
  // page's object, here 3 0 R for page 1.
  EXPECT_FALSE(form.MoveToPage(*form.FieldAt(other), 7, form.TreeSelector()));
  EXPECT_EQ(d.Annots(2), "[13 0 R]");
  ASSERT_TRUE(form.MoveToPage(*form.FieldAt(other), 1, form.TreeSelector()));
  EXPECT_EQ(d.Annots(1), "[11 0 R 20 0 R 12 0 R 13 0 R]");
  EXPECT_EQ(d.Annots(2), "[]");
  EXPECT_EQ(Entry(d.Object(13), "P"), "3 0 R");

  // The field with kids moves both widgets.
  ASSERT_TRUE(form.MoveToPage(*form.FieldAt(0), 2, form.TreeSelector()));
  EXPECT_EQ(d.Annots(1), "[20 0 R 13 0 R]");
  EXPECT_EQ(d.Annots(2), "[11 0 R 12 0 R]");
  EXPECT_EQ(Entry(d.Object(12), "P"), "101 0 R");

  TPDFField& moved = *form.FieldAt(other);
  EXPECT_FALSE(form.MoveInTabOrder(moved, 3));
  ASSERT_TRUE(form.MoveInTabOrder(moved, 1));
  // MoveInTabOrder reorders the page's /Annots. Position 1 puts 13 ahead of annotation 20, while
  // position 3 lies past the page's two entries and is refused.
  EXPECT_EQ(d.Annots(1), "[13 0 R 20 0 R]");
}

}  // namespace
