// Load arbitrary bytes as a PDF document, change it (information entry, new and moved pages,
// a removed object) and write an incremental update; the update must begin with the input's
// bytes, and what it writes must load again. Nothing may crash or hang.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "uPDFDocument.h"
#include "uPDFFilters.h"

constexpr int32_t kFuzzMaxObjectNumber = 100000;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetDecodeLimit(size_t(16) << 20);
  const std::string input(reinterpret_cast<const char*>(data), size);
  TPDFDocument doc;
  doc.DateTextSource = [] { return std::string("D:20240101000000Z"); };
  if (!doc.LoadFromString(input)) return 0;
  if (doc.HighestObjectNumber() > kFuzzMaxObjectNumber) return 0;
  const bool updatable = doc.IncrementalRefusal().empty() && doc.SaveRefusal() == TPDFSaveRefusal::None;
  doc.ChangedObjectNumbers();
  doc.StampModDate();
  TPDFPageTree& tree = doc.PageTree();
  tree.InsertPages(1, 1, 200, 300);
  tree.MovePage(1, tree.Count());
  if (doc.ObjectCount() > 2) {
    TPDFIndObj* last = doc.ObjectAt(doc.ObjectCount() / 2);
    doc.RemoveObject(last->ObjNum, last->GenNum);
  }
  doc.HoldsSignature();
  const std::string out = doc.SaveIncrementalToString();
  if (updatable && doc.SaveRefusal() == TPDFSaveRefusal::None && out.empty()) std::abort();
  if (!out.empty() && out.compare(0, input.size(), input) != 0) std::abort();
  if (!out.empty()) {
    TPDFDocument again;
    again.LoadFromString(out);
  }
  return 0;
}
