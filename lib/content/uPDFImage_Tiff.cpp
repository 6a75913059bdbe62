// TIFF files through libtiff: every directory is an image of its own; a one-strip CCITT group
// 4 image keeps its code, everything else is decoded to samples (16-bit kept, palettes kept,
// CMYK kept, an alpha channel split off; what the direct path does not take goes through
// libtiff's RGBA reader).
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <tiffio.h>

#include "uPDFImage.h"
#include "uPDFImage_Readers.h"

using namespace tessoran;

namespace {

// The bytes libtiff reads as its file, the read position, and the first error libtiff reported.
// The record must outlive the TIFF handle, because its callbacks use it.
struct TMemoryFile {
  std::string_view Bytes;
  uint64_t Position = 0;
  std::string Message;
};

// Copies up to size bytes from Position: fewer near the end, and none once Position is at or past
// it, which is how libtiff sees the end of the file.
tmsize_t OnRead(thandle_t handle, void* data, tmsize_t size) {
  auto* f = static_cast<TMemoryFile*>(handle);
  if (size <= 0 || f->Position >= f->Bytes.size()) return 0;
  const uint64_t n = std::min<uint64_t>(uint64_t(size), f->Bytes.size() - f->Position);
  std::memcpy(data, f->Bytes.data() + f->Position, n);
  f->Position += n;
  return static_cast<tmsize_t>(n);
}

// Writing is refused, because the handle is opened read-only.
tmsize_t OnWrite(thandle_t, void*, tmsize_t) { return 0; }

// SEEK_SET and any other whence count from 0. Positions past the end are allowed, and OnRead then
// returns nothing there.
toff_t OnSeek(thandle_t handle, toff_t offset, int whence) {
  auto* f = static_cast<TMemoryFile*>(handle);
  uint64_t base = 0;
  if (whence == SEEK_CUR) base = f->Position;
  if (whence == SEEK_END) base = f->Bytes.size();
  f->Position = base + offset;
  return f->Position;
}

// The bytes belong to the caller, so closing frees nothing.
int OnClose(thandle_t) { return 0; }
toff_t OnSize(thandle_t handle) { return static_cast<TMemoryFile*>(handle)->Bytes.size(); }
// Mapping is refused, which matches the "m" open mode.
int OnMap(thandle_t, void**, toff_t*) { return 0; }
void OnUnmap(thandle_t, void*, toff_t) {}

// Formats the error into at most 255 characters and keeps only the first message, which ReadPage
// reports.
int OnTiffError(TIFF*, void* user, const char*, const char* format, va_list args) {
  auto* f = static_cast<TMemoryFile*>(user);
  char text[256];
  std::vsnprintf(text, sizeof text, format, args);
  if (f->Message.empty()) f->Message = text;
  return 1;
}

// Warnings are ignored.
int OnTiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Closes the handle on every return path of a function that holds a TTiffHandle.
struct TTiffCloser {
  void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TTiffHandle = std::unique_ptr<TIFF, TTiffCloser>;

// Opens the in-memory file with its error handlers and with each single libtiff allocation capped
// at kMaxImageBytes. It returns null when the open fails, and the options are freed right after
// the open.
TTiffHandle OpenTiff(TMemoryFile& file) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return nullptr;
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(kMaxImageBytes));
  TIFFOpenOptionsSetErrorHandlerExtR(options, OnTiffError, &file);
  TIFFOpenOptionsSetWarningHandlerExtR(options, OnTiffWarning, &file);
  // "m": no mapping; the bytes are read through the callbacks.
  TIFF* tif =
      TIFFClientOpenExt("image", "rm", &file, OnRead, OnWrite, OnSeek, OnClose, OnSize, OnMap, OnUnmap, options);
  TIFFOpenOptionsFree(options);
  return TTiffHandle(tif);
}

// Swaps the two bytes of every 16-bit sample on any host; an odd trailing byte is left alone.
void SwapSixteen(TBytes& data) {
  for (size_t i = 0; i + 1 < data.size(); i += 2) std::swap(data[i], data[i + 1]);
}

// Through libtiff's RGBA reader: 8-bit RGB and, when not opaque, alpha.
bool ReadRGBA(TIFF* tif, uint32_t width, uint32_t height, TPDFImageData& out, std::string* why) {
  // Checked as four 8-bit channels, the raster's layout, before the raster is sized.
  if (!imagereaders::SizeAcceptable(width, height, 4, 8, why)) return false;
  std::vector<uint32_t> raster(size_t(width) * height);
  // TOPLEFT puts the first row at the top, and the final 0 makes any decoding error end the read.
  if (!TIFFReadRGBAImageOriented(tif, width, height, raster.data(), ORIENTATION_TOPLEFT, 0)) return false;
  out.Components = 3;
  out.Bits = 8;
  out.Data.resize(raster.size() * 3);
  out.Alpha.resize(raster.size());
  // The alpha plane is kept only if some pixel is not fully opaque.
  bool opaque = true;
  for (size_t i = 0; i < raster.size(); ++i) {
    out.Data[i * 3] = static_cast<char>(TIFFGetR(raster[i]));
    out.Data[i * 3 + 1] = static_cast<char>(TIFFGetG(raster[i]));
    out.Data[i * 3 + 2] = static_cast<char>(TIFFGetB(raster[i]));
    out.Alpha[i] = static_cast<char>(TIFFGetA(raster[i]));
    opaque = opaque && TIFFGetA(raster[i]) == 0xFF;
  }
  if (opaque) out.Alpha.clear();
  return true;
}

bool ReadDirectory(TIFF* tif, std::string_view bytes, bool keepCode, TPDFImageData& out, std::string* why) {
  uint32_t width = 0, height = 0;
  // Defaults for tags a directory may lack. Photometric is read without a libtiff default, so
  // white-is-zero stands when the tag is absent.
  uint16_t bits = 1, samples = 1, photometric = PHOTOMETRIC_MINISWHITE, planar = PLANARCONFIG_CONTIG;
  uint16_t compression = COMPRESSION_NONE, fillOrder = FILLORDER_MSB2LSB, inkSet = INKSET_CMYK;
  if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height)) return false;
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  TIFFGetFieldDefaulted(tif, TIFFTAG_FILLORDER, &fillOrder);
  TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inkSet);
  // Samples past four count as four and zero bits count as one, so this check only guards the
  // sizes; whether the layout can be taken is decided below.
  if (!imagereaders::SizeAcceptable(width, height, std::min<uint16_t>(samples, 4), std::max<uint16_t>(bits, 1), why))
    return false;
  out.Width = static_cast<int32_t>(width);
  out.Height = static_cast<int32_t>(height);
  float resX = 0, resY = 0;
  uint16_t unit = RESUNIT_INCH;
  // Resolution is kept only when both values are present, finite and positive. A unit other than
  // inch or centimetre keeps the numbers but sets Units to None.
  if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &resX) && TIFFGetField(tif, TIFFTAG_YRESOLUTION, &resY) &&
      std::isfinite(resX) && std::isfinite(resY) && resX > 0 && resY > 0) {
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    out.XResolution = resX;
    out.YResolution = resY;
    out.Units = unit == RESUNIT_INCH         ? TImageUnits::Inch
                : unit == RESUNIT_CENTIMETER ? TImageUnits::Centimetre
                                             : TImageUnits::None;
  }

  // The number of colour components the photometric implies, or 0 where the direct path cannot
  // serve it; YCbCr, for example, gives 0.
  int base = 0;
  if (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK) base = 1;
  if (photometric == PHOTOMETRIC_PALETTE && bits <= 8) base = 1;
  if (photometric == PHOTOMETRIC_RGB) base = 3;
  if (photometric == PHOTOMETRIC_SEPARATED && inkSet == INKSET_CMYK && samples >= 4) base = 4;
  const bool bitsTaken = bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16;
  // Samples beyond the colour ones. This is negative when the file has fewer samples than its
  // photometric needs, and such a file also goes through ReadRGBA.
  const int extra = samples - base;
  // The direct path takes only strips, accepted depths, and contiguous samples (or a single
  // sample). It also needs either no extra sample, or one 8- or 16-bit alpha beside grey, palette
  // or RGB. For example, 8-bit RGBA qualifies, while 4-bit grey with alpha goes through ReadRGBA.
  const bool direct = base > 0 && bitsTaken && !TIFFIsTiled(tif) &&
                      (extra == 0 || (extra == 1 && base != 4 && bits >= 8)) &&
                      (samples == 1 || planar == PLANARCONFIG_CONTIG);
  if (!direct) return ReadRGBA(tif, width, height, out, why);

  const uint64_t lineBytes = static_cast<uint64_t>(TIFFScanlineSize64(tif));
  // The packed size of a row: width 10, one sample and 1 bit give (10 + 7) / 8 = 2 bytes. A
  // scanline of any other size goes through ReadRGBA.
  const uint64_t expected = (uint64_t(width) * samples * bits + 7) / 8;
  if (lineBytes != expected) return ReadRGBA(tif, width, height, out, why);
  // Rows are read in order into one buffer, with no padding between them.
  TBytes pixels(size_t(lineBytes) * height, '\0');
  for (uint32_t y = 0; y < height; ++y)
    if (TIFFReadScanline(tif, pixels.data() + size_t(lineBytes) * y, y, 0) < 0) return false;
  if (bits == 16) SwapSixteen(pixels);
  out.Components = base;
  out.Bits = bits;
  // A single extra sample is split into an alpha plane, as in the PNG reader, and the plane is
  // dropped when it is all ones.
  if (extra == 1) {
    const size_t sampleBytes = bits / 8, colorBytes = size_t(base) * sampleBytes;
    const size_t count = size_t(width) * height;
    out.Data.resize(count * colorBytes);
    out.Alpha.resize(count * sampleBytes);
    for (size_t i = 0; i < count; ++i) {
      std::memcpy(&out.Data[i * colorBytes], &pixels[i * (colorBytes + sampleBytes)], colorBytes);
      std::memcpy(&out.Alpha[i * sampleBytes], &pixels[i * (colorBytes + sampleBytes) + colorBytes], sampleBytes);
    }
    out.AlphaBits = bits;
    if (std::all_of(out.Alpha.begin(), out.Alpha.end(), [](char c) { return static_cast<unsigned char>(c) == 0xFF; }))
      out.Alpha.clear();
  } else {
    out.Data = std::move(pixels);
  }
  if (photometric == PHOTOMETRIC_PALETTE) {
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue)) return false;
    // Colormap entries are 16-bit, and only their high byte is kept. A 4-bit image has 16 entries,
    // giving 48 palette bytes.
    out.PaletteCount = 1 << bits;
    for (int i = 0; i < out.PaletteCount; ++i) {
      out.Palette += static_cast<char>(red[i] >> 8);
      out.Palette += static_cast<char>(green[i] >> 8);
      out.Palette += static_cast<char>(blue[i] >> 8);
    }
  }
  // White-is-zero data is inverted so that 0 is black in every sample kept.
  if (photometric == PHOTOMETRIC_MINISWHITE)
    for (char& c : out.Data) c = static_cast<char>(~c);

  // One strip of group 4 code goes in as it is; the decoding above proved it sound.
  const bool bilevel =
      bits == 1 && samples == 1 && (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK);
  // Happens only when the caller asks for it (ReadTIFF does, DecodeCCITT does not), and only for
  // one MSB-first strip whose byte count fits inside the file.
  if (keepCode && bilevel && compression == COMPRESSION_CCITTFAX4 && fillOrder == FILLORDER_MSB2LSB &&
      TIFFNumberOfStrips(tif) == 1) {
    uint64_t* counts = nullptr;
    if (TIFFGetField(tif, TIFFTAG_STRIPBYTECOUNTS, &counts) && counts && counts[0] > 0 && counts[0] <= bytes.size()) {
      TBytes code(size_t(counts[0]), '\0');
      // If the raw read gives nothing, Data keeps the decoded samples and the coding stays as it
      // was.
      const tmsize_t got = TIFFReadRawStrip(tif, 0, code.data(), static_cast<tmsize_t>(code.size()));
      if (got > 0) {
        code.resize(size_t(got));
        out.Data = std::move(code);
        out.Coding = TImageCoding::CCITT;
        // The code's black runs are the 1 samples; in a black-is-zero file those are white.
        out.BlackIs1 = photometric == PHOTOMETRIC_MINISBLACK;
      }
    }
  }
  return true;
}

// A little-endian TIFF around one strip of CCITT code, so that libtiff decodes it.
TBytes WrapCCITT(std::string_view code, int32_t width, int32_t height, int32_t k) {
  // One 12-byte directory entry; Value holds the datum itself, since every entry here has count 1.
  struct TEntry {
    uint16_t Tag, Type;
    uint32_t Count, Value;
  };
  // The layout is an 8-byte header, then the code at offset 8, then the directory. For 100 bytes
  // of code the directory starts at 108, and with nine group 4 entries the file is 8 + 100 + 2 +
  // 108 + 4 = 222 bytes.
  const uint32_t dataOffset = 8;
  const uint32_t ifdOffset = dataOffset + static_cast<uint32_t>(code.size());
  // Tags ascend, as TIFF directories require. A negative k selects group 4; otherwise group 3 is
  // used, two-dimensional when k is positive. White-is-zero means ReadDirectory's inversion leaves
  // coded black as 0.
  const std::vector<TEntry> entries = {
      {TIFFTAG_IMAGEWIDTH, TIFF_LONG, 1, static_cast<uint32_t>(width)},
      {TIFFTAG_IMAGELENGTH, TIFF_LONG, 1, static_cast<uint32_t>(height)},
      {TIFFTAG_BITSPERSAMPLE, TIFF_SHORT, 1, 1},
      {TIFFTAG_COMPRESSION, TIFF_SHORT, 1, k < 0 ? uint32_t{COMPRESSION_CCITTFAX4} : uint32_t{COMPRESSION_CCITTFAX3}},
      {TIFFTAG_PHOTOMETRIC, TIFF_SHORT, 1, PHOTOMETRIC_MINISWHITE},
      {TIFFTAG_STRIPOFFSETS, TIFF_LONG, 1, dataOffset},
      {TIFFTAG_SAMPLESPERPIXEL, TIFF_SHORT, 1, 1},
      {TIFFTAG_ROWSPERSTRIP, TIFF_LONG, 1, static_cast<uint32_t>(height)},
      {TIFFTAG_STRIPBYTECOUNTS, TIFF_LONG, 1, static_cast<uint32_t>(code.size())},
      {TIFFTAG_GROUP3OPTIONS, TIFF_LONG, 1, k > 0 ? uint32_t{GROUP3OPT_2DENCODING} : 0u},
  };
  // Little-endian signature, followed by the directory offset.
  TBytes file("II*\0", 4);
  auto put = [&file](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) file += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(ifdOffset, 4);
  file.append(code.data(), code.size());
  // Group 4 takes no group 3 options, so the last entry is left out.
  const size_t used = k < 0 ? entries.size() - 1 : entries.size();
  put(static_cast<uint32_t>(used), 2);
  for (size_t i = 0; i < used; ++i) {
    put(entries[i].Tag, 2);
    put(entries[i].Type, 2);
    put(entries[i].Count, 4);
    // A SHORT value fills the first two bytes of the four-byte field and is then padded with
    // zeros.
    put(entries[i].Value, entries[i].Type == TIFF_SHORT ? 2 : 4);
    if (entries[i].Type == TIFF_SHORT) put(0, 2);
  }
  // A zero next-directory offset means the file holds a single image.
  put(0, 4);
  return file;
}

}  // namespace

// The open reads the first directory, so a readable file counts from 1, and each further directory
// adds one, up to kMaxImagePages. An unreadable file gives 0.
int32_t imagereaders::TiffPageCount(std::string_view bytes) {
  TMemoryFile file;
  file.Bytes = bytes;
  TTiffHandle tif = OpenTiff(file);
  if (!tif) return 0;
  int32_t count = 1;
  while (count < kMaxImagePages && TIFFReadDirectory(tif.get())) ++count;
  return count;
}

namespace {

// page is 1-based while libtiff's directory index is 0-based, so page 1 is directory 0.
bool ReadPage(std::string_view bytes, int32_t page, bool keepCode, TPDFImageData& out, std::string* why) {
  TMemoryFile file;
  file.Bytes = bytes;
  TTiffHandle tif = OpenTiff(file);
  if (!tif || page < 1 || page > kMaxImagePages || !TIFFSetDirectory(tif.get(), static_cast<tdir_t>(page - 1))) {
    if (why) *why = file.Message.empty() ? "not a readable TIFF image" : file.Message;
    return false;
  }
  if (ReadDirectory(tif.get(), bytes, keepCode, out, why)) return true;
  // A reason already set, for instance by SizeAcceptable, is kept.
  if (why && why->empty()) *why = file.Message.empty() ? "not a readable TIFF image" : file.Message;
  return false;
}

}  // namespace

bool imagereaders::ReadTIFF(std::string_view bytes, int32_t page, TPDFImageData& out, std::string* why) {
  // keepCode lets a single-strip group 4 page go into the PDF as its code.
  return ReadPage(bytes, page, true, out, why);
}

bool tessoran::DecodeCCITT(std::string_view code, int32_t width, int32_t height, int32_t k, bool blackIs1,
                           TBytes& out) {
  out.clear();
  // The dimensions and the code size are bounded before the wrapper is built.
  if (!imagereaders::SizeAcceptable(width, height, 1, 1, nullptr) || code.size() > kMaxImageBytes) return false;
  const TBytes file = WrapCCITT(code, width, height, k);
  TPDFImageData image;
  // keepCode is false, so the code is always decoded. Any result other than one 1-bit component,
  // such as ReadRGBA's 8-bit RGB, is refused.
  if (!ReadPage(file, 1, false, image, nullptr) || image.Bits != 1 || image.Components != 1) return false;
  // As read, coded black is 0; black-is-1 data mean the coded black runs are 1 samples.
  if (blackIs1)
    for (char& c : image.Data) c = static_cast<char>(~c);
  out = std::move(image.Data);
  return true;
}
