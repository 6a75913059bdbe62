// Number-text routines and the stream-data rule shared by the object parser, the
// cross-reference reader, content streams and the form code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "uPDFStructure.h"

// Deeper nesting than this ends the construct as other malformed input does, so hostile
// input cannot exhaust the stack.
constexpr int kMaxParseDepth = 512;

namespace tessoran {

inline bool IsPDFWhitespace(unsigned char c) {
  return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32;
}
// The closing brace is deliberately not a delimiter.
inline bool IsPDFDelimiter(unsigned char c) {
  return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '/' || c == '%' || c == '{';
}

// Position of the first byte at or after p that is neither whitespace nor inside a comment.
size_t SkipPDFWhitespace(std::string_view text, size_t p);

// Reads text as a signed 32-bit integer; false for a lone sign, other bytes or overflow.
bool ParseInt32(std::string_view text, int32_t& value);

double TextToReal(std::string_view text);
bool IsNumberText(std::string_view text);

}  // namespace tessoran

struct TStreamDataSpan {
  bool Found = false;
  size_t Start = 0;
  size_t Length = 0;
};

// Where the data of a stream object lie in its text. lookupLength resolves an indirect
// /Length (object number, generation) to its value, or nothing. The declared /Length counts
// when "endstream" follows it; a /Length that is unusable or does not end at "endstream" is
// replaced by the distance to the first "endstream" behind the data, less the line end in
// front of it (ISO 32000-1, 7.3.8.1); without "endstream", a usable /Length stands, and
// without either the data run to "endobj".
using TLengthLookup = std::function<TPDFObject*(int32_t num, int32_t gen)>;

namespace tessoran {

TStreamDataSpan FindStreamData(std::string_view objectText, const TLengthLookup& lookupLength);

}  // namespace tessoran
