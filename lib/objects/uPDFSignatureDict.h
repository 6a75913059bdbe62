// Signature dictionaries (ISO 32000-1, 12.8.1): what the security handler must leave alone.
#pragma once

#include <string_view>

#include "uPDFStructure.h"

namespace tessoran {

// Whether d is a signature dictionary: /Type /Sig or /DocTimeStamp, or, without /Type, the
// /ByteRange and /Contents a signature always has. Direct values only: the question is asked
// while objects are being decrypted, when nothing else may be parsed.
bool IsSignatureDictionary(const TPDFDictionary& d);

// Whether the entry key of d is the /Contents of a signature dictionary, the one string of an
// encrypted document that is never encrypted (ISO 32000-1, 7.6.1).
bool IsUnencryptedSignatureEntry(const TPDFDictionary& d, const TPDFName* key);

}  // namespace tessoran
