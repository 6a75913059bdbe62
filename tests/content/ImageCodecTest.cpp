// The image readers and writers on their own: PNG files written from samples read back to the
// same samples for every layout a PNG has, and JPEG files written and decoded again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "uPDFImage.h"

using namespace tessoran;

namespace {

// Deterministic bytes for samples.
TBytes Noise(size_t n, uint32_t seed) {
  // Each byte is the top eight bits of the seed before it advances; the unsigned seed wraps on
  // overflow, so a given n and seed always give the same bytes.
  TBytes out(n, '\0');
  for (size_t i = 0; i < n; ++i, seed = seed * 1103515245 + 12345) out[i] = static_cast<char>(seed >> 24);
  return out;
}

}  // namespace

// Every case is a 13 by 5 image that goes through WritePNG and then ReadImage, and it must come
// back with identical samples, palette, alpha, units and resolutions; SCOPED_TRACE puts the case
// name on any failure.
TEST(ImageCodecTest, PNGRoundTripsEveryLayout) {
  struct TCase {
    const char* Name;
    int32_t Components, Bits, PaletteCount;
    bool Alpha;
  };
  const TCase cases[] = {
      {"gray 1", 1, 1, 0, false},      {"gray 2", 1, 2, 0, false},       {"gray 4", 1, 4, 0, false},
      {"gray 8", 1, 8, 0, false},      {"gray 16", 1, 16, 0, false},     {"rgb 8", 3, 8, 0, false},
      {"rgb 16", 3, 16, 0, false},     {"palette 1", 1, 1, 2, false},    {"palette 4", 1, 4, 16, false},
      {"palette 8", 1, 8, 256, false}, {"gray alpha 8", 1, 8, 0, true},  {"gray alpha 16", 1, 16, 0, true},
      {"rgb alpha 8", 3, 8, 0, true},  {"rgb alpha 16", 3, 16, 0, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TPDFImageData image;
    image.Width = 13;  // rows that do not end on a byte boundary for the small depths
    image.Height = 5;
    image.Components = c.Components;
    image.Bits = c.Bits;
    // Thirteen samples of 1 bit fill 13 bits, so the last byte of such a row uses only 5 of its 8
    // bits.
    TBytes data = Noise(image.RowBytes() * 5, 7);
    if (c.Bits < 8) {
      // Padding bits of each row are zero in a file.
      const int used = (13 * c.Bits) % 8;
      // used is 5, 2 or 4 for depths 1, 2 and 4. The mask keeps that many high bits of each row's
      // last byte (0xFF << 3 keeps the top 5), so the random low bits cannot differ from what
      // reads back.
      for (int y = 0; y < 5; ++y) {
        char& last = data[image.RowBytes() * y + image.RowBytes() - 1];
        if (used) last = static_cast<char>(last & (0xFF << (8 - used)));
      }
    }
    image.Data = data;
    if (c.PaletteCount) {
      image.PaletteCount = c.PaletteCount;
      image.Palette = Noise(size_t(c.PaletteCount) * 3, 11);
    }
    if (c.Alpha) {
      // One alpha sample per pixel at the image's depth gives 65 bytes at 8 bits and 130 at 16; no
      // alpha case uses a depth below 8.
      image.Alpha = Noise(size_t(13 * 5 * (c.Bits / 8)), 13);
      image.AlphaBits = c.Bits;
    }
    image.Units = TImageUnits::Centimetre;
    image.XResolution = 118.11;
    image.YResolution = 39.37;
    const TBytes png = WritePNG(image);
    ASSERT_FALSE(png.empty());
    TPDFImageData read;
    std::string why;
    // On failure, why holds the reader's reason and is printed with the assertion.
    ASSERT_TRUE(ReadImage(png, TImageFormat::PNG, 1, read, &why)) << why;
    EXPECT_EQ(read.Format, TImageFormat::PNG);
    EXPECT_EQ(read.Width, 13);
    EXPECT_EQ(read.Height, 5);
    EXPECT_EQ(read.Components, c.Components);
    EXPECT_EQ(read.Bits, c.Bits);
    EXPECT_EQ(read.Data, image.Data);
    EXPECT_EQ(read.PaletteCount, c.PaletteCount);
    EXPECT_EQ(read.Palette, image.Palette);
    EXPECT_EQ(read.Alpha, image.Alpha);
    EXPECT_EQ(read.Units, TImageUnits::Centimetre);
    EXPECT_NEAR(read.XResolution, 118.11, 0.01);
    EXPECT_NEAR(read.YResolution, 39.37, 0.01);
  }
}

TEST(ImageCodecTest, JPEGWrittenAndDecoded) {
  for (int32_t components : {1, 3, 4}) {
    SCOPED_TRACE(components);
    TPDFImageData image;
    image.Width = 24;
    image.Height = 16;
    image.Components = components;
    // Samples are x*5 + y*3 + c*30, at most 23*5 + 15*3 + 3*30 = 250, so the gradient fits a byte
    // without wrapping.
    for (int32_t y = 0; y < 16; ++y)
      for (int32_t x = 0; x < 24; ++x)
        for (int32_t c = 0; c < components; ++c) image.Data += static_cast<char>(x * 5 + y * 3 + c * 30);
    const TBytes jpeg = WriteJPEG(image, 95);
    ASSERT_FALSE(jpeg.empty());
    TPDFImageData read;
    // With TImageFormat::Unknown the reader has to recognise the file from its bytes; a JPEG stays
    // compressed and is marked DCT rather than turned into samples.
    ASSERT_TRUE(ReadImage(jpeg, TImageFormat::Unknown, 1, read, nullptr));
    EXPECT_EQ(read.Coding, TImageCoding::DCT);
    EXPECT_EQ(read.Data, jpeg) << "the file itself is kept";
    EXPECT_EQ(read.Components, components);
    TPDFImageData samples;
    // DecodeJPEG yields the samples, and an equal byte count is needed before they can be compared
    // one by one.
    ASSERT_TRUE(DecodeJPEG(jpeg, samples));
    ASSERT_EQ(samples.Data.size(), image.Data.size());
    long total = 0;
    for (size_t i = 0; i < samples.Data.size(); ++i)
      total += std::abs(static_cast<unsigned char>(samples.Data[i]) - static_cast<unsigned char>(image.Data[i]));
    // JPEG is lossy, so the mean absolute difference per sample only has to stay under 3 levels.
    EXPECT_LT(double(total) / double(samples.Data.size()), 3.0);
    // Cut short, the file is refused rather than shown with gray filler.
    EXPECT_FALSE(ReadImage(jpeg.substr(0, jpeg.size() * 2 / 3), TImageFormat::JPEG, 1, read, nullptr));
  }
  TPDFImageData palette;
  palette.Width = palette.Height = 2;
  palette.Components = 1;
  palette.PaletteCount = 2;
  palette.Palette = "abcdef";
  palette.Data = "\x01\x00\x00\x01";
  // Two palette entries of three bytes and one index byte per pixel; the writer must return empty
  // bytes for this image.
  EXPECT_TRUE(WriteJPEG(palette, 75).empty()) << "palette images have no JPEG form";
}
