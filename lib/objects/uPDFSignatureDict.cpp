/*
 * Recognizes signature dictionaries from their own direct entries, which the security handler uses
 * to leave a signature's /Contents string untouched.
 */
#include "uPDFSignatureDict.h"
#include "uPDFNames.h"

using namespace tessoran;

bool tessoran::IsSignatureDictionary(const TPDFDictionary& d) {
  const TBytes type = d.GetType();
  if (type == pdfkey::kTypeSig || type == pdfkey::kDocTimeStamp) return true;
  // A /Type of any other value rules the dictionary out, whatever its other entries.
  if (!type.empty()) return false;
  const TPDFObject* range = d.GetValue(pdfkey::kByteRange, false);
  const TPDFObject* contents = d.GetValue(pdfkey::kContents, false);
  return range && range->Kind() == TPDFKind::Array && contents && contents->Kind() == TPDFKind::String;
}

bool tessoran::IsUnencryptedSignatureEntry(const TPDFDictionary& d, const TPDFName* key) {
  return key && key->Value == pdfkey::kContents && IsSignatureDictionary(d);
}
