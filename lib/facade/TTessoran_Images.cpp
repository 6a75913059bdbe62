// Images of the selected document: adding image files, drawing, masks, export, and the page
// thumbnail.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

#include "TTessoran.h"
#include "uPDFDocument.h"
#include "uPDFImages.h"
#include "uPDFNames.h"

using namespace tessoran;

namespace {

// The PDF versions (times ten) that brought soft masks and 16-bit samples.
constexpr int kSoftMaskVersion = 14;
// NeededVersion compares these with VersionTimesTen, so 14 stands for "1.4".
constexpr int kSixteenBitVersion = 15;
constexpr int kQuarterTurn = 90;
constexpr double kPointsPerInch = 72;
constexpr double kCentimetresPerInch = 2.54;

// "1.4" gives 14. Anything not starting with digit, dot, digit gives 0, and characters after the
// third are ignored, so "1.7x" gives 17.
int VersionTimesTen(const std::string& version) {
  if (version.size() < 3 || version[1] != '.' || !std::isdigit(static_cast<unsigned char>(version[0])) ||
      !std::isdigit(static_cast<unsigned char>(version[2])))
    return 0;
  return (version[0] - '0') * 10 + (version[2] - '0');
}

// The version an image stream needs.
int NeededVersion(const TPDFStream& stream) {
  // A soft mask needs 14 and 16-bit samples need 15. With both, the larger value (15) wins; with
  // neither, the result is 0.
  int needed = 0;
  if (stream.Dict->Contains(pdfkey::kSMask)) needed = kSoftMaskVersion;
  if (stream.Dict->GetInteger(pdfkey::kBitsPerComponent, 8) == 16) needed = std::max(needed, kSixteenBitVersion);
  return needed;
}

// Natural size in points: pixels at the resolution, a pixel a point without one.
double NaturalSize(int32_t pixels, double resolution, TImageUnits units) {
  // A zero, negative or NaN resolution, or no units, counts one pixel as one point.
  if (!(resolution > 0) || units == TImageUnits::None) return pixels;
  // Centimetre resolutions are turned into per-inch values. For example, 100 pixels per centimetre
  // gives 254 per inch, so 254 pixels come to 254*72/254 = 72 points.
  const double perInch = units == TImageUnits::Centimetre ? resolution * kCentimetresPerInch : resolution;
  return pixels * kPointsPerInch / perInch;
}

bool ReadWholeFile(const std::string& fileName, int64_t offset, int64_t length, TBytes& bytes) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in || offset < 0 || length < 0) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0 || offset > size) return false;
  const int64_t available = size - offset;
  // Length 0 means "to the end", and a longer length is clipped. For a 1000-byte file at offset
  // 200, both length 0 and length 5000 read 800 bytes.
  const int64_t wanted = length == 0 ? available : std::min(length, available);
  // The clipped length, not the file size, is checked against kMaxImageBytes.
  if (uint64_t(wanted) > kMaxImageBytes) return false;
  bytes.assign(size_t(wanted), '\0');
  in.seekg(offset);
  return static_cast<bool>(in.read(bytes.data(), wanted));
}

}  // namespace

TPDFImageList& TTessoran::Images() {
  TDocumentEntry& entry = Entry();
  // The image list is created on first use for each document entry and then kept there.
  if (!entry.Images) entry.Images = std::make_shared<TPDFImageList>();
  return *entry.Images;
}

// The selection is stored as an ID and looked up on every call, so an ID that no longer resolves
// gives null.
TPDFImageEntry* TTessoran::CurrentImage() { return Images().Find(Doc(), Entry().SelectedImage); }

int32_t TTessoran::AddImageBytes(std::string_view bytes, int32_t format, int32_t page) {
  // Cleared first, so a failure text left afterwards belongs to this call.
  FailureText_.clear();
  return Changing(0, [&] {
    TPDFDocument& doc = Doc();
    std::string why;
    // Pages below 1 are read as page 1. Add reports why it failed through why, and this is copied
    // into FailureText_.
    const int32_t id = Images().Add(doc, bytes, static_cast<TImageFormat>(format), std::max(page, 1), &why);
    if (!id) {
      FailureText_ = why;
      return 0;
    }
    Entry().SelectedImage = id;
    const TPDFImageEntry* entry = Images().Find(doc, id);
    const int needed = entry ? NeededVersion(*ImageStream(doc, entry->ObjNum, entry->GenNum)) : 0;
    // The version is only ever raised. For example, a 16-bit image added to a "1.3" document needs
    // 15 > 13, so the version becomes "1.5".
    if (needed > VersionTimesTen(doc.Version))
      doc.Version = std::to_string(needed / 10) + "." + std::to_string(needed % 10);
    return id;
  });
}

int32_t TTessoran::AddImageFile(const std::string& fileName, int32_t format, int32_t page) {
  TBytes bytes;
  // A read failure is reported here, before AddImageBytes, which would otherwise clear the text.
  if (!Guarded(false, [&] { return ReadWholeFile(fileName, 0, 0, bytes); })) {
    FailureText_ = "the file cannot be read";
    return 0;
  }
  return AddImageBytes(bytes, format, page);
}

int32_t TTessoran::AddImageFromFile(const std::string& fileName, int32_t page) {
  return AddImageFile(fileName, static_cast<int32_t>(TImageFormat::Unknown), page);
}

int32_t TTessoran::AddImageFromFileOffset(const std::string& fileName, int64_t offset, int64_t length, int32_t page) {
  TBytes bytes;
  if (!Guarded(false, [&] { return ReadWholeFile(fileName, offset, length, bytes); })) {
    FailureText_ = "the file cannot be read";
    return 0;
  }
  return AddImageBytes(bytes, static_cast<int32_t>(TImageFormat::Unknown), page);
}

int32_t TTessoran::AddImageFromStream(std::istream& in, int32_t page) {
  // The stream is read to its end. If reading fails, the bytes are empty and AddImageBytes decides
  // the outcome.
  TBytes bytes = Guarded(TBytes(), [&] { return TBytes(std::istreambuf_iterator<char>(in), {}); });
  return AddImageBytes(bytes, static_cast<int32_t>(TImageFormat::Unknown), page);
}

int32_t TTessoran::AddImageFromString(const std::string& bytes, int32_t page) {
  return AddImageBytes(bytes, static_cast<int32_t>(TImageFormat::Unknown), page);
}

int32_t TTessoran::AddBMPImageFromFile(const std::string& fileName) {
  // The format-specific adders fix the format and always use page 1.
  return AddImageFile(fileName, static_cast<int32_t>(TImageFormat::BMP), 1);
}

int32_t TTessoran::AddBMPImageFromString(const std::string& bytes) {
  return AddImageBytes(bytes, static_cast<int32_t>(TImageFormat::BMP), 1);
}

int32_t TTessoran::AddJPEGImageFromFile(const std::string& fileName) {
  return AddImageFile(fileName, static_cast<int32_t>(TImageFormat::JPEG), 1);
}

int32_t TTessoran::AddJPEGImageFromString(const std::string& bytes) {
  return AddImageBytes(bytes, static_cast<int32_t>(TImageFormat::JPEG), 1);
}

int32_t TTessoran::AddTIFFImageFromFile(const std::string& fileName, int32_t page) {
  return AddImageFile(fileName, static_cast<int32_t>(TImageFormat::TIFF), page);
}

int32_t TTessoran::AddTIFFImageFromString(const std::string& bytes, int32_t page) {
  return AddImageBytes(bytes, static_cast<int32_t>(TImageFormat::TIFF), page);
}

int32_t TTessoran::GetImagePageCount(const std::string& fileName) {
  return Guarded(0, [&] {
    TBytes bytes;
    // Counts the pages without adding anything to the document.
    return ReadWholeFile(fileName, 0, 0, bytes) ? ImagePageCount(bytes) : 0;
  });
}

int32_t TTessoran::GetImagePageCountFromString(const std::string& bytes) {
  return Guarded(0, [&] { return ImagePageCount(bytes); });
}

// ---- drawing ----

template <class F>
int32_t TTessoran::PlaceImage(F&& draw) {
  // Every drawing call needs a selected image and a current page. Otherwise it returns 0 and
  // nothing is drawn.
  return Changing(0, [&] {
    TPDFImageEntry* entry = CurrentImage();
    TPDFPageTree& tree = Doc().PageTree();
    if (!entry || !tree.CurrentPageDictionary()) return 0;
    int32_t components = 0;
    bool indexed = false, stencil = false;
    ImageLayout(*ImageStream(Doc(), entry->ObjNum, entry->GenNum), components, indexed, stencil);
    // The image is registered in the page's XObject resources under its resource name before the
    // painter refers to that name.
    tree.AddResource(pdfkey::kXObject, entry->ResourceName, entry->ObjNum, entry->GenNum);
    // stencil goes to the painter with the image name; draw returning false makes the result 0.
    return draw(tree.Painter(), *entry, stencil) ? 1 : 0;
  });
}

int32_t TTessoran::DrawImage(double left, double top, double width, double height) {
  // Written as !(x > 0) so that NaN sizes are refused along with zero and negative ones.
  if (!(width > 0) || !(height > 0)) return 0;
  return PlaceImage([&](TPDFPainter& painter, const TPDFImageEntry& entry, bool stencil) {
    painter.DrawImage(entry.ResourceName, stencil, FromUnitsX(left), FromUnitsY(top), FromUnits(width),
                      FromUnits(height));
    return true;
  });
}

int32_t TTessoran::DrawScaledImage(double left, double top, double scale) {
  if (!(scale > 0)) return 0;
  return PlaceImage([&](TPDFPainter& painter, const TPDFImageEntry& entry, bool stencil) {
    // Sizes are in points from NaturalSize and are not converted from the caller's units. For
    // example, 200×100 pixels at 72 dpi with scale 0.5 draw 100×50 points.
    const double width = NaturalSize(entry.Width, entry.XResolution, entry.Units) * scale;
    const double height = NaturalSize(entry.Height, entry.YResolution, entry.Units) * scale;
    if (!(width > 0) || !(height > 0)) return false;
    painter.DrawImage(entry.ResourceName, stencil, FromUnitsX(left), FromUnitsY(top), width, height);
    return true;
  });
}

int32_t TTessoran::DrawRotatedImage(double left, double top, double width, double height, double angle) {
  if (!(width > 0) || !(height > 0)) return 0;
  return PlaceImage([&](TPDFPainter& painter, const TPDFImageEntry& entry, bool stencil) {
    painter.DrawRotatedImage(entry.ResourceName, stencil, FromUnitsX(left), FromUnitsY(top), FromUnits(width),
                             FromUnits(height), angle);
    return true;
  });
}

int32_t TTessoran::FitImage(double left, double top, double width, double height, int32_t hAlign, int32_t vAlign,
                            int32_t rotate) {
  if (!(width > 0) || !(height > 0)) return 0;
  return PlaceImage([&](TPDFPainter& painter, const TPDFImageEntry& entry, bool stencil) {
    const double naturalW = NaturalSize(entry.Width, entry.XResolution, entry.Units);
    const double naturalH = NaturalSize(entry.Height, entry.YResolution, entry.Units);
    if (!(naturalW > 0) || !(naturalH > 0)) return false;
    const double boxW = FromUnits(width), boxH = FromUnits(height);
    // scale fits the image upright, and turnedScale fits it after a quarter turn.
    const double scale = std::min(boxW / naturalW, boxH / naturalH);
    const double turnedScale = std::min(boxW / naturalH, boxH / naturalW);
    // The turn is used only when asked for and only when it lets the image be larger. For example,
    // a 200×100 image in a 100×200 box gets scale min(0.5, 2) = 0.5, but turned min(1, 1) = 1, so
    // it is drawn turned at 100×200.
    const bool turned = rotate != 0 && turnedScale > scale;
    const double s = turned ? turnedScale : scale;
    // The extent on the page: a quarter turn swaps the sides.
    const double drawnW = (turned ? naturalH : naturalW) * s, drawnH = (turned ? naturalW : naturalH) * s;
    // hAlign 1 centres and 2 aligns right; any other value aligns left.
    const double x = FromUnitsX(left) + (boxW - drawnW) * (hAlign == 1 ? 0.5 : hAlign == 2 ? 1 : 0);
    // vAlign 1 centres and 2 aligns to the bottom; any other value aligns to the top. The slack is
    // subtracted because the y value of top goes down the page.
    const double y = FromUnitsY(top) - (boxH - drawnH) * (vAlign == 1 ? 0.5 : vAlign == 2 ? 1 : 0);
    if (turned) {
      // Turned about its top left corner, the image lies above that corner: start it lower.
      painter.DrawRotatedImage(entry.ResourceName, stencil, x, y - drawnH, naturalW * s, naturalH * s, kQuarterTurn);
    } else {
      painter.DrawImage(entry.ResourceName, stencil, x, y, drawnW, drawnH);
    }
    return true;
  });
}

// ---- the list and the selected image ----

int32_t TTessoran::ImageCount() {
  // Resets the error code before counting.
  LastError_ = kErrorNone;
  return Guarded(0, [&] { return static_cast<int32_t>(Images().Live(Doc()).size()); });
}

int32_t TTessoran::ImageID(int32_t index) {
  LastError_ = kErrorNone;
  return Guarded(0, [&] {
    const auto live = Images().Live(Doc());
    // index is 1-based over the live list; out-of-range indexes give 0.
    return index >= 1 && size_t(index) <= live.size() ? live[size_t(index - 1)]->ID : 0;
  });
}

int32_t TTessoran::ImageType() {
  LastError_ = kErrorNone;
  return Guarded(0, [&] { return CurrentImage() ? static_cast<int32_t>(CurrentImage()->Format) : 0; });
}

int32_t TTessoran::ImageWidth() {
  LastError_ = kErrorNone;
  return Guarded(0, [&] { return CurrentImage() ? CurrentImage()->Width : 0; });
}

int32_t TTessoran::ImageHeight() {
  LastError_ = kErrorNone;
  return Guarded(0, [&] { return CurrentImage() ? CurrentImage()->Height : 0; });
}

double TTessoran::ImageHorizontalResolution() {
  return Guarded(0.0, [&] { return CurrentImage() ? CurrentImage()->XResolution : 0.0; });
}

double TTessoran::ImageVerticalResolution() {
  return Guarded(0.0, [&] { return CurrentImage() ? CurrentImage()->YResolution : 0.0; });
}

int32_t TTessoran::ImageResolutionUnits() {
  return Guarded(0, [&] { return CurrentImage() ? static_cast<int32_t>(CurrentImage()->Units) : 0; });
}

int32_t TTessoran::SelectImage(int32_t imageID) {
  return Guarded(0, [&] {
    // An ID that does not resolve leaves the current selection as it was.
    if (!Images().Find(Doc(), imageID)) return 0;
    Entry().SelectedImage = imageID;
    return 1;
  });
}

int32_t TTessoran::SelectedImage() {
  return Guarded(0, [&] { return CurrentImage() ? CurrentImage()->ID : 0; });
}

int32_t TTessoran::FindImages() {
  return Guarded(0, [&] {
    Images().FindAll(Doc());
    const auto live = Images().Live(Doc());
    // After a rescan, the first live image is selected only when nothing valid is selected.
    if (!CurrentImage() && !live.empty()) Entry().SelectedImage = live.front()->ID;
    return static_cast<int32_t>(live.size());
  });
}

// ---- changing images ----

int32_t TTessoran::CompressImages(int32_t method) {
  // Method 1 only handles unfiltered streams; method 2 also tries JPEG.
  if (method != 1 && method != 2) return 0;
  return Changing(0, [&] {
    TPDFDocument& doc = Doc();
    int32_t changed = 0;
    for (int i = 0; i < doc.ObjectCount(); ++i) {
      TPDFIndObj* slot = doc.ObjectAt(i);
      TPDFStream* stream = ImageStream(doc, slot->ObjNum, slot->GenNum);
      if (!stream) continue;
      int32_t components = 0;
      bool indexed = false, stencil = false;
      ImageLayout(*stream, components, indexed, stencil);
      const bool plain = !stream->Dict->Contains(pdfkey::kFilter);
      // JPEG is tried only for 8-bit grey or RGB sample images without a decode array or a mask.
      if (method == 2 && !stencil && !indexed && (components == 1 || components == 3) &&
          stream->Dict->GetInteger(pdfkey::kBitsPerComponent, 8) == 8 && !stream->Dict->Contains(pdfkey::kDecode) &&
          !stream->Dict->Contains(pdfkey::kMask)) {
        // (Colour keys need exact colours, which JPEG does not keep.)
        TPDFImageData image;
        if (ExtractImage(doc, *stream, image) && image.Coding == TImageCoding::Samples) {
          const TBytes jpeg = WriteJPEG(image, JPEGQuality_);
          // The JPEG replaces the stream only if it is smaller. Otherwise the stream falls through
          // to the method-1 handling below.
          if (!jpeg.empty() && jpeg.size() < stream->Data.size()) {
            stream->SetRawData(jpeg);
            // The old decode parameters belong to the previous filter and would not fit DCTDecode.
            stream->Dict->DeleteKey(pdfkey::kDecodeParms);
            stream->Dict->SetValue(pdfkey::kFilter, doc.Parser().NewName(pdfkey::kDCTDecode));
            ++changed;
            continue;
          }
        }
      }
      if (plain) {
        // An unfiltered stream is stored again through SetData with its second argument true, and
        // counted.
        stream->SetData(TBytes(stream->Data), true);
        ++changed;
      }
    }
    // Returns the number of streams changed, which may be 0.
    return changed;
  });
}

int32_t TTessoran::ReverseImage(int32_t reset) {
  return Changing(0, [&] {
    TPDFImageEntry* entry = CurrentImage();
    if (!entry) return 0;
    // With reset, an image that was never reversed needs no change, and the call still reports
    // success.
    if (reset != 0 && !entry->Reversed) return 1;
    TPDFDocument& doc = Doc();
    TPDFStream& stream = *ImageStream(doc, entry->ObjNum, entry->GenNum);
    int32_t components = 0;
    bool indexed = false, stencil = false;
    ImageLayout(stream, components, indexed, stencil);
    // A layout with no components cannot be reversed.
    if (components == 0) return 0;
    TPDFStructure& pool = doc.Parser();
    if (indexed) {
      // Index values carry no colour: the palette is turned round instead.
      TPDFArray* space = stream.Dict->GetValue(pdfkey::kColorSpace, true)->AsArray();
      // Item 3 of an indexed colour space is the lookup table. It may be a string or a stream, and
      // a stream is decoded first.
      TPDFObject* lookup = space->ItemResolved(3);
      TBytes colors;
      if (lookup->Kind() == TPDFKind::String)
        colors = static_cast<TPDFString*>(lookup)->Value;
      else if (!lookup->AsStream() || !lookup->AsStream()->DecodeData(colors))
        return 0;
      // Inverting every byte turns each palette colour into its complement.
      for (char& c : colors) c = static_cast<char>(~c);
      space->SetItem(3, pool.NewString(colors, true));
    } else {
      TPDFArray* decode = stream.Dict->GetArray(pdfkey::kDecode);
      std::vector<double> values;
      bool plain = true;
      for (int32_t i = 0; i < components; ++i) {
        // Missing decode entries default to 0..1. Each pair is swapped, so an RGB image without a
        // decode array gets [1 0 1 0 1 0].
        const double low = decode ? decode->NumberAt(2 * i, 0) : 0, high = decode ? decode->NumberAt(2 * i + 1, 1) : 1;
        values.insert(values.end(), {high, low});
        // plain is true when the old pairs were all [1 0], that is, when the swap restores the
        // default mapping. A second reversal therefore removes the decode array again.
        plain = plain && high == 0 && low == 1;
      }
      // Back at the default mapping, the image is as it was added.
      if (plain)
        stream.Dict->DeleteKey(pdfkey::kDecode);
      else
        stream.Dict->SetValue(pdfkey::kDecode, pool.NewRealArray(values));
    }
    // The flag follows each toggle, so a reset call on a reversed image flips it back.
    entry->Reversed = !entry->Reversed;
    return 1;
  });
}

int32_t TTessoran::SaveImageToStream(std::ostream& out) {
  return Guarded(0, [&] {
    TPDFImageEntry* entry = CurrentImage();
    if (!entry) return 0;
    const TBytes bytes = ImageFileBytes(Doc(), *ImageStream(Doc(), entry->ObjNum, entry->GenNum));
    // An image that cannot be written as file bytes gives 0.
    if (bytes.empty()) return 0;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return out.good() ? 1 : 0;
  });
}

int32_t TTessoran::SaveImageToFile(const std::string& fileName) {
  return Guarded(0, [&] {
    std::ostringstream bytes;
    // The image goes to memory first, so no file is created or truncated when there is nothing to
    // save.
    if (!SaveImageToStream(bytes)) return 0;
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    const std::string text = bytes.str();
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    return out.good() ? 1 : 0;
  });
}

int32_t TTessoran::SetImageAsMask(int32_t paintOnes) {
  return Changing(0, [&] {
    TPDFImageEntry* entry = CurrentImage();
    if (!entry) return 0;
    TPDFStream& stream = *ImageStream(Doc(), entry->ObjNum, entry->GenNum);
    int32_t components = 0;
    bool indexed = false, stencil = false;
    ImageLayout(stream, components, indexed, stencil);
    // Only 1-bit, single-component, non-indexed images can become stencil masks. A missing bit
    // depth is read as 1 here.
    if (components != 1 || indexed || stream.Dict->GetInteger(pdfkey::kBitsPerComponent, 1) != 1) return 0;
    TPDFStructure& pool = Doc().Parser();
    TPDFDictionary& dict = *stream.Dict;
    // A stencil mask takes no colour space, mask or bit depth, so these keys are removed before
    // ImageMask is set.
    for (std::string_view key : {pdfkey::kColorSpace, pdfkey::kSMask, pdfkey::kMask, pdfkey::kBitsPerComponent})
      dict.RemoveKey(key);
    dict.SetValue(pdfkey::kImageMask, pool.NewBoolean(true));
    // Under the PDF rule for stencil masks, [0 1] paints where samples are 0 and [1 0] paints
    // where they are 1.
    dict.SetValue(pdfkey::kDecode,
                  pool.NewIntegerArray(paintOnes ? std::vector<int32_t>{1, 0} : std::vector<int32_t>{0, 1}));
    // The fresh decode array replaces any earlier reversal, so the flag starts over.
    entry->Reversed = false;
    return 1;
  });
}

namespace {

// A colour-key /Mask for the components, each 0..1 range taken either way round.
template <size_t N>
bool SetColorKey(TPDFDocument& doc, TPDFStream& stream, int32_t wanted, const double (&first)[N],
                 const double (&second)[N]) {
  int32_t components = 0;
  bool indexed = false, stencil = false;
  ImageLayout(stream, components, indexed, stencil);
  const int32_t bits = stream.Dict->GetInteger(pdfkey::kBitsPerComponent, 8);
  // Refused for stencil or indexed images, for the wrong component count, and for bit depths
  // outside 1..16.
  if (stencil || indexed || components != wanted || bits < 1 || bits > 16) return false;
  // The largest sample value, for example 255 at 8 bits.
  const double max = std::pow(2.0, bits) - 1;
  std::vector<int32_t> ranges;
  for (size_t i = 0; i < N; ++i) {
    const double a = std::clamp(first[i], 0.0, 1.0), b = std::clamp(second[i], 0.0, 1.0);
    // Ends are clamped to 0..1, ordered and scaled. At 8 bits, the pair 0.2 and 0.1 becomes
    // lround(25.5) = 26 and 51.
    ranges.push_back(static_cast<int32_t>(std::lround(std::min(a, b) * max)));
    ranges.push_back(static_cast<int32_t>(std::lround(std::max(a, b) * max)));
  }
  // Any earlier /Mask is replaced.
  stream.Dict->SetValue(pdfkey::kMask, doc.Parser().NewIntegerArray(ranges));
  return true;
}

}  // namespace

int32_t TTessoran::SetImageMask(double red1, double green1, double blue1, double red2, double green2, double blue2) {
  return Changing(0, [&] {
    TPDFImageEntry* entry = CurrentImage();
    if (!entry) return 0;
    const double first[] = {red1, green1, blue1}, second[] = {red2, green2, blue2};
    // The RGB form needs a three-component image.
    return SetColorKey(Doc(), *ImageStream(Doc(), entry->ObjNum, entry->GenNum), 3, first, second) ? 1 : 0;
  });
}

int32_t TTessoran::SetImageMaskCMYK(double c1, double m1, double y1, double k1, double c2, double m2, double y2,
                                    double k2) {
  return Changing(0, [&] {
    TPDFImageEntry* entry = CurrentImage();
    if (!entry) return 0;
    const double first[] = {c1, m1, y1, k1}, second[] = {c2, m2, y2, k2};
    // The CMYK form needs a four-component image.
    return SetColorKey(Doc(), *ImageStream(Doc(), entry->ObjNum, entry->GenNum), 4, first, second) ? 1 : 0;
  });
}

int32_t TTessoran::SetImageMaskFromImage(int32_t maskImageID) {
  return Changing(0, [&] {
    TPDFDocument& doc = Doc();
    TPDFImageEntry* entry = CurrentImage();
    TPDFImageEntry* mask = Images().Find(doc, maskImageID);
    // The mask must be a different image that exists.
    if (!entry || !mask || mask == entry) return 0;
    TPDFStream& maskStream = *ImageStream(doc, mask->ObjNum, mask->GenNum);
    int32_t components = 0;
    bool indexed = false, stencil = false;
    ImageLayout(maskStream, components, indexed, stencil);
    // Only a plain single-component image that has no mask of its own can serve as a soft mask.
    if (components != 1 || indexed || stencil || maskStream.Dict->Contains(pdfkey::kSMask) ||
        maskStream.Dict->Contains(pdfkey::kMask))
      return 0;
    TPDFStream& stream = *ImageStream(doc, entry->ObjNum, entry->GenNum);
    stream.Dict->SetValue(pdfkey::kSMask, doc.Parser().NewReference(mask->ObjNum, mask->GenNum));
    // A soft mask needs PDF 1.4, so an older version is raised to it; a newer version is kept.
    if (VersionTimesTen(doc.Version) < kSoftMaskVersion) doc.Version = "1.4";
    return 1;
  });
}

int32_t TTessoran::NeedImagePreview() {
  return Guarded(0, [&] {
    TPDFImageEntry* entry = CurrentImage();
    if (!entry) return 0;
    // 1 when the image needs a newer PDF version than the document declares.
    return NeededVersion(*ImageStream(Doc(), entry->ObjNum, entry->GenNum)) > VersionTimesTen(Doc().Version) ? 1 : 0;
  });
}

int32_t TTessoran::SetPageThumbnail() {
  return Changing(0, [&] {
    TPDFImageEntry* entry = CurrentImage();
    TPDFDictionary* page = Doc().PageTree().CurrentPageDictionary();
    if (!entry || !page) return 0;
    int32_t components = 0;
    bool indexed = false, stencil = false;
    ImageLayout(*ImageStream(Doc(), entry->ObjNum, entry->GenNum), components, indexed, stencil);
    // Only grey or RGB images that are not stencil masks are accepted as thumbnails.
    if (stencil || (components != 1 && components != 3)) return 0;
    // The page's /Thumb entry refers to the image object itself, not a copy.
    page->SetValue(pdfkey::kThumb, Doc().Parser().NewReference(entry->ObjNum, entry->GenNum));
    return 1;
  });
}
