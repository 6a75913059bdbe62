// The form data readers (FDF through the library object, XFDF, JSON) on arbitrary bytes: the
// first byte picks the reader. Whatever is read must write back in every format.
#include <cstdint>
#include <string>
#include <vector>

#include "FormData.h"
#include "TTessoran.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const TDataFormat kFormats[] = {TDataFormat::FDF, TDataFormat::XFDF, TDataFormat::JSON};
  const TDataFormat format = kFormats[data[0] % 3];
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  TTessoran lib;
  lib.SetUnicodeText(1);
  std::vector<TTessoran::TFormValue> values;
  std::string reason;
  if (!ReadFormData(lib, format, bytes, values, reason)) return 0;
  for (TDataFormat out : kFormats) {
    std::string written;
    WriteFormData(lib, out, values, written, reason);
  }
  return 0;
}
