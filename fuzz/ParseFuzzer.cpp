// Parse arbitrary text, write it back, and parse the written text again: the second text
// must equal the first (serializing is a fixed point after one round).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "uPDFParser.h"
#include "uPDFStructure.h"

using namespace tessoran;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  TPDFStructure pool;
  pool.OnLookupIndirect = [&](TPDFIndRef*, int32_t num, int32_t) -> TPDFObject* {
    return num % 2 ? pool.NewNumber(num) : nullptr;
  };
  TPDFObject* obj = pool.Parse(text);
  if (!obj) return 0;
  std::string once = obj->ToText();
  TPDFStructure other;
  TPDFObject* again = other.Parse(once);
  if (!again || again->ToText() != once) std::abort();
  if (auto* d = obj->AsDictionary()) {
    d->GetInteger("Length", 0);
    d->GetText("Type");
    FindStreamData(text, [&](int32_t n, int32_t) -> TPDFObject* { return pool.NewNumber(n); });
  }
  TextToReal(text.substr(0, 32));
  return 0;
}
