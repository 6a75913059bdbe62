#include "uPDFContentState.h"

#include <array>
#include <cstdint>

#include "uPDFParser.h"

using namespace tessoran;

namespace {

// Operators that set a part of the graphics state (8.4.4 Tables 57 and 74, 9.3 Table 105,
// 8.5.4 clipping).
constexpr std::array<std::string_view, 30> kStateOperators = {
    "cm", "w", "J",  "j",  "M", "d", "ri", "i",  "gs", "CS", "cs", "SC", "SCN", "sc", "scn",
    "G",  "g", "RG", "rg", "K", "k", "Tc", "Tw", "Tz", "TL", "Tf", "Tr", "Ts",  "W",  "W*"};

bool IsStateOperator(std::string_view word) {
  for (std::string_view op : kStateOperators)
    if (op == word) return true;
  return false;
}

bool EndsToken(unsigned char c) { return IsPDFWhitespace(c) || IsPDFDelimiter(c) || c == '}'; }

// The position after a literal string starting at p (nested parentheses, escapes).
size_t SkipLiteralString(std::string_view s, size_t p) {
  int64_t level = 0;
  for (; p < s.size(); ++p) {
    if (s[p] == '\\') {
      ++p;
    } else if (s[p] == '(') {
      ++level;
    } else if (s[p] == ')' && --level == 0) {
      return p + 1;
    }
  }
  return s.size();
}

// The position after the data of an inline image whose ID operator ends at p: after the EI
// that stands alone between white space (8.9.7).
size_t SkipInlineImage(std::string_view s, size_t p) {
  for (size_t q = p + 1; q + 1 < s.size(); ++q)
    if (s[q] == 'E' && s[q + 1] == 'I' && IsPDFWhitespace(static_cast<unsigned char>(s[q - 1])) &&
        (q + 2 == s.size() || EndsToken(static_cast<unsigned char>(s[q + 2]))))
      return q + 2;
  return s.size();
}

}  // namespace

bool tessoran::LeavesGraphicsState(std::string_view s) {
  int64_t depth = 0;
  size_t p = 0;
  while (p < s.size()) {
    const auto c = static_cast<unsigned char>(s[p]);
    if (IsPDFWhitespace(c)) {
      ++p;
    } else if (c == '%') {
      while (p < s.size() && s[p] != '\n' && s[p] != '\r') ++p;
    } else if (c == '(') {
      p = SkipLiteralString(s, p);
    } else if (c == '<' && p + 1 < s.size() && s[p + 1] == '<') {
      p += 2;
    } else if (c == '<') {
      const size_t end = s.find('>', p);
      p = end == std::string_view::npos ? s.size() : end + 1;
    } else if (c == '/') {
      for (++p; p < s.size() && !EndsToken(static_cast<unsigned char>(s[p]));) ++p;
    } else if (EndsToken(c)) {
      ++p;  // << >> [ ] { } and a stray ) or >
    } else {
      const size_t start = p;
      while (p < s.size() && !EndsToken(static_cast<unsigned char>(s[p]))) ++p;
      const std::string_view word = s.substr(start, p - start);
      if (word == "q") {
        ++depth;
      } else if (word == "Q") {
        if (depth > 0) --depth;
      } else if (word == "ID") {
        p = SkipInlineImage(s, p);
      } else if (depth == 0 && IsStateOperator(word)) {
        return true;
      }
    }
  }
  return depth != 0;
}
