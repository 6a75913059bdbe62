/*
 * Builds resource names by hashing a time stamp, one random byte and a tail with MD5 and putting
 * the leading hex digits after a prefix; the document variant bumps a caller-held counter first.
 */
#include "uPDFResourceNames.h"

#include "uPDFMD5.h"
#include "uPDFRandom.h"
#include "uPDFTextUtils.h"

using namespace tessoran;

std::string tessoran::GenerateResourceName(std::string_view prefix, std::string_view tail) {
  std::string seed = DateTimeNumberText(DateTimeNumberNow());
  seed.push_back(static_cast<char>(PDFRandom(256)));
  seed.append(tail);
  std::string name(prefix);
  name.append(MD5Hex(seed), 0, kResourceNameDigits);
  return name;
}

std::string tessoran::NewDocumentResourceName(std::string_view prefix, int32_t& counter, uint64_t documentId) {
  ++counter;
  return GenerateResourceName(prefix, std::to_string(counter) + std::to_string(documentId));
}
