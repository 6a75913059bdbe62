// Image files read into the samples (or the untouched coded data) a PDF image XObject carries,
// and image samples written back out as files. JPEG goes through libjpeg, PNG through libpng,
// TIFF through libtiff and BMP through stb_image; this is the one layer that links them.
//
// Nothing here raises on bad input: a file that cannot be read gives false and a reason.
// Every size is bounded before anything is allocated (kMaxImageSide, kMaxImageBytes), and a
// TIFF's directories are counted up to kMaxImagePages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using TBytes = std::string;

// The file kinds the readers take (ImageType's numbers).
enum class TImageFormat : int32_t { Unknown = 0, JPEG = 1, PNG = 2, TIFF = 3, BMP = 4 };

constexpr int32_t kMaxImageSide = 1 << 16;
constexpr uint64_t kMaxImageBytes = uint64_t(1) << 28;  // decoded samples of one image
constexpr int32_t kMaxImagePages = 4096;

// Resolution units as ImageResolutionUnits reports them.
enum class TImageUnits : int32_t { None = 0, Inch = 1, Centimetre = 2 };

// How the data of a TPDFImageData are coded.
enum class TImageCoding : int32_t {
  Samples,  // plain samples, rows padded to whole bytes, 16-bit samples high byte first
  DCT,      // a JPEG file as it came
  CCITT,    // CCITT group 4 data as they came from a TIFF strip
};

struct TPDFImageData {
  TImageFormat Format = TImageFormat::Unknown;
  int32_t Width = 0;
  int32_t Height = 0;
  // 1 gray (or palette indexes), 3 RGB, 4 CMYK.
  int32_t Components = 0;
  int32_t Bits = 8;
  TImageCoding Coding = TImageCoding::Samples;
  TBytes Data;
  // With a palette the samples are indexes into Palette, RGB triples of PaletteCount colours.
  TBytes Palette;
  int32_t PaletteCount = 0;
  // An alpha channel of the same size, Bits (8 or 16) per sample; empty when opaque.
  TBytes Alpha;
  int32_t AlphaBits = 8;
  // Colour-key transparency (PNG tRNS of gray and RGB images): min and max per component.
  std::vector<int32_t> ColorKey;
  // The sample values mean the opposite (Adobe CMYK JPEG files): /Decode [1 0 ...].
  bool Inverted = false;
  // CCITT: 1 bits are black (the TIFF stored black as 1).
  bool BlackIs1 = false;
  double XResolution = 0;
  double YResolution = 0;
  TImageUnits Units = TImageUnits::None;

  // Bytes of one row of samples (Components * Bits per pixel, padded to a byte).
  uint64_t RowBytes() const;
};

namespace tessoran {

// The kind a file's first bytes announce.
TImageFormat DetectImageFormat(std::string_view bytes);
// Images in the file: the directories of a TIFF (up to kMaxImagePages), 1 for another readable
// kind, 0 for a file the readers refuse.
int32_t ImagePageCount(std::string_view bytes);
// Reads image page (1-based, TIFF only; 1 for the others) of bytes; expect Unknown takes any
// kind. A JPEG keeps its bytes (DCT) after a full decoding run has shown them sound; a single
// strip of CCITT group 4 keeps its code; everything else becomes samples.
bool ReadImage(std::string_view bytes, TImageFormat expect, int32_t page, TPDFImageData& out, std::string* why);

// Samples as a PNG file: components 1 or 3 (with palette: indexes), bits 1..16; alpha (8 or 16
// bits like bits, or empty). Empty on failure.
TBytes WritePNG(const TPDFImageData& image);
// 8-bit samples of 1, 3 or 4 components as a baseline JPEG file of quality 1..100.
TBytes WriteJPEG(const TPDFImageData& image, int32_t quality);
// The samples a JPEG file holds (8 bits, 1, 3 or 4 components as coded); false when it cannot
// be decoded.
bool DecodeJPEG(std::string_view bytes, TPDFImageData& out);
// CCITT data (k < 0 group 4, 0 group 3 one-dimensional, > 0 two-dimensional) decoded to one bit
// per pixel with 0 black (blackIs1 turns the meaning of the coded colours round).
bool DecodeCCITT(std::string_view code, int32_t width, int32_t height, int32_t k, bool blackIs1, TBytes& out);

}  // namespace tessoran
