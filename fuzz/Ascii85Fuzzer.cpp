// Decoding never fails loudly; encoding any bytes decodes back to them.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "uPDFFilters.h"

using namespace tessoran;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  Ascii85Decode(in);
  if (Ascii85Decode(Ascii85Encode(in)) != in) std::abort();
  return 0;
}
