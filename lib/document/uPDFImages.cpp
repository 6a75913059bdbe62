// The document's image list, image XObjects written from image files, and image XObjects read
// back for export.
#include "uPDFImages.h"

#include <algorithm>

#include "uPDFDocument.h"
#include "uPDFFilters.h"
#include "uPDFMD5.h"
#include "uPDFNames.h"

using namespace tessoran;

namespace {

// Prefix given to doc.NewResourceName for each image entry listed by Add or FindAll.
constexpr std::string_view kImageNamePrefix = "KavoIm";
// Column count used for fax data when /DecodeParms gives no /Columns.
constexpr int32_t kDefaultFaxColumns = 1728;

// Gives the stream's dictionary only when its /Subtype is the image subtype, so form XObjects and
// other streams yield null.
TPDFDictionary* ImageDictionary(TPDFObject* value) {
  TPDFStream* stream = value ? value->AsStream() : nullptr;
  if (!stream || !stream->Dict) return nullptr;
  return stream->Dict->GetText(pdfkey::kSubtype) == pdfkey::kSubtypeImage ? stream->Dict : nullptr;
}

// Any count other than 1 or 3 is written as the CMYK space.
std::string_view DeviceSpace(int32_t components) {
  return components == 1 ? pdfkey::kDeviceGray : components == 3 ? pdfkey::kDeviceRGB : pdfkey::kDeviceCMYK;
}

// Samples of any depth up to 8 bits as 8-bit samples; index values keep their numbers, other
// values are scaled to 0..255.
TBytes ToEightBits(const TBytes& data, int32_t width, int32_t height, int32_t components, int32_t bits, bool scale) {
  // Rows start on byte boundaries; example: width 3, one component, 2 bits gives (6 + 7) / 8 = 1
  // byte per row.
  const uint64_t rowBytes = (uint64_t(width) * uint64_t(components) * uint64_t(bits) + 7) / 8;
  const uint64_t perRow = uint64_t(width) * uint64_t(components);
  TBytes out(perRow * uint64_t(height), '\0');
  // For 16-bit samples only the high byte of each big-endian pair is kept; rows have no padding at
  // this depth.
  if (bits == 16) {
    for (size_t i = 0; i < out.size(); ++i) out[i] = data[i * 2];
    return out;
  }
  const int max = (1 << bits) - 1;
  for (uint64_t y = 0; y < uint64_t(height); ++y)
    for (uint64_t i = 0; i < perRow; ++i) {
      const uint64_t bit = i * uint64_t(bits);
      const auto byte = static_cast<unsigned char>(data[y * rowBytes + bit / 8]);
      // Samples are packed from the high bit down; example: 2 bits at bit offset 4 shift right by
      // 8 - 2 - 4 = 2, masked with 3, and a value of 1 scales to 1 * 255 / 3 = 85.
      const int value = (byte >> (8 - bits - int(bit % 8))) & max;
      out[y * perRow + i] = static_cast<char>(scale ? value * 255 / max : value);
    }
  return out;
}

// Example: ink 128 with black 64 gives 127 * 191 / 255 = 95; full ink or full black gives 0.
unsigned char CmykToRgbChannel(unsigned char ink, unsigned char black) {
  return static_cast<unsigned char>((255 - ink) * (255 - black) / 255);
}

TBytes CmykToRgb(const TBytes& cmyk) {
  TBytes rgb(cmyk.size() / 4 * 3, '\0');
  // Each 4-byte CMYK pixel becomes 3 RGB bytes; a trailing partial pixel is dropped, so 10 input
  // bytes give 6.
  for (size_t i = 0, o = 0; i + 3 < cmyk.size(); i += 4, o += 3) {
    const auto k = static_cast<unsigned char>(cmyk[i + 3]);
    for (size_t c = 0; c < 3; ++c)
      rgb[o + c] = static_cast<char>(CmykToRgbChannel(static_cast<unsigned char>(cmyk[i + c]), k));
  }
  return rgb;
}

// Each sample v becomes max - v: whole bytes of 8-bit and packed samples invert bitwise.
void InvertSamples(TBytes& data) {
  for (char& c : data) c = static_cast<char>(~c);
}

// The filter names of a stream, in order.
std::vector<std::string> FilterNames(const TPDFDictionary& dict) {
  // /Filter may be one name or an array; array items that are not names are skipped, and any other
  // kind gives an empty list.
  std::vector<std::string> names;
  TPDFObject* filter = dict.GetValue(pdfkey::kFilter, true);
  if (filter && filter->Kind() == TPDFKind::Name) names.push_back(static_cast<TPDFName*>(filter)->Value);
  // AsArray presumably returns null for a name, so only one of the two branches adds names.
  if (TPDFArray* list = filter ? filter->AsArray() : nullptr)
    for (int i = 0; i < list->Count(); ++i) {
      TPDFObject* item = list->ItemResolved(i);
      if (item && item->Kind() == TPDFKind::Name) names.push_back(static_cast<TPDFName*>(item)->Value);
    }
  return names;
}

// The parameters belonging to the last filter: the last entry of a /DecodeParms array, or the lone
// dictionary.
TPDFDictionary* LastDecodeParms(const TPDFDictionary& dict) {
  TPDFObject* parms = dict.GetValue(pdfkey::kDecodeParms, true);
  if (!parms) return nullptr;
  if (TPDFArray* list = parms->AsArray()) {
    TPDFObject* last = list->Count() > 0 ? list->ItemResolved(list->Count() - 1) : nullptr;
    return last ? last->AsDictionary() : nullptr;
  }
  return parms->AsDictionary();
}

// What an image's colour space asks of its samples.
struct TSpace {
  int32_t Components = 0;  // of the samples: 1 for an indexed space
  int32_t Base = 0;        // of the colours: the base of an indexed space
  bool Indexed = false;
  // Highest palette index (hival) of an indexed space.
  int32_t High = 0;
  // Palette bytes, High + 1 entries of Base bytes each.
  TBytes Lookup;
};

// Resolves a base colour space to its component count, or 0 for families not handled here; the
// short names are the inline-image abbreviations.
int32_t ComponentsOf(TPDFObject* space, int depth = 0) {
  space = ResolveObject(space);
  if (!space || depth > 4) return 0;
  if (space->Kind() == TPDFKind::Name) {
    const TBytes& name = static_cast<TPDFName*>(space)->Value;
    if (name == pdfkey::kDeviceGray || name == pdfkey::kCalGray || name == "G") return 1;
    if (name == pdfkey::kDeviceRGB || name == pdfkey::kCalRGB || name == "RGB") return 3;
    if (name == pdfkey::kDeviceCMYK || name == "CMYK") return 4;
    return 0;
  }
  TPDFArray* array = space->AsArray();
  if (!array || array->Count() < 1) return 0;
  TPDFObject* family = array->ItemResolved(0);
  if (!family || family->Kind() != TPDFKind::Name) return 0;
  const TBytes& name = static_cast<TPDFName*>(family)->Value;
  if (name == pdfkey::kCalGray) return 1;
  if (name == pdfkey::kCalRGB) return 3;
  // An ICCBased profile's /N counts only when it is 1, 3 or 4.
  if (name == pdfkey::kICCBased && array->Count() > 1) {
    TPDFObject* profile = array->ItemResolved(1);
    TPDFStream* stream = profile ? profile->AsStream() : nullptr;
    const int32_t n = stream ? stream->Dict->GetInteger(pdfkey::kICCComponents, 0) : 0;
    return n == 1 || n == 3 || n == 4 ? n : 0;
  }
  // A Separation space is read as one tint component.
  if (name == pdfkey::kSeparation) return 1;
  return 0;
}

bool ReadSpace(TPDFObject* space, TSpace& out) {
  space = ResolveObject(space);
  TPDFArray* array = space ? space->AsArray() : nullptr;
  TPDFObject* family = array && array->Count() > 0 ? array->ItemResolved(0) : nullptr;
  if (family && family->Kind() == TPDFKind::Name &&
      (static_cast<TPDFName*>(family)->Value == pdfkey::kIndexed || static_cast<TPDFName*>(family)->Value == "I")) {
    // An indexed space needs its four items: family, base, hival and lookup.
    if (array->Count() < 4) return false;
    out.Indexed = true;
    out.Components = 1;
    out.Base = ComponentsOf(array->ItemAt(1));
    out.High = static_cast<int32_t>(array->NumberAt(2, -1));
    // The base must resolve to a known component count and hival must lie within 0..255.
    if (out.Base == 0 || out.High < 0 || out.High > 255) return false;
    TPDFObject* lookup = array->ItemResolved(3);
    if (lookup && lookup->Kind() == TPDFKind::String)
      out.Lookup = static_cast<TPDFString*>(lookup)->Value;
    else if (TPDFStream* stream = lookup ? lookup->AsStream() : nullptr) {
      if (!stream->DecodeData(out.Lookup)) return false;
    } else {
      return false;
    }
    // The lookup is cut or zero-filled to exactly (High + 1) * Base bytes; example: High 1, Base 3
    // gives 6 bytes.
    out.Lookup.resize(size_t(out.High + 1) * size_t(out.Base), '\0');
    return true;
  }
  // For any other space the samples and the colours have the same component count.
  out.Components = out.Base = ComponentsOf(space);
  return out.Components > 0;
}

// The decoded samples of an image stream, or its DCT data when dct is set.
bool StreamSamples(const TPDFStream& stream, int32_t width, int32_t height, TBytes& out, bool& dct) {
  // With no filter the raw data is returned, and with a last filter other than DCT or fax the full
  // decode chain runs.
  const std::vector<std::string> filters = FilterNames(*stream.Dict);
  dct = false;
  if (filters.empty()) {
    out = stream.Data;
    return true;
  }
  const std::string& last = filters.back();
  const bool lastDct = last == pdfkey::kDCTDecode || last == pdfkey::kDCT;
  const bool lastFax = last == pdfkey::kCCITTFaxDecode || last == pdfkey::kCCF;
  if (!lastDct && !lastFax) return stream.DecodeData(out);
  // Only a lone DCT or fax filter: stacked ones are rare enough to refuse.
  if (filters.size() != 1) return false;
  // DCT data stays encoded, for the caller to pass on as JPEG.
  if (lastDct) {
    dct = true;
    out = stream.Data;
    return true;
  }
  const TPDFDictionary* parms = LastDecodeParms(*stream.Dict);
  // Fax parameters default to K 0, kDefaultFaxColumns columns, the image's height in rows and
  // BlackIs1 false.
  const int32_t k = parms ? parms->GetInteger(pdfkey::kCCITTK, 0) : 0;
  const int32_t columns = parms ? parms->GetInteger(pdfkey::kColumns, kDefaultFaxColumns) : kDefaultFaxColumns;
  const int32_t rows = parms ? parms->GetInteger(pdfkey::kRows, height) : height;
  TPDFObject* blackIs1 = parms ? parms->GetValue(pdfkey::kBlackIs1, true) : nullptr;
  const bool black = blackIs1 && blackIs1->Kind() == TPDFKind::Boolean && static_cast<TPDFBoolean*>(blackIs1)->Value;
  // The fax data must be exactly as wide as the image and hold at least its rows.
  if (columns != width || rows < height) return false;
  return DecodeCCITT(stream.Data, width, height, k, black, out);
}

bool DecodeReversed(const TPDFDictionary& dict, int32_t components) {
  TPDFArray* decode = dict.GetArray(pdfkey::kDecode);
  if (!decode || decode->Count() < 2 * components) return false;
  // Only the first pair is compared; example: /Decode [1 0] gives true, provided the array holds
  // two entries per component.
  return decode->NumberAt(0) > decode->NumberAt(1);
}

bool ExtractSamples(TPDFDocument& doc, const TPDFStream& stream, bool withAlpha, TPDFImageData& out);

// The alpha plane of an image's soft mask, when it matches the image's size.
bool SoftMaskAlpha(TPDFDocument& doc, const TPDFDictionary& dict, int32_t width, int32_t height, TBytes& alpha,
                   int32_t& bits) {
  // Only an indirect /SMask is followed, and ImageStream accepts it only when it is an image
  // XObject.
  TPDFObject* ref = dict.GetValue(pdfkey::kSMask, false);
  TPDFIndRef* indRef = ref ? ref->AsIndRef() : nullptr;
  TPDFStream* mask = indRef ? ImageStream(doc, indRef->RefNum, indRef->RefGen) : nullptr;
  if (!mask) return false;
  TPDFImageData image;
  // The mask's own soft mask is not followed: a mask that names itself must not recurse.
  if (!ExtractSamples(doc, *mask, false, image) || image.Coding != TImageCoding::Samples || image.Components != 1 ||
      image.PaletteCount > 0 || image.Width != width || image.Height != height)
    return false;
  // A 16-bit mask keeps its depth; any other depth is widened to 8 bits.
  bits = image.Bits == 16 ? 16 : 8;
  alpha = bits == 16 ? image.Data : ToEightBits(image.Data, width, height, 1, image.Bits, true);
  return true;
}

}  // namespace

TPDFStream* tessoran::ImageStream(TPDFDocument& doc, int32_t num, int32_t gen) {
  TPDFIndObj* slot = doc.FindObject(num, gen);
  if (!slot) return nullptr;
  // Decrypts the object before its dictionary is read.
  slot->EnsureDecrypted();
  TPDFObject* value = slot->GetValue();
  return ImageDictionary(value) ? value->AsStream() : nullptr;
}

bool tessoran::AddImageObject(TPDFDocument& doc, const TPDFImageData& image, int32_t& num, int32_t& gen) {
  TPDFStructure& pool = doc.Parser();
  // Builds the common image dictionary; it serves both the image and its soft mask.
  auto imageStream = [&](int32_t components, int32_t bits) {
    TPDFStream* stream = pool.NewStream({});
    TPDFDictionary* dict = stream->Dict;
    dict->SetValue(pdfkey::kType, pool.NewName(pdfkey::kTypeXObject));
    dict->SetValue(pdfkey::kSubtype, pool.NewName(pdfkey::kSubtypeImage));
    dict->SetValue(pdfkey::kWidth, pool.NewNumber(image.Width));
    dict->SetValue(pdfkey::kHeight, pool.NewNumber(image.Height));
    dict->SetValue(pdfkey::kColorSpace, pool.NewName(DeviceSpace(components)));
    dict->SetValue(pdfkey::kBitsPerComponent, pool.NewNumber(bits));
    return stream;
  };
  TPDFStream* stream = imageStream(image.Components, image.Bits);
  TPDFDictionary* dict = stream->Dict;
  if (image.PaletteCount > 0) {
    // A palette replaces the device space with an indexed RGB space; example: 256 entries give
    // hival 255.
    dict->SetValue(pdfkey::kColorSpace,
                   pool.NewArrayOf({pool.NewName(pdfkey::kIndexed), pool.NewName(pdfkey::kDeviceRGB),
                                    pool.NewNumber(image.PaletteCount - 1), pool.NewString(image.Palette, true)}));
  }
  switch (image.Coding) {
    case TImageCoding::DCT:
      stream->SetRawData(image.Data);
      dict->SetValue(pdfkey::kFilter, pool.NewName(pdfkey::kDCTDecode));
      break;
    case TImageCoding::CCITT: {
      stream->SetRawData(image.Data);
      dict->SetValue(pdfkey::kFilter, pool.NewName(pdfkey::kCCITTFaxDecode));
      TPDFDictionary* parms = pool.NewDictionary();
      parms->SetValue(pdfkey::kCCITTK, pool.NewNumber(-1));
      // Fax parameters take their columns and rows from the image size.
      parms->SetValue(pdfkey::kColumns, pool.NewNumber(image.Width));
      parms->SetValue(pdfkey::kRows, pool.NewNumber(image.Height));
      if (image.BlackIs1) parms->SetValue(pdfkey::kBlackIs1, pool.NewBoolean(true));
      dict->SetValue(pdfkey::kDecodeParms, parms);
      break;
    }
    case TImageCoding::Samples: stream->SetData(image.Data, true); break;
  }
  if (image.Inverted) {
    std::vector<int32_t> decode;
    // One reversed pair per component; example: 3 components give [1 0 1 0 1 0].
    for (int32_t i = 0; i < image.Components; ++i) decode.insert(decode.end(), {1, 0});
    dict->SetValue(pdfkey::kDecode, pool.NewIntegerArray(decode));
  }
  // A colour key becomes a /Mask array of integers.
  if (!image.ColorKey.empty()) dict->SetValue(pdfkey::kMask, pool.NewIntegerArray(image.ColorKey));
  if (!image.Alpha.empty()) {
    // The alpha plane becomes a one-component image at AlphaBits depth, added as its own object
    // and referenced by /SMask.
    TPDFStream* mask = imageStream(1, image.AlphaBits);
    mask->SetData(image.Alpha, true);
    dict->SetValue(pdfkey::kSMask, doc.AddObjectRef(mask));
  }
  TPDFIndObj* slot = doc.AddObject(stream);
  // When the image object cannot be added, num and gen are left as they were.
  if (!slot) return false;
  num = slot->ObjNum;
  gen = slot->GenNum;
  return true;
}

namespace {

bool ExtractSamples(TPDFDocument& doc, const TPDFStream& stream, bool withAlpha, TPDFImageData& out) {
  // out is reset first, so a failure leaves default fields.
  out = TPDFImageData();
  const TPDFDictionary& dict = *stream.Dict;
  const int32_t width = dict.GetInteger(pdfkey::kWidth, 0), height = dict.GetInteger(pdfkey::kHeight, 0);
  TPDFObject* maskFlag = dict.GetValue(pdfkey::kImageMask, true);
  const bool stencil = maskFlag && maskFlag->Kind() == TPDFKind::Boolean && static_cast<TPDFBoolean*>(maskFlag)->Value;
  TSpace space;
  if (stencil) {
    // A stencil mask is one 1-bit component whatever /ColorSpace says.
    space.Components = space.Base = 1;
  } else if (!ReadSpace(dict.GetValue(pdfkey::kColorSpace, true), space)) {
    // A DCT image without a colour space of its own is read by what the JPEG says.
    if (!FilterNames(dict).empty() && FilterNames(dict).back() != pdfkey::kDCTDecode) return false;
  }
  // A missing /BitsPerComponent counts as 8.
  const int32_t bits = stencil ? 1 : dict.GetInteger(pdfkey::kBitsPerComponent, 8);
  bool dct = false;
  TBytes samples;
  if (width < 1 || height < 1 || !StreamSamples(stream, width, height, samples, dct)) return false;
  out.Width = width;
  out.Height = height;
  if (dct) {
    out.Coding = TImageCoding::DCT;
    out.Format = TImageFormat::JPEG;
    out.Data = std::move(samples);
    // JPEG data carries its own component count, so Components is 0 when the dictionary names no
    // readable space.
    out.Components = space.Components;
    out.Bits = 8;
    return true;
  }
  const int32_t components = space.Components;
  if (components < 1 || (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16)) return false;
  out.Components = components;
  out.Bits = bits;
  // Data beyond the rows needed is trimmed; short data or more than kMaxImageBytes fails.
  const uint64_t needed = out.RowBytes() * uint64_t(height);
  if (needed > kMaxImageBytes || samples.size() < needed) return false;
  samples.resize(needed);
  // Reversed decoding is applied to the sample bits of non-indexed images only; indexed samples
  // keep their palette numbers.
  if (DecodeReversed(dict, components) && !space.Indexed) InvertSamples(samples);
  // Padding bits of inverted rows do not matter: nothing reads them.
  out.Data = std::move(samples);
  if (space.Indexed) {
    // 16-bit palette indexes are refused.
    if (bits == 16) return false;
    out.Components = 1;
    out.PaletteCount = space.High + 1;
    // The palette is always stored as RGB: grey bytes are tripled and CMYK entries are converted.
    if (space.Base == 3) {
      out.Palette = space.Lookup;
    } else if (space.Base == 1) {
      for (char c : space.Lookup) out.Palette.append(3, c);
    } else {
      out.Palette = CmykToRgb(space.Lookup);
    }
  } else if (components == 4) {
    // CMYK samples leave as 8-bit RGB.
    out.Data = CmykToRgb(ToEightBits(out.Data, width, height, 4, bits, true));
    out.Components = 3;
    out.Bits = 8;
  } else if (components == 3 && bits < 8) {
    out.Data = ToEightBits(out.Data, width, height, 3, bits, true);
    out.Bits = 8;
  }
  int32_t alphaBits = 8;
  TBytes alpha;
  if (withAlpha && !stencil && SoftMaskAlpha(doc, dict, width, height, alpha, alphaBits)) {
    if (out.PaletteCount > 0) {
      // PNG palettes carry no per-pixel alpha: the colours are spelled out.
      const TBytes indexes = ToEightBits(out.Data, width, height, 1, out.Bits, false);
      TBytes rgb(indexes.size() * 3, '\0');
      for (size_t i = 0; i < indexes.size(); ++i) {
        // Out-of-range indexes are clamped; example: index 200 with 16 entries reads entry 15.
        const size_t entry = std::min<size_t>(static_cast<unsigned char>(indexes[i]), size_t(out.PaletteCount - 1));
        std::copy_n(out.Palette.begin() + static_cast<std::ptrdiff_t>(entry * 3), 3,
                    rgb.begin() + static_cast<std::ptrdiff_t>(i * 3));
      }
      out.Data = std::move(rgb);
      out.Palette.clear();
      out.PaletteCount = 0;
      out.Components = 3;
      out.Bits = 8;
    }
    // Colour and alpha must share one depth: when they differ both become 8-bit, and 16-bit data
    // keeps its high bytes.
    if (out.Bits != alphaBits) {
      if (out.Bits != 8) out.Data = ToEightBits(out.Data, width, height, out.Components, out.Bits, true);
      if (alphaBits != 8) alpha = ToEightBits(alpha, width, height, 1, alphaBits, true);
      out.Bits = alphaBits = 8;
    }
    out.Alpha = std::move(alpha);
    out.AlphaBits = alphaBits;
  }
  return true;
}

}  // namespace

void tessoran::ImageLayout(const TPDFStream& stream, int32_t& components, bool& indexed, bool& stencil) {
  TPDFObject* maskFlag = stream.Dict->GetValue(pdfkey::kImageMask, true);
  stencil = maskFlag && maskFlag->Kind() == TPDFKind::Boolean && static_cast<TPDFBoolean*>(maskFlag)->Value;
  TSpace space;
  // An unreadable colour space gives 0 components; a stencil mask always reports 1.
  components = !stencil && ReadSpace(stream.Dict->GetValue(pdfkey::kColorSpace, true), space) ? space.Components : 0;
  indexed = space.Indexed;
  if (stencil) components = 1;
}

bool tessoran::ExtractImage(TPDFDocument& doc, const TPDFStream& stream, TPDFImageData& out) {
  return ExtractSamples(doc, stream, true, out);
}

TBytes tessoran::ImageFileBytes(TPDFDocument& doc, const TPDFStream& stream) {
  TPDFImageData image;
  if (!ExtractImage(doc, stream, image)) return {};
  // DCT data is returned as the JPEG it already is; samples are written as PNG, and a failed
  // extraction gives empty bytes.
  if (image.Coding == TImageCoding::DCT) return image.Data;
  return WritePNG(image);
}

// ---- the list ----

std::vector<const TPDFImageEntry*> TPDFImageList::Live(TPDFDocument& doc) {
  // Lists only entries whose object is still an image XObject in the document.
  std::vector<const TPDFImageEntry*> live;
  for (const TPDFImageEntry& entry : Entries_)
    if (ImageStream(doc, entry.ObjNum, entry.GenNum)) live.push_back(&entry);
  return live;
}

TPDFImageEntry* TPDFImageList::Find(TPDFDocument& doc, int32_t id) {
  for (TPDFImageEntry& entry : Entries_)
    if (entry.ID == id && id != 0) return ImageStream(doc, entry.ObjNum, entry.GenNum) ? &entry : nullptr;
  return nullptr;
}

int32_t TPDFImageList::Append(TPDFImageEntry entry) {
  // IDs come from NextID_ in increasing order, overriding any ID the entry brought.
  entry.ID = NextID_++;
  Entries_.push_back(std::move(entry));
  return Entries_.back().ID;
}

int32_t TPDFImageList::Add(TPDFDocument& doc, std::string_view bytes, TImageFormat expect, int32_t page,
                           std::string* why) {
  // The key joins the MD5 digest of the bytes with the page number in decimal, so different pages
  // of one file are listed apart.
  const std::string key = MD5Digest(bytes) + std::to_string(page);
  // A listed entry is reused only when its format fits the expected one (or nothing is expected)
  // and its object is still an image.
  for (const TPDFImageEntry& entry : Entries_)
    if (entry.Key == key && (expect == TImageFormat::Unknown || expect == entry.Format) &&
        ImageStream(doc, entry.ObjNum, entry.GenNum))
      return entry.ID;
  TPDFImageData image;
  // Returns 0 when the bytes cannot be read as an image or the object cannot be added.
  if (!ReadImage(bytes, expect, page, image, why)) return 0;
  TPDFImageEntry entry;
  if (!AddImageObject(doc, image, entry.ObjNum, entry.GenNum)) return 0;
  entry.Key = key;
  entry.ResourceName = doc.NewResourceName(kImageNamePrefix);
  entry.Format = image.Format;
  entry.Width = image.Width;
  entry.Height = image.Height;
  entry.XResolution = image.XResolution;
  entry.YResolution = image.YResolution;
  entry.Units = image.Units;
  return Append(std::move(entry));
}

int32_t TPDFImageList::FindAll(TPDFDocument& doc) {
  std::vector<std::pair<int32_t, int32_t>> images, masks;
  // The first pass collects every image XObject and every object referenced indirectly by an
  // image's /SMask or /Mask.
  for (int i = 0; i < doc.ObjectCount(); ++i) {
    TPDFIndObj* slot = doc.ObjectAt(i);
    TPDFStream* stream = ImageStream(doc, slot->ObjNum, slot->GenNum);
    if (!stream) continue;
    images.emplace_back(slot->ObjNum, slot->GenNum);
    for (std::string_view key : {pdfkey::kSMask, pdfkey::kMask}) {
      TPDFObject* value = stream->Dict->GetValue(key, false);
      TPDFIndRef* ref = value ? value->AsIndRef() : nullptr;
      // An image named as its own mask is still an image.
      if (ref && (ref->RefNum != slot->ObjNum || ref->RefGen != slot->GenNum))
        masks.emplace_back(ref->RefNum, ref->RefGen);
    }
  }
  int32_t added = 0;
  for (const auto& [num, gen] : images) {
    // Images used as masks of other images, and images already listed, are not added.
    if (std::find(masks.begin(), masks.end(), std::make_pair(num, gen)) != masks.end()) continue;
    const bool listed = std::any_of(Entries_.begin(), Entries_.end(), [&, n = num, g = gen](const TPDFImageEntry& e) {
      return e.ObjNum == n && e.GenNum == g;
    });
    if (listed) continue;
    // The stream was found in the first pass, so ImageStream gives it again here.
    const TPDFDictionary& dict = *ImageStream(doc, num, gen)->Dict;
    TPDFImageEntry entry;
    entry.ObjNum = num;
    entry.GenNum = gen;
    entry.ResourceName = doc.NewResourceName(kImageNamePrefix);
    const std::vector<std::string> filters = FilterNames(dict);
    // Only a last DCT filter marks an entry as JPEG; any other coding is recorded as Unknown.
    entry.Format = !filters.empty() && (filters.back() == pdfkey::kDCTDecode || filters.back() == pdfkey::kDCT)
                       ? TImageFormat::JPEG
                       : TImageFormat::Unknown;
    entry.Width = dict.GetInteger(pdfkey::kWidth, 0);
    entry.Height = dict.GetInteger(pdfkey::kHeight, 0);
    Append(std::move(entry));
    ++added;
  }
  return added;
}
