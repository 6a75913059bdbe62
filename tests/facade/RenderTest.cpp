// Rendering, preview, printing and text: pictures against the page they show, text of the
// document as it is in memory (unsaved changes, encryption), the direct-access and file-level
// readers, Ghostscript and the GDI+ name, file-name patterns, and bad input.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../document/PdfFixture.h"
#include "TTessoran.h"
#include "TestSupport.h"
#include "uPDFRender.h"

namespace fs = std::filesystem;

namespace {

// Checks the library object's page drawing, preview files, text extraction, file-name patterns and
// printing against small generated PDFs and sample files. kPng holds the eight-byte PNG signature,
// and the helpers read back what the library produces: PNG sizes from the header, and binary PPM
// pixels compared against the red box and white paper of RedBoxFile. RenderTest makes a temporary
// folder named after the process in its constructor, removes it in its destructor, and skips every
// test when rendering is not built in. PrintTest starts its own CUPS scheduler in SetUp, registers
// a printer that writes to a file, and stops the scheduler in TearDown. The free-standing tests
// check file-name patterns and page lists without a document.
constexpr char kPng[] = "\x89PNG\r\n\x1a\n";

// rfind starting at position 0 can only match at the start, so this is a prefix test; an empty or
// shorter string gives false.
bool IsPng(const std::string& bytes) { return bytes.rfind(std::string(kPng, 8), 0) == 0; }

// Width and height from a PNG's header.
std::pair<int, int> PngSize(const std::string& png) {
  // Reads four bytes at offset i as a big-endian number; each char is cast to unsigned char first
  // so bytes above 0x7F do not sign-extend.
  auto at = [&](size_t i) {
    return (static_cast<unsigned char>(png[i]) << 24) | (static_cast<unsigned char>(png[i + 1]) << 16) |
           (static_cast<unsigned char>(png[i + 2]) << 8) | static_cast<unsigned char>(png[i + 3]);
  };
  // A PNG's IHDR chunk holds the width at byte 16 and the height at byte 20, so fewer than 24
  // bytes, an empty preview included, yield {0, 0}.
  return png.size() < 24 ? std::pair{0, 0} : std::pair{at(16), at(20)};
}

// A binary PPM: its size and the RGB bytes after the header.
struct TPpm {
  int Width = 0;
  int Height = 0;
  std::string Rgb;
  // Three bytes per pixel, rows counted from the top: pixel (20, 70) of a 278-wide picture starts
  // at (70 * 278 + 20) * 3 = 58440.
  std::string Pixel(int x, int y) const { return Rgb.substr((static_cast<size_t>(y) * Width + x) * 3, 3); }
};

// Anything that does not start with a P6 header of three numbers gives an empty TPpm of size zero,
// so the size checks in the tests fail before any pixel is read.
TPpm ParsePpm(const std::string& bytes) {
  TPpm p;
  int maxValue = 0;
  int used = 0;
  // %n stores how many characters the header used, up to the end of the maximum value; it does not
  // count toward sscanf's return of 3.
  if (std::sscanf(bytes.c_str(), "P6 %d %d %d%n", &p.Width, &p.Height, &maxValue, &used) != 3) return {};
  // Skips the single whitespace byte that ends a binary PPM header; the maximum value is read but
  // not checked.
  p.Rgb = bytes.substr(static_cast<size_t>(used) + 1);
  return p;
}

// One page of 200 x 100 points: a red box over its left half, and a line of text.
std::string RedBoxFile(const std::string& text = "Tessoran drew this") {
  // PDF points run up from the bottom left, so 0 0 100 100 re fills x 0 to 100 of 200 at full
  // height, and the text starts at 110 50 in the right half. The text goes into a literal string
  // as given, so callers write escapes such as \351 themselves.
  const std::string content = "1 0 0 rg 0 0 100 100 re f BT /F1 10 Tf 110 50 Td (" + text + ") Tj ET";
  // /Length is computed from the content, so the stream length matches whatever text is passed.
  return fixture::Classic(
             {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
              {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
              {3,
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R "
               "/Resources << /Font << /F1 5 0 R >> >> >>"},
              {4, "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream"},
              {5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"}})
      .Bytes;
}

// The form sample has a field titled Name, filled in by the unsaved-changes test and cut into
// pieces by the damaged-file test.
std::string SampleForm() { return std::string(TESSORAN_SOURCE_DIR) + "/samples/form.pdf"; }

class RenderTest : public ::testing::Test {
 protected:
  // The folder name holds the process id, so test processes running side by side do not share or
  // delete each other's files; gtest builds a new fixture for each test.
  RenderTest() : Dir(fs::temp_directory_path() / ("tessoran-render-" + std::to_string(::getpid()))) {
    fs::create_directories(Dir);
  }
  // remove_all also runs when SetUp skips the test, since the constructor has already made the
  // folder.
  ~RenderTest() override { fs::remove_all(Dir); }
  void SetUp() override {
    if (!TTessoran::RenderingAvailable()) GTEST_SKIP() << "built without rendering";
  }
  // Writes the bytes into the fixture folder and returns the full path as a string, ready for the
  // file-level readers.
  std::string Write(const std::string& name, const std::string& bytes) {
    testsupport::WriteFileBytes(Dir / name, bytes);
    return (Dir / name).string();
  }
  fs::path Dir;
  TTessoran Lib;
};

TEST_F(RenderTest, PreviewShowsThePageAtItsResolution) {
  ASSERT_EQ(Lib.LoadFromString(RedBoxFile()), 1);
  // 200 x 100 points at 100 dpi: 277.8 x 138.9, rounded up.
  const TPpm ppm = ParsePpm(Lib.GetPagePreview(100, TTessoran::kPreviewPpm));
  ASSERT_EQ(ppm.Width, 278);
  ASSERT_EQ(ppm.Height, 139);
  ASSERT_EQ(ppm.Rgb.size(), 278u * 139u * 3u);
  // At 100 dpi, x 20 is 14.4 points, inside the box, while (270, 5) is near 194 points across,
  // beyond it on the paper.
  EXPECT_EQ(ppm.Pixel(20, 70), std::string("\xff\x00\x00", 3));  // in the box
  EXPECT_EQ(ppm.Pixel(270, 5), std::string("\xff\xff\xff", 3));  // the paper
  const std::string png = Lib.GetPagePreview(72, TTessoran::kPreviewPng);
  EXPECT_TRUE(IsPng(png));
  // At 72 dpi one point is one pixel, so the PNG matches the 200 x 100 page exactly.
  EXPECT_EQ(PngSize(png), (std::pair{200, 100}));
  EXPECT_EQ(Lib.LastErrorCode(), 0);
  // SavePagePreview writes a PNG; at 36 dpi each side halves, giving 100 x 50.
  ASSERT_EQ(Lib.SavePagePreview((Dir / "page.png").string(), 36), 1);
  EXPECT_EQ(PngSize(testsupport::ReadFileBytes(Dir / "page.png")), (std::pair{100, 50}));
}

// A page other than the selected one, drawn without selecting it: a selected font is not entered
// in its resources (SelectPage would enter it).
TEST_F(RenderTest, AnyPageWithoutSelectingIt) {
  ASSERT_EQ(Lib.LoadFromString(RedBoxFile()), 1);
  // NewPage returns the new page count, so the loaded one-page file now has two pages.
  ASSERT_EQ(Lib.NewPage(), 2);
  ASSERT_EQ(Lib.SelectPage(2), 1);
  ASSERT_NE(Lib.SelectFont(Lib.AddStandardFont(0)), 0);
  // Page 1 is drawn while page 2 stays selected; its red box shows that the page asked for was
  // drawn.
  const TPpm first = ParsePpm(Lib.GetPagePreviewOfPage(1, 100, TTessoran::kPreviewPpm));
  ASSERT_EQ(first.Width, 278);
  EXPECT_EQ(first.Pixel(20, 70), std::string("\xff\x00\x00", 3));
  const TPpm second = ParsePpm(Lib.GetPagePreviewOfPage(2, 100, TTessoran::kPreviewPpm));
  ASSERT_EQ(second.Width, 278);
  // The added page is blank, so the same spot is white paper.
  EXPECT_EQ(second.Pixel(20, 70), std::string("\xff\xff\xff", 3));
  EXPECT_TRUE(IsPng(Lib.GetPagePreviewOfPage(1, 72, TTessoran::kPreviewPng)));
  // Zero, negative and past-the-end page numbers all give an empty string.
  for (const int32_t page : {0, -1, 3})
    EXPECT_EQ(Lib.GetPagePreviewOfPage(page, 72, TTessoran::kPreviewPpm), "") << page;
  // Format 2 is neither PPM nor PNG, so nothing is drawn even for a valid page.
  EXPECT_EQ(Lib.GetPagePreviewOfPage(1, 72, 2), "");
  // Drawing another page leaves the selection where it was.
  EXPECT_EQ(Lib.SelectedPage(), 2);

  // A new library object starts with one blank page, so NewPage again returns 2.
  TTessoran blank;
  ASSERT_EQ(blank.NewPage(), 2);
  ASSERT_EQ(blank.SelectPage(2), 1);
  ASSERT_NE(blank.SelectFont(blank.AddStandardFont(0)), 0);
  EXPECT_FALSE(blank.GetPagePreviewOfPage(1, 72, TTessoran::kPreviewPpm).empty());
  TTessoran saved;
  ASSERT_EQ(saved.LoadFromString(blank.SaveToString()), 1);
  ASSERT_EQ(saved.SelectPage(1), 1);
  // After a save and reload, page 1 still has no font resources while page 2, where the font was
  // selected, has them: drawing page 1 entered nothing into it.
  EXPECT_EQ(saved.HasFontResources(), 0);
  ASSERT_EQ(saved.SelectPage(2), 1);
  EXPECT_EQ(saved.HasFontResources(), 1);
}

TEST_F(RenderTest, BadResolutionsAndFormatsGiveNothing) {
  ASSERT_EQ(Lib.LoadFromString(RedBoxFile()), 1);
  for (const auto& [dpi, format] :
       std::vector<std::pair<double, int32_t>>{{0, 0}, {-5, 0}, {2401, 0}, {0.0 / 0.0, 1}, {72, 2}, {72, -1}}) {
    EXPECT_EQ(Lib.GetPagePreview(dpi, format), "") << dpi << " " << format;
  }
  // A zero resolution writes no file at all rather than an empty one.
  EXPECT_EQ(Lib.SavePagePreview((Dir / "no.png").string(), 0), 0);
  EXPECT_FALSE(fs::exists(Dir / "no.png"));
  // The target folder does not exist, so the write fails and 0 comes back.
  EXPECT_EQ(Lib.SavePagePreview((Dir / "missing-folder" / "x.png").string(), 72), 0);
  // 3 is not an accepted text layout, so no text comes back.
  EXPECT_EQ(Lib.GetPageText(3), "");
}

TEST_F(RenderTest, TextOfTheSelectedPageInEachLayout) {
  ASSERT_EQ(Lib.LoadFromString(RedBoxFile()), 1);
  for (const int32_t layout : {TTessoran::kTextReading, TTessoran::kTextPhysical, TTessoran::kTextRaw}) {
    const std::string text = Lib.GetPageText(layout);
    EXPECT_NE(text.find("Tessoran drew this"), std::string::npos) << layout;
    // Lines end with a line break; no page break is left at the end.
    EXPECT_EQ(text.find('\f'), std::string::npos) << layout;
  }
}

TEST_F(RenderTest, UnsavedChangesShowAndThePreviewChangesNothing) {
  ASSERT_EQ(Lib.LoadFromFile(SampleForm()), 1);
  // Held so the end of the test can show that drawing and extracting text did not change it.
  const std::string modDate = Lib.GetInformation(8);
  // Before the fill the new value is absent, so the later find proves the text reflects the change
  // held in memory.
  EXPECT_EQ(Lib.GetPageText(0).find("Freshly typed"), std::string::npos);
  ASSERT_EQ(Lib.SetFormFieldValueByTitle("Name", "Freshly typed"), 1);
  EXPECT_NE(Lib.GetPageText(0).find("Freshly typed"), std::string::npos);
  // Drawn text too, after the fill: each change is seen.
  ASSERT_NE(Lib.SelectFont(Lib.AddStandardFont(0)), 0);
  ASSERT_EQ(Lib.DrawText(300, 40, "Drawn later"), 1);
  const std::string text = Lib.GetPageText(0);
  EXPECT_NE(text.find("Drawn later"), std::string::npos);
  EXPECT_NE(text.find("Freshly typed"), std::string::npos);
  // Nothing stamped, nothing marked saved: an incremental save still writes the changes.
  EXPECT_EQ(Lib.GetInformation(8), modDate);
  // With incremental save only the changes are appended; finding Drawn later after the reload
  // shows that extracting text did not mark them as saved.
  Lib.SetIncrementalSave(1);
  const std::string saved = Lib.SaveToString();
  ASSERT_FALSE(saved.empty());
  TTessoran again;
  ASSERT_EQ(again.LoadFromString(saved), 1);
  EXPECT_NE(again.GetPageText(0).find("Drawn later"), std::string::npos);
}

TEST_F(RenderTest, TextCrossesAsHostText) {
  // The octal escapes put bytes 0xE9 and 0x80 into the page string; under WinAnsiEncoding these
  // are é and the euro sign.
  ASSERT_EQ(Lib.LoadFromString(RedBoxFile("Caf\\351 \\200")), 1);
  // By default text crosses as host single-byte text, so the two bytes pass through unchanged.
  EXPECT_NE(Lib.GetPageText(0).find("Caf\xe9 \x80"), std::string::npos);
  Lib.SetUnicodeText(1);
  // With Unicode text on, the same characters come back as UTF-8: é as C3 A9 and the euro sign as
  // E2 82 AC.
  EXPECT_NE(Lib.GetPageText(0).find("Caf\xc3\xa9 \xe2\x82\xac"), std::string::npos);
}

TEST_F(RenderTest, EncryptedDocumentsShowOnceTheirPasswordIsGiven) {
  ASSERT_EQ(Lib.LoadFromString(RedBoxFile()), 1);
  // Strength 2 is 128-bit AES, as the security tests show; right after Encrypt the document is
  // locked, so text and preview are empty.
  ASSERT_EQ(Lib.Encrypt("owner", "user", TTessoran::Permissions(1, 1, 1, 1, 1, 1, 1, 1), 2), 1);
  EXPECT_EQ(Lib.GetPageText(0), "");
  EXPECT_EQ(Lib.GetPagePreview(72, 0), "");
  // The user password unlocks the document, and SetPassword returns 1 for it.
  ASSERT_EQ(Lib.SetPassword("user"), 1);
  EXPECT_NE(Lib.GetPageText(0).find("Tessoran drew this"), std::string::npos);
  ASSERT_NE(Lib.SelectFont(Lib.AddStandardFont(0)), 0);
  // Once unlocked the document also takes changes, and the drawn text shows up in the extracted
  // text.
  ASSERT_EQ(Lib.DrawText(10, 10, "Secret note"), 1);
  EXPECT_NE(Lib.GetPageText(0).find("Secret note"), std::string::npos);
}

TEST_F(RenderTest, EveryPageOrTheListedOnesToFiles) {
  ASSERT_EQ(Lib.LoadFromString(RedBoxFile()), 1);
  // NewPages returns the new page count: one loaded page plus two blank ones.
  ASSERT_EQ(Lib.NewPages(2), 3);
  std::vector<int32_t> progress;
  // The callback records the percentage reported after each page.
  Lib.SetProgressCallback([&](int32_t percent) { progress.push_back(percent); });
  // An empty page list means every page; %d takes the page number, and the return is the number of
  // files written.
  EXPECT_EQ(Lib.RenderDocumentToFile(36, "", (Dir / "all-%d.png").string()), 3);
  // Percentages are whole numbers, page * 100 / pages truncated: 100 / 3 = 33, 200 / 3 = 66, 300 /
  // 3 = 100.
  EXPECT_EQ(progress, (std::vector<int32_t>{33, 66, 100}));
  for (const char* name : {"all-1.png", "all-2.png", "all-3.png"})
    EXPECT_TRUE(IsPng(testsupport::ReadFileBytes(Dir / name))) << name;
  // A page listed twice is written twice.
  EXPECT_EQ(Lib.RenderDocumentToFile(36, "3,2-", (Dir / "some-%02d.png").string()), 3);
  EXPECT_TRUE(fs::exists(Dir / "some-03.png"));
  EXPECT_TRUE(fs::exists(Dir / "some-02.png"));
  EXPECT_FALSE(fs::exists(Dir / "some-01.png"));
  // A list naming only a page past the end writes nothing.
  EXPECT_EQ(Lib.RenderDocumentToFile(36, "9", (Dir / "none-%d.png").string()), 0);
  // %s is not a page-number conversion, so the pattern is refused and 0 comes back.
  EXPECT_EQ(Lib.RenderDocumentToFile(36, "", (Dir / "bad-%s.png").string()), 0);
}

TEST(PageFileNameTest, Patterns) {
  // A pattern with %d, with optional zero padding and width, is formatted by printf rules and %%
  // stays a literal percent sign. A pattern without a conversion gets -N before its extension,
  // where a dot in a folder name or a leading dot does not count as an extension.
  const struct {
    const char* Pattern;
    int32_t Page;
    const char* Name;
  } cases[] = {
      {"p%d.png", 3, "p3.png"},
      {"p%03d.png", 7, "p007.png"},
      {"p%3d", 7, "p  7"},
      {"p%03d.png", 1234, "p1234.png"},
      {"100%%-%d.png", 2, "100%-2.png"},
      {"out.png", 3, "out-3.png"},
      {"dir.v/out", 2, "dir.v/out-2"},
      {".hidden", 2, ".hidden-2"},
      {"a%d-%d", 5, "a5-5"},
      {"a%s.png", 1, ""},
      {"a%", 1, ""},
      {"a%100d", 1, ""},
      {"", 1, ""},
  };
  // Patterns with %s, a lone %, a width of 100 or nothing at all give an empty name; every %d
  // takes the same page, as a5-5 shows.
  for (const auto& c : cases) EXPECT_EQ(tessoran::PageFileName(c.Pattern, c.Page), c.Name) << c.Pattern;
}

TEST(PageListNumbersTest, ListsAndOpenRanges) {
  // Numbers past the page count are dropped: 5, with four pages.
  EXPECT_EQ(TTessoran::PageListNumbers("1-3,5", 4), (std::vector<int32_t>{1, 2, 3}));
  // An open range runs to the last page.
  EXPECT_EQ(TTessoran::PageListNumbers("4-", 6), (std::vector<int32_t>{4, 5, 6}));
  // Duplicates stay, in the order written.
  EXPECT_EQ(TTessoran::PageListNumbers("2,2", 3), (std::vector<int32_t>{2, 2}));
  EXPECT_TRUE(TTessoran::PageListNumbers("9", 3).empty());
  // With no pages every list is empty.
  EXPECT_TRUE(TTessoran::PageListNumbers("1", 0).empty());
}

TEST_F(RenderTest, DirectAccessPagesWithTheirChanges) {
  // DAOpenFile reads the file on disk with an empty password and returns a handle that is nonzero
  // on success.
  const int32_t h = Lib.DAOpenFile(Write("box.pdf", RedBoxFile()), "");
  ASSERT_NE(h, 0);
  // DAFindPage turns a page number into the page value taken by the other DA calls.
  const int32_t page = Lib.DAFindPage(h, 1);
  EXPECT_NE(Lib.DAExtractPageText(h, page, 0).find("Tessoran drew this"), std::string::npos);
  EXPECT_EQ(PngSize(Lib.DARenderPageToString(h, page, 72, TTessoran::kPreviewPng)), (std::pair{200, 100}));
  // The new page size in points is what the next render uses: 300 x 150 at 72 dpi.
  ASSERT_EQ(Lib.DASetPageSize(h, page, 300, 150), 1);
  const TPpm ppm = ParsePpm(Lib.DARenderPageToString(h, page, 72, TTessoran::kPreviewPpm));
  EXPECT_EQ(ppm.Width, 300);
  EXPECT_EQ(ppm.Height, 150);
  // An unknown handle, an unknown page and format 5 each give an empty string.
  EXPECT_EQ(Lib.DAExtractPageText(h + 1, page, 0), "");
  EXPECT_EQ(Lib.DAExtractPageText(h, page + 100, 0), "");
  EXPECT_EQ(Lib.DARenderPageToString(h, page, 72, 5), "");
  Lib.DACloseFile(h);
}

TEST_F(RenderTest, FilePageTextAndItsCodes) {
  const std::string box = Write("box.pdf", RedBoxFile());
  // ExtractFilePageText opens the file for one call and sets LastErrorCode; page 1 of the box file
  // holds its text.
  EXPECT_NE(Lib.ExtractFilePageText(box, "", 1, 0).find("Tessoran drew this"), std::string::npos);
  EXPECT_EQ(Lib.LastErrorCode(), 0);
  // The file has a single page, so page 2 gives no text.
  EXPECT_EQ(Lib.ExtractFilePageText(box, "", 2, 0), "");
  ASSERT_EQ(Lib.LoadFromString(RedBoxFile()), 1);
  // Strength 3 is 256-bit AES; the saved copy is the locked file on disk.
  ASSERT_EQ(Lib.Encrypt("owner", "user", TTessoran::Permissions(1, 1, 1, 1, 1, 1, 1, 1), 3), 1);
  const std::string locked = Write("locked.pdf", Lib.SaveToString());
  const struct {
    std::string File;
    std::string Password;
    int32_t Code;
  } cases[] = {{(Dir / "missing.pdf").string(), "", TTessoran::kErrorInputOpen},
               {Write("not.pdf", "just text"), "", TTessoran::kErrorInputNotPDF},
               {locked, "wrong", TTessoran::kErrorInputPassword},
               {locked, "owner", TTessoran::kErrorNone}};
  // Each failure sets its own error code; the owner password also opens the file, and only then is
  // the text found.
  for (const auto& c : cases) {
    const std::string text = Lib.ExtractFilePageText(c.File, c.Password, 1, 0);
    EXPECT_EQ(Lib.LastErrorCode(), c.Code) << c.File;
    EXPECT_EQ(text.find("Tessoran drew this") != std::string::npos, c.Code == TTessoran::kErrorNone) << c.File;
  }
}

TEST_F(RenderTest, GhostscriptLoadsAndDraws) {
  // A library that cannot be found is refused, and no preview is drawn while Ghostscript is not
  // loaded.
  EXPECT_EQ(Lib.GhostScriptInit("libtessoran-no-such-library.so"), 0);
  EXPECT_EQ(Lib.GhostScriptGetPagePreview(72), "");
  // A library without the interpreter's functions.
  EXPECT_EQ(Lib.GhostScriptInit("libz.so.1"), 0);
  // A failed load leaves no library name.
  EXPECT_EQ(Lib.GhostScriptFileName(), "");
  // An empty name loads libgs.so.10; without it, the rest of the test is skipped with the loader's
  // reason.
  if (Lib.GhostScriptInit("") == 0) GTEST_SKIP() << "libgs.so.10 cannot be loaded: " << Lib.FailureText();
  EXPECT_EQ(Lib.GhostScriptFileName(), "libgs.so.10");
  // A failed load after a good one keeps the library already loaded.
  EXPECT_EQ(Lib.GhostScriptInit("libz.so.1"), 0);
  EXPECT_EQ(Lib.GhostScriptFileName(), "libgs.so.10");
  ASSERT_EQ(Lib.LoadFromString(RedBoxFile()), 1);
  // Ghostscript draws the loaded document as a PNG at the page's size: 72 dpi gives 200 x 100.
  const std::string png = Lib.GhostScriptGetPagePreview(72);
  EXPECT_TRUE(IsPng(png)) << Lib.FailureText();
  EXPECT_EQ(PngSize(png), (std::pair{200, 100}));
}

TEST_F(RenderTest, GDIPlusNameMustNameAFile) {
  // The default name is gdiplus.dll; a new name is taken only when it names an existing file, so a
  // missing file and a folder are refused.
  EXPECT_EQ(Lib.GDIPlusFileName(), "gdiplus.dll");
  EXPECT_EQ(Lib.SetGDIPlusFileName((Dir / "missing.dll").string()), 0);
  EXPECT_EQ(Lib.SetGDIPlusFileName(Dir.string()), 0);
  // Any existing file is accepted; its contents are not checked here.
  const std::string dll = Write("gdiplus.dll", "x");
  EXPECT_EQ(Lib.SetGDIPlusFileName(dll), 1);
  EXPECT_EQ(Lib.GDIPlusFileName(), dll);
}

// Damaged files: whatever loads is drawn or refused, never a crash.
TEST_F(RenderTest, DamagedFilesNeverCrash) {
  const std::string whole = testsupport::ReadFileBytes(SampleForm());
  ASSERT_FALSE(whole.empty());
  // Cuts at a fifth, a half, forty bytes and one byte before the end. Cuts that fail to load are
  // skipped, and those that load are drawn with their output ignored, so the test fails only on a
  // crash.
  for (const size_t cut : {whole.size() / 5, whole.size() / 2, whole.size() - 40, whole.size() - 1}) {
    std::string bytes = whole.substr(0, cut);
    TTessoran lib;
    if (lib.LoadFromString(bytes) != 1) continue;
    lib.GetPagePreview(20, TTessoran::kPreviewPng);
    lib.GetPageText(TTessoran::kTextReading);
  }
  std::string why;
  // A header with nothing after it gives no source, and why holds the reason.
  EXPECT_EQ(TPDFRenderSource::FromBytes("%PDF-1.4\nnothing else", "", why), nullptr);
  EXPECT_FALSE(why.empty());
}

// Files this library repairs but the renderer cannot read as they are are drawn as written.
TEST_F(RenderTest, RepairedFilesAreDrawnAsWritten) {
  // Without the corpus the test is skipped; files missing from it are passed over one by one.
  REQUIRE_CORPUS();
  for (const char* name :
       {"pdflib-missing_xref_trailer_dict.pdf", "qpdf-bad7.pdf", "pdfium-trailer_as_hexstring.pdf"}) {
    const std::filesystem::path file = testsupport::CorpusDir() / name;
    if (!std::filesystem::exists(file)) continue;
    TTessoran lib;
    // Each file must load and still give a non-empty preview.
    ASSERT_EQ(lib.LoadFromFile(file.string()), 1) << name;
    EXPECT_FALSE(lib.GetPagePreview(20, TTessoran::kPreviewPng).empty()) << name << ": " << lib.FailureText();
  }
}

// One source drawn from several threads at once gives each the same picture.
TEST_F(RenderTest, OneSourceServesSeveralThreads) {
  std::string why;
  // FromBytes builds a render source from the bytes with an empty password, or null with why set.
  const std::shared_ptr<TPDFRenderSource> source = TPDFRenderSource::FromBytes(RedBoxFile(), "", why);
  ASSERT_TRUE(source) << why;
  TPDFRaster first;
  // A first render at 50 dpi, on this thread alone, gives the reference pixels.
  ASSERT_TRUE(source->Render(1, 50, first));
  std::vector<std::string> pictures(4);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < pictures.size(); ++i)
    threads.emplace_back([&, i] {
      TPDFRaster raster;
      if (source->Render(1, 50, raster)) pictures[i] = raster.Rgb;
    });
  // All threads are joined before the pictures are read.
  for (std::thread& t : threads) t.join();
  for (const std::string& picture : pictures) EXPECT_EQ(picture, first.Rgb);
}

}  // namespace

namespace {

// A CUPS scheduler of the test's own: its configuration, spool and socket in a temporary
// folder, one PostScript printer whose device is a file there. Skips when it cannot start.
class PrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TTessoran::RenderingAvailable()) GTEST_SKIP() << "built without printing";
    // mkdtemp replaces XXXXXX with a unique name and creates the folder, returning null on
    // failure.
    char name[] = "/tmp/tessoran-cups-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    Dir = name;
    // The spool, cache, state, temporary and log folders named in cups-files.conf must exist
    // before cupsd starts.
    for (const char* sub : {"spool", "cache", "state", "tmp", "log"}) fs::create_directories(Dir / sub);
    // The folder gets full access for its owner and read and search for others; the tmp folder
    // below is writable by all, with the sticky bit.
    fs::permissions(Dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec);
    fs::permissions(Dir / "tmp", fs::perms::all | fs::perms::sticky_bit);
    Socket = (Dir / "cups.sock").string();
    // cupsd listens only on a socket inside the folder, so this scheduler stays apart from any
    // other, and access is allowed for all.
    testsupport::WriteFileBytes(Dir / "cupsd.conf", "Listen " + Socket +
                                                        "\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                                                        "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n");
    const std::string d = Dir.string();
    testsupport::WriteFileBytes(Dir / "cups-files.conf",
                                "FileDevice Yes\nServerRoot " + d + "\nStateDir " + d + "/state\nCacheDir " + d +
                                    "/cache\nRequestRoot " + d + "/spool\nTempDir " + d + "/tmp\nErrorLog " + d +
                                    "/log/error_log\nAccessLog " + d + "/log/access_log\nPageLog " + d +
                                    "/log/page_log\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n");
    // fork duplicates the test process; the child execs cupsd in the foreground (-f) with both
    // configuration files.
    Scheduler = fork();
    ASSERT_GE(Scheduler, 0);
    if (Scheduler == 0) {
      const std::string conf = d + "/cupsd.conf";
      const std::string files = d + "/cups-files.conf";
      execlp("cupsd", "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), static_cast<char*>(nullptr));
      // _exit(127) ends the child if exec fails, without running atexit handlers or returning into
      // the parent's copy of gtest.
      _exit(127);
    }
    // Waits up to 100 times 0.1 s, 10 s in all, for cupsd to create its socket.
    for (int i = 0; i < 100 && !fs::exists(Socket); ++i) usleep(100000);
    if (!fs::exists(Socket))
      GTEST_SKIP() << "cupsd did not start: " << testsupport::ReadFileBytes(Dir / "log/error_log");
    // CUPS_SERVER points CUPS client calls in this process at the scheduler's socket.
    setenv("CUPS_SERVER", Socket.c_str(), 1);
    Output = Dir / "printed.ps";
    // lpadmin adds the printer tessoran-test with the generic PostScript driver and the file as
    // its device, -E enabling it, then makes it the default.
    const std::string add = "lpadmin -h " + Socket + " -p tessoran-test -E -v file://" + Output.string() +
                            " -m drv:///sample.drv/generic.ppd 2>/dev/null && lpadmin -h " + Socket +
                            " -d tessoran-test";
    // std::system gives nonzero when either lpadmin fails, since && stops the chain at the first
    // failure.
    if (std::system(add.c_str()) != 0) GTEST_SKIP() << "lpadmin cannot add a printer to the scheduler";
  }
  void TearDown() override {
    // SIGTERM stops the scheduler and waitpid reaps it so no child is left; Scheduler stays -1
    // when SetUp skipped before the fork.
    if (Scheduler > 0) {
      kill(Scheduler, SIGTERM);
      waitpid(Scheduler, nullptr, 0);
    }
    // Dir is empty when SetUp skipped before mkdtemp.
    if (!Dir.empty()) fs::remove_all(Dir);
  }
  // The printed file once it holds a whole PostScript document (at most 60 s).
  std::string Printed() {
    // Checks every 0.1 s, up to 600 times, for %%EOF at the end of a PostScript document; after
    // that it returns whatever is there.
    for (int i = 0; i < 600; ++i) {
      const std::string ps = testsupport::ReadFileBytes(Output);
      if (ps.find("%%EOF") != std::string::npos) return ps;
      usleep(100000);
    }
    return testsupport::ReadFileBytes(Output);
  }
  fs::path Dir;
  fs::path Output;
  std::string Socket;
  pid_t Scheduler = -1;
  TTessoran Lib;
};

TEST_F(PrintTest, PrintsTheListedPagesUnderTheRegisteredTitle) {
  ASSERT_EQ(Lib.LoadFromString(RedBoxFile()), 1);
  ASSERT_EQ(Lib.NewPages(2), 3);
  // A first argument of 3 is refused and gives 0 instead of an options handle.
  EXPECT_EQ(Lib.PrintOptions(3, 0, "bad scaling"), 0);
  // The returned handle, 1 here, carries the job title into PrintDocument.
  const int32_t options = Lib.PrintOptions(1, 0, "Tessoran test job");
  ASSERT_EQ(options, 1);
  // A reversed range 3 to 2, a range past the three pages, an unregistered options handle and an
  // unknown printer each print nothing and return 0.
  EXPECT_EQ(Lib.PrintDocument("tessoran-test", 3, 2, options), 0);
  EXPECT_EQ(Lib.PrintDocument("tessoran-test", 1, 4, options), 0);
  EXPECT_EQ(Lib.PrintDocument("tessoran-test", 1, 1, 2), 0);
  EXPECT_EQ(Lib.PrintDocument("no-such-printer", 0, 0, options), 0);
  EXPECT_FALSE(Lib.FailureText().empty());
  // Pages 2 to 3 print as a two-page job; a successful call returns more than zero.
  ASSERT_GT(Lib.PrintDocument("tessoran-test", 2, 3, options), 0) << Lib.FailureText();
  const std::string ps = Printed();
  // The file must start with %!PS and carry the page count and the job title.
  EXPECT_EQ(ps.rfind("%!PS", 0), 0u);
  EXPECT_NE(ps.find("%%Pages: 2"), std::string::npos);
  EXPECT_NE(ps.find("Tessoran test job"), std::string::npos);
  // The default printer, every page.
  fs::remove(Output);
  // Removing the old output first makes Printed wait for this job; an empty printer name goes to
  // the default set with lpadmin -d, and 0 to 0 is the whole range.
  ASSERT_GT(Lib.PrintDocument("", 0, 0, 0), 0) << Lib.FailureText();
  EXPECT_NE(Printed().find("%%Pages: 3"), std::string::npos);
}

}  // namespace
