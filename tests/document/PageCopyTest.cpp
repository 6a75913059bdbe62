// Page lists, copying pages between documents (inherited attributes, references to pages left
// behind, both forms kept, dense numbering, long reference chains) and capturing a page as a
// form XObject.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PdfFixture.h"
#include "uPDFDocument.h"
#include "uPDFPageCapture.h"
#include "uPDFPageCopy.h"
#include "uPDFPageList.h"

using namespace tessoran;

namespace {

using fixture::TObject;

// Builds a classic file from the objects and loads it; a failed load is reported through EXPECT,
// and the document is still returned.
std::unique_ptr<TPDFDocument> Load(const std::vector<TObject>& objects) {
  auto doc = std::make_unique<TPDFDocument>();
  EXPECT_TRUE(doc->LoadFromString(fixture::Classic(objects).Bytes));
  return doc;
}

// A document saved and loaded again: what a reader of the written file sees.
std::unique_ptr<TPDFDocument> RoundTrip(TPDFDocument& doc) {
  // Writing and reading again checks the copy as a reader of the file sees it, not only the
  // in-memory objects.
  auto again = std::make_unique<TPDFDocument>();
  EXPECT_TRUE(again->LoadFromString(doc.SaveToString()));
  return again;
}

// Joins ranges with commas, writing a range of one page as a single number: {2,4} and {7,7} give
// "2-4,7".
std::string Ranges(const std::vector<TPDFPageRange>& ranges) {
  std::string out;
  for (const TPDFPageRange& r : ranges) {
    if (!out.empty()) out += ",";
    out += r.First == r.Last ? std::to_string(r.First) : std::to_string(r.First) + "-" + std::to_string(r.Last);
  }
  return out;
}

// Sets /Length to the data's size and places any extra entries, such as " /Filter /DCTDecode",
// before the dictionary closes.
std::string Stream(const std::string& data, const std::string& extra = "") {
  return "<< /Length " + std::to_string(data.size()) + extra + " >>\nstream\n" + data + "\nendstream";
}

// Catalog 1, root 2 (resources and media box) holding node 3 (media box) with pages 4 and 5,
// and page 6 directly; contents 7, 8, 9; font 10.
std::vector<TObject> Source() {
  // Pages 4 and 5 inherit the 300 by 400 box and Rotate 90 from node 3. Page 6 has its own 100 by
  // 100 box. All three pages inherit the font resources from root 2.
  return {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
          {2,
           "<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 3 /MediaBox [0 0 500 700] /Resources << /Font << /F1 10 0 R >> "
           ">> >>"},
          {3, "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R] /Count 2 /MediaBox [0 0 300 400] /Rotate 90 >>"},
          {4, "<< /Type /Page /Parent 3 0 R /Contents 7 0 R >>"},
          {5, "<< /Type /Page /Parent 3 0 R /Contents 8 0 R >>"},
          {6, "<< /Type /Page /Parent 2 0 R /Contents 9 0 R /MediaBox [0 0 100 100] >>"},
          {7, Stream("BT /F1 12 Tf (one) Tj ET")},
          {8, Stream("BT /F1 12 Tf (two) Tj ET")},
          {9, Stream("BT /F1 12 Tf (three) Tj ET")},
          {10, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}};
}

// A new document already has one page, so copied pages start at page 2 of the target.
std::unique_ptr<TPDFDocument> Blank() {
  auto doc = std::make_unique<TPDFDocument>();
  doc->InitNewDocument();
  return doc;
}

TPDFDictionary* PageOf(TPDFDocument& doc, int n) { return doc.PageTree().FindPage(n); }

std::string ContentOf(TPDFDictionary* page) {
  TPDFStream* s = page->GetStream("Contents");
  return s ? s->DecodedData() : std::string("<none>");
}

}  // namespace

TEST(PageListTest, Grammar) {
  struct TCase {
    const char* Text;
    int32_t Count;
    const char* Listed;
  };
  // Each case gives the input text, the document's page count and the expected ranges after
  // parsing and clipping to that count.
  const TCase cases[] = {
      {"1-3,5", 6, "1-3,5"},
      {"-4", 6, "1-4"},
      {"3-1", 6, "3"},
      {"2,2", 6, "2,2"},
      {"7-", 9, "7"},
      {"2-4,3-6", 9, "2-4,3-6"},  // 2, 3, 4, then 3, 4, 5, 6
      {"1-3,7,9-", 12, "1-3,7,9"},
      {"", 6, ""},
      {"abc", 6, ""},
      {"0,0-0", 6, ""},
      {"1 2", 20, "12"},  // other characters are dropped first
      {"p. 2 - 3", 6, "2-3"},
      {"9", 6, ""},                                // beyond the last page
      {"5-10", 6, "5-6"},                          // cut at the last page
      {"1-99999999999999999999999999", 4, "1-4"},  // no overflow, no billions of numbers
      {"99999999999999999999999,2", 4, "2"},
      {"1--3", 6, "1,3"},  // "-" reads the next token as its number
      {"8-2,3", 9, "8,3"},
      {"1,2,3,5", 6, "1-3,5"},
  };
  for (const TCase& c : cases) EXPECT_EQ(Ranges(ParsePageList(c.Text, c.Count)), c.Listed) << c.Text;
  // Overlapping ranges are counted in full: 2-4 gives 3 pages and 3-6 gives 4, which makes 7.
  EXPECT_EQ(ListedPageCount(ParsePageList("2-4,3-6", 9)), 7);
}

TEST(PageListTest, ManyRangesStayRanges) {
  std::string text;
  // Each range is clipped to 1-3, and the parsed list holds 20000 ranges rather than a number for
  // every page.
  for (int i = 0; i < 20000; ++i) text += "1-1000000000,";
  const std::vector<TPDFPageRange> ranges = ParsePageList(text, 3);
  EXPECT_EQ(ranges.size(), 20000u);
  // 20000 ranges of 3 pages each give 60000 listed pages.
  EXPECT_EQ(ListedPageCount(ranges), 60000);
}

TEST(PageCopyTest, CopiedPagesKeepInheritedAttributes) {
  auto source = Load(Source());
  auto target = Blank();
  TPDFPageCopy copy(*target, *source);
  // The list order "2,3,1" sets the order of the target's pages 2 to 4 after the blank first page.
  ASSERT_TRUE(copy.Copy(ParsePageList("2,3,1", 3))) << copy.Error();
  EXPECT_EQ(copy.PagesCopied(), 3);
  auto saved = RoundTrip(*target);
  ASSERT_EQ(saved->PageTree().Count(), 4);  // the blank page stays first
  TPDFDictionary* two = PageOf(*saved, 2);
  EXPECT_EQ(ContentOf(two), "BT /F1 12 Tf (two) Tj ET");
  // The inherited box is written onto the copy, because the copy no longer sits under node 3.
  EXPECT_EQ(two->GetValue("MediaBox", true)->ToText(), "[ 0 0 300 400 ]");
  EXPECT_EQ(two->GetInteger("Rotate", 0), 90);
  TPDFDictionary* fonts = two->GetDictionary("Resources")->GetDictionary("Font");
  ASSERT_NE(fonts, nullptr);
  EXPECT_EQ(fonts->GetDictionary("F1")->GetText("BaseFont"), "Helvetica");
  TPDFDictionary* three = PageOf(*saved, 3);
  EXPECT_EQ(three->GetValue("MediaBox", true)->ToText(), "[ 0 0 100 100 ]");
  // Source page 3 (object 6) lies outside node 3, so it gets no rotation.
  EXPECT_EQ(three->GetInteger("Rotate", 0), 0);
  EXPECT_EQ(ContentOf(PageOf(*saved, 4)), "BT /F1 12 Tf (one) Tj ET");
  // One font object for all three pages.
  EXPECT_EQ(fonts->GetValue("F1", false)->ToText(),
            PageOf(*saved, 4)->GetDictionary("Resources")->GetDictionary("Font")->GetValue("F1", false)->ToText());
  // The source is as it was.
  EXPECT_EQ(source->PageTree().Count(), 3);
  EXPECT_EQ(ContentOf(PageOf(*source, 1)), "BT /F1 12 Tf (one) Tj ET");
}

TEST(PageCopyTest, ReferencesToPagesLeftBehindBecomeNull) {
  std::vector<TObject> objects = Source();
  // Page 4 links to page 6 (not copied) and to page 5 (copied); a GoTo action to page 6.
  objects[3].Body = "<< /Type /Page /Parent 3 0 R /Contents 7 0 R /Annots [11 0 R 12 0 R 13 0 R] >>";
  objects.push_back({11, "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /Dest [6 0 R /Fit] /P 4 0 R >>"});
  objects.push_back({12, "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /Dest [5 0 R /Fit] >>"});
  objects.push_back({13, "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /A << /S /GoTo /D [6 0 R /Fit] >> >>"});
  auto source = Load(objects);
  auto target = Blank();
  TPDFPageCopy copy(*target, *source);
  ASSERT_TRUE(copy.Copy(ParsePageList("1-2", 3))) << copy.Error();
  auto saved = RoundTrip(*target);
  ASSERT_EQ(saved->PageTree().Count(), 3);
  TPDFDictionary* first = PageOf(*saved, 2);
  TPDFDictionary* second = PageOf(*saved, 3);
  TPDFArray* annots = first->GetArray("Annots");
  ASSERT_NE(annots, nullptr);
  ASSERT_EQ(annots->Count(), 3);
  // Annotation 11 pointed at page 6, which was not copied: its /Dest is removed, and its /P now
  // names the copied page.
  TPDFDictionary* gone = annots->ItemResolved(0)->AsDictionary();
  EXPECT_FALSE(gone->Contains("Dest"));
  EXPECT_EQ(gone->GetDictionary("P"), first);
  TPDFDictionary* kept = annots->ItemResolved(1)->AsDictionary();
  ASSERT_NE(kept->GetArray("Dest"), nullptr);
  // Annotation 12 pointed at page 5, which was copied, so its destination now resolves to that
  // copy.
  EXPECT_EQ(kept->GetArray("Dest")->ItemResolved(0), second);
  // The GoTo action naming page 6 is removed from annotation 13.
  EXPECT_FALSE(annots->ItemResolved(2)->AsDictionary()->Contains("A"));
  // Nothing of the source's tree came along: catalog, two nodes of the target, 3 pages and
  // their blank page's stream, the information dictionary, 3 annotations, 2 content streams
  // and 1 font.
  EXPECT_LE(saved->HighestObjectNumber(), 16);
}

TEST(PageCopyTest, NumbersAreDenseAndLongChainsNeedNoStack) {
  std::vector<TObject> objects = {
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
      {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Huge 300000 0 R /Chain 10 0 R >>"},
      {300000, "(far away)"}};
  // Object 10 starts a chain of 20000 nested references, each array naming the next object, with
  // the last holding "(end)".
  const int kChain = 20000;
  for (int i = 0; i < kChain; ++i)
    objects.push_back({10 + i, i + 1 < kChain ? "[" + std::to_string(11 + i) + " 0 R]" : "(end)"});
  auto source = Load(objects);
  auto target = Blank();
  TPDFPageCopy copy(*target, *source);
  ASSERT_TRUE(copy.CopyAll()) << copy.Error();
  // The copy renumbers densely: object 300000 and the chain land below 20020 in the target.
  EXPECT_LT(target->HighestObjectNumber(), kChain + 20);
  auto saved = RoundTrip(*target);
  TPDFDictionary* page = PageOf(*saved, 2);
  // The far object's value arrives intact under its new number.
  EXPECT_EQ(page->GetValue("Huge", true)->ToText(), "(far away)");
}

TEST(PageCopyTest, PageListedTwiceSharesContentAndKeepsAnnotationsOnce) {
  std::vector<TObject> objects = Source();
  objects[5].Body = "<< /Type /Page /Parent 2 0 R /Contents 9 0 R /MediaBox [0 0 100 100] /Annots [11 0 R] >>";
  objects.push_back({11, "<< /Type /Annot /Subtype /Text /Rect [0 0 10 10] >>"});
  auto source = Load(objects);
  auto target = Blank();
  TPDFPageCopy copy(*target, *source);
  // The same source page is listed twice and becomes two distinct page objects.
  ASSERT_TRUE(copy.Copy(ParsePageList("3,3", 3))) << copy.Error();
  auto saved = RoundTrip(*target);
  ASSERT_EQ(saved->PageTree().Count(), 3);
  TPDFDictionary* a = PageOf(*saved, 2);
  TPDFDictionary* b = PageOf(*saved, 3);
  EXPECT_NE(a, b);
  // Both copies refer to the same contents object.
  EXPECT_EQ(a->GetValue("Contents", false)->ToText(), b->GetValue("Contents", false)->ToText());
  EXPECT_TRUE(a->Contains("Annots"));
  // Only the first copy keeps the annotations, so one annotation object is not shown on two pages.
  EXPECT_FALSE(b->Contains("Annots"));
}

TEST(PageCopyTest, RefusalsLeaveTheTargetUnchanged) {
  auto noPages = Load({{1, "<< /Type /Catalog >>"}});
  auto emptyTree = Load({{1, "<< /Type /Catalog /Pages 2 0 R >>"}, {2, "<< /Type /Pages /Kids [] /Count 0 >>"}});
  auto source = Load(Source());
  struct TCase {
    TPDFDocument* Source;
    const char* List;
  };
  // A catalog without /Pages, an empty tree, a list beyond the 3 pages and an empty list must all
  // be refused.
  const TCase cases[] = {{noPages.get(), "1"}, {emptyTree.get(), "1"}, {source.get(), "7,9"}, {source.get(), ""}};
  for (const TCase& c : cases) {
    auto target = Blank();
    const int32_t highest = target->HighestObjectNumber();
    TPDFPageCopy copy(*target, *c.Source);
    const int32_t count = c.Source->PageTree().Count();
    // A source without pages cannot be given a page list, so CopyAll is tried for it instead.
    EXPECT_FALSE(count > 0 ? copy.Copy(ParsePageList(c.List, count)) : copy.CopyAll()) << c.List;
    EXPECT_FALSE(copy.Error().empty());
    // A refusal adds no objects and no pages to the target.
    EXPECT_EQ(target->HighestObjectNumber(), highest);
    EXPECT_EQ(target->PageTree().Count(), 1);
  }
}

TEST(PageCopyTest, BothFormsSurviveAndClashingNamesGetASuffix) {
  auto form = [](const std::string& value, const std::string& extra) {
    return std::vector<TObject>{
        {1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R" + extra + "] /DA (/Helv 0 Tf 0 g) >> >>"},
        {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 200 200] >>"},
        {3, "<< /Type /Page /Parent 2 0 R /Annots [4 0 R] >>"},
        {4, "<< /FT /Tx /T (name) /V (" + value + ") /Subtype /Widget /Rect [0 0 50 20] /P 3 0 R >>"},
        {5, "<< /FT /Tx /T (other) /V (x) /Subtype /Widget /Rect [0 30 50 50] /P 3 0 R >>"},
        {6, "<< /FT /Tx /T <FEFF006E0061006D0065> /V (wide) >>"}};
  };
  auto target = Load(form("A", ""));
  auto first = Load(form("B", " 5 0 R"));
  auto second = Load(form("C", " 6 0 R"));
  // Both sources are merged into the target, in turn, with their forms.
  for (TPDFDocument* source : {first.get(), second.get()}) {
    TPDFPageCopy copy(*target, *source);
    ASSERT_TRUE(copy.CopyAll()) << copy.Error();
  }
  auto saved = RoundTrip(*target);
  TPDFArray* fields = saved->GetCatalog()->GetDictionary("AcroForm")->GetArray("Fields");
  ASSERT_NE(fields, nullptr);
  std::vector<std::string> names;
  for (int i = 0; i < fields->Count(); ++i) {
    TPDFDictionary* f = fields->ItemResolved(i)->AsDictionary();
    names.push_back(f->GetText("T") + "=" + f->GetText("V"));
  }
  // Each clashing "name" gets the next free suffix in copy order, and "other" stays as it is
  // because it is unique. The two-byte name gets its "_4" suffix in the same two-byte form.
  const std::vector<std::string> expected = {"name=A", "name_2=B", "other=x", "name_3=C",
                                             std::string("\xFE\xFF\0n\0a\0m\0e\0_\0"
                                                         "4",
                                                         14) +
                                                 "=wide"};
  EXPECT_EQ(names, expected);
  EXPECT_EQ(saved->PageTree().Count(), 3);
}

TEST(PageCopyTest, FormOfASourceGoesIntoATargetWithoutOne) {
  std::vector<TObject> objects = Source();
  // The source's form carries NeedAppearances, which must reach the target along with the field.
  objects[0].Body = "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [11 0 R] /NeedAppearances true >> >>";
  objects.push_back({11, "<< /FT /Tx /T (only) /V (v) >>"});
  auto source = Load(objects);
  auto target = Blank();
  TPDFPageCopy copy(*target, *source);
  ASSERT_TRUE(copy.Copy(ParsePageList("1", 3))) << copy.Error();
  auto saved = RoundTrip(*target);
  TPDFDictionary* acroForm = saved->GetCatalog()->GetDictionary("AcroForm");
  ASSERT_NE(acroForm, nullptr);
  EXPECT_EQ(acroForm->GetArray("Fields")->ItemResolved(0)->AsDictionary()->GetText("T"), "only");
  EXPECT_EQ(acroForm->GetValue("NeedAppearances", true)->ToText(), "true");
}

TEST(PageCaptureTest, CapturesWithEffectiveResourcesAndWrapsTheContent) {
  std::vector<TObject> objects = Source();
  // Page 5 shows the stream of page 4 as well: it must not be emptied.
  objects[4].Body = "<< /Type /Page /Parent 3 0 R /Contents [8 0 R 7 0 R] >>";
  auto doc = Load(objects);
  doc->PageTree().SelectPage(1);
  TPDFCapturedPage captured;
  std::string why;
  ASSERT_TRUE(CaptureCurrentPage(*doc, kCaptureMediaBox, captured, &why)) << why;
  // The 300 by 400 size comes from the box the page inherits from node 3.
  EXPECT_EQ(captured.Width, 300);
  EXPECT_EQ(captured.Height, 400);
  EXPECT_EQ(captured.ResourceName.rfind("KavoXO", 0), 0u);
  // The resource name starts with the checked prefix and is 14 characters long.
  EXPECT_EQ(captured.ResourceName.size(), 14u);
  TPDFStream* form = doc->FindObject(captured.ObjNum, captured.GenNum)->GetValue()->AsStream();
  ASSERT_NE(form, nullptr);
  // The page content is wrapped in q and Q, so graphics state changes made by the page do not leak
  // into what follows the form.
  EXPECT_EQ(form->DecodedData(), "q\nBT /F1 12 Tf (one) Tj ET\nQ\n");
  EXPECT_EQ(form->Dict->GetText("Subtype"), "Form");
  EXPECT_EQ(form->Dict->GetValue("BBox", true)->ToText(), "[ 0 0 300 400 ]");
  // The grandparent's resources.
  EXPECT_EQ(form->Dict->GetDictionary("Resources")->GetDictionary("Font")->GetDictionary("F1")->GetText("BaseFont"),
            "Helvetica");
  // Stream 7 is shown by page 5 as well.
  EXPECT_EQ(doc->FindObject(7, 0)->GetValue()->AsStream()->DecodedData(), "BT /F1 12 Tf (one) Tj ET");
  // A page whose streams nobody shares is emptied.
  doc->PageTree().SelectPage(3);
  // Page 3 has no crop box of its own, and the capture is 100 wide, the width of its media box.
  ASSERT_TRUE(CaptureCurrentPage(*doc, kCaptureCropBox, captured, &why)) << why;
  EXPECT_EQ(captured.Width, 100);
  // Stream 9 is shown only by page 3, so it is emptied after capture.
  EXPECT_EQ(doc->FindObject(9, 0)->GetValue()->AsStream()->Data, "");
}

TEST(PageCaptureTest, RefusedCapturesKeepTheContent) {
  const std::vector<TObject> noBox = {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                                      {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                                      {3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /MediaBox [0 0 a 10] >>"},
                                      {4, Stream("0 0 m 5 5 l S")}};
  std::vector<TObject> undecodable = noBox;
  // The second case has a valid box but stream data that claims a filter it cannot be decoded
  // with.
  undecodable[2].Body = "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /MediaBox [0 0 10 10] >>";
  undecodable[3].Body = Stream("xxxx", " /Filter /DCTDecode");
  for (const auto& objects : {noBox, undecodable}) {
    auto doc = Load(objects);
    const int32_t highest = doc->HighestObjectNumber();
    TPDFCapturedPage captured;
    std::string why;
    EXPECT_FALSE(CaptureCurrentPage(*doc, kCaptureMediaBox, captured, &why));
    EXPECT_FALSE(why.empty());
    // A refused capture adds no objects and leaves stream 4's data in place.
    EXPECT_EQ(doc->HighestObjectNumber(), highest);
    EXPECT_FALSE(doc->FindObject(4, 0)->GetValue()->AsStream()->Data.empty());
  }
}
