// Page labels, outlines and destinations through the library object: the number and name trees
// behind them (with /Kids, odd arrays and loops), the counts of open and closed items, the
// refusals, and a library-made outline read back by qpdf and pypdf.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../document/PdfFixture.h"
#include "TTessoran.h"
#include "TestSupport.h"
#include "uPDFDocument.h"
#include "uPDFPageLabels.h"

namespace fs = std::filesystem;

namespace {

// Pages 3..(2 + n), each a page of the root 2.
std::vector<fixture::TObject> Pages(int n, int firstNum = 3) {
  // Object 2 is pushed last, and its /Kids lists the pages in order, so page i is object firstNum
  // + i - 1. With the default of 3, page 1 is object 3.
  std::string kids;
  std::vector<fixture::TObject> objects;
  for (int i = 0; i < n; ++i) {
    kids += std::to_string(firstNum + i) + " 0 R ";
    objects.push_back({firstNum + i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"});
  }
  objects.push_back({2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(n) + " >>"});
  return objects;
}

// A document of n pages (objects 3..n+2) with the catalog's extra entries and extra objects.
int32_t Load(TTessoran& lib, int n, const std::string& catalogExtra, std::vector<fixture::TObject> extra = {}) {
  std::vector<fixture::TObject> objects = Pages(n);
  // The catalog is always object 1. The extra objects are appended after the pages.
  objects.push_back({1, "<< /Type /Catalog /Pages 2 0 R " + catalogExtra + " >>"});
  for (auto& o : extra) objects.push_back(o);
  return lib.LoadFromString(fixture::Classic(objects).Bytes);
}

// The text of entry key of object num in the document lib saves ("" when absent), on one line
// with no space inside brackets.
std::string Saved(TTessoran& lib, int32_t num, const char* key) {
  TPDFDocument doc;
  // The saved bytes are parsed by a separate TPDFDocument, so the result reflects what was written
  // rather than the library's in-memory state. A parse failure returns a text that no expected
  // value matches.
  if (!doc.LoadFromString(lib.SaveToString())) return "unreadable";
  TPDFObject* obj = doc.LookupIndirect(num, 0);
  TPDFDictionary* dict = obj ? obj->AsDictionary() : nullptr;
  TPDFObject* value = dict ? dict->GetValue(key) : nullptr;
  if (!value) return "";
  std::string text;
  // Newlines become spaces, repeated spaces collapse, and spaces after '[' or before ']' are
  // dropped. For example, "[ 3  7 ]\n" becomes "[3 7]" once the trailing space is trimmed.
  for (char c : value->ToText()) {
    if (c == '\n') c = ' ';
    if (c == ' ' && (text.empty() || text.back() == ' ' || text.back() == '[')) continue;
    if (c == ']' && !text.empty() && text.back() == ' ') text.pop_back();
    text += c;
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::vector<std::string> Labels(TTessoran& lib) {
  std::vector<std::string> labels;
  for (int32_t p = 1; p <= lib.PageCount(); ++p) labels.push_back(lib.GetPageLabel(p));
  return labels;
}

std::vector<std::string> Titles(TTessoran& lib) {
  std::vector<std::string> titles;
  // OutlineID(i) maps a 1-based position in depth-first order to a handle. The children of closed
  // items are included, as ReadsTreeAndDestinations shows.
  for (int32_t i = 1; i <= lib.OutlineCount(); ++i) titles.push_back(lib.OutlineTitle(lib.OutlineID(i)));
  return titles;
}

TEST(PageLabelsTest, NumbersInEveryStyle) {
  struct {
    TPDFLabelStyle Style;
    int64_t N;
    std::string Text;
  } cases[] = {
      {TPDFLabelStyle::UpperRoman, 1994, "MCMXCIV"}, {TPDFLabelStyle::UpperRoman, 4000, "MMMM"},
      {TPDFLabelStyle::LowerRoman, 14, "xiv"},       {TPDFLabelStyle::UpperRoman, 99999, std::string(99, 'M') + "CMXCIX"},
      {TPDFLabelStyle::UpperRoman, 100000, "100000"}, {TPDFLabelStyle::UpperRoman, 0, "0"},
      {TPDFLabelStyle::UpperLetters, 1, "A"},        {TPDFLabelStyle::UpperLetters, 26, "Z"},
      {TPDFLabelStyle::UpperLetters, 27, "AA"},      {TPDFLabelStyle::LowerLetters, 53, "aaa"},
      {TPDFLabelStyle::UpperLetters, 2600, std::string(100, 'Z')},
      {TPDFLabelStyle::UpperLetters, 2601, "2601"},  {TPDFLabelStyle::LowerLetters, -3, "-3"},
      {TPDFLabelStyle::Decimal, 7, "7"},             {TPDFLabelStyle::None, 7, ""},
  };
  // Streaming N names the failing case.
  for (const auto& c : cases) EXPECT_EQ(tessoran::LabelNumberText(c.Style, c.N), c.Text) << c.N;
}

TEST(PageLabelsTest, RangesAddedAndReplaced) {
  TTessoran lib;
  ASSERT_NE(Load(lib, 30, ""), 0);
  // With no /PageLabels in the document, a page's label is its page number.
  EXPECT_EQ(lib.GetPageLabel(2), "2");
  // The arguments are page, style, prefix and start. In this test, style 4 gives upper letters, 2
  // upper Roman and 3 lower Roman, and a start of 0 counts from 1. The range from page 1 covers
  // all 30 pages, so page 27 is AA.
  ASSERT_EQ(lib.AddPageLabels(1, 4, "", 0), 1);
  EXPECT_EQ(lib.GetPageLabel(1), "A");
  EXPECT_EQ(lib.GetPageLabel(2), "B");
  EXPECT_EQ(lib.GetPageLabel(27), "AA");
  ASSERT_EQ(lib.AddPageLabels(3, 2, "p-", 4), 1);
  EXPECT_EQ(lib.GetPageLabel(3), "p-IV");
  EXPECT_EQ(lib.GetPageLabel(4), "p-V");
  ASSERT_EQ(lib.AddPageLabels(1, 3, "", 0), 1);  // replaces the range of page 1
  EXPECT_EQ(lib.GetPageLabel(2), "ii");
  // Style 6 is outside 0 to 5, and page 0 is not a page, so both calls are refused.
  EXPECT_EQ(lib.AddPageLabels(1, 6, "", 0), 0);
  EXPECT_EQ(lib.AddPageLabels(0, 1, "", 0), 0);
  ASSERT_EQ(lib.ClearPageLabels(), 1);
  EXPECT_EQ(lib.GetPageLabel(3), "3");

  TTessoran later;
  ASSERT_NE(Load(later, 4, ""), 0);
  ASSERT_EQ(later.AddPageLabels(3, 2, "p-", 4), 1);
  // Once /PageLabels exists, pages before the first range get no label at all rather than their
  // numbers, unlike page 2 in the unlabelled document above.
  EXPECT_EQ(Labels(later), (std::vector<std::string>{"", "", "p-IV", "p-V"}));
}

TEST(PageLabelsTest, HugeStartNumbersStayBounded) {
  TTessoran lib;
  ASSERT_NE(Load(lib, 3, "/PageLabels << /Nums [0 << /S /A /St 2147483647 >> 1 << /S /R /St 2000000000 >> 2 << /S /a /St -5 >>] >>"), 0);
  // Upper letters stop at 2600, so this /St falls back to decimal.
  EXPECT_EQ(lib.GetPageLabel(1), "2147483647");
  EXPECT_EQ(lib.GetPageLabel(2), "2000000000");  // Roman numerals stop at 99999
  EXPECT_EQ(lib.GetPageLabel(3), "a");  // a /St below 1 counts from 1
}

// A /PageLabels tree with /Kids: read through its leaves, and a new range goes into the leaf
// that holds its key, whose /Limits grow; the root stays a /Kids node.
TEST(PageLabelsTest, NumberTreeWithKids) {
  TTessoran lib;
  ASSERT_NE(Load(lib, 7, "/PageLabels 20 0 R",
                 {{20, "<< /Kids [21 0 R 22 0 R] >>"},
                  {21, "<< /Limits [0 0] /Nums [0 << /S /r >>] >>"},
                  {22, "<< /Limits [3 5] /Nums [3 << /S /D >> 5 << /P (X) >>] >>"}}),
            0);
  // Key 0 (lower Roman) covers pages 1 to 3, key 3 (decimal) covers pages 4 and 5, and key 5,
  // which has a prefix and no style, gives X alone on pages 6 and 7.
  EXPECT_EQ(Labels(lib), (std::vector<std::string>{"i", "ii", "iii", "1", "2", "X", "X"}));
  ASSERT_EQ(lib.AddPageLabels(5, 4, "", 0), 1);
  // Page 8 is past the 7 pages yet accepted. Its key 7 lands in leaf 22, which is why that leaf's
  // /Limits grow from [3 5] to [3 7].
  ASSERT_EQ(lib.AddPageLabels(8, 1, "", 10), 1);
  TTessoran back;
  ASSERT_NE(back.LoadFromString(lib.SaveToString()), 0);
  EXPECT_EQ(Labels(back), (std::vector<std::string>{"i", "ii", "iii", "1", "A", "X", "X"}));
  EXPECT_EQ(Saved(lib, 22, "Limits"), "[3 7]");
  EXPECT_EQ(Saved(lib, 20, "Kids"), "[21 0 R 22 0 R]");
  EXPECT_EQ(Saved(lib, 20, "Nums"), "");
}

// Values that are numbers are no keys, and a last key without a value is passed over.
TEST(PageLabelsTest, OddNumsAndNumberValues) {
  TTessoran lib;
  // Key 0 maps to the number 5, so pages 1 to 5 get "". Key 5 gives i to iii on pages 6 to 8, and
  // the trailing 7 has no value.
  ASSERT_NE(Load(lib, 8, "/PageLabels << /Nums [0 5 5 << /S /r >> 7] >>"), 0);
  EXPECT_EQ(lib.GetPageLabel(1), "");
  EXPECT_EQ(lib.GetPageLabel(6), "i");
  EXPECT_EQ(lib.GetPageLabel(8), "iii");
  ASSERT_EQ(lib.AddPageLabels(6, 1, "", 0), 1);
  EXPECT_EQ(lib.GetPageLabel(6), "1");
  // Only key 5's value is replaced. The odd entries are written back unchanged.
  EXPECT_EQ(Saved(lib, 1, "PageLabels"), "<< /Nums [0 5 5 << /S /D >> 7] >>");
}

// Outline of the fixture: A (closed, children A1 A2), B (open, child B1), C; destinations of
// several kinds.
const char* const kOutlineCatalog = "/Outlines 10 0 R /Dests << /Old [5 0 R /Fit] >> /Names << /Dests 30 0 R >>";
std::vector<fixture::TObject> OutlineObjects() {
  // The root's /Count 4 counts A, B, B1 and C. A is closed, with /Count -2, so A1 and A2 are not
  // counted.
  return {{10, "<< /Type /Outlines /First 11 0 R /Last 16 0 R /Count 4 >>"},
          {11, "<< /Title (A) /Parent 10 0 R /Next 14 0 R /First 12 0 R /Last 13 0 R /Count -2 /Dest [4 0 R /XYZ 0 700 1.25] >>"},
          {12, "<< /Title (A1) /Parent 11 0 R /Next 13 0 R /Dest /Old >>"},
          {13, "<< /Title (A2) /Parent 11 0 R /Prev 12 0 R /Dest (chap2) >>"},
          {14, "<< /Title (B) /Parent 10 0 R /Prev 11 0 R /Next 16 0 R /First 15 0 R /Last 15 0 R /Count 1 "
               "/A << /S /GoTo /D [6 0 R /FitR 10 20 30 40] >> >>"},
          {15, "<< /Title (B1) /Parent 14 0 R /Dest [2 /Fit] >>"},
          {16, "<< /Title <FEFF004300e9> /Parent 10 0 R /Prev 14 0 R /Dest (missing) >>"},
          {30, "<< /Kids [31 0 R 32 0 R] >>"},
          {31, "<< /Limits [(a) (b)] /Names [(a) [3 0 R /Fit]] >>"},
          {32, "<< /Limits [(chap1) (chap2)] /Names [(chap1) [3 0 R /Fit] (chap2) << /D [7 0 R /FitB] >>] >>"}};
}

TEST(OutlinesTest, ReadsTreeAndDestinations) {
  TTessoran lib;
  lib.SetUnicodeText(1);
  ASSERT_NE(Load(lib, 6, kOutlineCatalog, OutlineObjects()), 0);
  // C's title is UTF-16BE with a byte-order mark. With Unicode text on it reads as UTF-8 "Cé",
  // whereas CountsOfClosedItems, without that setting, expects the single byte 0xe9.
  EXPECT_EQ(Titles(lib), (std::vector<std::string>{"A", "A1", "A2", "B", "B1", "Cé"}));
  std::vector<int32_t> pages;
  for (int32_t i = 1; i <= lib.OutlineCount(); ++i) pages.push_back(lib.GetOutlinePage(lib.OutlineID(i)));
  // Page objects 3 to 8 are pages 1 to 6. A points to object 4 (page 2). /Old resolves through
  // /Dests to object 5 (page 3), and (chap2) through the name tree to object 7 (page 5). B's GoTo
  // points to object 6 (page 4). B1's integer 2 counts from 0, giving page 3. (missing) gives 0.
  EXPECT_EQ(pages, (std::vector<int32_t>{2, 3, 5, 4, 3, 0}));
  const int32_t a = lib.OutlineID(1), b = lib.OutlineID(4);
  EXPECT_EQ(lib.OutlineOpen(a), 0);
  EXPECT_EQ(lib.OutlineOpen(b), 1);
  const int32_t da = lib.GetOutlineDest(a), db = lib.GetOutlineDest(b);
  EXPECT_EQ(lib.GetDestType(da), 1);
  EXPECT_DOUBLE_EQ(lib.GetDestValue(da, 2), 700);
  // The XYZ zoom of 1.25 reads back as a percentage, 125.
  EXPECT_DOUBLE_EQ(lib.GetDestValue(da, 5), 125);
  EXPECT_EQ(lib.GetDestType(db), 5);
  // FitR's left, bottom, right and top are read at indexes 1, 3, 4 and 2, so index 2 is the top
  // for both XYZ and FitR.
  EXPECT_EQ((std::vector<double>{lib.GetDestValue(db, 1), lib.GetDestValue(db, 3), lib.GetDestValue(db, 4), lib.GetDestValue(db, 2)}),
            (std::vector<double>{10, 20, 30, 40}));
  EXPECT_EQ(lib.GetDestType(lib.GetOutlineDest(lib.OutlineID(3))), 6);
  EXPECT_EQ(lib.GetOutlineDest(lib.OutlineID(6)), 0);
  EXPECT_EQ(lib.GetParentOutline(lib.GetFirstChildOutline(a)), a);
  EXPECT_EQ(lib.GetPrevOutline(lib.GetNextOutline(a)), a);
  // Readers never write: the integer destination of B1 stays as it is.
  EXPECT_EQ(Saved(lib, 15, "Dest"), "[2 /Fit]");
}

TEST(OutlinesTest, HandlesAreChecked) {
  TTessoran lib;
  ASSERT_NE(Load(lib, 6, kOutlineCatalog, OutlineObjects()), 0);
  const int32_t item = lib.OutlineID(1);
  // The list includes a destination handle, and it must be refused like the others. 0 is left out
  // of NewOutline because there it names the top level.
  for (int32_t bad : {0, -1, 99999, item + 1000, lib.GetOutlineDest(item)}) {
    if (bad != 0) {
      EXPECT_EQ(lib.NewOutline(bad, "x", 1, 0), 0) << bad;
    }
    EXPECT_EQ(lib.OutlineTitle(bad), "") << bad;
    EXPECT_EQ(lib.RemoveOutline(bad), 0) << bad;
    EXPECT_EQ(lib.SetOutlineTitle(bad, "x"), 0) << bad;
    EXPECT_EQ(lib.GetNextOutline(bad), 0) << bad;
  }
  // An outline handle is not accepted as a destination handle.
  EXPECT_EQ(lib.GetDestType(item), 0);
  EXPECT_EQ(lib.OutlineID(0), 0);
  EXPECT_EQ(lib.OutlineID(7), 0);
}

// /Next, /First and /Kids that lead back to earlier nodes end the walks.
TEST(OutlinesTest, LoopingTreesEnd) {
  TTessoran lib;
  // One's /First points back to the root, two is its own /Parent, and name-tree node 31 lists both
  // 30 and itself as /Kids. Each outline item is still listed once.
  ASSERT_NE(Load(lib, 2, "/Outlines 10 0 R /Names << /Dests 30 0 R >>",
                 {{10, "<< /First 11 0 R /Last 12 0 R /Count 2 >>"},
                  {11, "<< /Title (one) /Parent 10 0 R /Next 12 0 R /First 10 0 R /Dest (x) >>"},
                  {12, "<< /Title (two) /Parent 12 0 R /Next 11 0 R /First 11 0 R /Dest (x) >>"},
                  {30, "<< /Kids [31 0 R] >>"},
                  {31, "<< /Kids [30 0 R 31 0 R] >>"}}),
            0);
  EXPECT_EQ(Titles(lib), (std::vector<std::string>{"one", "two"}));
  // The lookup of (x) goes through the looping name tree and ends with no page.
  EXPECT_EQ(lib.GetOutlinePage(lib.OutlineID(1)), 0);
  EXPECT_EQ(lib.MoveOutlineAfter(lib.OutlineID(1), lib.OutlineID(2)), 0);  // two hangs from itself, not the root
}

TEST(OutlinesTest, CountingOutlinesWritesNothing) {
  TTessoran lib;
  ASSERT_NE(Load(lib, 1, ""), 0);
  EXPECT_EQ(lib.OutlineCount(), 0);
  EXPECT_EQ(lib.GetFirstOutline(), 0);
  // Asking for outlines must not create an /Outlines entry in the saved catalog.
  EXPECT_EQ(lib.SaveToString().find("/Outlines"), std::string::npos);
}

// Counts follow ISO 32000-1, 12.3.3: a closed item's descendants are not counted above it.
TEST(OutlinesTest, CountsOfClosedItems) {
  TTessoran lib;
  ASSERT_NE(Load(lib, 6, kOutlineCatalog, OutlineObjects()), 0);
  const int32_t a = lib.OutlineID(1), b = lib.OutlineID(4), b1 = lib.OutlineID(5), c = lib.OutlineID(6);
  const int32_t root = lib.GetParentOutline(a);
  ASSERT_NE(lib.NewStaticOutline(a, "A3"), 0);
  // A is closed, so its new child only makes its own count more negative, and the root stays at 4.
  EXPECT_EQ(Saved(lib, 11, "Count"), "-3");
  EXPECT_EQ(Saved(lib, 10, "Count"), "4");
  ASSERT_EQ(lib.MoveOutlineBefore(a, b1), 1);  // closed A joins B: B 1 -> 2, the root keeps 4
  EXPECT_EQ(Titles(lib), (std::vector<std::string>{"B", "A", "A1", "A2", "A3", "B1", "C\xe9"}));
  EXPECT_EQ(lib.GetParentOutline(a), b);
  EXPECT_EQ(Saved(lib, 14, "Count"), "2");
  // The root now counts B, A, B1 and C, still 4. B counts A and B1, but not A's children.
  EXPECT_EQ(Saved(lib, 10, "Count"), "4");
  EXPECT_EQ(Saved(lib, 10, "First"), "14 0 R");
  ASSERT_EQ(lib.RemoveOutline(a), 1);  // B 2 -> 1, root 4 -> 3
  EXPECT_EQ(Saved(lib, 14, "Count"), "1");
  EXPECT_EQ(Saved(lib, 10, "Count"), "3");
  EXPECT_EQ(lib.CloseOutline(b), 1);
  EXPECT_EQ(Saved(lib, 14, "Count"), "-1");
  // Closing B negates its count, and the root loses B1, leaving B and C.
  EXPECT_EQ(Saved(lib, 10, "Count"), "2");
  EXPECT_EQ(lib.OpenOutline(b), 1);
  EXPECT_EQ(Saved(lib, 10, "Count"), "3");
  EXPECT_EQ(lib.RemoveOutline(root), 0);
  EXPECT_EQ(lib.MoveOutlineAfter(root, c), 0);
  EXPECT_EQ(lib.MoveOutlineAfter(c, root), 0);
  // Moving the root, placing an item next to the root, and moving an item next to itself are all
  // refused.
  EXPECT_EQ(lib.MoveOutlineAfter(c, c), 0);
  EXPECT_EQ(lib.MoveOutlineAfter(b, b1), 0);  // into its own subtree
}

TEST(OutlinesTest, ActionsAreTheItemsOwn) {
  TTessoran lib;
  ASSERT_NE(Load(lib, 1, "/Outlines 10 0 R",
                 {{10, "<< /First 11 0 R /Last 12 0 R /Count 2 >>"},
                  {11, "<< /Title (one) /Parent 10 0 R /Next 12 0 R /A 20 0 R >>"},
                  {12, "<< /Title (two) /Parent 10 0 R /Prev 11 0 R /A 20 0 R >>"},
                  {20, "<< /S /URI /URI (http://example.org) >>"}}),
            0);
  // Items one and two share action 20, so the script must go into a new action for one rather than
  // rewriting the shared object.
  ASSERT_EQ(lib.SetOutlineJavaScript(lib.OutlineID(1), "app.alert(1)"), 1);
  EXPECT_EQ(Saved(lib, 20, "S"), "/URI");
  EXPECT_EQ(Saved(lib, 12, "A"), "20 0 R");
  const std::string action = Saved(lib, 11, "A");
  ASSERT_NE(action, "20 0 R");
  // stoi reads the object number that starts the "N 0 R" reference.
  const int32_t num = std::stoi(action);
  EXPECT_EQ(Saved(lib, num, "S"), "/JavaScript");
  EXPECT_EQ(Saved(lib, num, "JS"), "(app.alert\\(1\\))");
  ASSERT_EQ(lib.SetOutlineOpenFile(lib.OutlineID(2), "C:\\dir/x\xff\\file.pdf"), 1);
  // The expected file spec has the drive as /C, each backslash written as a slash, the slash kept
  // as a backslash (escaped as \\), and byte 0xff kept raw.
  EXPECT_EQ(Saved(lib, std::stoi(Saved(lib, 12, "A")), "F"), "(/C/dir\\\\/x\xff/file.pdf)");
  EXPECT_EQ(Saved(lib, 20, "S"), "/URI");
}

TEST(OutlinesTest, DestinationsNeedAPage) {
  TTessoran lib;
  ASSERT_NE(Load(lib, 2, ""), 0);
  // Page 9 does not exist, so the item is made without a destination.
  const int32_t item = lib.NewOutline(0, "nowhere", 9, 100);
  ASSERT_NE(item, 0);
  EXPECT_EQ(lib.GetOutlineDest(item), 0);
  EXPECT_EQ(lib.SetOutlineDestination(item, 9, 100), 0);
  // A negative zoom is refused, while 150 is stored and read back as 150.
  EXPECT_EQ(lib.SetOutlineDestinationZoom(item, 2, 100, -3), 0);
  ASSERT_EQ(lib.SetOutlineDestinationZoom(item, 2, 100, 150), 1);
  EXPECT_EQ(lib.GetOutlinePage(item), 2);
  EXPECT_DOUBLE_EQ(lib.GetDestValue(lib.GetOutlineDest(item), 5), 150);
  ASSERT_EQ(lib.SetOutlineStyle(item, 1, 1), 1);
  // The new item is expected as object 6. Its /F of 3 combines flag values 1 and 2, the italic and
  // bold bits of an outline item.
  EXPECT_EQ(Saved(lib, 6, "F"), "3");
}

// A three-level tree with moved and removed items and every label style, read back by the peers.
TEST(OutlinesTest, PeersReadWhatTheLibraryWrites) {
  if (std::system("qpdf --version >/dev/null 2>&1") != 0 || std::system("/usr/bin/python3 -c 'import pypdf' 2>/dev/null") != 0)
    GTEST_SKIP() << "qpdf or pypdf missing";
  TTessoran lib;
  lib.SetUnicodeText(1);
  ASSERT_NE(Load(lib, 12, ""), 0);
  const int32_t one = lib.NewOutline(0, "One", 1, 700);
  const int32_t two = lib.NewOutline(0, "Two ✓", 2, 700);
  const int32_t two1 = lib.NewOutline(two, "Two.1", 3, 500);
  lib.NewOutline(two1, "Two.1.a", 4, 400);
  const int32_t gone = lib.NewOutline(two1, "Gone", 5, 300);
  const int32_t three = lib.NewStaticOutline(0, "Three");
  // Removing Gone and moving Three before One must show up in both peers' views: no Gone, and
  // Three first.
  ASSERT_EQ(lib.RemoveOutline(gone), 1);
  ASSERT_EQ(lib.MoveOutlineBefore(three, one), 1);
  ASSERT_EQ(lib.CloseOutline(two), 1);
  // The six ranges start at pages 1, 3, ..., 11 with styles 0 to 5. Style 0 with the prefix
  // "cover" gives the prefix alone on both of its pages.
  for (int32_t style = 0; style <= 5; ++style) ASSERT_EQ(lib.AddPageLabels(2 * style + 1, style, style ? "" : "cover", 0), 1);
  const fs::path file = fs::temp_directory_path() / ("tessoran-outlines-" + std::to_string(::getpid()) + ".pdf");
  ASSERT_EQ(lib.SaveToFile(file.string()), 1);
  EXPECT_EQ(std::system(("timeout 60 qpdf --check '" + file.string() + "' >/dev/null 2>&1").c_str()), 0);
  const fs::path out = file.string() + ".json";
  const std::string script = std::string(TESSORAN_SOURCE_DIR) + "/tests/cli/pypdf_outlines.py";
  ASSERT_EQ(std::system(("timeout 60 /usr/bin/python3 '" + script + "' '" + file.string() + "' > '" + out.string() + "'").c_str()), 0);
  const std::string peer = testsupport::ReadFileBytes(out);
  EXPECT_NE(peer.find(R"("outlines": [["Three", 1, 0], ["One", 1, 1], ["Two \u2713", 1, 2], ["Two.1", 2, 3], ["Two.1.a", 3, 4]])"),
            std::string::npos) << peer;
  EXPECT_NE(peer.find(R"("labels": ["cover", "cover", "1", "2", "I", "II", "i", "ii", "A", "B", "a", "b"])"), std::string::npos)
      << peer;
  // qpdf's outline: titles, levels and pages depth-first.
  ASSERT_EQ(std::system(("timeout 60 qpdf --json --json-key=outlines '" + file.string() + "' > '" + out.string() + "'").c_str()), 0);
  std::vector<std::string> qpdf;
  std::vector<std::pair<nlohmann::json, int>> stack;
  const nlohmann::json top = nlohmann::json::parse(testsupport::ReadFileBytes(out))["outlines"];
  // Items and kids are pushed in reverse, so the pops visit the tree depth-first in document
  // order, with one entry per item.
  for (auto it = top.rbegin(); it != top.rend(); ++it) stack.emplace_back(*it, 1);
  while (!stack.empty()) {
    auto [item, level] = stack.back();
    stack.pop_back();
    qpdf.push_back(item["title"].get<std::string>() + "/" + std::to_string(level) + "/" +
                   (item["destpageposfrom1"].is_null() ? "0" : item["destpageposfrom1"].dump()) + (item["open"].get<bool>() ? "" : "/closed"));
    for (auto it = item["kids"].rbegin(); it != item["kids"].rend(); ++it) stack.emplace_back(*it, level + 1);
  }
  EXPECT_EQ(qpdf, (std::vector<std::string>{"Three/1/0", "One/1/1", "Two ✓/1/2/closed", "Two.1/2/3", "Two.1.a/3/4"}));
  // The directory is the shared temporary one, so only the two files are removed.
  fs::remove(file);
  fs::remove(out);
}

}  // namespace
