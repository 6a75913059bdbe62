// PNG files through libpng: palettes stay palettes, 16-bit samples stay 16-bit, an alpha
// channel (or a palette's transparency) becomes a separate alpha plane.
#include <csetjmp>
#include <cstring>
#include <vector>

#include <png.h>

#include "uPDFImage.h"
#include "uPDFImage_Readers.h"

using namespace tessoran;

namespace {

// libpng reports errors through a callback that must not return: it jumps back to the setjmp
// of the reading call. What that call changes lives in this record, outside the jumping frame.
struct TPngRead {
  // Png and Info belong to libpng and are destroyed by ReadPNG; Bytes and Position are the
  // in-memory source that OnPngRead walks through.
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  std::string_view Bytes;
  size_t Position = 0;
  // The whole decoded image, row after row, while Rows holds a pointer to the start of each row
  // for png_read_image.
  std::vector<unsigned char> Pixels;
  std::vector<png_bytep> Rows;
  // Filled by OnPngError with libpng's text, so ReadPNG can still report it after the jump.
  std::string Message;
};

// Records the text, with a null message becoming empty, and jumps back to the setjmp in RunRead,
// which then returns false.
void OnPngError(png_structp png, png_const_charp message) {
  auto* r = static_cast<TPngRead*>(png_get_error_ptr(png));
  r->Message = message ? message : "";
  png_longjmp(png, 1);
}

// Warnings are dropped; only errors stop a read.
void OnPngWarning(png_structp, png_const_charp) {}

// Hands libpng the next bytes of the view. Position never passes the end, so the subtraction
// cannot wrap. A request beyond what is left raises png_error, which reaches OnPngError and ends
// the read.
void OnPngRead(png_structp png, png_bytep data, size_t length) {
  auto* r = static_cast<TPngRead*>(png_get_io_ptr(png));
  if (length > r->Bytes.size() - r->Position) png_error(png, "file ends early");
  std::memcpy(data, r->Bytes.data() + r->Position, length);
  r->Position += length;
}

// Splits interleaved pixels of `channels` samples (the last alpha) into colour and alpha.
void SplitAlpha(const unsigned char* pixels, size_t count, int channels, int sampleBytes, TPDFImageData& out) {
  // Colour bytes per pixel. For 16-bit RGBA this is 3 × 2 = 6 colour bytes followed by 2 alpha
  // bytes, an 8-byte stride.
  const size_t colorBytes = size_t(channels - 1) * size_t(sampleBytes);
  out.Data.resize(count * colorBytes);
  out.Alpha.resize(count * size_t(sampleBytes));
  for (size_t i = 0; i < count; ++i) {
    const unsigned char* p = pixels + i * (colorBytes + size_t(sampleBytes));
    std::memcpy(&out.Data[i * colorBytes], p, colorBytes);
    std::memcpy(&out.Alpha[i * size_t(sampleBytes)], p + colorBytes, size_t(sampleBytes));
  }
}

// True when every sample is all ones (0xFF at 8 bits, 0xFFFF at 16), and also for an empty plane;
// callers then drop the plane, since it carries nothing.
bool AllOpaque(const TBytes& alpha, int sampleBytes) {
  for (size_t i = 0; i < alpha.size(); i += size_t(sampleBytes))
    for (int b = 0; b < sampleBytes; ++b)
      if (static_cast<unsigned char>(alpha[i + size_t(b)]) != 0xFF) return false;
  return true;
}

bool RunRead(TPngRead& r, TPDFImageData& out, std::string* why) {
  // A libpng error lands here, with setjmp returning nonzero.
  if (setjmp(png_jmpbuf(r.Png))) return false;
  png_set_read_fn(r.Png, &r, OnPngRead);
  // libpng refuses a header wider or taller than kMaxImageSide before anything is sized from it.
  png_set_user_limits(r.Png, kMaxImageSide, kMaxImageSide);
  png_read_info(r.Png, r.Info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colorType = 0, interlace = 0;
  png_get_IHDR(r.Png, r.Info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);
  // Channels as stored: 1 for palette and grey, 2 for grey with alpha, 3 for RGB, 4 for RGBA.
  const int channels = png_get_channels(r.Png, r.Info);
  if (!imagereaders::SizeAcceptable(width, height, channels, depth, why)) return false;
  out.Width = static_cast<int32_t>(width);
  out.Height = static_cast<int32_t>(height);
  out.Bits = depth;
  png_uint_32 resX = 0, resY = 0;
  int unit = 0;
  if (png_get_pHYs(r.Png, r.Info, &resX, &resY, &unit)) {
    // Per metre in the file: per centimetre is what people read.
    out.Units = unit == PNG_RESOLUTION_METER ? TImageUnits::Centimetre : TImageUnits::None;
    // For example, 3780 per metre gives 37.8 per centimetre. With the unit unknown, the two
    // numbers are kept raw as an aspect ratio and Units is None.
    out.XResolution = unit == PNG_RESOLUTION_METER ? resX / 100.0 : resX;
    out.YResolution = unit == PNG_RESOLUTION_METER ? resY / 100.0 : resY;
  }
  png_bytep trans = nullptr;
  int transCount = 0;
  png_color_16p transColor = nullptr;
  // trans is the palette's alpha table and transColor is the one keyed colour of a grey or RGB
  // image; the colour type decides which of them applies.
  const bool hasTrans = png_get_tRNS(r.Png, r.Info, &trans, &transCount, &transColor) != 0;
  // Without this, png_read_image would hand back the interlace passes instead of whole rows.
  if (interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(r.Png);
  // No transform besides de-interlacing is set, so rows keep the file's depth and layout: sub-byte
  // samples stay packed, palette pixels stay indices, and 16-bit samples stay in PNG's big-endian
  // order.
  png_read_update_info(r.Png, r.Info);
  const size_t rowBytes = png_get_rowbytes(r.Png, r.Info);
  r.Pixels.resize(rowBytes * height);
  r.Rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) r.Rows[y] = r.Pixels.data() + rowBytes * y;
  png_read_image(r.Png, r.Rows.data());
  png_read_end(r.Png, nullptr);

  // Used only by the alpha colour types, whose depth is 8 or 16.
  const int sampleBytes = depth == 16 ? 2 : 1;
  const size_t count = size_t(width) * height;
  switch (colorType) {
    // Data keeps the packed indices at the file's depth, and Palette gets three bytes per entry.
    case PNG_COLOR_TYPE_PALETTE: {
      png_colorp palette = nullptr;
      int paletteCount = 0;
      if (!png_get_PLTE(r.Png, r.Info, &palette, &paletteCount) || paletteCount < 1) return false;
      out.Components = 1;
      out.PaletteCount = paletteCount;
      for (int i = 0; i < paletteCount; ++i) {
        out.Palette += static_cast<char>(palette[i].red);
        out.Palette += static_cast<char>(palette[i].green);
        out.Palette += static_cast<char>(palette[i].blue);
      }
      out.Data.assign(r.Pixels.begin(), r.Pixels.end());
      if (hasTrans && trans && transCount > 0) {
        // Each pixel's alpha from its palette entry (entries past the table are opaque).
        out.Alpha.resize(count);
        out.AlphaBits = 8;
        // Unpacks index x from its row, high bits first. At depth 2, perByte is 4 and mask is 3,
        // so x = 5 reads byte 1 with shift 8 − 2 × 2 = 4.
        const int perByte = 8 / depth;
        const int mask = (1 << depth) - 1;
        for (png_uint_32 y = 0; y < height; ++y)
          for (png_uint_32 x = 0; x < width; ++x) {
            const unsigned char byte = r.Rows[y][x / perByte];
            const int shift = 8 - depth * (int(x % perByte) + 1);
            const int index = (byte >> shift) & mask;
            out.Alpha[size_t(y) * width + x] = static_cast<char>(index < transCount ? trans[index] : 0xFF);
          }
        // A tRNS table of all 255 adds nothing, so the plane is dropped.
        if (AllOpaque(out.Alpha, 1)) out.Alpha.clear();
      }
      return true;
    }
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_RGB:
      out.Components = colorType == PNG_COLOR_TYPE_GRAY ? 1 : 3;
      out.Data.assign(r.Pixels.begin(), r.Pixels.end());
      if (hasTrans && transColor) {
        // Each component goes in twice, as the low and high bound of a one-value range, so only
        // that exact colour is keyed out. The mask keeps the value inside the depth, for example 0
        // to 15 at depth 4.
        const int max = (1 << depth) - 1;
        auto key = [&](int v) {
          const int value = v & max;
          out.ColorKey.push_back(value);
          out.ColorKey.push_back(value);
        };
        if (colorType == PNG_COLOR_TYPE_GRAY) {
          key(transColor->gray);
        } else {
          key(transColor->red);
          key(transColor->green);
          key(transColor->blue);
        }
      }
      return true;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
    case PNG_COLOR_TYPE_RGB_ALPHA:
      // Alpha arrives interleaved as the last channel; it is split into its own plane at the
      // file's depth.
      out.Components = colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 1 : 3;
      SplitAlpha(r.Pixels.data(), count, out.Components + 1, sampleBytes, out);
      out.AlphaBits = depth;
      if (AllOpaque(out.Alpha, sampleBytes)) out.Alpha.clear();
      return true;
    // Any other colour type is refused.
    default: return false;
  }
}

constexpr double kMetresPerInch = 0.0254;
// The largest value a PNG pHYs field may hold, 2^31 − 1.
constexpr double kMaxPerMetre = 2147483647.0;

// As TPngRead: what the writing call changes lives here, outside the frame an error jumps
// out of (a vector there would never be freed).
struct TPngWrite {
  // As in TPngRead, Png and Info belong to libpng. Out collects the encoded file through
  // OnPngWrite, Row is the single row handed to libpng each time, and Colors is the palette in
  // libpng's form.
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  TBytes Out;
  std::vector<unsigned char> Row;
  std::vector<png_color> Colors;
  std::string Message;
};

// Appends each encoded chunk that libpng produces to Out.
void OnPngWrite(png_structp png, png_bytep data, size_t length) {
  auto* w = static_cast<TPngWrite*>(png_get_io_ptr(png));
  w->Out.append(reinterpret_cast<const char*>(data), length);
}

// There is nothing to flush, because the output already sits in memory.
void OnPngFlush(png_structp) {}

// Same as OnPngError, but for the writing call.
void OnPngWriteError(png_structp png, png_const_charp message) {
  auto* w = static_cast<TPngWrite*>(png_get_error_ptr(png));
  w->Message = message ? message : "";
  png_longjmp(png, 1);
}

bool RunWrite(TPngWrite& w, const TPDFImageData& image) {
  if (setjmp(png_jmpbuf(w.Png))) return false;
  png_set_write_fn(w.Png, &w, OnPngWrite, OnPngFlush);
  const bool palette = image.PaletteCount > 0;
  const bool alpha = !image.Alpha.empty();
  // The colour type follows the samples. A palette overrides grey, and alpha adds the alpha bit
  // only when there is no palette; for example, one component with alpha gives grey-alpha.
  int colorType = image.Components == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY;
  if (palette) colorType = PNG_COLOR_TYPE_PALETTE;
  if (alpha && !palette) colorType |= PNG_COLOR_MASK_ALPHA;
  png_set_IHDR(w.Png, w.Info, static_cast<png_uint_32>(image.Width), static_cast<png_uint_32>(image.Height), image.Bits,
               colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (palette) {
    // Palette holds three bytes per entry; WritePNG has already checked that there are enough for
    // PaletteCount.
    for (int32_t i = 0; i < image.PaletteCount; ++i)
      w.Colors.push_back(png_color{static_cast<png_byte>(image.Palette[size_t(i) * 3]),
                                   static_cast<png_byte>(image.Palette[size_t(i) * 3 + 1]),
                                   static_cast<png_byte>(image.Palette[size_t(i) * 3 + 2])});
    png_set_PLTE(w.Png, w.Info, w.Colors.data(), static_cast<int>(w.Colors.size()));
  }
  if (image.Units != TImageUnits::None) {
    // Resolution is written per metre and rounded by the added 0.5: 300 per inch is 300 / 0.0254 =
    // 11811.02, written as 11811. A NaN fails every comparison below and is left out.
    const double perMetre = image.Units == TImageUnits::Centimetre ? 100 : 1 / kMetresPerInch;
    const double x = image.XResolution * perMetre + 0.5, y = image.YResolution * perMetre + 0.5;
    // A file's resolution can be any number; PNG takes 1 to 2^31 - 1 per metre.
    if (x >= 1 && y >= 1 && x <= kMaxPerMetre && y <= kMaxPerMetre)
      png_set_pHYs(w.Png, w.Info, static_cast<png_uint_32>(x), static_cast<png_uint_32>(y), PNG_RESOLUTION_METER);
  }
  png_write_info(w.Png, w.Info);
  // Source rows are RowBytes() apart; colorBytes counts the colour part of one unpacked pixel.
  const size_t rowBytes = image.RowBytes();
  const size_t sampleBytes = image.Bits == 16 ? 2 : 1;
  const size_t colorBytes = size_t(image.Components) * sampleBytes;
  for (int32_t y = 0; y < image.Height; ++y) {
    const char* row = image.Data.data() + rowBytes * size_t(y);
    // With an alpha plane, each output pixel is its colour bytes followed by its alpha sample,
    // which is taken from the plane at index y × Width + x.
    if (alpha && !palette) {
      w.Row.resize(size_t(image.Width) * (colorBytes + sampleBytes));
      for (int32_t x = 0; x < image.Width; ++x) {
        unsigned char* p = w.Row.data() + size_t(x) * (colorBytes + sampleBytes);
        std::memcpy(p, row + size_t(x) * colorBytes, colorBytes);
        std::memcpy(p + colorBytes, image.Alpha.data() + (size_t(y) * size_t(image.Width) + size_t(x)) * sampleBytes,
                    sampleBytes);
      }
    } else {
      // Otherwise the row is copied as it is, because png_write_row takes a non-const buffer.
      w.Row.assign(row, row + rowBytes);
    }
    png_write_row(w.Png, w.Row.data());
  }
  // Finishes the file, whose bytes are now all in Out.
  png_write_end(w.Png, nullptr);
  return true;
}

}  // namespace

bool imagereaders::ReadPNG(std::string_view bytes, TPDFImageData& out, std::string* why) {
  TPngRead r;
  r.Bytes = bytes;
  // The error pointer is r, so OnPngError writes into this record.
  r.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, OnPngError, OnPngWarning);
  if (!r.Png) return false;
  r.Info = png_create_info_struct(r.Png);
  // Without an info struct, the read is not attempted.
  const bool read = r.Info && RunRead(r, out, why);
  png_destroy_read_struct(&r.Png, r.Info ? &r.Info : nullptr, nullptr);
  // A reason already in why, such as one set by SizeAcceptable, is kept; otherwise libpng's text
  // or a stock phrase is used.
  if (!read && why && why->empty()) *why = r.Message.empty() ? "not a sound PNG file" : r.Message;
  return read;
}

TBytes tessoran::WritePNG(const TPDFImageData& image) {
  const bool palette = image.PaletteCount > 0;
  const int bits = image.Bits;
  // Depths PNG accepts for these samples: 8 always, 16 only without a palette, and 1, 2 and 4 only
  // for a palette or grey.
  const bool bitsFit = bits == 8 || (bits == 16 && !palette) ||
                       ((bits == 1 || bits == 2 || bits == 4) && (palette || image.Components == 1));
  // Any refusal, including too many palette entries, too few palette bytes or too little data,
  // gives an empty result.
  if (image.Coding != TImageCoding::Samples || !bitsFit || (image.Components != 1 && image.Components != 3) ||
      (palette &&
       (image.Components != 1 || image.PaletteCount > 256 || image.Palette.size() < size_t(image.PaletteCount) * 3)) ||
      !imagereaders::SizeAcceptable(image.Width, image.Height, image.Components, bits, nullptr) ||
      image.Data.size() < image.RowBytes() * uint64_t(image.Height))
    return {};
  const uint64_t pixels = uint64_t(image.Width) * uint64_t(image.Height);
  // Alpha a PNG cannot carry beside these samples (a palette's, another depth) is left out.
  TPDFImageData copy;
  const TPDFImageData* source = &image;
  // A 10 × 10 16-bit image needs 200 alpha bytes, so with only 100 its alpha is dropped. The copy
  // is made only in that case, so the usual path writes straight from image.
  if (!image.Alpha.empty() && (palette || image.Alpha.size() != pixels * (bits == 16 ? 2 : 1))) {
    copy = image;
    copy.Alpha.clear();
    source = &copy;
  }
  TPngWrite w;
  w.Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &w, OnPngWriteError, OnPngWarning);
  if (!w.Png) return {};
  w.Info = png_create_info_struct(w.Png);
  const bool written = w.Info && RunWrite(w, *source);
  png_destroy_write_struct(&w.Png, w.Info ? &w.Info : nullptr);
  // Any libpng error gives an empty result rather than the partial output.
  return written ? std::move(w.Out) : TBytes();
}
