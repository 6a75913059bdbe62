// The page tree: finding pages by /Count, the drawing stream a selected page gets, page size
// with inheritance, the structural operations and their /Count bookkeeping, and trees that
// are cyclic or inconsistent.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "PdfFixture.h"
#include "uPDFAnnots.h"
#include "uPDFDocument.h"

namespace {

using fixture::TObject;

// The fixture serializes the objects into file bytes before parsing. EXPECT_TRUE rather than
// ASSERT_TRUE means a failed load still returns the document, so the test goes on and fails at its
// own checks.
std::unique_ptr<TPDFDocument> Load(const std::vector<TObject>& objects) {
  auto doc = std::make_unique<TPDFDocument>();
  EXPECT_TRUE(doc->LoadFromString(fixture::Classic(objects).Bytes));
  return doc;
}

// Object numbers of pages 1..Count (0 where no page is found).
std::vector<int> PageOrder(TPDFDocument& doc) {
  std::vector<int> order;
  TPDFPageTree& tree = doc.PageTree();
  for (int n = 1; n <= tree.Count(); ++n) {
    TPDFDictionary* page = tree.FindPage(n);
    order.push_back(page ? page->ObjNum : 0);
  }
  return order;
}

// The object must exist: the result of FindObject is dereferenced without a check.
TPDFObject* Value(TPDFDocument& doc, int num) { return doc.FindObject(num, 0)->GetValue(); }
std::string Text(TPDFDocument& doc, int num) { return Value(doc, num)->ToText(); }
// It is used only to check that a key does not resolve to a dictionary, as with the root's /Kids
// array after an insert.
TPDFDictionary* Dict(TPDFDictionary* d, const char* key) { return d->GetDictionary(key); }

// Every node's /Count equals the pages below it, and every page's /Parent names the node
// whose /Kids hold it.
void ExpectConsistent(TPDFDictionary* node, int& pages, int depth = 0) {
  // The depth limit stops the recursion on a tree that holds itself. A failed ASSERT returns only
  // from this call.
  ASSERT_LT(depth, 20);
  int below = 0;
  TPDFArray* kids = node->GetArray("Kids");
  ASSERT_NE(kids, nullptr);
  for (int i = 0; i < kids->Count(); ++i) {
    // Each kid must resolve to a dictionary. A null, a number or a dangling reference stops this
    // level.
    TPDFDictionary* kid = kids->ItemResolved(i)->AsDictionary();
    ASSERT_NE(kid, nullptr);
    // The check compares pointers, so /Parent must resolve to the very dictionary reached through
    // /Kids, not an equal copy.
    EXPECT_EQ(kid->GetDictionary("Parent"), node) << "Parent of object " << kid->ObjNum;
    // Anything whose type is not /Pages counts as one page here, so the check assumes kids are
    // only nodes and pages.
    if (kid->GetType() == "Pages") {
      int inner = 0;
      ExpectConsistent(kid, inner, depth + 1);
      below += inner;
    } else {
      ++below;
    }
  }
  // The default of -1 can never equal a count of zero or more, so a node without /Count always
  // fails.
  EXPECT_EQ(node->GetInteger("Count", -1), below) << "Count of object " << node->ObjNum;
  // The out-parameter hands this subtree's page total to the caller, which adds it to its own.
  pages = below;
}

void ExpectConsistent(TPDFDocument& doc) {
  int pages = 0;
  // The recursion starts at the root from the catalog's /Pages, and the summed leaves must match
  // the tree's own Count().
  ExpectConsistent(doc.GetPagesRoot(), pages);
  EXPECT_EQ(pages, doc.PageTree().Count());
}

// The extra entries are spliced in just before the closing >>, so a caller can add or override
// keys such as /Resources, /Contents or /Annots.
std::string Page(int num, int parent, const std::string& extra = "") {
  return "<< /Type /Page /Parent " + std::to_string(parent) + " 0 R " + extra + " >>";
}

// Catalog 1, root 2 with two nodes: 3 holding pages 5 and 6, 4 holding pages 7 and 8.
std::vector<TObject> TwoLevels() {
  // Pages 5 and 6 inherit the root's 500x700 box, and pages 7 and 8 inherit node 4's 300x400 box.
  // Tests that select page 3 (object 7) therefore expect a width of 300.
  return {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
          {2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 4 /MediaBox [0 0 500 700] >>"},
          {3, "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 6 0 R] /Count 2 >>"},
          {4, "<< /Type /Pages /Parent 2 0 R /Kids [7 0 R 8 0 R] /Count 2 /MediaBox [0 0 300 400] >>"},
          {5, Page(5, 3)},
          {6, Page(6, 3)},
          {7, Page(7, 4)},
          {8, Page(8, 4)}};
}

TEST(PageTreeTest, FindPageSkipsSubtreesByCount) {
  // The root's /Count is 4 and node 3's is 3, so page 4 can be found only by skipping the whole of
  // node 3 by its count.
  auto doc = Load({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                   {2, "<< /Type /Pages /Kids [3 0 R 10 0 R] /Count 4 >>"},
                   {3, "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R 6 0 R] /Count 3 >>"},
                   {4, Page(4, 3)},
                   {5, Page(5, 3)},
                   {6, Page(6, 3)},
                   {10, Page(10, 2)}});
  // Trace for n=4: node 3 has Count 3, which is below 4, so n becomes 1. The next kid, object 10,
  // is a page, so it is page 4.
  TPDFDictionary* fourth = doc->PageTree().FindPage(4);
  ASSERT_NE(fourth, nullptr);
  EXPECT_EQ(fourth->ObjNum, 10);
  // Parsed stays false only if the walk never loaded node 3's kids, which shows the skip uses
  // /Count alone.
  EXPECT_FALSE(doc->FindObject(5, 0)->Parsed) << "the node of Count 3 is not entered";
  EXPECT_FALSE(doc->FindObject(6, 0)->Parsed);
  // Page numbers start at 1, and 5 is past the root's Count of 4, so both ends give null.
  EXPECT_EQ(doc->PageTree().FindPage(0), nullptr);
  EXPECT_EQ(doc->PageTree().FindPage(5), nullptr);
}

struct TTreeCase {
  const char* Label;
  std::vector<TObject> Objects;
  // Each entry is an object number, so the list is the page order a walk from the root gives.
  std::vector<int> Pages;  // FindPage(1..Count), 0 where none is found
};

// Walks that continue from the last page found must give what a walk from the root gives,
// also where counts are wrong or nodes are passed over.
TEST(PageTreeTest, PagesInAnyOrderMatchTheWalkFromTheRoot) {
  const std::string catalog = "<< /Type /Catalog /Pages 2 0 R >>";
  // Traces for two cases. In "count below its pages", page 1 is object 5 and page 2 skips node 3
  // by its Count of 1 to reach object 7. Page 3 finds nothing, so it is 0 even though object 6
  // sits under node 3. In "node that holds itself", page 1 is object 5, and pages 2 and 3 lead
  // only into node 3's self-reference, so they give 0. The last case has Count 2147483647 with one
  // real page, so only forward and backward agreement is checked.
  const std::vector<TTreeCase> cases = {
      {"two levels", TwoLevels(), {5, 6, 7, 8}},
      {"pages and nodes mixed",
       {{1, catalog},
        {2, "<< /Type /Pages /Kids [5 0 R 3 0 R 6 0 R] /Count 4 >>"},
        {3, "<< /Type /Pages /Kids [7 0 R 8 0 R] /Count 2 >>"},
        {5, Page(5, 2)}, {6, Page(6, 2)}, {7, Page(7, 3)}, {8, Page(8, 3)}},
       {5, 7, 8, 6}},
      {"node without Kids passed over",
       {{1, catalog},
        {2, "<< /Type /Pages /Kids [5 0 R 3 0 R 6 0 R 7 0 R] /Count 4 >>"},
        {3, "<< /Type /Pages /Count 1 >>"},
        {5, Page(5, 2)}, {6, Page(6, 2)}, {7, Page(7, 2)}},
       {5, 6, 6, 7}},  // page 2 passes the node over, page 3 counts it
      {"count below its pages",
       {{1, catalog},
        {2, "<< /Type /Pages /Kids [3 0 R 7 0 R] /Count 3 >>"},
        {3, "<< /Type /Pages /Kids [5 0 R 6 0 R] /Count 1 >>"},
        {5, Page(5, 3)}, {6, Page(6, 3)}, {7, Page(7, 2)}},
       {5, 7, 0}},
      {"direct kids and other types are not pages",
       {{1, catalog},
        {2, "<< /Type /Pages /Kids [<< /Type /Page >> 9 0 R 5 0 R 6 0 R] /Count 2 >>"},
        {9, "<< /Type /Font >>"}, {5, Page(5, 2)}, {6, Page(6, 2)}},
       {5, 6}},
      {"node that holds itself",
       {{1, catalog},
        {2, "<< /Type /Pages /Kids [5 0 R 3 0 R] /Count 3 >>"},
        {3, "<< /Type /Pages /Kids [3 0 R] /Count 2 >>"},
        {5, Page(5, 2)}},
       {5, 0, 0}},
      {"count far above the pages",
       {{1, catalog}, {2, "<< /Type /Pages /Kids [5 0 R] /Count 2147483647 >>"}, {5, Page(5, 2)}},
       {}},
  };
  for (const TTreeCase& c : cases) {
    // Two separate documents are loaded so the backward walk starts with no remembered position
    // left by the forward walk.
    auto forward = Load(c.Objects);
    auto backward = Load(c.Objects);
    TPDFPageTree& tree = forward->PageTree();
    // The limit of 50 keeps the huge-Count case from making billions of lookups.
    const int count = std::min(tree.Count(), 50);
    std::vector<int> inOrder, reversed(static_cast<size_t>(count));
    for (int n = 1; n <= count; ++n) {
      TPDFDictionary* page = tree.FindPage(n);
      inOrder.push_back(page ? page->ObjNum : 0);
    }
    for (int n = count; n >= 1; --n) {
      TPDFDictionary* page = backward->PageTree().FindPage(n);
      reversed[static_cast<size_t>(n - 1)] = page ? page->ObjNum : 0;
    }
    EXPECT_EQ(inOrder, reversed) << c.Label;
    if (!c.Pages.empty()) {
      EXPECT_EQ(inOrder, c.Pages) << c.Label;
    }
    // Page 0 and Count+1 are outside the range on purpose. Only completion is checked, so each
    // call must end on cyclic and mismatched trees alike.
    for (int n = 0; n <= count + 1; ++n) tree.SelectPage(n);  // never loops or crashes
  }
}

struct TSizeCase {
  const char* Label;
  std::string Root;   // extra entries of the root
  std::string Node;   // extra entries of the node between root and page
  std::string Page;   // extra entries of the page
  double Width, Height;
  // This is true where the page has no usable box of its own to inherit, and the lookup writes one
  // onto the page dictionary.
  bool PageGetsBox;
};

TEST(PageTreeTest, PageSizeWithInheritance) {
  const TSizeCase cases[] = {
      {"own box", "", "", "/MediaBox [0 0 200 300]", 200, 300, false},
      {"inherited from the node", "", "/MediaBox [0 0 400 500]", "", 400, 500, false},
      {"inherited from the root", "/MediaBox [0 0 595 842]", "", "", 595, 842, false},
      {"corners in any order", "", "", "/MediaBox [110 220 10 20]", 100, 200, false},
      {"non-numbers count as 0", "", "", "/MediaBox [0 (x) 50 60]", 50, 60, false},
      {"no Parent: the root's box goes to the page", "/MediaBox [0 0 595 842]", "", "/Parent null", 595, 842, true},
      {"no box anywhere", "", "", "", 612, 792, true},
      {"not an array is passed over", "", "/MediaBox [0 0 10 20]", "/MediaBox 5", 10, 20, false},
  };
  for (const TSizeCase& c : cases) {
    // The chain runs root, node 3, then page 4, so inheritance is tested across two levels. Each
    // case adds its extras at one level only.
    auto doc = Load({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                     {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 " + c.Root + " >>"},
                     {3, "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R] /Count 1 " + c.Node + " >>"},
                     {4, "<< /Type /Page /Parent 3 0 R " + c.Page + " >>"}});
    TPDFPageTree& tree = doc->PageTree();
    // No SelectPage call is made, so these read the one page, which the tree already has as its
    // current page.
    EXPECT_DOUBLE_EQ(tree.PageWidth(), c.Width) << c.Label;
    EXPECT_DOUBLE_EQ(tree.PageHeight(), c.Height) << c.Label;
    TPDFArray* own = tree.CurrentPageDictionary()->GetArray("MediaBox");
    if (c.PageGetsBox) {
      ASSERT_NE(own, nullptr) << c.Label;
      // Element 2 of [llx lly urx ury] is urx. Every box written here starts at 0, so it equals
      // the width.
      EXPECT_DOUBLE_EQ(own->NumberAt(2), c.Width) << c.Label;
    }
  }
}

TEST(PageTreeTest, SetPageWidthAndHeight) {
  auto doc = Load(TwoLevels());
  TPDFPageTree& tree = doc->PageTree();
  // Page 3 is object 7. It has no box of its own and inherits node 4's 300x400.
  tree.SelectPage(3);
  EXPECT_DOUBLE_EQ(tree.PageWidth(), 300);
  tree.SetPageWidth(250.5);
  tree.SetPageHeight(100);
  // The setters write /MediaBox and a matching /CropBox onto the page itself. Node 4's inherited
  // box is left alone, so pages 7 and 8 no longer share a size.
  EXPECT_EQ(Text(*doc, 7), "<<\n/Type /Page\n/Parent 4 0 R\n/MediaBox [ 0 0 250.5 100 ]\n/CropBox [ 0 0 250.5 100 ]\n>>\n");
  tree.SelectPage(3);
  EXPECT_DOUBLE_EQ(tree.PageWidth(), 250.5);
  EXPECT_DOUBLE_EQ(tree.PageHeight(), 100);
}

// ---- the drawing stream ----

const char* kForeign = "<< /Length 5 >>\nstream\nBT ET\nendstream";

// Each case describes one page's /Contents before drawing, and what drawing one line must leave
// there.
struct TDrawCase {
  const char* Label;
  std::string Contents;              // the page's /Contents entry
  std::vector<TObject> Streams;      // objects 10 and up
  int StreamsAfterDrawing;           // elements of /Contents after one drawing operation
  bool DrawsIntoLast;                // drawing continued the last stream that was there
};

TEST(PageTreeTest, DrawingGoesIntoALibraryMadeStream) {
  // This is one byte over the limit for continuing an existing stream, so that case must get a
  // fresh stream even though it carries the library's /LC mark.
  const std::string big(TPDFPageTree::kMaxReusedStreamBytes + 1, ' ');
  // A stream is continued only when it is last, carries /LC /Kavo, has no /Filter and is not over
  // the size limit. The text element (12 0 R) gives three elements, all of which must resolve to
  // streams. So the text element is not kept as a non-stream, and a new stream is added. A
  // /Contents that is a reference to an array counts like a direct array.
  const std::vector<TDrawCase> cases = {
      {"no contents", "", {}, 1, false},
      {"foreign stream by reference", "/Contents 10 0 R", {{10, kForeign}}, 2, false},
      {"foreign stream in an array", "/Contents [10 0 R]", {{10, kForeign}}, 2, false},
      {"library-made last stream", "/Contents [10 0 R 11 0 R]",
       {{10, kForeign}, {11, "<< /LC /Kavo /Length 6 >>\nstream\n1 0 m\nendstream"}}, 2, true},
      {"library-made but too big", "/Contents [11 0 R]",
       {{11, "<< /LC /Kavo /Length " + std::to_string(big.size()) + " >>\nstream\n" + big + "\nendstream"}}, 2, false},
      {"library-made but LZW-encoded", "/Contents [11 0 R]",
       {{11, "<< /LC /Kavo /Filter /LZWDecode /Length 1 >>\nstream\n\x80\nendstream"}}, 2, false},
      {"an element that is not a stream", "/Contents [12 0 R 10 0 R]", {{10, kForeign}, {12, "(text)"}}, 3, false},
      {"contents array by reference", "/Contents 13 0 R", {{10, kForeign}, {13, "[10 0 R]"}}, 2, false},
  };
  for (const TDrawCase& c : cases) {
    std::vector<TObject> objects = {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                                    {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                                    {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] " + c.Contents + " >>"}};
    objects.insert(objects.end(), c.Streams.begin(), c.Streams.end());
    auto doc = Load(objects);
    TPDFPageTree& tree = doc->PageTree();
    // The page text and object count are taken before selecting, to prove that selecting, even
    // twice, writes nothing. Streams are added only when drawing is flushed.
    const std::string before = Text(*doc, 3);
    const int objectsBefore = doc->ObjectCount();
    tree.SelectPage(1);
    tree.SelectPage(1);
    EXPECT_EQ(Text(*doc, 3), before) << c.Label << ": selecting changes nothing";
    EXPECT_EQ(doc->ObjectCount(), objectsBefore) << c.Label;
    EXPECT_TRUE(tree.Prepared());

    tree.Painter().DrawLine(1, 2, 3, 4);
    // FlushDrawing moves the painter's operators into the page. DrawLine(1,2,3,4) becomes "1 2 m 3
    // 4 l S\n".
    tree.FlushDrawing();
    TPDFArray* contents = tree.CurrentPageDictionary()->GetArray("Contents");
    ASSERT_NE(contents, nullptr) << c.Label;
    EXPECT_EQ(contents->Count(), c.StreamsAfterDrawing) << c.Label;
    for (int i = 0; i < contents->Count(); ++i) {
      ASSERT_NE(contents->ItemResolved(i)->AsStream(), nullptr) << c.Label << " element " << i;
    }
    TPDFStream* last = contents->ItemResolved(contents->Count() - 1)->AsStream();
    EXPECT_EQ(last->Dict->GetText("LC"), "Kavo") << c.Label;
    // Whether the stream is new or continued, it must carry no /Filter, because its data is held
    // as plain operator text.
    EXPECT_FALSE(last->Dict->Contains("Filter")) << c.Label;
    EXPECT_NE(last->Data.find("1 2 m 3 4 l S\n"), std::string::npos) << c.Label;
    // A continued stream still begins with its old "1 0 m". A new stream begins with the line just
    // drawn, so this tells the two cases apart.
    EXPECT_EQ(last->Data.rfind("1 0 m", 0) == 0, c.DrawsIntoLast) << c.Label << ": " << last->Data;
    // The selected layer is the 1-based position of the stream being drawn into, which is the last
    // element of /Contents.
    EXPECT_EQ(tree.SelectedLayer(), contents->Count()) << c.Label;

    // Selecting again continues the same stream.
    tree.SelectPage(1);
    tree.Painter().DrawLine(5, 6, 7, 8);
    tree.FlushDrawing();
    EXPECT_EQ(tree.CurrentPageDictionary()->GetArray("Contents")->Count(), c.StreamsAfterDrawing) << c.Label;
    EXPECT_NE(last->Data.find("5 6 m"), std::string::npos) << c.Label;
    EXPECT_NE(last->Data.find("1 2 m"), std::string::npos) << c.Label;
  }
}

TEST(PageTreeTest, DrawingReachesTheFileWhenSaved) {
  auto doc = Load(TwoLevels());
  // There is no FlushDrawing before saving, so SaveToString must write out drawing that is still
  // buffered.
  doc->PageTree().Painter().DrawLine(1, 2, 3, 4);
  const std::string saved = doc->SaveToString();
  EXPECT_NE(saved.find("/LC /Kavo"), std::string::npos);
  EXPECT_NE(saved.find("1 2 m 3 4 l S\n"), std::string::npos);
}

TEST(PageTreeTest, DrawingSurvivesUnloadingAndReloading) {
  auto doc = Load(TwoLevels());
  doc->PageTree().Painter().DrawLine(1, 2, 3, 4);
  // A fixed file name in the temporary directory is used. The test does not remove it afterwards.
  const std::string swap = (std::filesystem::temp_directory_path() / "tessoran-pagetree-swap.dat").string();
  ASSERT_TRUE(doc->SetSwapFile(swap));
  ASSERT_TRUE(doc->OpenSwapStream());
  // Every object is dropped from memory. The drawn line must still come back after reloading
  // through the swap stream, so it must have reached the object's data before Unload.
  for (int i = 0; i < doc->ObjectCount(); ++i) doc->ObjectAt(i)->Unload();
  ASSERT_TRUE(doc->ReloadThroughMemory());
  EXPECT_NE(doc->SaveToString().find("1 2 m 3 4 l S\n"), std::string::npos);
  EXPECT_EQ(doc->PageTree().Count(), 4);
}

TEST(PageTreeTest, CombineLayersJoinsTheContentStreams) {
  // Neither stream carries /LC, so selecting the page also adds a library-made third stream. That
  // is the empty stream the comment below refers to.
  auto doc = Load({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                   {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                   {3, "<< /Type /Page /Parent 2 0 R /Contents [10 0 R 11 0 R] >>"},
                   {10, "<< /Length 2 >>\nstream\nAA\nendstream"},
                   {11, "<< /Length 2 >>\nstream\nBB\nendstream"}});
  TPDFPageTree& tree = doc->PageTree();
  tree.CombineLayers();
  TPDFArray* contents = tree.CurrentPageDictionary()->GetArray("Contents");
  ASSERT_EQ(contents->Count(), 1);
  TPDFStream* first = contents->ItemResolved(0)->AsStream();
  EXPECT_EQ(first->ObjNum, 10);
  // The joined text is the streams' data in order, each followed by a space, wrapped in one q...Q
  // pair. It stays in object 10, the first element.
  EXPECT_EQ(first->Data, "q\nAA BB \nQ\n");  // the third, library-made stream was empty
  EXPECT_TRUE(tree.LayersCombined());
  tree.Painter().DrawLine(1, 1, 2, 2);
  tree.FlushDrawing();
  // Drawing after combining goes into the same single stream, appended after the combined text.
  EXPECT_EQ(first->Data.rfind("q\nAA BB \nQ\n", 0), 0u) << "drawing continues the combined text";
}

TEST(PageTreeTest, CombineLayersLeavesStreamsItCannotDecode) {
  // Combining is refused when a stream has a filter that cannot be decoded: an image codec, an
  // unknown name, or a chain that contains one such filter even if it begins with FlateDecode.
  for (const char* filter : {"/DCTDecode", "/Frobnicate", "[/FlateDecode /JBIG2Decode]"}) {
    auto doc = Load({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                     {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                     {3, "<< /Type /Page /Parent 2 0 R /Contents [10 0 R 11 0 R] >>"},
                     {10, "<< /Length 2 >>\nstream\nAA\nendstream"},
                     {11, std::string("<< /Length 2 /Filter ") + filter + " >>\nstream\nBB\nendstream"}});
    TPDFPageTree& tree = doc->PageTree();
    tree.CombineLayers();
    TPDFDictionary* page = tree.CurrentPageDictionary();
    // A refusal leaves everything as it was: the original two-element array, stream 11's raw data,
    // and LayersCombined() false.
    EXPECT_EQ(page->GetValue("Contents")->ToText(), "[ 10 0 R 11 0 R ]") << filter;
    EXPECT_EQ(page->GetArray("Contents")->ItemResolved(1)->AsStream()->Data, "BB") << filter;
    EXPECT_FALSE(tree.LayersCombined()) << filter;
  }
}

TEST(PageTreeTest, LocalizeInheritedCopiesAttributes) {
  auto doc = Load({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                   {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /Rotate 90 /Resources 5 0 R >>"},
                   {3, "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R] /Count 1 /MediaBox [0 0 10 20] >>"},
                   {4, "<< /Type /Page /Parent 3 0 R /CropBox [0 0 5 5] >>"},
                   {5, "<< /Font << /F1 6 0 R >> >>"},
                   {6, "<< /Type /Font >>"}});
  TPDFPageTree& tree = doc->PageTree();
  // /Rotate and /Resources come from the root, and /MediaBox comes from node 3. The page's own
  // /CropBox must be kept, not overwritten.
  tree.LocalizeInherited();
  TPDFDictionary* page = tree.CurrentPageDictionary();
  EXPECT_EQ(page->GetValue("Rotate")->ToText(), "90");
  EXPECT_EQ(page->GetValue("MediaBox")->ToText(), "[ 0 0 10 20 ]");
  EXPECT_EQ(page->GetValue("CropBox")->ToText(), "[ 0 0 5 5 ]");
  TPDFObject* resources = page->GetValue("Resources");
  // The inherited reference 5 0 R is resolved and a separate dictionary is stored in the page. The
  // reference inside it (F1 6 0 R) stays a reference.
  EXPECT_EQ(resources->Kind(), TPDFKind::Dictionary) << "an independent copy, not the reference";
  EXPECT_NE(resources, Value(*doc, 5));
  EXPECT_EQ(resources->AsDictionary()->GetDictionary("Font")->GetValue("F1")->ToText(), "6 0 R");
}

// ---- structure ----

TEST(PageTreeTest, InsertPagesIntoTheNodeOfThePageBefore) {
  auto doc = Load(TwoLevels());
  TPDFPageTree& tree = doc->PageTree();
  // The position is the number the first new page gets. The new pages join the node holding the
  // page before them, so pages 4 and 5 go into node 4 after object 7, and the current page becomes
  // the first of them.
  tree.InsertPages(4, 2, 100, 200);  // after page 3, inside node 4
  EXPECT_EQ(tree.Count(), 6);
  EXPECT_EQ(tree.CurrentPage(), 4);
  std::vector<int> order = PageOrder(*doc);
  ASSERT_EQ(order.size(), 6u);
  // The new pages take positions 4 and 5, so the original objects appear at 1, 2, 3 and 6.
  EXPECT_EQ((std::vector<int>{order[0], order[1], order[2], order[5]}), (std::vector<int>{5, 6, 7, 8}));
  TPDFDictionary* page = tree.FindPage(4);
  EXPECT_EQ(page->GetDictionary("Parent")->ObjNum, 4);
  EXPECT_EQ(page->GetValue("MediaBox")->ToText(), "[ 0 0 100 200 ]");
  EXPECT_EQ(page->GetValue("Rotate")->ToText(), "0");
  // A new page gets its own box, a /Rotate of 0, a resource dictionary with the full ProcSet, and
  // a library-made content stream ready for drawing.
  EXPECT_EQ(page->GetDictionary("Resources")->GetValue("ProcSet")->ToText(), "[ /PDF /Text /ImageB /ImageC /ImageI ]");
  TPDFStream* content = page->GetArray("Contents")->ItemResolved(0)->AsStream();
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->Dict->GetText("LC"), "Kavo");
  EXPECT_EQ(Dict(Value(*doc, 2)->AsDictionary(), "Kids"), nullptr);
  ExpectConsistent(*doc);

  tree.SelectPage(6);
  // Object 8 moved from page 4 to page 6, and page lookup must follow the shift.
  EXPECT_EQ(tree.CurrentPageDictionary()->ObjNum, 8) << "pages behind the new ones are found at their new numbers";
  tree.InsertPages(1, 1, 10, 10);   // front of the root
  tree.InsertPages(8, 1, 10, 10);   // end of the root
  // After the two inserts above, Count is 8, so 9 would append but 10 is refused, and Count stays
  // 8.
  tree.InsertPages(10, 1, 10, 10);  // beyond Count + 1: refused
  EXPECT_EQ(tree.Count(), 8);
  order = PageOrder(*doc);
  // The page inserted at the front moves object 5 to page 2. The page appended at 8 leaves object
  // 8 at page 7.
  EXPECT_EQ(order[1], 5);
  EXPECT_EQ(order[6], 8);
  ExpectConsistent(*doc);
}

TEST(PageTreeTest, MovePageAcrossNodes) {
  auto doc = Load(TwoLevels());
  TPDFPageTree& tree = doc->PageTree();
  // Object 5 leaves node 3 for the end of node 4, so its /Parent changes. The node counts become 1
  // and 3, and ExpectConsistent checks the new counts.
  tree.MovePage(1, 4);
  EXPECT_EQ(PageOrder(*doc), (std::vector<int>{6, 7, 8, 5}));
  EXPECT_EQ(tree.FindPage(4)->GetDictionary("Parent")->ObjNum, 4);
  ExpectConsistent(*doc);
  tree.MovePage(4, 1);
  EXPECT_EQ(PageOrder(*doc), (std::vector<int>{5, 6, 7, 8}));
  // Object 7 moves to page 2, which places it in node 3 next to object 5.
  tree.MovePage(3, 2);
  EXPECT_EQ(PageOrder(*doc), (std::vector<int>{5, 7, 6, 8}));
  EXPECT_EQ(tree.FindPage(2)->GetDictionary("Parent")->ObjNum, 3);
  ExpectConsistent(*doc);
}

TEST(PageTreeTest, MovePageOneToThreeOfThree) {
  auto doc = Load({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                   {2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>"},
                   {3, Page(3, 2)}, {4, Page(4, 2)}, {5, Page(5, 2)}});
  // The target is the position the page ends up at, so [3,4,5] becomes [4,5,3] rather than leaving
  // the page one slot short of the end.
  doc->PageTree().MovePage(1, 3);
  EXPECT_EQ(PageOrder(*doc), (std::vector<int>{4, 5, 3}));
  ExpectConsistent(*doc);
}

TEST(PageTreeTest, RemoveCurrentPageKeepsTheObject) {
  auto doc = Load(TwoLevels());
  TPDFPageTree& tree = doc->PageTree();
  tree.SelectPage(2);
  // Only the tree entry goes. Object 6 stays in the document, and the page number stays 2, which
  // now names object 7.
  tree.RemoveCurrentPage();
  EXPECT_EQ(PageOrder(*doc), (std::vector<int>{5, 7, 8}));
  EXPECT_NE(doc->FindObject(6, 0), nullptr);
  EXPECT_EQ(tree.CurrentPage(), 2);
  EXPECT_EQ(tree.CurrentPageDictionary()->ObjNum, 7);
  ExpectConsistent(*doc);
}

TEST(PageTreeTest, DeletePagesEmptiesWhatOnlyTheyUse) {
  auto doc = Load({
      {1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /DR << /Font << /Helv 22 0 R >> >> >> >>"},
      {2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R 7 0 R] /Count 5 >>"},
      {3, Page(3, 2)},
      {4, Page(4, 2, "/Resources << /XObject << /Im1 20 0 R /Im2 21 0 R >> /Font << /F 22 0 R >> >> /Contents 30 0 R")},
      {5, Page(5, 2, "/Resources << /Font << /G 23 0 R >> >> /Contents [31 0 R 32 0 R]")},
      {6, Page(6, 2, "/Resources << /XObject << /X 21 0 R >> >>")},
      {7, Page(7, 2, "/Contents 32 0 R")},
      {20, "<< /Subtype /Image /Filter /DCTDecode /Length 4 >>\nstream\nJPEG\nendstream"},
      {21, "<< /Subtype /Image /Length 4 >>\nstream\nkeep\nendstream"},
      {22, "<< /Type /Font /FontDescriptor 24 0 R >>"},
      {23, "<< /Type /Font /FontDescriptor 25 0 R >>"},
      {24, "<< /FontFile2 26 0 R >>"},
      {25, "<< /FontFile2 27 0 R >>"},
      {26, "<< /Length 4 >>\nstream\nHelv\nendstream"},
      {27, "<< /Length1 4 /Length 4 >>\nstream\nTTF2\nendstream"},
      {30, "<< /Length 4 >>\nstream\npg 2\nendstream"},
      {31, "<< /Length 4 >>\nstream\npg 3\nendstream"},
      {32, "<< /Length 6 >>\nstream\nshared\nendstream"},
  });
  TPDFPageTree& tree = doc->PageTree();
  // Pages 2 and 3 are objects 4 and 5. Streams that only these pages reached are emptied, while
  // streams any remaining page or the form's resources reach are kept.
  tree.DeletePages(2, 2);
  EXPECT_EQ(tree.Count(), 3);
  EXPECT_EQ(PageOrder(*doc), (std::vector<int>{3, 6, 7}));
  ExpectConsistent(*doc);
  auto data = [&](int num) { return Value(*doc, num)->AsStream()->Data; };
  // The test expects the image's data to be replaced by "123" and its /Filter to be dropped.
  EXPECT_EQ(data(20), "123") << "image used only by page 2";
  EXPECT_FALSE(Value(*doc, 20)->AsStream()->Dict->Contains("Filter"));
  EXPECT_EQ(data(21), "keep") << "image page 4 still uses";
  EXPECT_EQ(data(26), "Helv") << "font program the form's resources still use";
  // Font program 27 is reached only through font 23 and descriptor 25, so the walk follows
  // references through the font and its descriptor down to the program.
  EXPECT_EQ(data(27), "123") << "font program used only by page 3";
  EXPECT_EQ(data(30), "");
  EXPECT_EQ(data(31), "");
  // Object 32 sits in deleted page 3's /Contents and also in object 7's, so it survives.
  EXPECT_EQ(data(32), "shared") << "content stream page 5 still shows";
  EXPECT_NE(doc->FindObject(4, 0), nullptr) << "page objects stay";
  // After deletion the current page goes back to 1.
  EXPECT_EQ(tree.CurrentPage(), 1);
}

TEST(PageTreeTest, ClonePagesAreIndependentCopies) {
  auto doc = Load({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                   {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                   {3, "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R] /Count 1 /MediaBox [0 0 300 400] >>"},
                   {4, Page(4, 3, "/Contents [10 0 R 11 0 R]")},
                   {10, "<< /Length 2 >>\nstream\nAA\nendstream"},
                   {11, "<< /Length 2 >>\nstream\nBB\nendstream"}});
  TPDFPageTree& tree = doc->PageTree();
  // This yields two copies of page 1 placed after it, so Count becomes 3 and the first copy
  // becomes current.
  tree.ClonePages(1, 1, 2);
  EXPECT_EQ(tree.Count(), 3);
  ExpectConsistent(*doc);
  EXPECT_EQ(tree.CurrentPage(), 2);
  for (int n : {2, 3}) {
    TPDFDictionary* copy = tree.FindPage(n);
    EXPECT_NE(copy->ObjNum, 4);
    // Each copy gets node 3's inherited box written into it, since its new position may not
    // inherit the same one.
    EXPECT_EQ(copy->GetValue("MediaBox")->ToText(), "[ 0 0 300 400 ]") << "inherited box taken along";
    TPDFArray* contents = copy->GetArray("Contents");
    // The two original streams are copied into new objects, and a library-made layer is added on
    // selection. So drawing on a copy never touches the original's streams.
    ASSERT_EQ(contents->Count(), 3) << "both streams copied, plus a new layer";
    EXPECT_NE(contents->ItemResolved(0)->ObjNum, 10);
    EXPECT_EQ(contents->ItemResolved(0)->AsStream()->Data, "AA");
    EXPECT_EQ(contents->ItemResolved(1)->AsStream()->Data, "BB");
  }
  tree.Painter().DrawLine(1, 1, 2, 2);
  tree.FlushDrawing();
  // Drawing on the current copy must leave the original streams 10 and 11 unchanged.
  EXPECT_EQ(Value(*doc, 10)->AsStream()->Data, "AA");
  EXPECT_EQ(Value(*doc, 11)->AsStream()->Data, "BB");
}

TEST(PageTreeTest, FieldWidgetsInAnnots) {
  auto doc = Load({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                   {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                   {3, Page(3, 2, "/Annots 5")},
                   {8, "<< /T (field) /Kids [9 0 R] >>"},
                   {9, "<< /Subtype /Widget >>"}});
  TPDFPageTree& tree = doc->PageTree();
  EXPECT_EQ(tree.Annots().Count(), 0);
  TPDFStructure& pool = doc->Parser();
  // Adding 8 0 R twice stores it once. The integer /Annots is replaced by an array holding 8 and
  // 9.
  tree.AddFieldWidget(pool.NewReference(8, 0));
  tree.AddFieldWidget(pool.NewReference(8, 0));
  tree.AddFieldWidget(pool.NewReference(9, 0));
  EXPECT_EQ(tree.CurrentPageDictionary()->GetValue("Annots")->ToText(), "[ 8 0 R 9 0 R ]");
  EXPECT_EQ(tree.Annots().Count(), 2) << "the annotation list reads the new array";
  // Removing field 8 also removes widget 9, which sits in the field's /Kids, so the array ends up
  // empty.
  tree.RemoveFieldWidgets(pool.NewReference(8, 0), Value(*doc, 8)->AsDictionary());
  EXPECT_EQ(tree.CurrentPageDictionary()->GetValue("Annots")->ToText(), "[ ]");
  TPDFIndRef* ref = tree.CurrentPageRef();
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->ToText(), "3 0 R");
  std::vector<std::pair<int32_t, int32_t>> reported;
  // ReportCurrentPage passes the current page's object and generation numbers to OnPageReached.
  tree.OnPageReached = [&reported](int32_t num, int32_t gen) { reported.emplace_back(num, gen); };
  tree.ReportCurrentPage();
  EXPECT_EQ(reported, (std::vector<std::pair<int32_t, int32_t>>{{3, 0}}));
}

// ---- trees that loop or do not add up ----

TEST(PageTreeTest, CyclicTreesEndEveryOperation) {
  // Both trees claim more pages than they hold. The first also has a /Parent chain that ends in a
  // node naming itself, and the second has nodes that hold each other. The only requirement is
  // that every call below returns and that saving still produces output.
  const std::vector<std::vector<TObject>> trees = {
      // A node in its own /Kids, and a /Parent chain that loops.
      {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
       {2, "<< /Type /Pages /Kids [3 0 R 4 0 R 2 0 R] /Count 5 >>"},
       {3, "<< /Type /Page /Parent 5 0 R >>"},
       {4, "<< /Type /Page /Parent 2 0 R >>"},
       {5, "<< /Type /Pages /Parent 5 0 R >>"}},
      // Two nodes holding each other.
      {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
       {2, "<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 4 >>"},
       {3, "<< /Type /Pages /Kids [4 0 R 6 0 R] /Count 3 >>"},
       {6, "<< /Type /Pages /Kids [3 0 R] /Count 2 >>"},
       {4, "<< /Type /Page /Parent 3 0 R >>"}},
  };
  for (const auto& objects : trees) {
    auto doc = Load(objects);
    TPDFPageTree& tree = doc->PageTree();
    // The count is read once, so the loop bound does not shift while pages are selected and their
    // attributes copied down.
    const int count = tree.Count();
    for (int n = 1; n <= count; ++n) {
      tree.SelectPage(n);
      tree.PageWidth();
      // LocalizeInherited climbs the /Parent chain, which loops in the first tree, so the climb
      // itself must end.
      tree.LocalizeInherited();
    }
    tree.SelectPage(1);
    tree.InsertPages(2, 1, 10, 10);
    tree.MovePage(1, tree.Count());
    tree.ClonePages(1, 2, 1);
    tree.RemoveCurrentPage();
    tree.DeletePages(1, 2);
    EXPECT_FALSE(doc->SaveToString().empty());
  }
}

TEST(PageTreeTest, NoRootMeansNoPages) {
  // Without /Pages in the catalog there is no root. Count and CurrentPage are 0, and FindPage(1)
  // is null.
  auto doc = Load({{1, "<< /Type /Catalog >>"}});
  TPDFPageTree& tree = doc->PageTree();
  EXPECT_EQ(tree.Count(), 0);
  EXPECT_EQ(tree.CurrentPage(), 0);
  EXPECT_EQ(tree.FindPage(1), nullptr);
  // Inserting, deleting and drawing must all do nothing here. Insert does not create a root, since
  // Count stays 0.
  tree.InsertPages(1, 1, 10, 10);
  tree.DeletePages(1, 1);
  tree.Painter().DrawLine(0, 0, 1, 1);
  EXPECT_EQ(tree.Count(), 0);
  // With no page selected, the width is 0 rather than the 612 default a page without a box gets.
  EXPECT_EQ(tree.PageWidth(), 0);
}

}  // namespace
