// The field list: which nodes of the field tree become entries and in which order, their types
// and titles, hostile trees (loops, shared nodes, deep chains), finding and removing entries,
// and how the document finds, creates and rebuilds its form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormFixture.h"
#include "uPDFDocument.h"
#include "uPDFForm.h"
#include "uPDFPageTree.h"

namespace {

using formfixture::TFormSpec;

// Loads the recipe's document; Form stays null when LoadForm fails.
struct TLoaded {
  TPDFDocument Doc;
  TPDFForm* Form = nullptr;
  explicit TLoaded(const TFormSpec& recipe) {
    EXPECT_TRUE(Doc.LoadFromString(formfixture::Build(recipe)));
    if (Doc.LoadForm()) Form = Doc.Form();
  }
};

// "num:full title:type" per entry, in list order.
std::string Listing(TPDFForm* form) {
  std::string out;
  for (int32_t i = 0; form && i < form->Count(); ++i) {
    TPDFField* f = form->FieldAt(i);
    if (!out.empty()) out += " ";
    // Each entry is its reference number, full title and numeric field type, e.g. "11:a.b:1".
    out += std::to_string(f->Ref()->RefNum) + ":" + f->FullTitle() + ":" + std::to_string(f->FieldType());
  }
  return out;
}

struct TListCase {
  const char* Label;
  const char* Fields;
  std::vector<fixture::TObject> Objects;
  const char* Expected;
};

TEST(FormTest, EntriesTypesAndTitles) {
  // Types seen in these cases: /Tx 1, /Ch 5, /Sig 6, radio 4, push 2, check 3, anything else 0.
  // Kids follow their parent, and untitled widgets get the parent's title with a trailing dot.
  // Radio kids are no entries, and a button with kids and no flags counts as a radio group. The
  // push flag wins over the radio flag, and 98304 holds both. A /FT string is not read, and
  // neither is an /Ff given by reference, so field 14 is a check box.
  const TListCase cases[] = {
      {"kids come right after their parent",
       "[10 0 R 13 0 R]",
       {{10, "<< /T (a) /FT /Tx /Kids [11 0 R 12 0 R] >>"},
        {11, "<< /T (b) /Parent 10 0 R >>"},
        {12, "<< /T (c) /Parent 10 0 R >>"},
        {13, "<< /T (d) /FT /Ch >>"}},
       "10:a:1 11:a.b:1 12:a.c:1 13:d:5"},
      {"text field with two untitled widgets",
       "[10 0 R]",
       {{10, "<< /T (Name) /FT /Tx /Kids [11 0 R 12 0 R] >>"},
        {11, "<< /Subtype /Widget /Parent 10 0 R /Rect [0 0 10 10] >>"},
        {12, "<< /Subtype /Widget /Parent 10 0 R /Rect [0 20 10 30] >>"}},
       "10:Name:1 11:Name.:1 12:Name.:1"},
      {"radio group widgets are no entries",
       "[10 0 R]",
       {{10, "<< /T (r) /FT /Btn /Ff 49152 /Kids [11 0 R 12 0 R 13 0 R] >>"},
        {11, "<< /Parent 10 0 R >>"},
        {12, "<< /Parent 10 0 R >>"},
        {13, "<< /Parent 10 0 R >>"}},
       "10:r:4"},
      {"button with kids and no flags is a radio group",
       "[10 0 R]",
       {{10, "<< /T (c) /FT /Btn /Kids [11 0 R] >>"}, {11, "<< /Parent 10 0 R >>"}},
       "10:c:4"},
      {"button kinds",
       "[10 0 R 11 0 R 12 0 R 13 0 R]",
       {{10, "<< /T (check) /FT /Btn >>"},
        {11, "<< /T (push) /FT /Btn /Ff 65536 >>"},
        {12, "<< /T (push wins) /FT /Btn /Ff 98304 >>"},
        {13, "<< /T (radio) /FT /Btn /Ff 32768 >>"}},
       "10:check:3 11:push:2 12:push wins:2 13:radio:4"},
      {"other field types",
       "[10 0 R 11 0 R 12 0 R 13 0 R 14 0 R]",
       {{10, "<< /T (sig) /FT /Sig >>"},
        {11, "<< /T (odd) /FT /Xyz >>"},
        {12, "<< /T (none) >>"},
        {13, "<< /T (string type) /FT (Tx) >>"},
        {14, "<< /T (flags by reference) /FT /Btn /Ff 15 0 R >>"},
        {15, "65536"}},
       "10:sig:6 11:odd:0 12:none:0 13:string type:0 14:flags by reference:3"},
      {"kid without its own type inherits",
       "[10 0 R]",
       {{10, "<< /T (p) /FT /Tx /Kids [11 0 R] >>"}, {11, "<< /T (k) /Parent 10 0 R >>"}},
       "10:p:1 11:p.k:1"},
      {"untitled parent keeps the dot",
       "[10 0 R]",
       {{10, "<< /Kids [11 0 R] >>"}, {11, "<< /T (b) /FT /Tx /Parent 10 0 R >>"}},
       "10::0 11:.b:1"},
      {"items that are not references are skipped",
       "[10 0 R << /T (direct) >> 99 0 R 11 0 R]",
       {{10, "<< /T (a) /FT /Tx /Kids [(x) 12 0 R 98 0 R] >>"},
        {11, "[1 2 3]"},
        {12, "<< /T (k) /Parent 10 0 R >>"}},
       "10:a:1 12:a.k:1"},
      {"kids given by reference",
       "[10 0 R]",
       {{10, "<< /T (a) /FT /Tx /Kids 11 0 R >>"}, {11, "[12 0 R]"}, {12, "<< /T (k) >>"}},
       "10:a:1 12:a.k:0"},
      {"fields given by reference",
       "11 0 R",
       {{10, "<< /T (a) /FT /Tx >>"}, {11, "[10 0 R]"}},
       "10:a:1"},
      {"a reference listed twice is entered once",
       "[10 0 R 10 0 R 11 0 R]",
       {{10, "<< /T (a) /FT /Tx /Kids [11 0 R] >>"}, {11, "<< /T (k) /Parent 10 0 R >>"}},
       "10:a:1 11:a.k:1"},
      {"kids that loop back end",
       "[10 0 R]",
       {{10, "<< /T (a) /Kids [11 0 R] >>"}, {11, "<< /T (b) /Kids [10 0 R 11 0 R] /Parent 10 0 R >>"}},
       "10:a:0 11:a.b:0"},
      {"parent chain that loops",
       "[10 0 R]",
       {{10, "<< /T (a) /Parent 11 0 R >>"}, {11, "<< /Parent 10 0 R >>"}},
       "10:a:0"},
      {"fields not an array", "(none)", {}, ""},
  };
  // In the later cases, non-reference items, missing objects and non-dictionaries in /Fields or
  // /Kids are skipped. /Kids and /Fields given by reference are followed, and a repeated reference
  // is entered once. Kid loops and /Parent loops end, and a /Fields that is no array still gives a
  // form, one with no entries. Kid 12, reached through a referenced /Kids, has no /Parent: it
  // takes its title from the tree but gets no type.
  for (const TListCase& c : cases) {
    TFormSpec recipe;
    recipe.Fields = c.Fields;
    recipe.Objects = c.Objects;
    TLoaded loaded(recipe);
    ASSERT_NE(loaded.Form, nullptr) << c.Label;
    EXPECT_EQ(Listing(loaded.Form), c.Expected) << c.Label;
  }
}

TEST(FormTest, DeepTreesStopAtTheDepthLimit) {
  // 400 nested fields, each the only kid of the one before, with /FT only on the top one.
  constexpr int kLevels = 400;
  TFormSpec recipe;
  for (int i = 0; i < kLevels; ++i) {
    std::string body = "<< /T (n) /Kids [" + std::to_string(11 + i) + " 0 R]";
    if (i == 0) body += " /FT /Tx";
    // Object 10 + i names 9 + i, the object just above it, as /Parent.
    if (i > 0) body += " /Parent " + std::to_string(9 + i) + " 0 R";
    recipe.Objects.push_back({10 + i, body + " >>"});
  }
  TLoaded loaded(recipe);
  ASSERT_NE(loaded.Form, nullptr);
  // Only kMaxFieldDepth levels become entries.
  ASSERT_EQ(loaded.Form->Count(), TPDFField::kMaxFieldDepth);
  TPDFField* deepest = loaded.Form->FieldAt(loaded.Form->Count() - 1);
  // The deepest entry still reaches the type at the top of its /Parent chain.
  EXPECT_EQ(deepest->FieldType(), kFieldText);
  // The full title is kMaxFieldDepth "n" titles joined by dots, so 2 * depth - 1 characters.
  EXPECT_EQ(deepest->FullTitle().size(), static_cast<size_t>(2 * TPDFField::kMaxFieldDepth - 1));
}

TEST(FormTest, RecordReadsTitleAndRectangle) {
  TFormSpec recipe;
  recipe.Fields = "[10 0 R 11 0 R 12 0 R 13 0 R]";
  // Field 10's /T is a hex string starting with a UTF-16 byte-order mark, and its /Rect corners
  // are given high to low.
  recipe.Objects = {{10, "<< /T <FEFF00410042> /Rect [100 200 50 180] >>"},
                  {11, "<< /T (\\200x) /Rect [1 2 (a)] >>"},
                  {12, "<< /T /Name /Rect 14 0 R >>"},
                  {13, "<< /T 15 0 R >>"},
                  {14, "[1 2 3 4]"},
                  {15, "(indirect)"}};
  TLoaded loaded(recipe);
  ASSERT_EQ(loaded.Form->Count(), 4);
  TPDFField* f = loaded.Form->FieldAt(0);
  EXPECT_EQ(f->PartialTitle, "AB");
  // Left is the first x, Width is x2 - x1 = 50 - 100, Height is y2 - y1 = 180 - 200, and Top is
  // the fourth number; the corners are not put in order.
  EXPECT_DOUBLE_EQ(f->Left, 100);
  EXPECT_DOUBLE_EQ(f->Width, -50);
  EXPECT_DOUBLE_EQ(f->Height, -20);
  EXPECT_DOUBLE_EQ(f->Top, 180);
  f = loaded.Form->FieldAt(1);
  EXPECT_EQ(f->PartialTitle, "\x95x");  // PDFDocEncoding bullet
  // The /Rect here is short and holds a string; numbers missing or not numeric count as 0, so
  // Width is 0 - 1 and Top is 0.
  EXPECT_DOUBLE_EQ(f->Left, 1);
  EXPECT_DOUBLE_EQ(f->Width, -1);
  EXPECT_DOUBLE_EQ(f->Top, 0);
  f = loaded.Form->FieldAt(2);
  // A name or a reference given as /T yields an empty title.
  EXPECT_EQ(f->PartialTitle, "");
  EXPECT_DOUBLE_EQ(f->Width, 0);  // a /Rect by reference is not read
  EXPECT_EQ(loaded.Form->FieldAt(3)->PartialTitle, "");
}

TEST(FormTest, FindingEntries) {
  TFormSpec recipe;
  recipe.Fields = "[10 0 R 12 0 R]";
  recipe.Objects = {{10, "<< /T (a) /FT /Tx /Kids [11 0 R] >>"},
                  {11, "<< /T (b) /Parent 10 0 R >>"},
                  {12, "<< /T (a) /FT /Tx >>"}};
  TLoaded loaded(recipe);
  TPDFForm* form = loaded.Form;
  // Entries: 0 is field 10 (a), 1 is its kid 11 (a.b), 2 is field 12 (a). FindTitle matches whole
  // full titles, is case-sensitive, and returns the first match.
  EXPECT_EQ(form->FindTitle("a"), 0);
  EXPECT_EQ(form->FindTitle("a.b"), 1);
  EXPECT_EQ(form->FindTitle("A"), -1);
  EXPECT_EQ(form->FindTitle("b"), -1);
  EXPECT_EQ(form->FindTitle(""), -1);
  TPDFStructure& pool = loaded.Doc.Parser();
  // FindByRef needs a reference object whose number and generation both match; entry 2 is field
  // 12.
  EXPECT_EQ(form->FindByRef(pool.NewReference(12, 0)), form->FieldAt(2));
  EXPECT_EQ(form->FindByRef(pool.NewReference(12, 1)), nullptr);
  EXPECT_EQ(form->FindByRef(pool.NewNumber(12)), nullptr);
  // Out-of-range positions give null.
  EXPECT_EQ(form->FieldAt(-1), nullptr);
  EXPECT_EQ(form->FieldAt(3), nullptr);
  EXPECT_EQ(form->FindTitles("a"), (std::vector<int32_t>{0, 2}));
  EXPECT_TRUE(form->FindTitles("x").empty());
  // Titles found after changes to the list and to titles.
  form->FieldAt(0)->SetPartialTitle("x");
  EXPECT_EQ(form->FindTitle("x.b"), 1);
  EXPECT_EQ(form->FindTitles("a"), (std::vector<int32_t>{2}));
  form->RemoveAt(2);
  EXPECT_EQ(form->FindTitle("a"), -1);
  // A dictionary appended with entry 1 as parent and no /T gets the full title "x.b." at the end
  // of the list.
  form->Append(pool.NewDictionary(), pool.NewReference(20, 0), form->FieldAt(1));
  EXPECT_EQ(form->FindTitle("x.b."), 2);
}

TEST(FormTest, RemoveAtEmptiesTheFieldAndDropsItsReferences) {
  TFormSpec recipe;
  recipe.Fields = "[10 0 R 12 0 R]";
  // /CO names field 10 twice, behind field 12.
  recipe.AcroFormExtra = "/CO [12 0 R 10 0 R 10 0 R]";
  recipe.Objects = {{10, "<< /T (a) /FT /Tx /Kids [11 0 R] >>"},
                  {11, "<< /T (b) /Parent 10 0 R >>"},
                  {12, "<< /T (c) /FT /Tx >>"}};
  TLoaded loaded(recipe);
  TPDFForm* form = loaded.Form;
  TPDFDictionary* dict = form->FieldAt(0)->Dict;
  form->RemoveAt(0);
  // The removed field's dictionary is emptied in place.
  EXPECT_EQ(dict->Count(), 0);
  // Kid 11 moves up to position 0.
  ASSERT_EQ(form->Count(), 2);
  // The kid stays, and its title still reads through the removed parent's record.
  EXPECT_EQ(form->FieldAt(0)->FullTitle(), "a.b");
  // ToText writes arrays with spaces inside the brackets.
  EXPECT_EQ(form->FieldsArray->ToText(), "[ 12 0 R ]");
  EXPECT_EQ(form->CalcOrder->ToText(), "[ 12 0 R 10 0 R ]");
  // Positions out of range leave the list as it is.
  form->RemoveAt(5);
  form->RemoveAt(-1);
  EXPECT_EQ(form->Count(), 2);
}

TEST(FormTest, ReadingTheFormGivesItCalculationOrderAndResources) {
  TFormSpec recipe;
  recipe.Fields = "[]";
  TLoaded loaded(recipe);
  ASSERT_NE(loaded.Form, nullptr);
  // Loading adds an empty /CO and an empty /DR to a form dictionary that has neither, and keeps
  // pointers to them.
  EXPECT_EQ(loaded.Form->AcroForm->GetArray("CO")->Count(), 0);
  EXPECT_EQ(loaded.Form->AcroForm->GetDictionary("DR")->Count(), 0);
  EXPECT_NE(loaded.Form->CalcOrder, nullptr);
  EXPECT_NE(loaded.Form->DefaultResources, nullptr);

  // A /CO that is a number and a /DR that is an array are left in place, and the pointers stay
  // null.
  recipe.AcroFormExtra = "/CO 7 /DR [1]";
  TLoaded odd(recipe);
  EXPECT_EQ(odd.Form->CalcOrder, nullptr);
  EXPECT_EQ(odd.Form->DefaultResources, nullptr);
}

TEST(FormTest, NeedAppearances) {
  const struct {
    const char* Extra;
    const char* Text;
  } cases[] = {{"", ""}, {"/NeedAppearances true", "true"}, {"/NeedAppearances false", "false"}, {"/NeedAppearances 1", "1"}};
  for (const auto& c : cases) {
    TFormSpec recipe;
    recipe.Fields = "[]";
    recipe.AcroFormExtra = c.Extra;
    TLoaded loaded(recipe);
    EXPECT_EQ(loaded.Form->NeedAppearances(), c.Text) << c.Extra;
    loaded.Form->SetNeedAppearances(false);
    EXPECT_EQ(loaded.Form->NeedAppearances(), "false");
    // find equals rfind only when the key occurs at most once, so setting the flag replaces any
    // existing entry.
    EXPECT_EQ(loaded.Form->AcroForm->ToText().find("NeedAppearances"), loaded.Form->AcroForm->ToText().rfind("NeedAppearances"));
  }
}

TEST(FormTest, DocumentFindsCreatesAndRebuildsItsForm) {
  // /AcroForm given directly in the catalog, as most producers write it.
  TFormSpec direct;
  direct.CatalogAcroForm = "<< /Fields [10 0 R] >>";
  direct.Objects = {{10, "<< /T (a) /FT /Tx >>"}};
  TLoaded d(direct);
  ASSERT_NE(d.Form, nullptr);
  EXPECT_EQ(Listing(d.Form), "10:a:1");
  TFormSpec notDictionary;
  // An /AcroForm pointing at an array gives no form, and LoadForm then reports false.
  notDictionary.CatalogAcroForm = "10 0 R";
  notDictionary.Objects = {{10, "[4 0 R]"}};
  TLoaded nd(notDictionary);
  EXPECT_EQ(nd.Form, nullptr);
  EXPECT_FALSE(nd.Doc.LoadForm());

  // No form: the document is not searched again until CreateAcroForm.
  TFormSpec none;
  none.CatalogAcroForm = "";
  TLoaded n(none);
  EXPECT_EQ(n.Form, nullptr);
  // CreateAcroForm adds the form dictionary as an indirect object with an empty /Fields.
  n.Doc.CreateAcroForm();
  ASSERT_TRUE(n.Doc.LoadForm());
  EXPECT_EQ(n.Doc.Form()->Count(), 0);
  EXPECT_NE(n.Doc.Form()->FieldsArray, nullptr);
  const TPDFObject* entry = n.Doc.GetCatalog()->GetValue("AcroForm");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->Kind(), TPDFKind::IndRef);

  // An existing /AcroForm stays as it is.
  TLoaded direct2(direct);
  // With a direct /AcroForm already present, CreateAcroForm leaves it and its field alone.
  direct2.Doc.CreateAcroForm();
  ASSERT_TRUE(direct2.Doc.LoadForm());
  EXPECT_EQ(direct2.Doc.Form()->Count(), 1);
  EXPECT_EQ(direct2.Doc.GetCatalog()->GetValue("AcroForm")->Kind(), TPDFKind::Dictionary);

  // Rebuilding reads the tree again; a vanished /AcroForm leaves no form.
  TFormSpec recipe;
  recipe.Objects = {{10, "<< /T (a) /FT /Tx >>"}};
  TLoaded r(recipe);
  ASSERT_EQ(r.Form->Count(), 1);
  TPDFDictionary* added = r.Doc.Parser().NewDictionary();
  added->SetValue("T", r.Doc.Parser().NewString("b"));
  r.Form->FieldsArray->Add(r.Doc.AddObjectRef(added));
  // LoadForm keeps the list it already read, so the field added to /Fields is not seen until
  // ReloadForm.
  EXPECT_TRUE(r.Doc.LoadForm());
  EXPECT_EQ(r.Doc.Form()->Count(), 1);
  EXPECT_TRUE(r.Doc.ReloadForm());
  // The new field comes after field 10.
  EXPECT_EQ(Listing(r.Doc.Form()).substr(0, 7), "10:a:1 ");
  EXPECT_EQ(r.Doc.Form()->Count(), 2);
  r.Doc.GetCatalog()->DeleteKey("AcroForm");
  // With /AcroForm removed from the catalog, ReloadForm fails and drops the form.
  EXPECT_FALSE(r.Doc.ReloadForm());
  EXPECT_EQ(r.Doc.Form(), nullptr);

  // Every load looks for the form again.
  ASSERT_TRUE(n.Doc.LoadFromString(formfixture::Build(none)));
  // Loading a document with no form, into the object that held a created form, finds no form.
  EXPECT_FALSE(n.Doc.LoadForm());
  ASSERT_TRUE(n.Doc.LoadFromString(formfixture::Build(recipe)));
  ASSERT_TRUE(n.Doc.LoadForm());
  EXPECT_EQ(n.Doc.Form()->Count(), 1);
}

TEST(FormTest, KidRecords) {
  TFormSpec recipe;
  recipe.Objects = {{10, "<< /T (r) /FT /Btn /Ff 49152 /Kids [11 0 R (x) 99 0 R 12 0 R] >>"},
                  {11, "<< /Parent 10 0 R /Rect [0 0 10 10] >>"},
                  {12, "[]"}};
  TLoaded loaded(recipe);
  TPDFField* group = loaded.Form->FieldAt(0);
  // KidCount counts every item of /Kids, the string and the missing object included.
  EXPECT_EQ(group->KidCount(), 4);
  // Kids count from 1: position 1 is object 11.
  std::unique_ptr<TPDFField> kid = group->KidField(1);
  ASSERT_NE(kid, nullptr);
  // The record is made on request and is no entry: it has no parent record, yet it knows its form.
  EXPECT_TRUE(kid->IsTemporary);
  EXPECT_FALSE(kid->HasParent());
  EXPECT_EQ(kid->Form, loaded.Form);
  EXPECT_EQ(kid->Ref()->RefNum, 11);
  // The kid has no /FT and takes the group's radio type.
  EXPECT_EQ(kid->FieldType(), kFieldRadioButton);
  EXPECT_DOUBLE_EQ(kid->Width, 10);
  // Position 0 comes before the first kid, 2 is the string, 3 the missing object 99, 4 the array
  // 12, and 5 is past the end.
  for (int n : {0, 2, 3, 4, 5}) EXPECT_EQ(group->KidField(n), nullptr) << n;
}

TEST(FormTest, SetPartialTitle) {
  TFormSpec recipe;
  recipe.Fields = "[10 0 R 12 0 R]";
  // Field 10 and its untitled widget 11 share appearance 13; field 12 has a number as /T and an
  // empty /AP.
  recipe.Objects = {{10, "<< /T (a) /FT /Tx /Kids [11 0 R] /AP << /N 13 0 R >> >>"},
                  {11, "<< /Parent 10 0 R /AP << /N 13 0 R >> >>"},
                  {12, "<< /T 7 /FT /Ch /AP << >> >>"},
                  {13, "<< /Length 0 >>\nstream\n\nendstream"}};
  TLoaded loaded(recipe);
  TPDFField* a = loaded.Form->FieldAt(0);
  a->SetPartialTitle("z");
  EXPECT_EQ(a->Dict->GetText("T"), "z");
  // The kid's full title picks up the new parent title with its trailing dot.
  EXPECT_EQ(loaded.Form->FieldAt(1)->FullTitle(), "z.");
  // The change asked the viewer to draw the text field and its widget again.
  EXPECT_EQ(loaded.Form->NeedAppearances(), "true");
  // The widget's /AP is removed along with the field's.
  EXPECT_FALSE(a->Dict->Contains("AP"));
  EXPECT_FALSE(loaded.Form->FieldAt(1)->Dict->Contains("AP"));

  TPDFField* kid = loaded.Form->FieldAt(1);
  kid->SetPartialTitle("w");
  EXPECT_EQ(kid->Dict->GetText("T"), "w");
  EXPECT_EQ(kid->FullTitle(), "z.w");

  // A /T that is no string is left alone; a choice field is drawn again like a text field.
  TPDFField* c = loaded.Form->FieldAt(2);
  c->SetPartialTitle("q");
  // The number stays as /T and the record's title stays empty, but /AP is still removed.
  EXPECT_EQ(c->Dict->GetValue("T")->ToText(), "7");
  EXPECT_EQ(c->PartialTitle, "");
  EXPECT_FALSE(c->Dict->Contains("AP"));
}

TEST(FormTest, WidgetPagesFollowPageChanges) {
  TFormSpec recipe;
  recipe.Fields = "[10 0 R 11 0 R 12 0 R]";
  // Field 10 is on pages 1 and 3, field 11 on page 3, and field 12 on no page; page 2 has no
  // /Annots.
  recipe.PageAnnots = {"[10 0 R]", "", "[11 0 R 10 0 R]"};
  recipe.Objects = {{10, "<< /T (a) /FT /Tx >>"}, {11, "<< /T (b) /FT /Tx >>"}, {12, "<< /T (c) /FT /Tx >>"}};
  TLoaded loaded(recipe);
  TPDFForm* form = loaded.Form;
  TPDFPageTree& pages = loaded.Doc.PageTree();
  // SearchWidgetPage returns the first page, counted from 1, whose /Annots lists the field, or 0
  // when none does.
  auto pageOf = [&](int i) { return form->SearchWidgetPage(*form->FieldAt(i)); };
  EXPECT_EQ(pageOf(0), 1);
  EXPECT_EQ(pageOf(1), 3);
  EXPECT_EQ(pageOf(2), 0);
  // Page 3 moves to the front, giving the order old 3, old 1, old 2.
  pages.MovePage(3, 1);
  EXPECT_EQ(pageOf(0), 1);  // now listed on the new page 1 first
  EXPECT_EQ(pageOf(1), 1);
  // Two new pages come first, so old page 3 is now page 3 again.
  pages.InsertPages(1, 2, 612, 792);
  EXPECT_EQ(pageOf(1), 3);
  // Deleting page 3 removes old page 3. Field 11 is then on no page, and field 10 is found on old
  // page 1, now page 3.
  pages.DeletePages(3, 1);
  EXPECT_EQ(pageOf(1), 0);
  EXPECT_EQ(pageOf(0), 3);
  pages.SelectPage(1);
  // The widget goes on the selected page 1.
  pages.AddFieldWidget(loaded.Doc.Parser().NewReference(12, 0));
  EXPECT_EQ(pageOf(2), 1);
  pages.SelectPage(3);
  // Field 10's widgets are removed from page 3, the only page still listing it, which leaves the
  // field on no page.
  pages.RemoveFieldWidgets(loaded.Doc.Parser().NewReference(10, 0), nullptr);
  EXPECT_EQ(pageOf(0), 0);
}

}  // namespace
