#include "uPDFSignatureDict.h"

namespace {

constexpr std::string_view kContents = "Contents";

}  // namespace

bool IsSignatureDictionary(const TPDFDictionary& d) {
  const TBytes type = d.GetType();
  if (type == "Sig" || type == "DocTimeStamp") return true;
  if (!type.empty()) return false;
  const TPDFObject* range = d.GetValue("ByteRange", false);
  const TPDFObject* contents = d.GetValue(kContents, false);
  return range && range->Kind() == TPDFKind::Array && contents && contents->Kind() == TPDFKind::String;
}

bool IsUnencryptedSignatureEntry(const TPDFDictionary& d, const TPDFName* key) {
  return key && key->Value == kContents && IsSignatureDictionary(d);
}
