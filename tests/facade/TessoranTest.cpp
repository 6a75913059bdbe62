// The library object: its documents list and handles, loading and saving, the last-error
// code, the temporary folder, the page family and the annotation readers with their units.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../document/PdfFixture.h"
#include "TTessoran.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Fixed date text that FixedClock returns, so the CreationDate and ModDate written into the Info
// dictionary are the same on every run and BlankDocumentSavedAtOnce can compare exact bytes.
const char* kFixedDate = "D:20240102030405+01'00'";

// Builds a clock from two lambdas that ignore the real time: the first returns kFixedDate and the
// second the constant 45000.5. SavingToStreamsAndFiles needs two saves from such an object to give
// the same bytes when it compares the file with SaveToString.
TTessoran::TClock FixedClock() {
  return {[] { return std::string(kFixedDate); }, [] { return 45000.5; }};
}

// A three-page document; page 2 carries annotations.
std::string ThreePages() {
  // Page 2 is object 4. Its three annotations, in /Annots order, are a Text note with author and
  // contents, a Link whose /A points to object 9, and a Widget. The pages carry no MediaBox of
  // their own, so each inherits the 600 by 800 box of the Pages node, which the origin cases of
  // AnnotationsOfTheSelectedPage measure against.
  return fixture::Classic({
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 600 800] >>"},
      {3, "<< /Type /Page /Parent 2 0 R >>"},
      {4, "<< /Type /Page /Parent 2 0 R /Annots [6 0 R 7 0 R 8 0 R] >>"},
      {5, "<< /Type /Page /Parent 2 0 R >>"},
      {6, "<< /Type /Annot /Subtype /Text /Rect [300 700 372 650] /T (Alice) /Contents (Note) >>"},
      {7, "<< /Type /Annot /Subtype /Link /Rect [10 20 30 40] /T (Bob) /A 9 0 R >>"},
      {8, "<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /T (field) >>"},
      {9, "<< /S /URI /URI (https://example.org) >>"},
  }).Bytes;
}

// The process id in the name keeps parallel runs apart. remove_all first clears anything an
// earlier run left, so each caller starts with an empty folder and removes it itself at the end.
fs::path TempFolder(const std::string& name) {
  fs::path p = fs::temp_directory_path() / ("tessoran-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

// A new object holds one blank document with its single page selected. Its handle is non-zero and
// equals DocumentID(1), so indices start at 1. GetInformation 5 and 6 give the same producer text,
// 0 gives the PDF version, and 9 is an unknown key that gives "".
TEST(TessoranTest, AFreshObject) {
  TTessoran lib;
  EXPECT_EQ(lib.DocumentCount(), 1);
  EXPECT_EQ(lib.PageCount(), 1);
  EXPECT_EQ(lib.SelectedPage(), 1);
  EXPECT_EQ(lib.LastErrorCode(), 0);
  EXPECT_EQ(lib.GetTempPath().back(), '/');
  EXPECT_NE(lib.SelectedDocument(), 0);
  EXPECT_EQ(lib.DocumentID(1), lib.SelectedDocument());
  EXPECT_EQ(lib.LibraryVersion(), "4.29");
  EXPECT_EQ(lib.GetInformation(6).rfind("Tessoran 4.29 (", 0), 0u);
  EXPECT_EQ(lib.GetInformation(5), lib.GetInformation(6));
  EXPECT_EQ(lib.GetInformation(0), "1.4");
  EXPECT_EQ(lib.GetInformation(9), "");
  EXPECT_EQ(lib.Encrypted(), 0);
  EXPECT_EQ(lib.Linearized(), 0);
  // Both conversions are static. The Windows-1252 byte 0x80 becomes the three UTF-8 bytes of
  // U+20AC, and the two-byte UTF-8 é comes back as the single byte 0xE9.
  EXPECT_EQ(TTessoran::Win1252ToUtf8("5 \x80"), "5 \xE2\x82\xAC");
  EXPECT_EQ(TTessoran::Utf8ToWin1252("\xC3\xA9"), "\xE9");
}

// Expected layout of a blank save: objects 1 to 4 are Pages, Page, Catalog and Info, in that
// order, and the default page is 612 by 792 points with an equal crop box. Only the prefix up to
// Info is fixed, because the xref offsets and /ID come after it.
TEST(TessoranTest, BlankDocumentSavedAtOnce) {
  TTessoran lib(FixedClock());
  const std::string producer = lib.GetInformation(6);
  const std::string expected =
      "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"
      "1 0 obj\n<<\n/Type /Pages\n/Count 1\n/Kids [ 2 0 R ]\n>>\nendobj\n"
      "2 0 obj\n<<\n/Type /Page\n/Parent 1 0 R\n/MediaBox [ 0 0 612 792 ]\n/CropBox [ 0 0 612 792 ]\n"
      "/Resources <<\n/ProcSet [ /PDF /Text /ImageB /ImageC /ImageI ]\n>>\n>>\nendobj\n"
      "3 0 obj\n<<\n/Type /Catalog\n/Pages 1 0 R\n>>\nendobj\n"
      "4 0 obj\n<<\n/Producer (Tessoran 4.29 \\(https://tessoran.example.org\\))\n"
      "/Creator (Tessoran 4.29 \\(https://tessoran.example.org\\))\n"
      "/CreationDate (D:20240102030405+01'00')\n/ModDate (D:20240102030405+01'00')\n>>\nendobj\n";
  const std::string out = lib.SaveToString();
  EXPECT_EQ(lib.LastErrorCode(), 0);
  // ASSERT stops the test here, so the searches below never run on output whose start is already
  // wrong.
  ASSERT_EQ(out.substr(0, expected.size()), expected);
  // There are five xref entries: the free entry 0 followed by the four objects.
  EXPECT_NE(out.find("xref\n0 5\n0000000000 65535 f \n"), std::string::npos);
  EXPECT_NE(out.find("trailer\n<<\n/Size 5\n/Root 3 0 R\n/Info 4 0 R\n/ID [ <"), std::string::npos);
  // "/ID [ <" is 7 characters long, so id points at the first hex string. That string has 32 hex
  // digits, and ">", " " and "<" take 3 more, so the second string starts at id + 35.
  const size_t id = out.find("/ID [ <") + 7;
  EXPECT_EQ(out.substr(id, 32), out.substr(id + 35, 32)) << "two equal identifiers";
}

// Each successful load appends a document, selects it and sets the page selection back to 1. After
// the string load and the stream load there are 3 documents, and the one loaded from the stream is
// DocumentID(3).
TEST(TessoranTest, LoadingAppendsAndSelects) {
  TTessoran lib;
  const int32_t first = lib.SelectedDocument();
  ASSERT_EQ(lib.LoadFromString(ThreePages()), 1);
  const int32_t second = lib.SelectedDocument();
  std::istringstream in(ThreePages());
  ASSERT_EQ(lib.LoadFromStream(in), 1);
  EXPECT_EQ(lib.DocumentCount(), 3);
  EXPECT_NE(lib.SelectedDocument(), second);
  EXPECT_EQ(lib.DocumentID(3), lib.SelectedDocument());
  EXPECT_EQ(lib.PageCount(), 3);
  EXPECT_EQ(lib.SelectedPage(), 1);
  EXPECT_NE(first, second);
  for (int32_t i = 1; i <= 3; ++i) EXPECT_NE(lib.DocumentID(i), 0);
}

// Every failed load returns 0 and leaves the document list and the selection as they were. The
// reason goes to FailureText while LastErrorCode stays 0, so callers have to read FailureText to
// learn why the load failed.
TEST(TessoranTest, LoadFailures) {
  TTessoran lib;
  const fs::path dir = TempFolder("load");
  testsupport::WriteFileBytes(dir / "not.pdf", "just some text");
  const int32_t selected = lib.SelectedDocument();
  // A file too large to be addressed, with a PDF header: refused before it is read.
  {
    std::ofstream big(dir / "big.pdf", std::ios::binary);
    big << "%PDF-1.4\n";
  }
  // 1 << 40 bytes is exactly 1 TiB. Adding 10 puts the size just over the limit named in the
  // message, while the file holds only its nine header bytes.
  fs::resize_file(dir / "big.pdf", (uintmax_t{1} << 40) + 10);  // sparse: takes no disk
  struct TCase {
    const char* Label;
    std::string Path;
    const char* Reason;
  } cases[] = {{"missing file", (dir / "missing.pdf").string(), "No such file or directory"},
               {"not a PDF", (dir / "not.pdf").string(), "not a PDF file"},
               {"a folder", dir.string(), "not a regular file"},
               {"too large", (dir / "big.pdf").string(), "too large: files of 1 TiB or more cannot be read"}};
  // The cases, in order, are a missing path, a text file without the header, a folder, and the
  // oversized file.
  for (const TCase& c : cases) {
    EXPECT_EQ(lib.LoadFromFile(c.Path), 0) << c.Label;
    EXPECT_EQ(lib.DocumentCount(), 1) << c.Label;
    EXPECT_EQ(lib.SelectedDocument(), selected) << c.Label;
    EXPECT_EQ(lib.LastErrorCode(), 0) << c.Label;
    EXPECT_EQ(lib.FailureText(), c.Reason) << c.Label;
  }
  // An empty string fails, and so does a header with no cross-reference data, which reports
  // "damaged beyond repair".
  EXPECT_EQ(lib.LoadFromString(""), 0);
  EXPECT_EQ(lib.LoadFromString("%PDF-1.4\nno cross-reference data"), 0);
  EXPECT_NE(lib.FailureText().find("damaged beyond repair"), std::string::npos);
  EXPECT_EQ(lib.DocumentCount(), 1);
  testsupport::WriteFileBytes(dir / "good.pdf", ThreePages());
  EXPECT_EQ(lib.LoadFromFile((dir / "good.pdf").string()), 1);
  // Loading the same file twice gives two separate documents, so the count goes from 1 to 3.
  EXPECT_EQ(lib.LoadFromFile((dir / "good.pdf").string()), 1);
  EXPECT_EQ(lib.DocumentCount(), 3);
  fs::remove_all(dir);
}

// Damaged cross-reference data are repaired and the library object says so; a document whose
// page tree cannot be read is not saved (it would come out empty).
TEST(TessoranTest, RepairedDocumentsAndRefusedSaves) {
  // Repaired reports on the selected document. Cutting the bytes just before "xref\n" keeps the
  // objects but drops the table. The load still finds all 3 pages and sets Repaired to 1. Saving
  // writes a new table, so loading that output gives Repaired 0.
  TTessoran lib;
  const std::string sound = ThreePages();
  EXPECT_EQ(lib.LoadFromString(sound), 1);
  EXPECT_EQ(lib.Repaired(), 0);
  EXPECT_EQ(lib.LoadFromString(sound.substr(0, sound.find("xref\n"))), 1);
  EXPECT_EQ(lib.Repaired(), 1);
  EXPECT_EQ(lib.PageCount(), 3);
  const std::string saved = lib.SaveToString();
  EXPECT_EQ(lib.LoadFromString(saved), 1);
  EXPECT_EQ(lib.Repaired(), 0) << "a repaired document is saved as a clean file";

  // The catalog points to object 9, which does not exist. The load succeeds but finds 0 pages, and
  // both save paths then refuse.
  ASSERT_EQ(lib.LoadFromString(fixture::Classic({{1, "<< /Type /Catalog /Pages 9 0 R >>"}}).Bytes), 1);
  EXPECT_EQ(lib.PageCount(), 0);
  const fs::path dir = TempFolder("refused");
  // The save is refused with kErrorUnsavable in LastErrorCode, unlike the file-system failures in
  // LoadFailures, which leave it at 0. No file is created.
  EXPECT_EQ(lib.SaveToFile((dir / "out.pdf").string()), 0);
  EXPECT_EQ(lib.LastErrorCode(), TTessoran::kErrorUnsavable);
  EXPECT_NE(lib.FailureText().find("catalog or page tree"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "out.pdf"));
  // SaveToString signals the same refusal with an empty string and keeps the error code set.
  EXPECT_EQ(lib.SaveToString(), "");
  EXPECT_EQ(lib.LastErrorCode(), TTessoran::kErrorUnsavable);
  fs::remove_all(dir);
}

TEST(TessoranTest, RemovingAndSelectingDocuments) {
  TTessoran lib;
  const int32_t a = lib.SelectedDocument();
  EXPECT_EQ(lib.RemoveDocument(a), 0) << "the only document stays";
  const int32_t b = lib.NewDocument();
  const int32_t c = lib.NewDocument();
  ASSERT_NE(b, 0);
  ASSERT_NE(c, 0);
  EXPECT_EQ(lib.SelectedDocument(), c);
  EXPECT_EQ(lib.SelectDocument(a), 1);
  EXPECT_EQ(lib.RemoveDocument(a), 1);
  EXPECT_EQ(lib.SelectedDocument(), b) << "the second one follows the removed first";
  EXPECT_EQ(lib.RemoveDocument(c), 1);
  EXPECT_EQ(lib.SelectedDocument(), b);
  EXPECT_EQ(lib.SelectDocument(a), 0) << "a removed handle";
  EXPECT_EQ(lib.RemoveDocument(a), 0);
  EXPECT_EQ(lib.SelectDocument(0), 0);
  EXPECT_EQ(lib.DocumentCount(), 1);
  EXPECT_EQ(lib.DocumentID(0), 0);
  EXPECT_EQ(lib.DocumentID(2), 0);
  const int32_t d = lib.NewDocument();
  EXPECT_EQ(lib.SelectDocument(b), 1);
  EXPECT_EQ(lib.RemoveDocument(b), 1);
  EXPECT_EQ(lib.SelectedDocument(), d);
  EXPECT_NE(d, a);
  EXPECT_NE(d, c);
}

// SaveToStream writes after what the stream already holds, so "prefix" stays in front of the
// header.
TEST(TessoranTest, SavingToStreamsAndFiles) {
  TTessoran lib(FixedClock());
  std::ostringstream out;
  out << "prefix";
  EXPECT_EQ(lib.SaveToStream(out), 1);
  EXPECT_EQ(out.str().rfind("prefix%PDF-1.4\n", 0), 0u);
  const fs::path dir = TempFolder("save");
  EXPECT_EQ(lib.SaveToFile((dir / "out.pdf").string()), 1);
  // With FixedClock two saves give the same bytes, so the file can be compared with a fresh
  // SaveToString.
  EXPECT_EQ(testsupport::ReadFileBytes(dir / "out.pdf"), lib.SaveToString());
  // A missing parent folder is not created. The save returns 0, LastErrorCode stays 0 and
  // FailureText carries the system message, which the next successful save clears.
  EXPECT_EQ(lib.SaveToFile((dir / "no" / "such" / "out.pdf").string()), 0);
  EXPECT_EQ(lib.LastErrorCode(), 0);
  EXPECT_EQ(lib.FailureText(), "No such file or directory");
  EXPECT_EQ(lib.SaveToFile((dir / "out.pdf").string()), 1);
  EXPECT_EQ(lib.FailureText(), "");
  fs::remove_all(dir);
}

// SelectPage accepts 1..PageCount. The values 0, 4 and -7 return 0 and leave page 2 selected.
TEST(TessoranTest, SelectPageOutsideTheDocumentKeepsThePage) {
  TTessoran lib;
  ASSERT_EQ(lib.LoadFromString(ThreePages()), 1);
  EXPECT_EQ(lib.SelectPage(2), 1);
  EXPECT_EQ(lib.SelectPage(0), 0);
  EXPECT_EQ(lib.SelectedPage(), 2);
  EXPECT_EQ(lib.SelectPage(4), 0);
  EXPECT_EQ(lib.SelectedPage(), 2);
  EXPECT_EQ(lib.SelectPage(-7), 0);
  EXPECT_EQ(lib.SelectPage(3), 1);
}

TEST(TessoranTest, TemporaryFolder) {
  TTessoran lib;
  const std::string before = lib.GetTempPath();
  EXPECT_EQ(lib.SetTempPath("/no/such/folder"), 0);
  EXPECT_EQ(lib.GetTempPath(), before);
  const fs::path dir = TempFolder("temp");
  EXPECT_EQ(lib.SetTempPath(dir.string()), 1);
  EXPECT_EQ(lib.GetTempPath(), dir.string() + "/");
  EXPECT_EQ(lib.TestTempPath(), 1);
  EXPECT_FALSE(fs::exists(dir / "test.dat"));
  fs::remove_all(dir);
  EXPECT_EQ(lib.TestTempPath(), 0);
}

// The default is 75. Each value is clamped into 1..100, so 150 gives 100, 0 and -5 give 1, and
// values already in range are kept.
TEST(TessoranTest, JPEGQualityIsClamped) {
  TTessoran lib;
  EXPECT_EQ(lib.JPEGQuality(), 75);
  const std::pair<int32_t, int32_t> cases[] = {{150, 100}, {0, 1}, {-5, 1}, {40, 40}, {100, 100}, {1, 1}};
  for (auto [given, stored] : cases) {
    lib.SetJPEGQuality(given);
    EXPECT_EQ(lib.JPEGQuality(), stored) << given;
  }
}

// The page methods return the new page count and move the selection. NewPage selects the added
// page 2, NewPages(3) gives 5, and InsertPages(2, 2) gives 7 and selects page 2. The refused calls
// all run while the table is built, with page 2 selected, and each leaves the count at 7.
TEST(TessoranTest, PageFamily) {
  TTessoran lib(FixedClock());
  EXPECT_EQ(lib.NewPage(), 2);
  EXPECT_EQ(lib.SelectedPage(), 2);
  EXPECT_EQ(lib.NewPages(3), 5);
  EXPECT_EQ(lib.InsertPages(2, 2), 7);
  EXPECT_EQ(lib.SelectedPage(), 2);
  struct TCase {
    const char* Label;
    int32_t Result;
  } refused[] = {
      {"NewPages 0", lib.NewPages(0)},
      {"NewPages 100000", lib.NewPages(100000)},
      {"InsertPages 10000", lib.InsertPages(1, 10000)},
      {"InsertPages at 0", lib.InsertPages(0, 1)},
      {"InsertPages past the end", lib.InsertPages(9, 1)},
      {"DeletePages from 0", lib.DeletePages(0, 1)},
      {"DeletePages past the end", lib.DeletePages(8, 1)},
      {"MovePage to itself", lib.MovePage(lib.SelectedPage())},
      {"MovePage to 0", lib.MovePage(0)},
      {"MovePage past the end", lib.MovePage(8)},
      {"ClonePages backwards", lib.ClonePages(3, 2, 1)},
      {"ClonePages no copies", lib.ClonePages(1, 1, 0)},
  };
  for (const TCase& c : refused) EXPECT_EQ(c.Result, 0) << c.Label;
  EXPECT_EQ(lib.PageCount(), 7);

  // Traced steps: DeletePages(2, 2) removes pages 2 and 3, leaving 5, and selects page 1.
  // MovePage(5) moves page 1 to the end and follows it. HidePage drops that page from the count
  // and selects the new last page, 4. ClonePages(1, 2, 2) adds two copies of pages 1..2 (4 + 4 =
  // 8) and selects page 5, the first copy.
  EXPECT_EQ(lib.DeletePages(2, 2), 5);
  EXPECT_EQ(lib.SelectedPage(), 1);
  EXPECT_EQ(lib.MovePage(5), 1);
  EXPECT_EQ(lib.SelectedPage(), 5);
  EXPECT_EQ(lib.HidePage(), 1);
  EXPECT_EQ(lib.PageCount(), 4);
  EXPECT_EQ(lib.SelectedPage(), 4);
  EXPECT_EQ(lib.ClonePages(1, 2, 2), 8);
  EXPECT_EQ(lib.SelectedPage(), 5);
  // Deleting past the end stops at one remaining page, so the result is 1. The later calls that
  // would remove that page are refused.
  EXPECT_EQ(lib.DeletePages(1, 100), 1) << "deleting everything keeps the last page";
  EXPECT_EQ(lib.HidePage(), 0) << "the only page stays";
  EXPECT_EQ(lib.DeletePages(1, 1), 0);
}

// Units 0, 1 and 2 are points, millimetres and inches. The default width of 612 points is 612 ×
// 25.4 / 72 = 215.9 mm. Dimensions are taken in the current units, so a height of 297 set in
// millimetres reads as 297 / 25.4 inches.
TEST(TessoranTest, PageSizeInUnits) {
  TTessoran lib;
  EXPECT_DOUBLE_EQ(lib.PageWidth(), 612);
  EXPECT_EQ(lib.SetMeasurementUnits(1), 1);
  EXPECT_NEAR(lib.PageWidth(), 215.9, 1e-9);
  EXPECT_EQ(lib.SetPageDimensions(210, 297), 1);
  EXPECT_NEAR(lib.PageWidth(), 210, 1e-9);
  EXPECT_NEAR(lib.PageHeight(), 297, 1e-9);
  EXPECT_EQ(lib.SetMeasurementUnits(2), 1);
  EXPECT_NEAR(lib.PageHeight(), 297 / 25.4, 1e-9);
  EXPECT_EQ(lib.SetMeasurementUnits(0), 1);
  EXPECT_EQ(lib.SetPageSize("letter"), 1);
  EXPECT_DOUBLE_EQ(lib.PageWidth(), 612);
  EXPECT_DOUBLE_EQ(lib.PageHeight(), 792);
  // A4 is 210 mm wide, so in points its width is 210 × 72 / 25.4 ≈ 595.2756.
  EXPECT_EQ(lib.SetPageSize("A4"), 1);
  EXPECT_NEAR(lib.PageWidth(), 595.2756, 1e-4);
  const std::pair<const char*, int32_t> refused[] = {
      {"unknown paper", lib.SetPageSize("A11")},
      {"zero width", lib.SetPageDimensions(0, 10)},
      {"negative height", lib.SetPageDimensions(10, -1)},
      {"units 3", lib.SetMeasurementUnits(3)},
      {"origin 4", lib.SetOrigin(4)},
      {"origin -1", lib.SetOrigin(-1)},
      {"scale 0", lib.SetScale(0)},
  };
  // Each refused call returns 0 and the width stays at the A4 value, so none of them changed the
  // units, scale or size.
  for (auto [label, result] : refused) EXPECT_EQ(result, 0) << label;
  EXPECT_NEAR(lib.PageWidth(), 595.2756, 1e-4);
  // Scale 2 halves the reported width: 595.2756 / 2 = 297.6378.
  EXPECT_EQ(lib.SetScale(2), 1);
  EXPECT_NEAR(lib.PageWidth(), 297.6378, 1e-4);
}

// The readers take a 1-based index into the selected page's annotations. Page 1 has none, so they
// return "" and 0 until page 2 is selected. Key 101 gives the subtype, 102 the contents and 110
// the author. Key 111 on the link gives 9, the object its /A refers to. Index 4, past the three
// annotations, gives "".
TEST(TessoranTest, AnnotationsOfTheSelectedPage) {
  TTessoran lib;
  ASSERT_EQ(lib.LoadFromString(ThreePages()), 1);
  EXPECT_EQ(lib.AnnotationCount(), 0);
  EXPECT_EQ(lib.GetAnnotStrProperty(1, 101), "");
  EXPECT_DOUBLE_EQ(lib.GetAnnotDblProperty(1, 105), 0);
  ASSERT_EQ(lib.SelectPage(2), 1);
  EXPECT_EQ(lib.AnnotationCount(), 3);
  EXPECT_EQ(lib.GetAnnotStrProperty(1, 101), "Text");
  EXPECT_EQ(lib.GetAnnotStrProperty(1, 102), "Note");
  EXPECT_EQ(lib.GetAnnotStrProperty(1, 110), "Alice");
  EXPECT_EQ(lib.GetAnnotStrProperty(2, 110), "") << "a link has no author";
  EXPECT_EQ(lib.GetAnnotIntProperty(2, 111), 9);
  EXPECT_EQ(lib.GetAnnotIntProperty(1, 111), 0);
  EXPECT_EQ(lib.GetAnnotStrProperty(3, 110), "") << "a widget has no author";
  EXPECT_EQ(lib.GetAnnotStrProperty(4, 101), "");

  // Positions come from the Text note's rectangle [300 700 372 650] on an 800-high page: left 300,
  // top 700, width 72, height 50. Origins 1 and 2 measure top from the page top (800 − 700 = 100),
  // origins 0 and 3 keep 700, and left stays 300 under every origin. 72 points are 25.4 mm and 50
  // points are 50/72 inch.
  struct TCase {
    const char* Label;
    int32_t Units, Origin, Key;
    double Expected;
  } cases[] = {
      {"left", 0, 0, 105, 300},
      {"top", 0, 0, 106, 700},
      {"width", 0, 0, 107, 72},
      {"height", 0, 0, 108, 50},
      {"width in millimetres", 1, 0, 107, 25.4},
      {"height in inches", 2, 0, 108, 50.0 / 72},
      {"top from the top", 0, 1, 106, 100},
      {"left from the right", 0, 2, 105, 300},
      {"top from the top, right corner", 0, 2, 106, 100},
      {"left from the right, bottom corner", 0, 3, 105, 300},
      {"top, bottom right corner", 0, 3, 106, 700},
      {"left in millimetres from the right", 1, 2, 105, 300 * 25.4 / 72},
  };
  for (const TCase& c : cases) {
    lib.SetMeasurementUnits(c.Units);
    lib.SetOrigin(c.Origin);
    EXPECT_NEAR(lib.GetAnnotDblProperty(1, c.Key), c.Expected, 1e-9) << c.Label;
  }
  // Back to points and origin 0, so the calls below read raw values.
  lib.SetMeasurementUnits(0);
  lib.SetOrigin(0);
  // Index 0 asks for the position a reset leaves, which keeps what was loaded.
  EXPECT_EQ(lib.GetAnnotStrProperty(3, 101), "Widget");
  EXPECT_EQ(lib.GetAnnotStrProperty(0, 101), "Widget");
}

// Drawing before any font exists is refused, and so is standard font 14. Font 8 becomes handle 1
// and is selected at the default size 12. The selected font and size 20 survive SelectPage(3), so
// the text there uses them. In the saved output the font resource name begins with KavoF.
TEST(TessoranTest, FontAndSizeCarryOverToTheNextPage) {
  TTessoran lib;
  ASSERT_EQ(lib.LoadFromString(ThreePages()), 1);
  EXPECT_EQ(lib.DrawText(10, 10, "no font"), 0);
  EXPECT_EQ(lib.AddStandardFont(14), 0);
  const int32_t font = lib.AddStandardFont(8);
  ASSERT_EQ(font, 1);
  EXPECT_EQ(lib.SelectedFont(), font);
  EXPECT_DOUBLE_EQ(lib.GetTextSize(), 12);
  EXPECT_EQ(lib.SetTextSize(20), 1);
  ASSERT_EQ(lib.SelectPage(3), 1);
  EXPECT_EQ(lib.SelectedFont(), font);
  EXPECT_DOUBLE_EQ(lib.GetTextSize(), 20);
  EXPECT_EQ(lib.DrawText(72, 700, "Page three"), 1);
  const std::string out = lib.SaveToString();
  EXPECT_NE(out.find("/Font <<\n/KavoF"), std::string::npos);
  EXPECT_NE(out.find("(Page three)Tj"), std::string::npos);
  // Only one font exists, so handle 2 is refused. A new document starts without fonts, and
  // SetTextSize adds Helvetica before it sets the size, which gives one font.
  EXPECT_EQ(lib.SelectFont(2), 0);
  EXPECT_EQ(lib.NewDocument() != 0, true);
  EXPECT_EQ(lib.SelectedFont(), 0) << "a new document has no font yet";
  EXPECT_EQ(lib.SetTextSize(9), 1) << "adds Helvetica first";
  EXPECT_EQ(lib.FontCount(), 1);
}

// Widths are in thousandths of the font size, and codes outside 0..255 give 0. A kerning pair
// needs exactly two characters, so "", "A" and "AVA" are refused. With UseKerning on, the pair
// value is written between A and V inside a TJ array.
TEST(TessoranTest, WidthsAndKerningOfTheSelectedFont) {
  TTessoran lib;
  EXPECT_EQ(lib.CharWidth('A'), 0) << "no font yet";
  EXPECT_EQ(lib.GetKerning("AV"), 0);
  ASSERT_EQ(lib.AddStandardFont(4), 1);  // Helvetica
  EXPECT_EQ(lib.CharWidth('A'), 667);
  EXPECT_EQ(lib.CharWidth(0x80), 556);  // the euro sign of Windows-1252
  EXPECT_EQ(lib.CharWidth(256), 0);
  EXPECT_EQ(lib.CharWidth(-1), 0);
  EXPECT_EQ(lib.GetKerning("AV"), 0);  // the built-in metrics carry no pairs
  for (const char* pair : {"", "A", "AVA"}) EXPECT_EQ(lib.SetKerning(pair, -5), 0) << pair;
  EXPECT_EQ(lib.SetKerning("AV", -120), 1);
  EXPECT_EQ(lib.GetKerning("AV"), -120);
  EXPECT_EQ(lib.UseKerning(1), 1);
  ASSERT_EQ(lib.DrawText(72, 700, "AV"), 1);
  const std::string out = lib.SaveToString();
  EXPECT_NE(out.find("[\n(A)\n-120 (V)] TJ"), std::string::npos) << out.substr(out.find("BT"), 200);
}

// The /Encrypt dictionary names a handler the library does not know. The load still succeeds and
// Encrypted reports 2. The empty page tree gives 0 pages, so SelectPage(1) is refused.
TEST(TessoranTest, EncryptionStateIsReported) {
  TTessoran lib;
  const std::string bytes = fixture::Classic({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                                              {2, "<< /Type /Pages /Kids [] /Count 0 >>"},
                                              {3, "<< /Filter /NoSuchHandler /V 9 >>"}},
                                             "/Root 1 0 R /Encrypt 3 0 R")
                                .Bytes;
  ASSERT_EQ(lib.LoadFromString(bytes), 1);
  EXPECT_EQ(lib.Encrypted(), 2);
  EXPECT_EQ(lib.PageCount(), 0);
  EXPECT_EQ(lib.SelectPage(1), 0);
}

}  // namespace
