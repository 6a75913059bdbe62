#include "uPDFPageList.h"

#include <algorithm>
#include <cctype>

using namespace tessoran;

namespace {

// Digit runs saturate here: far beyond any page count, and no overflow on the way.
constexpr int64_t kNumberCeiling = int64_t{1} << 40;

bool Kept(char c) { return (c >= '0' && c <= '9') || c == ',' || c == '-'; }

// Reads the next token at or after pos (characters other than the kept ones are skipped):
// '-', ',' or a digit run whose saturated value goes into number. 0 at the end of the text.
char NextToken(std::string_view text, size_t& pos, int64_t& number) {
  while (pos < text.size() && !Kept(text[pos])) ++pos;
  if (pos >= text.size()) return 0;
  const char c = text[pos];
  if (c == '-' || c == ',') {
    ++pos;
    return c;
  }
  number = 0;
  // Digits separated only by dropped characters belong to one run, as after dropping them.
  while (pos < text.size()) {
    const char d = text[pos];
    if (d >= '0' && d <= '9') {
      number = std::min(kNumberCeiling, number * 10 + (d - '0'));
    } else if (Kept(d)) {
      break;
    }
    ++pos;
  }
  return '0';
}

void Append(std::vector<TPDFPageRange>& ranges, int64_t first, int64_t last, int32_t pageCount) {
  first = std::max<int64_t>(first, 1);
  last = std::min<int64_t>(last, pageCount);
  if (first > last) return;
  if (!ranges.empty() && ranges.back().Last + int64_t{1} == first) {
    ranges.back().Last = static_cast<int32_t>(last);
    return;
  }
  ranges.push_back({static_cast<int32_t>(first), static_cast<int32_t>(last)});
}

}  // namespace

std::vector<TPDFPageRange> tessoran::ParsePageList(std::string_view text, int32_t pageCount) {
  std::vector<TPDFPageRange> ranges;
  int64_t last = 0;  // the last number listed, before clamping: ranges continue from it
  size_t pos = 0;
  int64_t number = 0;
  for (char token = NextToken(text, pos, number); token != 0; token = NextToken(text, pos, number)) {
    if (token == '-') {
      int64_t n = 0;
      if (NextToken(text, pos, n) != '0') n = 0;
      if (n > last) {
        Append(ranges, last + 1, n, pageCount);
        last = n;
      }
    } else if (token == '0' && number > 0) {
      Append(ranges, number, number, pageCount);
      last = number;
    }
  }
  return ranges;
}

int64_t tessoran::ListedPageCount(const std::vector<TPDFPageRange>& ranges) {
  int64_t total = 0;
  for (const TPDFPageRange& r : ranges) total += int64_t{r.Last} - r.First + 1;
  return total;
}

std::string tessoran::CloseOpenRanges(std::string_view text, int32_t pageCount) {
  std::string closed;
  for (size_t i = 0; i < text.size(); ++i) {
    closed += text[i];
    if (text[i] != '-') continue;
    size_t next = i + 1;
    while (next < text.size() && text[next] == ' ') ++next;
    const bool digitBefore = closed.size() >= 2 && std::isdigit(static_cast<unsigned char>(closed[closed.size() - 2]));
    if (digitBefore && (next == text.size() || !std::isdigit(static_cast<unsigned char>(text[next]))))
      closed += std::to_string(pageCount);
  }
  return closed;
}
