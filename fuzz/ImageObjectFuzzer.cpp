// Image XObjects of an arbitrary PDF file found and exported as the library object's
// FindImages and SaveImageToStream do: colour spaces, palettes, decode arrays, soft masks and
// filter parameters of any shape. Nothing may crash, hang or recurse without end.
#include <cstdint>
#include <string>

#include "uPDFDocument.h"
#include "uPDFImages.h"

using namespace tessoran;

namespace {

constexpr size_t kFuzzDecodeLimit = size_t(16) << 20;
constexpr int32_t kFuzzMaxObjectNumber = 100000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TPDFDocument doc;
  doc.SetDecodeLimit(kFuzzDecodeLimit);
  if (!doc.LoadFromString(std::string(reinterpret_cast<const char*>(data), size))) return 0;
  if (doc.HighestObjectNumber() > kFuzzMaxObjectNumber) return 0;
  TPDFImageList images;
  images.FindAll(doc);
  for (const TPDFImageEntry* entry : images.Live(doc))
    if (TPDFStream* stream = ImageStream(doc, entry->ObjNum, entry->GenNum)) ImageFileBytes(doc, *stream);
  return 0;
}
