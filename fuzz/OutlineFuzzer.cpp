// Load arbitrary bytes as a PDF document and walk its outline, destinations and page labels
// through the library object, then edit the outline and labels and save. Looping /Next,
// /First, /Parent and /Kids links must end every walk; nothing may crash or hang.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "TTessoran.h"

constexpr int32_t kFuzzMaxItems = 256;   // outline items read per input
constexpr int32_t kFuzzMaxPages = 256;   // page labels read per input

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TTessoran lib;
  if (!lib.LoadFromString(std::string(reinterpret_cast<const char*>(data), size))) return 0;
  const int32_t count = std::min(lib.OutlineCount(), kFuzzMaxItems);
  for (int32_t i = 1; i <= count; ++i) {
    const int32_t item = lib.OutlineID(i);
    lib.OutlineTitle(item);
    lib.GetOutlinePage(item);
    const int32_t dest = lib.GetOutlineDest(item);
    lib.GetDestPage(dest);
    for (int32_t kind = 1; kind <= 5; ++kind) lib.GetDestValue(dest, kind);
    lib.GetParentOutline(item);
    lib.GetPrevOutline(item);
  }
  const int32_t pages = std::min(lib.PageCount(), kFuzzMaxPages);
  for (int32_t p = 0; p <= pages + 1; ++p) lib.GetPageLabel(p);
  if (count >= 2) {
    lib.MoveOutlineBefore(lib.OutlineID(count), lib.OutlineID(1));
    lib.MoveOutlineAfter(lib.OutlineID(1), lib.OutlineID(2));
    lib.CloseOutline(lib.OutlineID(1));
    lib.RemoveOutline(lib.OutlineID(2));
  }
  lib.NewOutline(lib.GetFirstOutline(), "new", 1, 10);
  lib.AddPageLabels(2, 3, "x", 5);
  lib.SaveToString();
  if (lib.OutlineCount() < 0) std::abort();
  return 0;
}
