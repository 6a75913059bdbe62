// Load arbitrary bytes as a PDF document and work on its page tree: select every page (up to a
// bound), read sizes and annotations, draw, and insert, move, clone and delete pages, then
// save. Cyclic and inconsistent trees must end every walk; nothing may crash or hang.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "uPDFAnnots.h"
#include "uPDFDocument.h"
#include "uPDFFilters.h"

using namespace tessoran;

constexpr int32_t kFuzzMaxObjectNumber = 100000;
constexpr int32_t kFuzzMaxPages = 64;  // pages selected per input

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TPDFDocument doc;
  doc.SetDecodeLimit(size_t(16) << 20);
  doc.DateTextSource = [] { return std::string("D:20240101000000Z"); };
  if (!doc.LoadFromString(std::string(reinterpret_cast<const char*>(data), size))) return 0;
  if (doc.HighestObjectNumber() > kFuzzMaxObjectNumber) return 0;
  TPDFPageTree& tree = doc.PageTree();
  const int32_t count = std::min(tree.Count(), kFuzzMaxPages);
  for (int32_t n = 0; n <= count + 1; ++n) {
    tree.SelectPage(n);
    tree.PageWidth();
    TPDFAnnots& annots = tree.Annots();
    for (int32_t a = 0; a < std::min(annots.Count(), 16); ++a) annots.Load(a);
  }
  tree.SelectPage(1);
  tree.Painter().DrawLine(1, 2, 3, 4);
  tree.LocalizeInherited();
  tree.InsertPages(2, 2, 100, 100);
  tree.MovePage(1, tree.Count());
  tree.ClonePages(1, std::min(tree.Count(), 2), 1);
  tree.SelectPage(2);
  tree.CombineLayers();
  tree.RemoveCurrentPage();
  tree.DeletePages(1, 2);
  if (doc.SaveToString().empty() && doc.SaveRefusal() == TPDFSaveRefusal::None) std::abort();
  return 0;
}
