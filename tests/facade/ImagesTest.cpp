// Images through the library object: image files added, drawn and saved back, checked with
// poppler's pdfimages and pdftoppm and with Pillow; shared objects, masks, reversal,
// recompression, thumbnails, and bad files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TTessoran.h"
#include "TestSupport.h"
#include "uPDFImage.h"

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

namespace {

const fs::path kData = TESSORAN_IMAGE_DATA_DIR;
constexpr const char* kCompare = TESSORAN_IMAGE_COMPARE;
constexpr int32_t kAll = 0xFF | ((0xFF ^ 0xCD) << 16);

fs::path Scratch(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("tessoran-images-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir / name;
}

// The output of a command (its lines), run with a time limit.
std::vector<std::string> RunCommand(const std::string& command) {
  std::vector<std::string> lines;
  FILE* pipe = ::popen(("timeout 60 " + command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return lines;
  char buffer[4096];
  std::string text;
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
  ::pclose(pipe);
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool HaveTools() {
  return !RunCommand("pdfimages -v 2>&1; echo x").empty() && fs::exists("/usr/bin/pdftocairo") &&
         fs::exists("/usr/bin/pdfimages") &&
         RunCommand("/usr/bin/python3 -c 'import PIL; print(1)'") == std::vector<std::string>{"1"};
}

// The numbers compare_images.py gives for the requests, in order.
std::vector<double> Compare(const std::vector<std::string>& requests) {
  const fs::path list = Scratch("requests.tsv");
  std::string text;
  for (const std::string& r : requests) text += r + "\n";
  WriteFileBytes(list, text);
  std::vector<double> values;
  for (const std::string& line : RunCommand(std::string("/usr/bin/python3 ") + kCompare + " " + list.string()))
    values.push_back(std::stod(line));
  return values;
}

// One image file of the table: what the library and pdfimages must say about it.
struct TImageCase {
  const char* File;
  int32_t Page;
  int32_t Type;  // ImageType
  int32_t Width, Height;
  const char* Color;  // pdfimages' colour column
  int32_t Bits;
  const char* Encoding;  // pdfimages' enc column
  bool SoftMask;
  double RenderTolerance;  // mean difference of the rendered page, 0..255
};

const TImageCase kCases[] = {
    {"gray.jpg", 1, 1, 32, 24, "gray", 8, "jpeg", false, 1},
    {"rgb.jpg", 1, 1, 32, 24, "rgb", 8, "jpeg", false, 1},
    {"progressive.jpg", 1, 1, 32, 24, "rgb", 8, "jpeg", false, 1},
    // Pillow and poppler turn CMYK into RGB each their own way.
    {"cmyk.jpg", 1, 1, 32, 24, "cmyk", 8, "jpeg", false, 30},
    {"gray.png", 1, 2, 32, 24, "gray", 8, "image", false, 1},
    {"gray16.png", 1, 2, 32, 24, "gray", 16, "image", false, 1},
    {"palette.png", 1, 2, 32, 24, "index", 4, "image", false, 1},
    {"alpha.png", 1, 2, 32, 24, "rgb", 8, "image", true, 1},
    {"palette_alpha.png", 1, 2, 32, 24, "index", 4, "image", true, 1},
    {"pages.tif", 1, 3, 32, 24, "rgb", 8, "image", false, 1},
    {"pages.tif", 2, 3, 24, 16, "rgb", 8, "image", false, 1},
    {"pages.tif", 3, 3, 16, 12, "gray", 8, "image", false, 1},
    {"g4.tif", 1, 3, 32, 24, "gray", 1, "ccitt", false, 1},
    {"bits1.bmp", 1, 4, 32, 24, "rgb", 8, "image", false, 1},
    {"bits8.bmp", 1, 4, 32, 24, "rgb", 8, "image", false, 1},
    {"bits24.bmp", 1, 4, 32, 24, "rgb", 8, "image", false, 1},
    {"bits32.bmp", 1, 4, 32, 24, "rgb", 8, "image", false, 1},
};

// A little-endian TIFF of pages uncompressed gray or RGB directories of the given size, each
// with one byte of data whatever the size claims.
std::string TinyTiff(int pages, uint32_t width, uint32_t height, uint16_t samples) {
  std::string file("II*\0", 4);
  auto put = [&file](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) file += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(8, 4);
  const uint32_t kEntries = 9, kDirectory = 2 + kEntries * 12 + 4;
  for (int p = 0; p < pages; ++p) {
    const uint32_t at = 8 + static_cast<uint32_t>(p) * (kDirectory + 2);
    const uint32_t data = at + kDirectory;
    put(kEntries, 2);
    const uint32_t entries[kEntries][3] = {
        {256, 4, width}, {257, 4, height},  {258, 3, 8},      {259, 3, 1}, {262, 3, samples == 3 ? 2u : 1u},
        {273, 4, data},  {277, 3, samples}, {278, 4, height}, {279, 4, 1}};
    for (const auto& e : entries) {
      put(e[0], 2);
      put(e[1], 2);
      put(1, 4);
      put(e[2], 4);
    }
    put(p + 1 < pages ? data + 2 : 0, 4);
    put(0x7F7F, 2);
  }
  return file;
}

std::string CaseName(const TImageCase& c) { return std::string(c.File) + " page " + std::to_string(c.Page); }

std::string SavedName(size_t i, const TImageCase& c) {
  return "saved" + std::to_string(i) + (std::string(c.File).find(".jpg") != std::string::npos ? ".jpg" : ".png");
}

}  // namespace

// Every image of the table added on a page of its own size, drawn over the whole page, saved
// as a PDF file and as an image file again.
TEST(ImagesTest, FilesAddedDrawnAndSaved) {
  if (!HaveTools()) GTEST_SKIP() << "needs pdfimages, pdftocairo and /usr/bin/python3 with PIL";
  TTessoran lib;
  const size_t count = std::size(kCases);
  for (size_t i = 0; i < count; ++i) {
    const TImageCase& c = kCases[i];
    SCOPED_TRACE(CaseName(c));
    if (i > 0) {
      ASSERT_EQ(lib.NewPage(), static_cast<int32_t>(i + 1));
    }
    ASSERT_EQ(lib.SetPageDimensions(c.Width, c.Height), 1);
    const int32_t id = lib.AddImageFromFile((kData / c.File).string(), c.Page);
    ASSERT_NE(id, 0) << lib.FailureText();
    EXPECT_EQ(lib.SelectedImage(), id);
    EXPECT_EQ(lib.ImageType(), c.Type);
    EXPECT_EQ(lib.ImageWidth(), c.Width);
    EXPECT_EQ(lib.ImageHeight(), c.Height);
    EXPECT_EQ(lib.DrawImage(0, c.Height, c.Width, c.Height), 1);
    EXPECT_EQ(lib.SaveImageToFile(Scratch(SavedName(i, c)).string()), 1);
  }
  EXPECT_EQ(lib.ImageCount(), static_cast<int32_t>(count));
  const fs::path pdf = Scratch("images.pdf");
  ASSERT_EQ(lib.SaveToFile(pdf.string()), 1);

  // pdfimages: page num type width height color comp bpc enc interp object ID x-ppi y-ppi ...
  std::map<int32_t, std::vector<std::vector<std::string>>> rows;
  const std::vector<std::string> listing = RunCommand("pdfimages -list " + pdf.string());
  ASSERT_GT(listing.size(), 2u);
  for (size_t l = 2; l < listing.size(); ++l) {
    std::istringstream in(listing[l]);
    std::vector<std::string> cols;
    for (std::string col; in >> col;) cols.push_back(col);
    if (cols.size() >= 9) rows[std::stoi(cols[0])].push_back(cols);
  }
  std::vector<std::string> requests;
  // pdftocairo rather than pdftoppm: the Splash renderer of this poppler darkens gray and RGB
  // images by about 4 % (a colour transform of its own), the Cairo one keeps their values.
  const std::string prefix = Scratch("page").string();
  RunCommand("pdftocairo -r 72 -png " + pdf.string() + " " + prefix);
  for (size_t i = 0; i < count; ++i) {
    const TImageCase& c = kCases[i];
    SCOPED_TRACE(CaseName(c));
    const auto& page = rows[static_cast<int32_t>(i + 1)];
    ASSERT_EQ(page.size(), c.SoftMask ? 2u : 1u);
    EXPECT_EQ(page[0][2], "image");
    EXPECT_EQ(page[0][3], std::to_string(c.Width));
    EXPECT_EQ(page[0][4], std::to_string(c.Height));
    EXPECT_EQ(page[0][5], c.Color);
    EXPECT_EQ(page[0][7], std::to_string(c.Bits));
    EXPECT_EQ(page[0][8], c.Encoding);
    if (c.SoftMask) {
      EXPECT_EQ(page[1][2], "smask");
    }
    // pdftoppm numbers its pages with as many digits as the last page needs.
    char number[16];
    std::snprintf(number, sizeof number, "-%02zu.png", i + 1);
    requests.push_back("render\t" + prefix + number + "\t" + (kData / c.File).string() + "\t" + std::to_string(c.Page));
  }
  // The saved image: a JPEG file as it came, anything else as a PNG file of the same pixels.
  for (size_t i = 0; i < count; ++i) {
    const TImageCase& c = kCases[i];
    const fs::path saved = Scratch(SavedName(i, c));
    if (std::string(c.Encoding) == "jpeg") {
      EXPECT_EQ(ReadFileBytes(saved), ReadFileBytes(kData / c.File)) << CaseName(c);
    } else {
      requests.push_back("equal\t" + saved.string() + "\t" + (kData / c.File).string() + "\t" + std::to_string(c.Page));
    }
  }
  const std::vector<double> values = Compare(requests);
  ASSERT_EQ(values.size(), requests.size());
  size_t next = 0;
  for (size_t i = 0; i < count; ++i, ++next) {
    EXPECT_GE(values[next], 0) << CaseName(kCases[i]) << ": rendered page of another size";
    EXPECT_LT(values[next], kCases[i].RenderTolerance) << CaseName(kCases[i]) << ": rendered page differs";
  }
  for (size_t i = 0; i < count; ++i) {
    if (std::string(kCases[i].Encoding) == "jpeg") continue;
    EXPECT_EQ(values[next++], 0) << CaseName(kCases[i]) << ": saved image differs";
  }
}

// Images are shared resources: the same bytes added again, from any source, are the same
// image and object; other bytes or another TIFF page are another image.
TEST(ImagesTest, SameBytesMakeOneObject) {
  TTessoran lib;
  const std::string png = ReadFileBytes(kData / "gray.png");
  const int32_t first = lib.AddImageFromString(png, 1);
  ASSERT_NE(first, 0);
  EXPECT_EQ(lib.AddImageFromFile((kData / "gray.png").string(), 1), first);
  std::istringstream stream(png);
  EXPECT_EQ(lib.AddImageFromStream(stream, 1), first);
  EXPECT_EQ(lib.ImageCount(), 1);
  EXPECT_EQ(lib.DrawImage(10, 100, 32, 24), 1);
  EXPECT_EQ(lib.DrawImage(50, 100, 32, 24), 1);
  const std::string saved = lib.SaveToString();
  size_t images = 0;
  for (size_t at = saved.find("/Subtype /Image"); at != std::string::npos; at = saved.find("/Subtype /Image", at + 1))
    ++images;
  EXPECT_EQ(images, 1u);

  const int32_t page1 = lib.AddTIFFImageFromFile((kData / "pages.tif").string(), 1);
  const int32_t page2 = lib.AddTIFFImageFromFile((kData / "pages.tif").string(), 2);
  EXPECT_NE(page1, 0);
  EXPECT_NE(page2, 0);
  EXPECT_NE(page1, page2);
  EXPECT_EQ(lib.ImageCount(), 3);
  EXPECT_EQ(lib.ImageID(1), first);
  EXPECT_EQ(lib.ImageID(3), page2);
  EXPECT_EQ(lib.ImageID(0), 0);
  EXPECT_EQ(lib.ImageID(4), 0);
  EXPECT_EQ(lib.SelectImage(first), 1);
  EXPECT_EQ(lib.SelectedImage(), first);
  EXPECT_EQ(lib.SelectImage(999), 0);
  EXPECT_EQ(lib.SelectedImage(), first);

  // Each document has its own images; selecting a document selects its first image.
  const int32_t handle = lib.SelectedDocument();
  lib.SelectImage(page2);
  ASSERT_NE(lib.NewDocument(), 0);
  EXPECT_EQ(lib.ImageCount(), 0);
  EXPECT_EQ(lib.SelectedImage(), 0);
  EXPECT_EQ(lib.SelectImage(first), 0) << "an image of another document";
  ASSERT_EQ(lib.SelectDocument(handle), 1);
  EXPECT_EQ(lib.SelectedImage(), first);
}

// The kind-named methods refuse other kinds; page counts; the offset variant; resolutions.
TEST(ImagesTest, KindsPagesOffsetsAndResolution) {
  TTessoran lib;
  EXPECT_EQ(lib.AddJPEGImageFromFile((kData / "gray.png").string()), 0);
  const int32_t png = lib.AddImageFromFile((kData / "palette.png").string(), 1);
  ASSERT_NE(png, 0);
  EXPECT_EQ(lib.AddBMPImageFromFile((kData / "palette.png").string()), 0) << "added before, still no BMP";
  EXPECT_EQ(lib.AddBMPImageFromString(ReadFileBytes(kData / "rgb.jpg")), 0);
  EXPECT_EQ(lib.AddTIFFImageFromString(ReadFileBytes(kData / "bits8.bmp"), 1), 0);
  EXPECT_EQ(lib.AddTIFFImageFromFile((kData / "pages.tif").string(), 4), 0) << "no fourth page";
  EXPECT_EQ(lib.AddImageFromFile((kData / "gray.png").string(), 2), 0) << "a PNG has one image";
  EXPECT_EQ(lib.ImageCount(), 1);
  EXPECT_EQ(lib.GetImagePageCount((kData / "pages.tif").string()), 3);
  EXPECT_EQ(lib.GetImagePageCount((kData / "gray.png").string()), 1);
  EXPECT_EQ(lib.GetImagePageCount((kData / "missing.png").string()), 0);
  EXPECT_EQ(lib.GetImagePageCountFromString("not an image"), 0);
  EXPECT_EQ(lib.GetImagePageCountFromString(TinyTiff(2, 1, 1, 1)), 2);
  // Directories are counted up to 4096.
  EXPECT_EQ(lib.GetImagePageCountFromString(TinyTiff(5000, 1, 1, 1)), 4096);

  const std::string jpeg = ReadFileBytes(kData / "rgb.jpg");
  const fs::path padded = Scratch("padded.bin");
  WriteFileBytes(padded, "0123456789" + jpeg + "tail");
  ASSERT_NE(lib.AddImageFromFileOffset(padded.string(), 10, static_cast<int64_t>(jpeg.size()), 1), 0)
      << lib.FailureText();
  EXPECT_EQ(lib.AddJPEGImageFromString(jpeg), lib.SelectedImage()) << "the same bytes";
  EXPECT_EQ(lib.ImageHorizontalResolution(), 150);
  EXPECT_EQ(lib.ImageVerticalResolution(), 150);
  EXPECT_EQ(lib.ImageResolutionUnits(), 1);
  // PNG keeps pixels per metre: 254 per inch are 100 per centimetre.
  ASSERT_NE(lib.AddImageFromFile((kData / "gray.png").string(), 1), 0);
  EXPECT_NEAR(lib.ImageHorizontalResolution(), 100, 0.01);
  EXPECT_EQ(lib.ImageResolutionUnits(), 2);
  ASSERT_NE(lib.AddImageFromFile((kData / "pages.tif").string(), 1), 0);
  EXPECT_EQ(lib.ImageVerticalResolution(), 96);
  EXPECT_EQ(lib.ImageResolutionUnits(), 1);
}

// Where the drawing methods put an image, as the resolution pdfimages measures on the page
// (pixels per inch of the drawn size); rgb.jpg is 32 x 24 pixels at 150 per inch.
TEST(ImagesTest, DrawingMethodsPlaceTheImage) {
  if (!HaveTools()) GTEST_SKIP() << "needs pdfimages";
  struct TDraw {
    const char* Name;
    std::function<int32_t(TTessoran&)> Draw;
    int XPpi, YPpi;
  };
  const std::vector<TDraw> draws = {
      {"stretched", [](TTessoran& l) { return l.DrawImage(10, 500, 64, 12); }, 36, 144},
      {"natural size", [](TTessoran& l) { return l.DrawScaledImage(10, 500, 1); }, 150, 150},
      {"twice natural size", [](TTessoran& l) { return l.DrawScaledImage(10, 500, 2); }, 75, 75},
      {"rotated", [](TTessoran& l) { return l.DrawRotatedImage(100, 500, 64, 48, 90); }, 36, 36},
      {"fitted", [](TTessoran& l) { return l.FitImage(10, 500, 64, 100, 1, 1, 0); }, 36, 36},
      // Unturned it would be 48 per inch.
      {"fitted turned", [](TTessoran& l) { return l.FitImage(10, 500, 48, 128, 0, 0, 1); }, 36, 36},
      {"millimetres",
       [](TTessoran& l) {
         l.SetMeasurementUnits(TTessoran::kUnitsMillimetres);
         return l.DrawImage(10, 100, 25.4, 25.4);
       },
       32, 24},
  };
  for (const TDraw& d : draws) {
    SCOPED_TRACE(d.Name);
    TTessoran lib;
    ASSERT_NE(lib.AddImageFromFile((kData / "rgb.jpg").string(), 1), 0);
    EXPECT_EQ(d.Draw(lib), 1);
    const fs::path pdf = Scratch("placed.pdf");
    ASSERT_EQ(lib.SaveToFile(pdf.string()), 1);
    const std::vector<std::string> listing = RunCommand("pdfimages -list " + pdf.string());
    ASSERT_EQ(listing.size(), 3u);
    std::istringstream in(listing[2]);
    std::vector<std::string> cols;
    for (std::string col; in >> col;) cols.push_back(col);
    ASSERT_GE(cols.size(), 14u);
    EXPECT_EQ(cols[12], std::to_string(d.XPpi));
    EXPECT_EQ(cols[13], std::to_string(d.YPpi));
  }
  TTessoran lib;
  EXPECT_EQ(lib.DrawImage(0, 0, 10, 10), 0) << "no image";
  ASSERT_NE(lib.AddImageFromFile((kData / "rgb.jpg").string(), 1), 0);
  EXPECT_EQ(lib.DrawImage(0, 0, 0, 10), 0);
  EXPECT_EQ(lib.DrawScaledImage(0, 0, -1), 0);
}

// Masks, reversal, recompression, thumbnails and the version an image needs, read back
// through the saved image where they change what it shows.
TEST(ImagesTest, MasksReversalAndRecompression) {
  if (!HaveTools()) GTEST_SKIP() << "needs /usr/bin/python3 with PIL";
  TTessoran lib;
  const int32_t gray = lib.AddImageFromFile((kData / "gray.png").string(), 1);
  const int32_t rgb = lib.AddImageFromFile((kData / "bits24.bmp").string(), 1);
  const int32_t cmyk = lib.AddImageFromFile((kData / "cmyk.jpg").string(), 1);
  const int32_t g4 = lib.AddImageFromFile((kData / "g4.tif").string(), 1);
  ASSERT_TRUE(gray && rgb && cmyk && g4);

  // Which images take which mask.
  lib.SelectImage(cmyk);
  EXPECT_EQ(lib.SetImageMask(0, 0, 0, 0.1, 0.1, 0.1), 0) << "a CMYK image";
  EXPECT_EQ(lib.SetImageMaskCMYK(0, 0, 0, 0.9, 0, 0, 0, 1), 1);
  EXPECT_EQ(lib.SetImageAsMask(0), 0) << "8-bit samples";
  lib.SelectImage(rgb);
  EXPECT_EQ(lib.SetImageMaskCMYK(0, 0, 0, 0, 1, 1, 1, 1), 0) << "an RGB image";
  EXPECT_EQ(lib.SetImageMask(1, 1, 1, 0.9, 0.9, 0.9), 1);
  lib.SelectImage(g4);
  EXPECT_EQ(lib.SetImageAsMask(1), 1);
  EXPECT_EQ(lib.DrawImage(0, 100, 32, 24), 1);
  EXPECT_EQ(lib.SetPageThumbnail(), 0) << "an image mask is no thumbnail";

  // A gray image as the soft mask of another: the saved image carries its levels as alpha.
  lib.SelectImage(rgb);
  EXPECT_EQ(lib.SetImageMaskFromImage(rgb), 0) << "itself";
  EXPECT_EQ(lib.SetImageMaskFromImage(cmyk), 0) << "not gray";
  EXPECT_EQ(lib.SetImageMaskFromImage(gray), 1);
  const fs::path masked = Scratch("masked.png");
  ASSERT_EQ(lib.SaveImageToFile(masked.string()), 1);
  EXPECT_EQ(lib.SetPageThumbnail(), 1);
  lib.SelectImage(cmyk);
  EXPECT_EQ(lib.SetPageThumbnail(), 0) << "CMYK";

  // Reversed, reversed back, and reset.
  lib.SelectImage(gray);
  const fs::path negative = Scratch("negative.png"), twice = Scratch("twice.png"), reset = Scratch("reset.png");
  ASSERT_EQ(lib.ReverseImage(0), 1);
  ASSERT_EQ(lib.SaveImageToFile(negative.string()), 1);
  ASSERT_EQ(lib.ReverseImage(0), 1);
  ASSERT_EQ(lib.SaveImageToFile(twice.string()), 1);
  ASSERT_EQ(lib.ReverseImage(0), 1);
  ASSERT_EQ(lib.ReverseImage(1), 1);
  ASSERT_EQ(lib.SaveImageToFile(reset.string()), 1);
  const int32_t palette = lib.AddImageFromFile((kData / "palette.png").string(), 1);
  ASSERT_EQ(lib.ReverseImage(0), 1);
  const fs::path paletteNegative = Scratch("palette-negative.png");
  ASSERT_EQ(lib.SaveImageToFile(paletteNegative.string()), 1);
  ASSERT_NE(palette, 0);

  const std::string gray8 = (kData / "gray.png").string();
  const std::vector<double> values = Compare({
      "equal	" + negative.string() + "	" + gray8 + "	1",
      "negative	" + negative.string() + "	" + gray8 + "	1",
      "equal	" + twice.string() + "	" + gray8 + "	1",
      "equal	" + reset.string() + "	" + gray8 + "	1",
      "negative	" + paletteNegative.string() + "	" + (kData / "palette.png").string() + "	1",
  });
  ASSERT_EQ(values.size(), 5u);
  EXPECT_GT(values[0], 0) << "the negative differs";
  EXPECT_EQ(values[1], 0) << "reversed";
  EXPECT_EQ(values[2], 0) << "reversed back";
  EXPECT_EQ(values[3], 0) << "reset";
  EXPECT_EQ(values[4], 0) << "a palette reversed";
  const std::vector<std::string> alpha = RunCommand(
      "/usr/bin/python3 -c \"from PIL import Image; a = Image.open('" + masked.string() + "'); g = Image.open('" +
      gray8 + "'); print(a.mode, list(a.getchannel('A').getdata()) == list(g.getdata()))\"");
  EXPECT_EQ(alpha, std::vector<std::string>{"RGBA True"});

  // Recompression: a noisy gray image, which Flate cannot shrink, becomes a JPEG file of the
  // JPEG quality; gray.png stays (its JPEG would be larger), bits24.bmp too (a colour key).
  TPDFImageData noise;
  noise.Width = noise.Height = 64;
  noise.Components = 1;
  for (uint32_t i = 0, v = 1; i < 64 * 64; ++i, v = v * 1103515245 + 12345) noise.Data += static_cast<char>(v >> 24);
  const int32_t noisy = lib.AddImageFromString(tessoran::WritePNG(noise), 1);
  ASSERT_NE(noisy, 0);
  EXPECT_EQ(lib.CompressImages(3), 0);
  EXPECT_EQ(lib.CompressImages(1), 0) << "nothing stored without a filter";
  lib.SetJPEGQuality(30);
  EXPECT_EQ(lib.CompressImages(2), 1);
  const fs::path recompressed = Scratch("recompressed.jpg"), kept = Scratch("kept.png");
  ASSERT_EQ(lib.SaveImageToFile(recompressed.string()), 1);
  EXPECT_EQ(ReadFileBytes(recompressed).substr(0, 3), "\xFF\xD8\xFF");
  lib.SelectImage(gray);
  ASSERT_EQ(lib.SaveImageToFile(kept.string()), 1);
  EXPECT_EQ(ReadFileBytes(kept).substr(1, 3), "PNG");

  // A soft mask needs 1.4: adding raises the version, a version set lower asks for a preview.
  lib.SelectImage(rgb);
  EXPECT_EQ(lib.NeedImagePreview(), 0);
  EXPECT_EQ(lib.GetInformation(0), "1.4");
  EXPECT_EQ(lib.SetInformation(0, "1.3"), 1);
  EXPECT_EQ(lib.NeedImagePreview(), 1);
  lib.SelectImage(gray);
  EXPECT_EQ(lib.NeedImagePreview(), 0);
  EXPECT_NE(lib.SaveToString().find("/Thumb"), std::string::npos);
}

// Images already in a document become selectable, drawable and savable; their soft masks
// are not listed on their own.
TEST(ImagesTest, FindImagesOfALoadedDocument) {
  std::string pdf;
  {
    TTessoran maker;
    for (const char* file : {"rgb.jpg", "alpha.png", "g4.tif"}) {
      ASSERT_NE(maker.AddImageFromFile((kData / file).string(), 1), 0);
      maker.DrawImage(10, 700, 32, 24);
    }
    pdf = maker.SaveToString();
  }
  TTessoran lib;
  ASSERT_EQ(lib.LoadFromString(pdf), 1);
  EXPECT_EQ(lib.ImageCount(), 0);
  EXPECT_EQ(lib.FindImages(), 3);
  EXPECT_EQ(lib.FindImages(), 3) << "found once";
  EXPECT_EQ(lib.SelectedImage(), lib.ImageID(1));
  EXPECT_EQ(lib.ImageType(), 1) << "DCT data";
  EXPECT_EQ(lib.ImageWidth(), 32);
  std::ostringstream jpeg;
  ASSERT_EQ(lib.SaveImageToStream(jpeg), 1);
  EXPECT_EQ(jpeg.str(), ReadFileBytes(kData / "rgb.jpg"));
  lib.SelectImage(lib.ImageID(3));
  EXPECT_EQ(lib.ImageType(), 0);
  std::ostringstream png;
  ASSERT_EQ(lib.SaveImageToStream(png), 1);
  EXPECT_EQ(png.str().substr(1, 3), "PNG");
  EXPECT_EQ(lib.NewPage(), 2);
  EXPECT_EQ(lib.DrawImage(10, 700, 32, 24), 1);
}

// An image whose soft mask names the image itself is saved without alpha, not followed round.
TEST(ImagesTest, SoftMaskNamingItsOwnImage) {
  TTessoran maker;
  ASSERT_NE(maker.AddImageFromFile((kData / "alpha.png").string(), 1), 0);
  maker.DrawImage(10, 700, 32, 24);
  std::string pdf = maker.SaveToString();
  const size_t mask = pdf.find("/SMask ");
  ASSERT_NE(mask, std::string::npos);
  const size_t header = pdf.rfind(" 0 obj", mask);
  const size_t start = pdf.rfind('\n', header) + 1;
  const std::string own = pdf.substr(start, header - start);
  const size_t ref = mask + 7;
  ASSERT_EQ(pdf.find(' ', ref) - ref, own.size()) << "same length keeps the offsets";
  pdf.replace(ref, own.size(), own);
  TTessoran lib;
  ASSERT_EQ(lib.LoadFromString(pdf), 1);
  EXPECT_EQ(lib.FindImages(), 2) << "the image, and its former mask now that nothing names it";
  for (int32_t i = 1; i <= 2; ++i) {
    ASSERT_EQ(lib.SelectImage(lib.ImageID(i)), 1);
    std::ostringstream png;
    EXPECT_EQ(lib.SaveImageToStream(png), 1);
  }
}

// A document that refuses changes (encrypted, no password given) refuses every changing image
// method with last error 105, and stays as it was.
TEST(ImagesTest, RefusingDocumentChangesNothing) {
  TTessoran lib;
  const int32_t id = lib.AddImageFromFile((kData / "gray.png").string(), 1);
  ASSERT_NE(id, 0);
  ASSERT_EQ(lib.Encrypt("owner", "user", kAll, 1), 1);
  const std::string before = lib.SaveToString();
  ASSERT_FALSE(before.empty());
  const std::string png = ReadFileBytes(kData / "gray.png");
  const std::vector<std::pair<const char*, std::function<int32_t(TTessoran&)>>> changes = {
      {"AddImageFromString", [&](TTessoran& l) { return l.AddImageFromString(png, 1); }},
      {"AddBMPImageFromFile", [&](TTessoran& l) { return l.AddBMPImageFromFile((kData / "bits8.bmp").string()); }},
      {"DrawImage", [](TTessoran& l) { return l.DrawImage(0, 100, 10, 10); }},
      {"FitImage", [](TTessoran& l) { return l.FitImage(0, 100, 10, 10, 0, 0, 0); }},
      {"CompressImages", [](TTessoran& l) { return l.CompressImages(2); }},
      {"ReverseImage", [](TTessoran& l) { return l.ReverseImage(0); }},
      {"SetImageMaskFromImage", [](TTessoran& l) { return l.SetImageMaskFromImage(1); }},
      {"SetPageThumbnail", [](TTessoran& l) { return l.SetPageThumbnail(); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    EXPECT_EQ(change(lib), 0);
    EXPECT_EQ(lib.LastErrorCode(), TTessoran::kErrorEncryptedUnchangeable);
  }
  EXPECT_EQ(lib.SaveToString(), before);
}

// Damaged image files give 0 and leave the document alone: every fixture cut short at a
// few lengths, and headers that promise what the file does not hold.
TEST(ImagesTest, DamagedFilesAreRefused) {
  std::vector<std::pair<std::string, std::string>> bad = {
      {"empty", ""},
      {"text", "not an image at all"},
      {"JPEG start only", "\xFF\xD8\xFF"},
      {"PNG signature only", "\x89PNG\r\n\x1A\n"},
      {"TIFF directory past the end", std::string("II*\0\xFF\xFF\x00\x00", 8)},
      {"BMP header only", std::string("BM\x46\0\0\0\0\0\0\0\x36\0\0\0", 14)},
  };
  for (const TImageCase& c : kCases) {
    const std::string bytes = ReadFileBytes(kData / c.File);
    for (size_t keep : {bytes.size() / 4, bytes.size() / 2, bytes.size() - 8})
      // Cutting the last directory off leaves the earlier pages whole.
      if (std::string(c.File) != "pages.tif" || keep <= bytes.size() / 2)
        bad.emplace_back(std::string(c.File) + " cut to " + std::to_string(keep), bytes.substr(0, keep));
  }
  // Sizes past the bounds: a TIFF of 65535 x 65535 RGB pixels, a BMP 2^31 - 1 pixels wide.
  bad.emplace_back("TIFF of 2^32 pixels", TinyTiff(1, 65535, 65535, 3));
  std::string wide = ReadFileBytes(kData / "bits24.bmp");
  wide.replace(18, 4, "\xFF\xFF\xFF\x7F");
  bad.emplace_back("BMP 2^31 - 1 wide", wide);
  // A BMP of a coding the reader does not have, and one promising more rows than it holds: the
  // reader would read them as plain rows of zeros.
  std::string coding = ReadFileBytes(kData / "bits24.bmp"), tall = coding;
  coding[30] = 0x4B;
  bad.emplace_back("BMP of an unknown coding", coding);
  tall.replace(22, 4, std::string("\x00\x19\x00\x00", 4));
  bad.emplace_back("BMP of 6400 rows, 24 present", tall);
  // A PNG that claims a side of 2^30 pixels.
  std::string huge = ReadFileBytes(kData / "gray.png");
  huge[16] = 0x40;
  bad.emplace_back("PNG of 2^30 columns", huge);
  TTessoran lib;
  const std::string before = lib.SaveToString();
  for (const auto& [name, bytes] : bad) {
    SCOPED_TRACE(name);
    EXPECT_EQ(lib.AddImageFromString(bytes, 1), 0);
    EXPECT_NE(lib.FailureText(), "");
  }
  EXPECT_EQ(lib.ImageCount(), 0);
  EXPECT_EQ(lib.SaveToString().size(), before.size());
}
