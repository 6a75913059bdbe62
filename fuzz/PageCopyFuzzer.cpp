// Load arbitrary bytes as a PDF document and copy, merge and capture its pages: extract a page
// list the input's first bytes choose, merge the whole document into another, capture a page,
// and save both results. Cyclic trees, dangling references and undecodable content must end
// every walk; nothing may crash or hang, and a refused copy must leave the target unchanged.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "uPDFDocument.h"
#include "uPDFPageCapture.h"
#include "uPDFPageCopy.h"
#include "uPDFPageList.h"

using namespace tessoran;

constexpr int32_t kFuzzMaxObjectNumber = 100000;
constexpr int32_t kFuzzMaxPages = 64;      // pages a copy takes at most
constexpr size_t kFuzzPageListBytes = 16;  // leading bytes read as a page list

namespace {

void Fixed(TPDFDocument& doc) {
  doc.SetDecodeLimit(size_t(16) << 20);
  doc.DateTextSource = [] { return std::string("D:20240101000000Z"); };
  doc.DayClock = [] { return 45000.5; };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  TPDFDocument source;
  Fixed(source);
  if (!source.LoadFromString(bytes)) return 0;
  if (source.HighestObjectNumber() > kFuzzMaxObjectNumber) return 0;
  const int32_t count = std::min(source.PageTree().Count(), kFuzzMaxPages);

  // Extraction of a list the input chooses.
  TPDFDocument extract;
  Fixed(extract);
  extract.InitNewDocument();
  const int32_t before = extract.HighestObjectNumber();
  TPDFPageCopy copy(extract, source);
  std::vector<TPDFPageRange> ranges = ParsePageList(bytes.substr(0, kFuzzPageListBytes), count);
  if (ranges.empty() && count > 0) ranges.push_back({1, count});
  if (ListedPageCount(ranges) > kFuzzMaxPages) ranges.resize(1);
  if (!copy.Copy(ranges) && extract.HighestObjectNumber() != before) std::abort();
  extract.SaveToString();

  // A merge of the whole document, then a capture in the result.
  TPDFDocument merged;
  Fixed(merged);
  merged.InitNewDocument();
  TPDFPageCopy all(merged, source);
  all.SourceIsDiscarded = true;
  if (count > 0 && count <= kFuzzMaxPages) all.CopyAll();
  TPDFPageTree& tree = merged.PageTree();
  tree.SelectPage(std::min(tree.Count(), 2));
  TPDFCapturedPage captured;
  CaptureCurrentPage(merged, kCaptureCropBox, captured);
  merged.SaveToString();
  return 0;
}
