#include <cstdint>
#include <string>

#include "uPDFFilters.h"

using namespace tessoran;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetDecodeLimit(64 << 20);
  LzwDecode(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
