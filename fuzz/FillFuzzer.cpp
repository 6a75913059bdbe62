// Load arbitrary bytes as a PDF document and change its form the way hosts do: values (text
// with escapes and line breaks, empty, button states), alignment, size, rotation, borders, the
// library-drawn appearances, then flattening from the last field down. Every saved result must
// load again. Field trees with loops, shared nodes and wrong types must end every change.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "TTessoran.h"
#include "uPDFFilters.h"

using namespace tessoran;

constexpr int32_t kFuzzMaxFields = 64;  // entries changed per input

namespace {

const char* const kValues[] = {"Fuzz (value) \\ 1", "", "Off", "a b c d e f g h i j k l m n o p\rq r s\nt", "\x80\xFF"};

void ChangeField(TTessoran& lib, int32_t index) {
  const int32_t n = index % static_cast<int32_t>(std::size(kValues));
  const std::string sub = lib.GetFormFieldSubName(index, 1);
  lib.SetFormFieldValue(index, n == 2 && !sub.empty() ? sub : kValues[n]);
  lib.SetFormFieldAlignment(index, index % 3);
  lib.SetFormFieldTextSize(index, index % 2 ? 0 : 9);
  lib.SetFormFieldRotation(index, 90 * (index % 4));
  lib.SetFormFieldBorderStyle(index, index % 5, 1 + index % 3, 3, 2);
  lib.SetFormFieldColor(index, 1, 0, 0);
  lib.UpdateAppearanceStream(index);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  TTessoran lib;
  lib.SetDecodeLimit(size_t(16) << 20);
  if (!lib.LoadFromString(bytes)) return 0;
  // Both branches of the field-changed step: viewer-drawn and library-drawn appearances.
  lib.SetNeedAppearances(static_cast<int32_t>(size % 2));
  const int32_t count = std::min(lib.FormFieldCount(), kFuzzMaxFields);
  for (int32_t i = 1; i <= count; ++i) ChangeField(lib, i);
  const std::string filled = lib.SaveToString();
  for (int32_t i = std::min(lib.FormFieldCount(), kFuzzMaxFields); i >= 1; --i) lib.FlattenFormField(i);
  const std::string flat = lib.SaveToString();
  for (const std::string* saved : {&filled, &flat}) {
    if (saved->empty()) continue;
    TTessoran again;
    again.SetDecodeLimit(size_t(16) << 20);
    if (!again.LoadFromString(*saved)) std::abort();
    again.FormFieldCount();
  }
  return 0;
}
