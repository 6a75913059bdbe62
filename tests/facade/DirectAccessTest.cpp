// Direct-access files and the file-level operations: handles checked on every call, page
// operations, appended updates that keep the file's bytes, and the error codes 401 to 409.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "../document/PdfFixture.h"
#include "CorpusTruth.h"
#include "TTessoran.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own folder in the temporary directory, made by the constructor and removed
// with all its files by the destructor; Lib is one library instance for the whole test, so each
// LastErrorCode check reads the error of the call just before it on that instance.
class DirectAccessTest : public ::testing::Test {
 protected:
  // The process id in the folder name keeps two test processes running at once from writing into
  // the same folder.
  DirectAccessTest() : Dir(fs::temp_directory_path() / ("tessoran-da-" + std::to_string(::getpid()))) { fs::create_directories(Dir); }
  ~DirectAccessTest() override { fs::remove_all(Dir); }
  // Returns the full path of the written file, ready to hand to DAOpenFile or the file operations.
  std::string Write(const std::string& name, const std::string& bytes) {
    testsupport::WriteFileBytes(Dir / name, bytes);
    return (Dir / name).string();
  }
  fs::path Dir;
  TTessoran Lib;
};

// Root -> [intermediate node -> [page 4, page 5], page 6]; page 6 has two content streams.
std::string NestedFile(bool withInfo) {
  // Page objects 4, 5 and 6 are what DAFindPage hands out; node 3 has /Type /Pages and must never
  // be returned. Page 4 has no box of its own and inherits the root's 500 x 700; page 6 splits its
  // content over two streams.
  return fixture::Classic({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                           {2, "<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 3 /MediaBox [0 0 500 700] >>"},
                           {3, "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R] /Count 2 >>"},
                           {4, "<< /Type /Page /Parent 3 0 R /Rotate 450 >>"},
                           {5, "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 100 200] >>"},
                           {6, "<< /Type /Page /Parent 2 0 R /Contents [7 0 R 8 0 R] >>"},
                           {7, "<< /Length 2 >>\nstream\nBT\nendstream"},
                           {8, "<< /Length 2 >>\nstream\nET\nendstream"},
                           {9, "<< /Title (Nested) >>"}},
                          withInfo ? "/Root 1 0 R /Info 9 0 R" : "/Root 1 0 R")
      .Bytes;
}

TEST_F(DirectAccessTest, PagesOfANestedTree) {
  // An empty password opens an unencrypted file; a handle of 0 means the open failed, and
  // FailureText says why.
  const int32_t h = Lib.DAOpenFile(Write("nested.pdf", NestedFile(true)), "");
  ASSERT_NE(h, 0) << Lib.FailureText();
  EXPECT_EQ(Lib.DAGetPageCount(h), 3);
  // In order and out of order: the same pages, never the intermediate node.
  std::vector<int32_t> inOrder, reversed(3);
  for (int32_t n = 1; n <= 3; ++n) inOrder.push_back(Lib.DAFindPage(h, n));
  // Filling the vector from page 3 down checks that a lookup does not depend on the earlier pages
  // having been found first.
  for (int32_t n = 3; n >= 1; --n) reversed[static_cast<size_t>(n - 1)] = Lib.DAFindPage(h, n);
  EXPECT_EQ(inOrder, reversed);
  EXPECT_EQ(inOrder, (std::vector<int32_t>{4, 5, 6}));
  // Numbers 0 and 4 lie outside the three pages and give 0, not a node.
  EXPECT_EQ(Lib.DAFindPage(h, 0), 0);
  EXPECT_EQ(Lib.DAFindPage(h, 4), 0);
  struct TSize {
    int32_t page;
    double width, height;
  };
  // Page 4's size comes from the root's inherited MediaBox, page 5's from its own [0 0 100 200].
  for (const TSize& s : {TSize{4, 500, 700}, TSize{5, 100, 200}}) {
    EXPECT_EQ(Lib.DAGetPageWidth(h, s.page), s.width);
    EXPECT_EQ(Lib.DAGetPageHeight(h, s.page), s.height);
  }
  // /Rotate 450 reads as 90, the same angle reduced below 360.
  EXPECT_EQ(Lib.DAPageRotation(h, 4), 90);
  // With a last argument of 1 the angle is added to the current one: 90 + 90 = 180. The following
  // call, 45 degrees with a last argument of 0, is refused with 0.
  EXPECT_EQ(Lib.DARotatePage(h, 4, 90, 1), 1);
  EXPECT_EQ(Lib.DAPageRotation(h, 4), 180);
  EXPECT_EQ(Lib.DARotatePage(h, 4, 45, 0), 0);
  // Streams stay apart.
  EXPECT_EQ(Lib.DAGetPageContent(h, 6), "BT\nET\n");
  // The title comes from the /Info dictionary, object 9, which is only there because NestedFile
  // was called with true.
  EXPECT_EQ(Lib.DAGetInformation(h, "Title"), "Nested");
  // A page number that was not handed out, and the intermediate node, are no pages.
  EXPECT_EQ(Lib.DAGetPageWidth(h, 3), 0);
  // Object 3 is the intermediate node, so hiding it is refused; hiding page 5 then drops the count
  // to 2 and moves page 6 up to number 2.
  EXPECT_EQ(Lib.DAHidePage(h, 3), 0);
  EXPECT_EQ(Lib.DAHidePage(h, 5), 1);
  EXPECT_EQ(Lib.DAGetPageCount(h), 2);
  EXPECT_EQ(Lib.DAFindPage(h, 2), 6);
  // DAMovePage takes the page object number and its new position: 6 becomes number 1.
  EXPECT_EQ(Lib.DAMovePage(h, 6, 1), 1);
  EXPECT_EQ(Lib.DAFindPage(h, 1), 6);
  EXPECT_EQ(Lib.DACloseFile(h), 1);
  // A closed handle is no longer valid, so closing it a second time gives 0.
  EXPECT_EQ(Lib.DACloseFile(h), 0);
}

TEST_F(DirectAccessTest, BadHandles) {
  EXPECT_EQ(Lib.DAOpenFile((Dir / "missing.pdf").string(), ""), 0);
  EXPECT_EQ(Lib.DAOpenFile(Write("text.pdf", "not a PDF"), ""), 0);
  // None of 0, -1 or 7 was handed out by this instance, since both opens above failed; every call
  // returns 0 or "" and sets the direct-access handle error.
  for (int32_t h : {0, -1, 7}) {
    EXPECT_EQ(Lib.DAGetPageCount(h), 0);
    EXPECT_EQ(Lib.DANewPages(h, 2), 0);
    EXPECT_EQ(Lib.DAGetInformation(h, "Title"), "");
    EXPECT_EQ(Lib.DAAppendFile(h), 0);
    EXPECT_EQ(Lib.DASaveAsFile(h, (Dir / "out.pdf").string()), 0);
    EXPECT_EQ(Lib.LastErrorCode(), TTessoran::kErrorDirectHandle);
  }
  // The failed saves write no file at all.
  EXPECT_FALSE(fs::exists(Dir / "out.pdf"));
}

// New pages and a new information dictionary appended to the file itself: every old byte
// stays, and the file reads back with them.
TEST_F(DirectAccessTest, AppendKeepsTheFileAndAddsPages) {
  // Without /Info here, the appended update has to add a new information dictionary rather than
  // change an old one.
  const std::string original = NestedFile(false);
  const std::string path = Write("append.pdf", original);
  const int32_t h = Lib.DAOpenFile(path, "");
  ASSERT_NE(h, 0);
  // DANewPages returns the new page count: 3 existing + 3 new = 6.
  EXPECT_EQ(Lib.DANewPages(h, 3), 6);
  const int32_t added = Lib.DANewPage(h);
  ASSERT_NE(added, 0);
  // A new page without a size of its own is 612 x 792 points.
  EXPECT_EQ(Lib.DAGetPageWidth(h, added), 612);
  EXPECT_EQ(Lib.DAGetPageHeight(h, added), 792);
  EXPECT_EQ(Lib.DASetPageSize(h, added, 300, 400), 1);
  EXPECT_EQ(Lib.DASetInformation(h, "Title", "Appended"), 1);
  // Appending writes the update to the end of the opened file and closes the handle, which the
  // next line shows through a count of 0.
  ASSERT_EQ(Lib.DAAppendFile(h), 1) << Lib.FailureText();
  EXPECT_EQ(Lib.DAGetPageCount(h), 0) << "the handle is closed";
  const std::string written = testsupport::ReadFileBytes(path);
  // The first original.size() bytes of the file must be exactly the old file: the update only adds
  // bytes after them.
  EXPECT_EQ(written.compare(0, original.size(), original), 0);
  const int32_t again = Lib.DAOpenFile(path, "");
  ASSERT_NE(again, 0);
  // 3 old pages, 3 from DANewPages and 1 from DANewPage give 7; the last one keeps the 300 width
  // set before appending.
  EXPECT_EQ(Lib.DAGetPageCount(again), 7);
  EXPECT_EQ(Lib.DAGetPageWidth(again, Lib.DAFindPage(again, 7)), 300);
  EXPECT_EQ(Lib.DAGetInformation(again, "Title"), "Appended");
  // The qpdf structural check runs only where qpdf is installed.
  if (std::system("qpdf --version >/dev/null 2>&1") == 0) {
    EXPECT_EQ(std::system(("timeout 60 qpdf --check '" + path + "' >/dev/null 2>&1").c_str()), 0);
  }
  // Saved as another file: complete, with the same pages.
  const fs::path copy = Dir / "copy.pdf";
  ASSERT_EQ(Lib.DASaveAsFile(again, copy.string()), 1);
  TTessoran reader;
  ASSERT_EQ(reader.LoadFromFile(copy.string()), 1);
  EXPECT_EQ(reader.PageCount(), 7);
}

// Two pages share one content stream and inherit their box and font; a third has a box
// without area.
std::string SharedContentFile() {
  // Pages 3 and 4 both point at stream 5 and take their 200 x 100 box and font /F1 from the root;
  // page 6's box [0 0 0 0] has no area. The /Length of 36 is exactly the byte count of the content
  // line.
  return fixture::Classic({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                           {2,
                            "<< /Type /Pages /Kids [3 0 R 4 0 R 6 0 R] /Count 3 /MediaBox [0 0 200 100] "
                            "/Resources << /Font << /F1 7 0 R >> >> >>"},
                           {3, "<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>"},
                           {4, "<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>"},
                           {5, "<< /Length 36 >>\nstream\nBT /F1 12 Tf 20 50 Td (Shared) Tj ET\nendstream"},
                           {6, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 0 0] >>"},
                           {7, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}},
                          "/Root 1 0 R")
      .Bytes;
}

// How often pdftotext finds word in the file; -1 without pdftotext.
int WordCount(const std::string& path, const std::string& word, const std::string& password = "") {
  // Returns -1 when pdftotext is missing, so callers can skip their check instead of failing it.
  if (std::system("pdftotext -v >/dev/null 2>&1") != 0) return -1;
  // The user password goes through -upw, and the "-" output argument sends the text to standard
  // output.
  const std::string text =
      testsupport::CommandOutput("timeout 60 pdftotext -q -upw '" + password + "' '" + path + "' -");
  int n = 0;
  // Searching again from at + 1 counts every occurrence, overlapping ones included.
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

TEST_F(DirectAccessTest, CaptureAndDrawPages) {
  const int32_t h = Lib.DAOpenFile(Write("shared.pdf", SharedContentFile()), "");
  ASSERT_NE(h, 0) << Lib.FailureText();
  const int32_t first = Lib.DAFindPage(h, 1), second = Lib.DAFindPage(h, 2), flat = Lib.DAFindPage(h, 3);
  // Refusals change nothing.
  EXPECT_EQ(Lib.DACapturePage(h, flat), 0) << "a box without area";
  EXPECT_EQ(Lib.DACapturePage(h, 99), 0);
  EXPECT_EQ(Lib.DAGetPageCount(h), 3);

  // Capturing takes the page out of the page list, so the count drops from 3 to 2.
  const int32_t captured = Lib.DACapturePage(h, first);
  ASSERT_NE(captured, 0);
  EXPECT_EQ(Lib.DAGetPageCount(h), 2);
  const std::string shared = "BT /F1 12 Tf 20 50 Td (Shared) Tj ET\n";
  // Capturing page 3 must not change page 4, which shares the same content stream object.
  EXPECT_EQ(Lib.DAGetPageContent(h, second), shared) << "the shared stream keeps its content";

  struct TBad {
    const char* what;
    int32_t captured;
    double width;
  } bad[] = {{"unknown captured page", captured + 100, 100},
             {"a page, not a captured one", second, 100},
             {"width not finite", captured, std::numeric_limits<double>::infinity()}};
  // The arguments after the captured id are left, top, width, height and the target page. Each bad
  // case must be refused without touching the target's content.
  for (const TBad& b : bad) EXPECT_EQ(Lib.DADrawCapturedPage(h, b.captured, 10, 90, b.width, 50, second), 0) << b.what;
  EXPECT_EQ(Lib.DAGetPageContent(h, second), shared);

  // The captured page is 200 x 100, so width 100 and height 50 give a scale of 0.5 on both axes;
  // the bottom edge is top minus height, 90 - 50 = 40, which gives "10 40 cm". The second drawing
  // gives 100, 50 - 50 = 0.
  ASSERT_EQ(Lib.DADrawCapturedPage(h, captured, 10, 90, 100, 50, second), 1);
  ASSERT_EQ(Lib.DADrawCapturedPage(h, captured, 100, 50, 100, 50, second), 1);
  // Each drawing wraps what came before it; the name is given once.
  EXPECT_EQ(Lib.DAGetPageContent(h, second), "q\nq\n" + shared +
                                                 "Q\nq 0.50000 0 0 0.50000 10.00000 40.00000 cm /KavoCap1 Do Q\n"
                                                 "Q\nq 0.50000 0 0 0.50000 100.00000 0.00000 cm /KavoCap1 Do Q\n");
  const fs::path out = Dir / "drawn.pdf";
  // The saved file has 2 pages, because a captured page is no longer a page.
  ASSERT_EQ(Lib.DASaveAsFile(h, out.string()), 1);
  TTessoran reader;
  ASSERT_EQ(reader.LoadFromFile(out.string()), 1);
  EXPECT_EQ(reader.PageCount(), 2);
  // The page's own text and the captured page's, twice: the inherited font is still found.
  const int words = WordCount(out.string(), "Shared");
  if (words >= 0) {
    // Three occurrences are expected only if the font inherited from the root is still found
    // inside both drawings.
    EXPECT_EQ(words, 3);  // page 2's own text and two drawings
  }
  if (std::system("qpdf --version >/dev/null 2>&1") == 0) {
    EXPECT_EQ(std::system(("timeout 60 qpdf --check '" + out.string() + "' >/dev/null 2>&1").c_str()), 0);
  }
}

// In an encrypted file the new streams are encrypted with the file's key, and what was drawn
// before a capture is part of the captured page.
TEST_F(DirectAccessTest, CaptureInAnEncryptedFile) {
  const std::string plain = Write("plain.pdf", SharedContentFile());
  const std::string locked = (Dir / "locked.pdf").string();
  // The low byte grants the rights; the second part must also be right, since 0xFF alone fails
  // with code 408 in FileOperationCodes.
  constexpr int32_t kAllGranted = 0xFF | ((0xFF ^ 0xCD) << 16);
  ASSERT_EQ(Lib.EncryptFile(plain, locked, "owner", "user", 1, kAllGranted), 1) << Lib.FailureText();
  const int32_t h = Lib.DAOpenFile(locked, "user");
  ASSERT_NE(h, 0) << Lib.FailureText();
  const int32_t first = Lib.DAFindPage(h, 1), second = Lib.DAFindPage(h, 2);
  const int32_t captured = Lib.DACapturePage(h, first);
  ASSERT_NE(captured, 0);
  // The first page is drawn onto the second before the second is captured, so the second capture
  // carries both texts.
  ASSERT_EQ(Lib.DADrawCapturedPage(h, captured, 100, 50, 100, 50, second), 1);
  const int32_t again = Lib.DACapturePageEx(h, second, 1);  // no crop box: the media box
  ASSERT_NE(again, 0);
  // The fresh page is 612 x 792, and the drawing fills it from top 792 with the full width and
  // height.
  const int32_t fresh = Lib.DANewPage(h);
  ASSERT_EQ(Lib.DADrawCapturedPage(h, again, 0, 792, 612, 792, fresh), 1);
  const fs::path out = Dir / "locked-out.pdf";
  ASSERT_EQ(Lib.DASaveAsFile(h, out.string()), 1);
  // The drawing operator must not show in the raw file bytes, because the new content streams are
  // encrypted too.
  EXPECT_EQ(testsupport::ReadFileBytes(out).find("KavoCap1 Do"), std::string::npos) << "written in plain text";
  TTessoran reader;
  ASSERT_EQ(reader.LoadFromFile(out.string()), 1);
  EXPECT_NE(reader.SetPassword("user"), 0);
  // 3 pages minus the two captured ones plus the fresh page gives 2.
  EXPECT_EQ(reader.PageCount(), 2);
  // The new page shows the second page as it was drawn: its own text and the first page's.
  const int words = WordCount(out.string(), "Shared", "user");
  if (words >= 0) {
    EXPECT_EQ(words, 2);
  }
  if (std::system("qpdf --version >/dev/null 2>&1") == 0) {
    EXPECT_EQ(std::system(("timeout 60 qpdf --password=user --check '" + out.string() + "' >/dev/null 2>&1").c_str()),
              0);
  }
}

TEST_F(DirectAccessTest, FileOperationCodes) {
  const std::string plain = Write("plain.pdf", NestedFile(true));
  const std::string out = (Dir / "out.pdf").string();
  constexpr int32_t kAllGranted = 0xFF | ((0xFF ^ 0xCD) << 16);
  struct TCase {
    const char* what;
    std::function<int32_t()> run;
    int32_t error;
  };
  // Each case must return 0 and leave its own error code, from 401 to 409.
  const std::vector<TCase> cases = {
      {"missing input", [&] { return Lib.EncryptFile((Dir / "none.pdf").string(), out, "o", "u", 1, kAllGranted); }, 401},
      {"not a PDF", [&] { return Lib.DecryptFile(Write("x.pdf", "hello"), out, ""); }, 409},
      {"strength", [&] { return Lib.EncryptFile(plain, out, "o", "u", 9, kAllGranted); }, 407},
      {"check byte", [&] { return Lib.EncryptFile(plain, out, "o", "u", 1, 0xFF); }, 408},
      {"not encrypted", [&] { return Lib.DecryptFile(plain, out, ""); }, 405},
      {"output is a folder", [&] { return Lib.EncryptFile(plain, Dir.string(), "o", "u", 1, kAllGranted); }, 402},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.run(), 0);
    EXPECT_EQ(Lib.LastErrorCode(), c.error);
  }
  // None of the failing operations may leave an output file behind.
  EXPECT_FALSE(fs::exists(out));

  std::vector<int32_t> progress;
  Lib.SetProgressCallback([&progress](int32_t p) { progress.push_back(p); });
  const std::string locked = (Dir / "locked.pdf").string();
  ASSERT_EQ(Lib.EncryptFile(plain, locked, "owner", "user", 1, kAllGranted), 1) << Lib.FailureText();
  ASSERT_FALSE(progress.empty());
  // The last progress report of a successful run is 100.
  EXPECT_EQ(progress.back(), 100);
  // A file that is already encrypted cannot be encrypted again (406); a wrong password gives 404,
  // both for decryption and for page extraction.
  EXPECT_EQ(Lib.EncryptFile(locked, out, "o", "u", 1, kAllGranted), 0);
  EXPECT_EQ(Lib.LastErrorCode(), 406);
  EXPECT_EQ(Lib.DecryptFile(locked, out, "wrong"), 0);
  EXPECT_EQ(Lib.LastErrorCode(), 404);
  EXPECT_EQ(Lib.ExtractFilePageContent(locked, "wrong", 3), "");
  EXPECT_EQ(Lib.LastErrorCode(), 404);
  // Page 3 is object 6, whose two streams read together as "BT\nET\n".
  EXPECT_EQ(Lib.ExtractFilePageContent(locked, "user", 3), "BT\nET\n");
  ASSERT_EQ(Lib.DecryptFile(locked, out, "user"), 1) << Lib.FailureText();
  TTessoran reader;
  ASSERT_EQ(reader.LoadFromFile(out), 1);
  EXPECT_EQ(reader.Encrypted(), 0);
  EXPECT_EQ(reader.PageCount(), 3);

  // The analysis id stays valid until DeleteAnalysis: entry 2 reads "3", which is the page count,
  // and entry 7 reads the title. After the delete every lookup gives "" and a second delete gives
  // 0.
  const int32_t id = Lib.AnalyseFile(locked, "owner");
  ASSERT_NE(id, 0);
  EXPECT_EQ(Lib.GetAnalysisInfo(id, 2), "3");
  EXPECT_EQ(Lib.GetAnalysisInfo(id, 3), "1");
  EXPECT_EQ(Lib.GetAnalysisInfo(id, 7), "Nested");
  EXPECT_EQ(Lib.GetAnalysisInfo(id, 99), "");
  EXPECT_EQ(Lib.DeleteAnalysis(id), 1);
  EXPECT_EQ(Lib.GetAnalysisInfo(id, 2), "");
  EXPECT_EQ(Lib.DeleteAnalysis(id), 0);
}

// Every corpus file qpdf counts pages of opens for direct access with qpdf's count (encrypted
// ones with their password).
TEST_F(DirectAccessTest, CorpusPageCounts) {
  REQUIRE_CORPUS();
  const std::map<std::string, int> truth = testsupport::CorpusPageCounts();
  int compared = 0;
  for (const testsupport::TCorpusRow& row : testsupport::CorpusManifest()) {
    const auto it = truth.find(row.File);
    // Files without a qpdf count and files marked as allowed to fail are left out.
    if (it == truth.end() || row.MayFail) continue;
    SCOPED_TRACE(row.File);
    const int32_t h = Lib.DAOpenFile((testsupport::CorpusDir() / row.File).string(), row.UserPassword());
    // A handle of 0 means encryption or damage the direct access does not handle, and such a file
    // is skipped without counting.
    if (!h) continue;
    const int32_t count = Lib.DAGetPageCount(h);
    // Only positive qpdf counts are compared; a count of 0 is passed over.
    if (it->second > 0) {
      EXPECT_EQ(count, it->second);
      ++compared;
    }
    Lib.DACloseFile(h);
  }
  EXPECT_GT(compared, 150);
}

// Corpus files qpdf opens, through direct access: saved as a new file they pass qpdf --check
// with qpdf's page count and the same text; an appended page keeps every byte of the file.
// The default run takes a sample (testsupport::CorpusSweep).
TEST_F(DirectAccessTest, CorpusSaveAsAndAppend) {
  REQUIRE_CORPUS();
  // Both tools are needed, because the saved file is judged by qpdf's page count and pdftotext's
  // text.
  if (std::system("qpdf --version >/dev/null 2>&1") != 0 || std::system("pdftotext -v >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "qpdf or pdftotext not installed";
  const std::map<std::string, int> truth = testsupport::CorpusPageCounts();
  auto quoted = [](const std::string& s) { return "'" + s + "'"; };
  auto pages = [&](const std::string& path, const std::string& password) {
    const std::string out = testsupport::CommandOutput("timeout 60 qpdf --password=" + quoted(password) +
                                                       " --show-npages " + quoted(path) + " 2>/dev/null");
    // A qpdf run with no output, such as a failed open, gives -1, which never equals a real count.
    return out.empty() ? -1 : std::atoi(out.c_str());
  };
  auto text = [&](const std::string& path, const std::string& password) {
    return testsupport::CommandOutput("timeout 60 pdftotext -q -upw " + quoted(password) + " " + quoted(path) + " -");
  };
  int compared = 0;
  // CorpusSweep gives a sample of the corpus on the default run rather than every file.
  for (const testsupport::TCorpusRow& row : testsupport::CorpusSweep()) {
    const auto it = truth.find(row.File);
    if (it == truth.end() || it->second <= 0 || row.MayFail) continue;
    SCOPED_TRACE(row.File);
    const std::string source = (testsupport::CorpusDir() / row.File).string();
    const std::string password = row.UserPassword();
    int32_t h = Lib.DAOpenFile(source, password);
    if (!h) continue;  // encryption the library does not handle
    // Every file is saved to the same path, so each iteration overwrites the previous one's
    // output.
    const std::string saved = (Dir / "saved.pdf").string();
    ASSERT_EQ(Lib.DASaveAsFile(h, saved), 1) << Lib.FailureText();
    // qpdf's exit code 2 means errors; 3 warnings, which many originals give too.
    EXPECT_NE(std::system(
                  ("timeout 60 qpdf --password=" + quoted(password) + " --check " + quoted(saved) + " >/dev/null 2>&1")
                      .c_str()) >>
                  8,
              2);
    EXPECT_EQ(pages(saved, password), it->second);
    // The saved file must give pdftotext exactly the source's text.
    EXPECT_EQ(text(saved, password), text(source, password));

    const std::string appended = (Dir / "appended.pdf").string();
    const std::string original = testsupport::ReadFileBytes(source);
    // The append works on a copy, so the corpus file itself is never changed.
    testsupport::WriteFileBytes(appended, original);
    h = Lib.DAOpenFile(appended, password);
    ASSERT_NE(h, 0);
    ASSERT_NE(Lib.DANewPage(h), 0);
    if (Lib.DAAppendFile(h) != 1) {
      Lib.DACloseFile(h);  // refused (a repaired file): nothing written
      EXPECT_EQ(testsupport::ReadFileBytes(appended), original);
      continue;
    }
    EXPECT_EQ(testsupport::ReadFileBytes(appended).compare(0, original.size(), original), 0);
    // One appended page on top of qpdf's count for the source.
    EXPECT_EQ(pages(appended, password), it->second + 1);
    ++compared;
  }
  EXPECT_GT(compared, 30);
}

}  // namespace
