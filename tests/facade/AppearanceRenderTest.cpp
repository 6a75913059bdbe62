// Appearance streams drawn by the library render where they belong: text fields of every
// layout are filled with the library drawing their appearances, the page is rendered with
// pdftoppm and its text positions read with pdftotext -bbox. Every peer run has a time limit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "../forms/FormFixture.h"
#include "TTessoran.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

// PDF y runs up from the bottom, while the image and pdftotext run down from the top, so y is
// flipped against this height: Rect 700 to 720 becomes rows 72 to 92.
constexpr double kPageHeight = 792;
constexpr int kDark = 128;  // gray levels below this count as ink

struct TRenderCase {
  const char* Value;  // one word, so pdftotext reports it as one box
  const char* Entries;
  double Rect[4];
  // Anywhere only requires the ink and the word to lie inside the rectangle; Centred and Right
  // also test where the ink lies.
  enum { Anywhere, Centred, Right } Place = Anywhere;
};

const TRenderCase kCases[] = {
    {"Single", "/DA (/Helv 12 Tf 0 g)", {50, 700, 250, 720}},
    {"Multiline", "/Ff 4096 /DA (/Helv 10 Tf 0 g)", {50, 600, 250, 660}},
    {"Fitted", "/DA (/Helv 0 Tf 0 g)", {50, 550, 130, 580}},
    {"Centred", "/Q 1 /DA (/Helv 12 Tf 0 g)", {50, 500, 250, 520}, TRenderCase::Centred},
    {"Right", "/Q 2 /DA (/Helv 12 Tf 0 g)", {50, 450, 250, 470}, TRenderCase::Right},
    {"Rotated", "/MK << /R 90 >> /DA (/Helv 12 Tf 0 g)", {350, 450, 370, 650}},
    {"Bordered", "/MK << /BC [1 0 0] /BG [0.9 0.9 1] >> /BS << /W 2 /S /B >> /DA (/Helv 12 Tf 0 0 1 rg)",
     {50, 400, 250, 425}},
};

// One widget text field per case, objects 10 onward titled f0, f1 and so on, listed both as form
// fields and as page annotations; object 30 is the /Helv font of /DR. /NeedAppearances false keeps
// the viewer on the appearances the library draws.
std::string RenderForm() {
  formfixture::TFormSpec recipe;
  std::string refs;
  for (size_t i = 0; i < std::size(kCases); ++i) refs += std::to_string(10 + i) + " 0 R ";
  recipe.Fields = "[" + refs + "]";
  recipe.PageAnnots = {"[" + refs + "]"};
  recipe.AcroFormExtra = "/DR << /Font << /Helv 30 0 R >> >> /NeedAppearances false";
  for (size_t i = 0; i < std::size(kCases); ++i) {
    const TRenderCase& c = kCases[i];
    char rect[96];
    std::snprintf(rect, sizeof rect, "[%g %g %g %g]", c.Rect[0], c.Rect[1], c.Rect[2], c.Rect[3]);
    recipe.Objects.push_back({static_cast<int>(10 + i), std::string("<< /Type /Annot /Subtype /Widget /FT /Tx /F 4 /P 3 0 R /T (f") +
                                                          std::to_string(i) + ") /Rect " + rect + " " + c.Entries + " >>"});
  }
  recipe.Objects.push_back({30, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"});
  return formfixture::Build(recipe);
}

int Shell(const std::string& command) { return std::system(command.c_str()); }

// A binary PGM (P5, 8 bits) as width, height and rows of gray levels.
struct TGray {
  int Width = 0, Height = 0;
  std::string Pixels;
  // Pixels are row-major, one byte each, read unsigned so levels run from 0 to 255.
  int At(int x, int y) const { return static_cast<unsigned char>(Pixels[static_cast<size_t>(y) * Width + x]); }
};

TGray ReadPGM(const fs::path& file) {
  const std::string bytes = testsupport::ReadFileBytes(file);
  TGray g;
  int maxValue = 0, used = 0;
  // %n records how many header bytes were read, and the +1 skips the single whitespace byte before
  // the binary data; a malformed or short file returns an empty image with width 0.
  if (std::sscanf(bytes.c_str(), "P5 %d %d %d%n", &g.Width, &g.Height, &maxValue, &used) != 3) return {};
  g.Pixels = bytes.substr(static_cast<size_t>(used) + 1);
  if (g.Pixels.size() < static_cast<size_t>(g.Width) * g.Height) return {};
  return g;
}

TEST(AppearanceRenderTest, DrawnFieldsRenderInsideTheirRectangles) {
  if (Shell("pdftoppm -v >/dev/null 2>&1") != 0 || Shell("pdftotext -v >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "poppler-utils not installed";
  const fs::path dir = fs::temp_directory_path() / ("tessoran-render-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path pdf = dir / "fields.pdf";

  TTessoran lib;
  ASSERT_EQ(lib.LoadFromString(RenderForm()), 1);
  // Field indexes are 1-based and follow the /Fields order, so field i+1 is case i.
  for (size_t i = 0; i < std::size(kCases); ++i)
    ASSERT_EQ(lib.SetFormFieldValue(static_cast<int32_t>(i + 1), kCases[i].Value), 1);
  ASSERT_EQ(lib.SaveToFile(pdf.string()), 1);

  // 72 dpi: one pixel per point, y from the top.
  ASSERT_EQ(Shell("timeout 60 pdftoppm -r 72 -gray -singlefile '" + pdf.string() + "' '" + (dir / "page").string() + "'"), 0);
  // -singlefile names the output page.pgm without a page number, and -gray makes it an 8-bit PGM.
  const TGray page = ReadPGM(dir / "page.pgm");
  ASSERT_GT(page.Width, 0);
  ASSERT_EQ(Shell("timeout 60 pdftotext -bbox '" + pdf.string() + "' '" + (dir / "words.html").string() + "'"), 0);
  const std::string words = testsupport::ReadFileBytes(dir / "words.html");

  for (const TRenderCase& c : kCases) {
    const double left = c.Rect[0], right = c.Rect[2], top = kPageHeight - c.Rect[3], bottom = kPageHeight - c.Rect[1];
    // Ink inside the rectangle, its horizontal extent for the alignment.
    int minX = page.Width, maxX = -1;
    // The pixel bounds are the rectangle's corners truncated to integers.
    for (int y = static_cast<int>(top); y < static_cast<int>(bottom); ++y)
      for (int x = static_cast<int>(left); x < static_cast<int>(right); ++x)
        if (page.At(x, y) < kDark) minX = std::min(minX, x), maxX = std::max(maxX, x);
    ASSERT_GE(maxX, 0) << c.Value << ": nothing drawn in the field";
    // Centred ink must have its middle within 4 pixels of the rectangle's middle; right-aligned
    // ink must start right of that middle.
    const double inkMiddle = (minX + maxX) / 2.0;
    if (c.Place == TRenderCase::Centred) {
      EXPECT_NEAR(inkMiddle, (left + right) / 2, 4) << c.Value;
    }
    if (c.Place == TRenderCase::Right) {
      EXPECT_GT(minX, (left + right) / 2) << c.Value;
    }

    std::smatch m;
    // Matches the bbox attributes of the word element whose text is this case's value.
    const std::regex box(std::string("xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">") +
                         c.Value + "</word>");
    ASSERT_TRUE(std::regex_search(words, m, box)) << c.Value << " not found by pdftotext:\n" << words;
    // The centre of the word box must lie strictly inside the flipped rectangle, the rotated field
    // included.
    const double cx = (std::stod(m[1]) + std::stod(m[3])) / 2, cy = (std::stod(m[2]) + std::stod(m[4])) / 2;
    EXPECT_TRUE(cx > left && cx < right && cy > top && cy < bottom)
        << c.Value << " at " << cx << "," << cy << " outside " << left << "," << top << " - " << right << "," << bottom;
  }
  // Setting TESSORAN_KEEP_RENDER keeps the PDF, the image and the word boxes for inspection.
  if (!std::getenv("TESSORAN_KEEP_RENDER")) fs::remove_all(dir);
}

}  // namespace
