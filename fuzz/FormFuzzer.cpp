// Load arbitrary bytes as a PDF document and read its form the way hosts do: every property
// of every entry through the library object, with list and sub-field indexes, then the field
// records' own readers. The same bytes also go through the /DA readers and rewriting steps.
// Field trees with loops, shared nodes, deep chains and wrong types must end every walk.
#include <algorithm>
#include <cstdint>
#include <string>

#include "TTessoran.h"
#include "uPDFDefaultAppearance.h"
#include "uPDFFilters.h"

using namespace tessoran;

constexpr int32_t kFuzzMaxFields = 256;  // entries read per input
constexpr size_t kFuzzMaxDA = 4096;      // bytes taken as a default appearance string

namespace {

void ReadField(TTessoran& lib, int32_t index) {
  lib.GetFormFieldTitle(index);
  lib.GetFormFieldChildTitle(index);
  lib.GetFormFieldPage(index);
  lib.GetFormFieldTabOrder(index);
  lib.GetFormFieldType(index);
  lib.GetFormFieldValue(index);
  lib.GetFormFieldDescription(index);
  lib.GetFormFieldAlignment(index);
  lib.GetFormFieldMaxLen(index);
  lib.GetFormFieldFlags(index);
  lib.GetFormFieldReadOnly(index);
  lib.GetFormFieldAnnotFlags(index);
  lib.GetFormFieldPrintable(index);
  lib.GetFormFieldVisible(index);
  lib.GetFormFieldFontName(index);
  lib.GetFormFieldTextSize(index);
  lib.GetFormFieldRotation(index);
  lib.GetFormFieldBorderStyle(index);
  lib.GetFormFieldKidCount(index);
  lib.FormFieldHasParent(index);
  lib.GetFormFieldJavaScript(index, "U");
  lib.GetFormFieldWebLink(index, "U");
  for (int32_t n = 0; n <= 4; ++n) {
    lib.GetFormFieldColor(index, n);
    lib.GetFormFieldBorderColor(index, n);
    lib.GetFormFieldBackgroundColor(index, n);
    lib.GetFormFieldBorderProperty(index, n);
    lib.GetFormFieldBound(index, n);
  }
  for (int32_t which = 1; which <= 6; ++which) lib.GetFormFieldTextFlags(index, which);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  const std::string da = bytes.substr(0, kFuzzMaxDA);
  pdfda::FontResource(da);
  pdfda::FontSize(da);
  for (int n = 0; n <= 5; ++n) pdfda::ColorComponent(da, n);
  pdfda::ColorSpace(da);
  std::string copy = da;
  pdfda::ReplaceSizeToken(copy, "10");
  copy = da;
  pdfda::ReplaceFontToken(copy, "F1");
  copy = da;
  pdfda::RemoveColor(copy);

  TTessoran lib;
  lib.SetDecodeLimit(size_t(16) << 20);
  if (!lib.LoadFromString(bytes)) return 0;
  const int32_t count = std::min(lib.FormFieldCount(), kFuzzMaxFields);
  for (int32_t i = 0; i <= count + 1; ++i) {
    ReadField(lib, i);
    const int32_t subs = std::min(lib.GetFormFieldSubCount(i), 16);
    for (int32_t s = 0; s <= subs + 1; ++s) {
      lib.GetFormFieldSubName(i, s);
      if (int32_t sub = lib.GetFormFieldSubTempIndex(i, s)) ReadField(lib, sub);
    }
  }
  lib.FindFormFieldByTitle(lib.GetFormFieldTitle(1));
  lib.GetFormFieldValueByTitle(lib.GetFormFieldTitle(count));
  for (int32_t f = 0; f <= std::min(lib.GetFormFontCount(), 16) + 1; ++f) lib.GetFormFontName(f);
  return 0;
}
