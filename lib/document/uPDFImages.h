// The images of a document as the library object lists them: image XObjects added from image
// files (one object for the same bytes, however often they are added) or found among the
// document's objects, each with the resource name pages show it by. Also the reverse way, an
// image XObject read back into samples or its JPEG file for export.
//
// Entries name their objects by number and are checked on use: an entry whose object is no
// longer an image stream (the document was read again, the object removed) is skipped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "uPDFImage.h"

class TPDFDocument;
class TPDFStream;

struct TPDFImageEntry {
  int32_t ID = 0;  // never 0; stays with the entry
  int32_t ObjNum = 0;
  int32_t GenNum = 0;
  std::string ResourceName;
  std::string Key;  // digest of the file bytes and page; empty for images found in the document
  TImageFormat Format = TImageFormat::Unknown;
  int32_t Width = 0;
  int32_t Height = 0;
  double XResolution = 0;
  double YResolution = 0;
  TImageUnits Units = TImageUnits::None;
  bool Reversed = false;  // ReverseImage turned its colours round
};

class TPDFImageList {
 public:
  // The entries whose objects still are image streams of doc, in the order they came.
  std::vector<const TPDFImageEntry*> Live(TPDFDocument& doc);
  TPDFImageEntry* Find(TPDFDocument& doc, int32_t id);
  // Reads page (1-based) of the image file bytes (of kind expect, or any with Unknown) and adds
  // it as a new image XObject; bytes added before give their entry again. The entry's ID, or 0
  // with why set.
  int32_t Add(TPDFDocument& doc, std::string_view bytes, TImageFormat expect, int32_t page, std::string* why);
  // Lists every image XObject of doc not listed yet (soft masks and masks of other images
  // left out); the number of entries added.
  int32_t FindAll(TPDFDocument& doc);

 private:
  int32_t Append(TPDFImageEntry entry);
  std::vector<TPDFImageEntry> Entries_;
  int32_t NextID_ = 1;
};

namespace tessoran {

// The image stream object num names, or none when it is not one.
TPDFStream* ImageStream(TPDFDocument& doc, int32_t num, int32_t gen);
// Writes image as a new image XObject of doc (its alpha as a soft mask); (num, gen) of it.
bool AddImageObject(TPDFDocument& doc, const TPDFImageData& image, int32_t& num, int32_t& gen);
// The image an image XObject shows: DCT data (a JPEG file as stored) come back as they are,
// everything else as samples a PNG can carry (gray or RGB, a palette, alpha from a soft mask;
// CMYK is turned into RGB). False for data the library cannot decode.
bool ExtractImage(TPDFDocument& doc, const TPDFStream& stream, TPDFImageData& out);
// What an image stream's colour space and flags say: the components of its samples (1 for an
// indexed space, 0 for a space the library does not know), whether it is indexed, whether it
// is an image mask.
void ImageLayout(const TPDFStream& stream, int32_t& components, bool& indexed, bool& stencil);
// The file bytes SaveImageToFile writes: the JPEG file for DCT data, else a PNG file.
TBytes ImageFileBytes(TPDFDocument& doc, const TPDFStream& stream);

}  // namespace tessoran
