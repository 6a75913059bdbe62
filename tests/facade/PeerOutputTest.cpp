// Documents the library object builds open in the peer tools without errors: a blank
// document saved at once, and one after adding, deleting and moving pages and drawing text in
// every standard font. Every peer run has a time limit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "TTessoran.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

const char* const kStandardFonts[] = {"Courier", "Courier-Bold", "Courier-BoldOblique", "Courier-Oblique",
                                      "Helvetica", "Helvetica-Bold", "Helvetica-BoldOblique", "Helvetica-Oblique",
                                      "Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic",
                                      "Symbol", "ZapfDingbats"};
constexpr int kLatinFonts = 12;  // Symbol and ZapfDingbats show no Latin text

bool HavePeers() {
  return std::system("qpdf --version >/dev/null 2>&1") == 0 && std::system("pdftotext -v >/dev/null 2>&1") == 0 &&
         std::system("pdftoppm -v >/dev/null 2>&1") == 0;
}

// Runs command; its exit status, with its output (stdout and stderr) in output.
int RunPeer(const std::string& command, std::string& output) {
  const std::string captured = (fs::temp_directory_path() / ("tessoran-peer-" + std::to_string(::getpid()))).string();
  const int rc = std::system((command + " > '" + captured + "' 2>&1").c_str());
  output = testsupport::ReadFileBytes(captured);
  fs::remove(captured);
  return rc;
}

// qpdf --check finds no error or warning, pdftotext and pdftoppm run without an error line;
// returns the text pdftotext extracted.
std::string ExpectPeersAccept(const fs::path& file) {
  std::string out;
  EXPECT_EQ(RunPeer("timeout 60 qpdf --check '" + file.string() + "'", out), 0) << out;
  EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
  EXPECT_EQ(RunPeer("timeout 60 pdftoppm -r 20 -png '" + file.string() + "' '" + file.string() + "-page'", out), 0) << out;
  EXPECT_EQ(out.find("Error"), std::string::npos) << out;
  std::string text;
  EXPECT_EQ(RunPeer("timeout 60 pdftotext '" + file.string() + "' -", text), 0) << text;
  EXPECT_EQ(text.find("Error"), std::string::npos) << text;
  return text;
}

class PeerOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HavePeers()) GTEST_SKIP() << "qpdf or poppler-utils missing";
    Dir = fs::temp_directory_path() / ("tessoran-peers-" + std::to_string(::getpid()));
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  void TearDown() override { fs::remove_all(Dir); }
  fs::path Dir;
};

TEST_F(PeerOutputTest, BlankDocument) {
  TTessoran lib;
  ASSERT_EQ(lib.SaveToFile((Dir / "blank.pdf").string()), 1);
  ExpectPeersAccept(Dir / "blank.pdf");
}

TEST_F(PeerOutputTest, PagesChangedAndTextInEveryStandardFont) {
  TTessoran lib;
  ASSERT_EQ(lib.NewPages(4), 5);
  ASSERT_EQ(lib.DeletePages(2, 2), 3);
  ASSERT_EQ(lib.SelectPage(3), 1);
  ASSERT_EQ(lib.MovePage(1), 1);
  ASSERT_EQ(lib.SelectPage(1), 1);
  for (int i = 0; i < 14; ++i) {
    ASSERT_NE(lib.AddStandardFont(i), 0) << i;
    lib.SetTextSize(14);
    ASSERT_EQ(lib.DrawText(72, 740 - 40 * i, std::string("Sample ") + std::to_string(i) + " " + kStandardFonts[i]), 1);
  }
  ASSERT_EQ(lib.SelectPage(2), 1);
  ASSERT_EQ(lib.DrawText(72, 700, "Second page, last font"), 1);
  ASSERT_EQ(lib.SaveToFile((Dir / "fonts.pdf").string()), 1);
  const std::string text = ExpectPeersAccept(Dir / "fonts.pdf");
  for (int i = 0; i < kLatinFonts; ++i)
    EXPECT_NE(text.find(std::string("Sample ") + std::to_string(i) + " " + kStandardFonts[i]), std::string::npos)
        << kStandardFonts[i] << "\n" << text;
  std::string pages;
  RunPeer("timeout 60 qpdf --show-npages '" + (Dir / "fonts.pdf").string() + "'", pages);
  EXPECT_EQ(pages, "3\n");

  // Loaded again, changed again and saved again, the file stays sound.
  TTessoran again;
  ASSERT_EQ(again.LoadFromFile((Dir / "fonts.pdf").string()), 1);
  ASSERT_EQ(again.PageCount(), 3);
  ASSERT_EQ(again.SelectPage(3), 1);
  ASSERT_EQ(again.MovePage(2), 1);
  ASSERT_EQ(again.ClonePages(1, 1, 1), 4);
  ASSERT_EQ(again.SaveToFile((Dir / "again.pdf").string()), 1);
  const std::string text2 = ExpectPeersAccept(Dir / "again.pdf");
  EXPECT_NE(text2.find("Sample 4 Helvetica"), std::string::npos);
}

}  // namespace
