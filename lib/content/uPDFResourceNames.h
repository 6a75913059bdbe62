// Generated resource names ("KavoF", "KavoXO", "KavoGS", "KavoCS", "KavoField" ...): a prefix
// and the first 8 lowercase hexadecimal digits of an MD5 digest over the current date and
// time, one draw from the process-wide generator (PDFRandom) and a caller's tail. Only
// uniqueness within one document is relied on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

constexpr std::string_view kFontNamePrefix = "KavoF";
constexpr size_t kResourceNameDigits = 8;

namespace tessoran {

// prefix + 8 digits of MD5(date-time number text + one random byte + tail).
std::string GenerateResourceName(std::string_view prefix, std::string_view tail);

// Names that share a document's resource-name counter (fonts, captured pages, graphics
// states, colour spaces): the counter is incremented first, and the tail is the counter
// followed by the document's identity, both in decimal.
std::string NewDocumentResourceName(std::string_view prefix, int32_t& counter, uint64_t documentId);

}  // namespace tessoran
