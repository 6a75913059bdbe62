/*
 * Runs arbitrary bytes through the LZW decoder, with decoded output capped at 64 MiB.
 */
#include <cstdint>
#include <string>

#include "uPDFFilters.h"

using namespace tessoran;

constexpr size_t kFuzzDecodeLimit = 64 << 20;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LzwDecode(std::string_view(reinterpret_cast<const char*>(data), size), kFuzzDecodeLimit);
  return 0;
}
