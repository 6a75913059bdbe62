// One page drawn with every kind of shape, colour, text style and font the library object
// offers, an HTML text box, barcodes and links, then judged by other programs as a reader
// would: qpdf finds the file sound, pdftotext reads the text in reading order, pdftoppm shows
// ink where each item was drawn, and zbarimg decodes the barcodes. Skips when the peers or the
// DejaVu fonts are not installed; every peer run has a time limit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "TTessoran.h"
#include "TestSupport.h"

namespace fs = std::filesystem;
using testsupport::CommandOutput;

namespace {

constexpr int kPageWidth = 612;
constexpr int kPageHeight = 792;

// A region of the page (points from the top-left corner) that must show ink.
struct TItem {
  std::string Name;
  double Left, Top, Width, Height;
};

bool Installed(const std::string& program) { return !CommandOutput("command -v " + program + " 2>/dev/null").empty(); }

// The page rendered in gray at 72 dpi: one byte a point.
std::string GrayPage(const fs::path& pdf, const fs::path& dir) {
  const std::string stem = (dir / "gray").string();
  if (std::system(("timeout 60 pdftoppm -r 72 -gray -singlefile '" + pdf.string() + "' '" + stem + "'").c_str()) != 0)
    return std::string();
  const std::string pgm = testsupport::ReadFileBytes(stem + ".pgm");
  const size_t pixels = static_cast<size_t>(kPageWidth) * kPageHeight;
  return pgm.size() >= pixels ? pgm.substr(pgm.size() - pixels) : std::string();
}

bool HasInk(const std::string& gray, const TItem& item) {
  for (int y = static_cast<int>(item.Top); y < static_cast<int>(item.Top + item.Height) && y < kPageHeight; ++y)
    for (int x = static_cast<int>(item.Left); x < static_cast<int>(item.Left + item.Width) && x < kPageWidth; ++x)
      if (static_cast<unsigned char>(gray[static_cast<size_t>(y) * kPageWidth + static_cast<size_t>(x)]) < 160)
        return true;
  return false;
}

TEST(DrawingEndToEndTest, APageOfEverythingReadsBackInOtherPrograms) {
  for (const char* peer : {"qpdf", "pdftotext", "pdftoppm", "zbarimg"})
    if (!Installed(peer)) GTEST_SKIP() << peer << " not installed";
  TTessoran lib;
  lib.SetUnicodeText(1);
  ASSERT_EQ(lib.SetOrigin(1), 1);  // top-left: positions read as on the rendered picture
  std::vector<TItem> items;
  auto drawn = [&](const std::string& name, int32_t result, double left, double top, double width, double height) {
    EXPECT_NE(result, 0) << name;
    items.push_back({name, left, top, width, height});
  };

  // Shapes, paths and every colour kind.
  lib.SetFillColor(0.8, 0, 0);
  drawn("filled box", lib.DrawBox(40, 40, 80, 50, 1), 40, 40, 80, 50);
  lib.SetFillColorCMYK(0, 0.2, 1, 0);
  lib.SetLineColor(0, 0, 0.6);
  lib.SetLineWidth(3);
  drawn("rounded box in CMYK", lib.DrawRoundedBox(140, 40, 80, 50, 12, 2), 140, 40, 80, 50);
  ASSERT_EQ(lib.AddSeparationColor("Spot Green", 0.9, 0, 0.9, 0.2), 1);
  ASSERT_EQ(lib.SetFillColorSep("Spot Green", 1), 1);
  drawn("circle in a separation", lib.DrawCircle(270, 65, 25, 1), 250, 45, 40, 40);
  lib.SetLineColor(0, 0, 0);
  lib.SetLineWidth(2);
  drawn("ellipse outline", lib.DrawEllipse(360, 65, 40, 20, 0), 318, 43, 84, 8);
  lib.SetFillColor(0.2, 0.2, 0.2);
  drawn("pie", lib.DrawArc(460, 65, 25, 0, 120, 1, 1), 455, 40, 30, 25);
  drawn("elliptic arc", lib.DrawEllipticArc(540, 65, 30, 20, 180, 360, 0, 0), 508, 62, 64, 25);
  lib.SetLineDash(6, 3);
  drawn("dashed line", lib.DrawLine(40, 120, 560, 120), 40, 116, 520, 8);
  lib.SetLineDash(0, 0);
  lib.SetFillColor(0.1, 0.1, 0.5);
  lib.StartPath(40, 140);
  lib.AddLineToPath(120, 140);
  lib.AddCurveToPath(140, 160, 100, 190, 40, 190);
  lib.ClosePath();
  drawn("path", lib.DrawPath(1), 45, 145, 60, 40);
  lib.SaveState();
  lib.SetTransparency(50);
  lib.SetFillColor(0, 0, 0);
  drawn("transparent box", lib.DrawBox(160, 140, 60, 50, 1), 160, 140, 60, 50);
  lib.LoadState();

  // Text: standard fonts with styles, an embedded TrueType font in three scripts, HTML.
  const int32_t helvetica = lib.AddStandardFont(4);
  ASSERT_GT(helvetica, 0);
  lib.SetTextSize(14);
  lib.SetTextColor(0, 0, 0);
  lib.SetTextUnderline(1);
  drawn("underlined standard text", lib.DrawText(40, 230, "Standard underlined text"), 40, 216, 150, 18);
  lib.SetTextUnderline(0);
  ASSERT_GT(lib.AddStandardFont(5), 0);  // Helvetica-Bold
  lib.SetTextSize(14);
  lib.SetTextColorCMYK(0, 1, 1, 0);
  drawn("bold standard text", lib.DrawText(40, 252, "Bold coloured text"), 40, 238, 130, 18);
  lib.SetTextColor(0, 0, 0);
  const int32_t dejavu = lib.AddTrueTypeFont("DejaVu Sans", 1);
  if (dejavu == 0) GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
  lib.SetTextSize(16);
  drawn("latin in an embedded font", lib.DrawText(40, 276, "Embedded Latin"), 40, 260, 120, 20);
  drawn("cyrillic", lib.DrawText(40, 298, "Кириллица"), 40, 282, 90, 20);
  drawn("arabic", lib.DrawText(40, 320, "مرحبا"), 40, 304, 50, 20);
  lib.SelectFont(helvetica);
  lib.SetTextSize(12);
  const double used = lib.DrawHTMLText(40, 330, 520, "<p><b>HTML bold</b> and <i>italic</i> text</p>");
  EXPECT_GT(used, 0);
  items.push_back({"HTML text", 40, 330, 200, used});

  // Barcodes, with a quiet zone around each, and a link over the first line of text.
  struct TCode {
    const char* Text;
    int32_t Type;
    const char* Decoded;
  };
  const TCode codes[] = {{"400638133393", TTessoran::kBarcodeEAN13, "4006381333931"},
                         {"TESSORAN", TTessoran::kBarcodeCode39, "TESSORAN"},
                         {"Tarvex-128", TTessoran::kBarcodeCode128, "Tarvex-128"}};
  double top = 380;
  for (const TCode& code : codes) {
    drawn(code.Text, lib.DrawBarcode(60, top, 300, 70, code.Text, 0, 0, code.Type), 60, top, 300, 70);
    top += 110;
  }
  EXPECT_GT(lib.AddLinkToWeb(40, 216, 150, 18, "https://example.org/", 0), 0);

  const fs::path dir = fs::temp_directory_path() / ("tessoran-e2e-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path pdf = dir / "everything.pdf";
  ASSERT_EQ(lib.SaveToFile(pdf.string()), 1);

  const std::string check = CommandOutput("timeout 60 qpdf --check '" + pdf.string() + "' 2>&1; echo rc=$?");
  EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
  EXPECT_NE(check.find("rc=0"), std::string::npos) << check;

  // Reading order: each line after the one above it.
  std::string text = CommandOutput("timeout 60 pdftotext '" + pdf.string() + "' -");
  for (const std::string mark : {"\u202B", "\u202C"})
    for (size_t at; (at = text.find(mark)) != std::string::npos;) text.erase(at, mark.size());
  size_t last = 0;
  for (const char* words : {"Standard underlined text", "Bold coloured text", "Embedded Latin", "Кириллица", "مرحبا",
                            "HTML bold and italic text"}) {
    const size_t at = text.find(words, last);
    EXPECT_NE(at, std::string::npos) << words << " in\n" << text;
    if (at != std::string::npos) last = at;
  }

  const std::string gray = GrayPage(pdf, dir);
  ASSERT_FALSE(gray.empty());
  for (const TItem& item : items) EXPECT_TRUE(HasInk(gray, item)) << item.Name;
  EXPECT_FALSE(HasInk(gray, {"empty margin", 0, 700, 612, 92}));

  ASSERT_EQ(std::system(("timeout 60 pdftoppm -r 200 -gray -singlefile '" + pdf.string() + "' '" +
                         (dir / "codes").string() + "'")
                            .c_str()),
            0);
  const std::string decoded =
      CommandOutput("timeout 60 zbarimg --raw -q '" + (dir / "codes.pgm").string() + "' 2>/dev/null");
  for (const TCode& code : codes) EXPECT_NE(decoded.find(code.Decoded), std::string::npos) << decoded;
  fs::remove_all(dir);
}

}  // namespace
