// The ASCIIHex and RunLength decoders.
#include "uPDFFilters.h"

#include <cstddef>

using namespace tessoran;

namespace {

int HexDigit(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsWhitespace(unsigned char c) { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }

constexpr unsigned char kRunLengthEnd = 128;

}  // namespace

TBytes tessoran::AsciiHexDecode(std::string_view data, TDecodeStatus& status) {
  TBytes out;
  out.reserve(data.size() / 2 + 1);
  status = TDecodeStatus::Damaged;  // until ">" is met
  int high = -1;
  for (unsigned char c : data) {
    if (IsWhitespace(c)) continue;
    if (c == '>') {
      status = TDecodeStatus::Complete;
      break;
    }
    const int digit = HexDigit(c);
    if (digit < 0) break;
    if (high < 0) {
      high = digit;
    } else {
      out.push_back(static_cast<char>((high << 4) | digit));
      high = -1;
    }
  }
  if (high >= 0) out.push_back(static_cast<char>(high << 4));
  return out;
}

namespace {

// Calls literal(bytes) and repeat(count, byte) for each run of RunLength data; true when the
// end marker was met. A run cut off by the end of the data ends the walk.
template <class Literal, class Repeat>
bool ForEachRun(std::string_view data, Literal&& literal, Repeat&& repeat) {
  size_t p = 0;
  while (p < data.size()) {
    const unsigned char length = static_cast<unsigned char>(data[p]);
    if (length == kRunLengthEnd) return true;
    if (length < kRunLengthEnd) {
      literal(data.substr(p + 1, length + 1u));
      p += length + 2u;
    } else {
      if (p + 1 >= data.size()) return false;
      repeat(257u - length, data[p + 1]);
      p += 2;
    }
  }
  return false;
}

}  // namespace

TBytes tessoran::RunLengthDecode(std::string_view data, TDecodeStatus& status, size_t limit) {
  // A repeat writes up to 128 bytes for 2: the size is counted first, so the output cannot
  // grow past the ceiling.
  size_t total = 0;
  const bool ended = ForEachRun(data, [&](std::string_view bytes) { total += bytes.size(); },
                                [&](size_t count, char) { total += count; });
  if (total > limit) {
    status = TDecodeStatus::TooLarge;
    return {};
  }
  status = ended ? TDecodeStatus::Complete : TDecodeStatus::Damaged;
  TBytes out;
  out.reserve(total);
  ForEachRun(data, [&](std::string_view bytes) { out.append(bytes); }, [&](size_t count, char c) { out.append(count, c); });
  return out;
}
