// Load arbitrary bytes as a PDF document, save it, parse every object and save again: nothing
// may crash, hang or read out of bounds, and a document that loads must save (unless it is
// encrypted in a way that refuses the save).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "uPDFDocument.h"
#include "uPDFFilters.h"

using namespace tessoran;

constexpr int32_t kFuzzMaxObjectNumber = 100000;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Keep decompression bombs within the fuzzer's memory limit.
  TPDFDocument doc;
  doc.SetDecodeLimit(size_t(16) << 20);
  doc.DateTextSource = [] { return std::string("D:20240101000000Z"); };
  // Damaged input goes through the repair; a load that still fails says why.
  if (!doc.LoadFromString(std::string(reinterpret_cast<const char*>(data), size))) {
    if (doc.FailureReason().empty()) std::abort();
    return 0;
  }
  // The table has one 20-byte entry per number up to the highest: a tiny input naming a huge
  // object number makes megabytes of output, which only slows the search down.
  if (doc.HighestObjectNumber() > kFuzzMaxObjectNumber) return 0;
  if (doc.SaveToString().empty() && doc.SaveRefusal() == TPDFSaveRefusal::None) std::abort();
  doc.GetCatalog();
  doc.GetInfoDictionary();
  doc.StampModDate();
  doc.ParseAll();
  const std::string saved = doc.SaveToString();
  if (saved.empty() && doc.SaveRefusal() == TPDFSaveRefusal::None) std::abort();
  // What the writer wrote, the reader must read again.
  TPDFDocument again;
  again.SetDecodeLimit(size_t(16) << 20);
  if (!saved.empty() && !again.LoadFromString(saved)) std::abort();
  return 0;
}
