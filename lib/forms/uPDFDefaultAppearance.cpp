#include "uPDFDefaultAppearance.h"

#include "uPDFParser.h"

using namespace tessoran;

namespace pdfda {

namespace {

constexpr size_t kNone = std::string_view::npos;

std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The text before the first occurrence of op, trimmed; false when op does not occur.
bool TrimmedBefore(std::string_view da, std::string_view op, std::string_view& before) {
  const size_t p = da.find(op);
  if (p == kNone) return false;
  before = TrimSpaces(da.substr(0, p));
  return true;
}

// Takes count tokens off the end of rest, one at a time: the text after the last space, which
// goes with that space, or the whole rest when no space is left. Returns the last one taken.
std::string_view TakeFromEnd(std::string_view rest, int count) {
  std::string_view token;
  for (int i = 0; i < count; ++i) {
    const size_t sp = rest.rfind(' ');
    if (sp == kNone) {
      token = rest;
      rest = {};
    } else {
      token = rest.substr(sp + 1);
      rest = rest.substr(0, sp);
    }
  }
  return token;
}

double TokenBefore(std::string_view da, std::string_view op, int count) {
  std::string_view before;
  TrimmedBefore(da, op, before);
  return TextToReal(TakeFromEnd(before, count));
}

bool Contains(std::string_view da, std::string_view what) { return da.find(what) != kNone; }

}  // namespace

TBytes FontResource(std::string_view da) {
  std::string_view s;
  if (!TrimmedBefore(da, "Tf", s)) return {};
  const size_t sp = s.rfind(' ');
  if (sp == kNone) return {};
  s = TrimSpaces(s.substr(0, sp));
  const size_t slash = s.rfind('/');
  if (slash == kNone) return {};
  return TBytes(s.substr(slash + 1));
}

double FontSize(std::string_view da) {
  std::string_view s;
  if (!TrimmedBefore(da, "Tf", s)) return 0;
  const size_t sp = s.rfind(' ');
  if (sp == kNone) return 0;
  return TextToReal(TrimSpaces(s.substr(sp + 1)));
}

double ColorComponent(std::string_view da, int n) {
  if (n < 1) return 0;
  if (Contains(da, "rg")) return n > 3 ? 0 : TokenBefore(da, "rg", 4 - n);
  if (Contains(da, "k")) return n > 4 ? 0 : TokenBefore(da, "k", 5 - n);
  if (Contains(da, "g")) return TokenBefore(da, "g", 1);
  if (Contains(da, "scn")) return TokenBefore(da, "scn", 1);
  return 0;
}

TBytes ColorSpace(std::string_view da) {
  TBytes space;
  if (Contains(da, " rg")) space = "DeviceRGB";
  if (Contains(da, " k")) space = "DeviceCMYK";
  if (Contains(da, " scn")) {
    // The colour-space token ending at the first " cs", with the space before it.
    std::string_view token;
    const size_t cs = da.find(" cs");
    if (cs != kNone) {
      token = da.substr(0, cs);
      const size_t sp = token.rfind(' ');
      if (sp != kNone) token = token.substr(sp);
    }
    space = "Separation:" + TBytes(token);
  }
  if (Contains(da, " g")) space = "DeviceGray";
  return space;
}

// The rewriting steps count 1-based positions as the appearance writer's rules do; At(i) is
// the character at position i.

namespace {

struct TPositions {
  std::string_view Text;
  char At(size_t i) const { return Text[i - 1]; }
  // Moves down from i over spaces; the last non-space at or below i, 0 when none.
  size_t LastNonSpace(size_t i) const {
    while (i > 0 && At(i) == ' ') --i;
    return i;
  }
  // The nearest space below i, 0 when none.
  size_t SpaceBelow(size_t i) const {
    while (i > 1) {
      --i;
      if (At(i) == ' ') return i;
    }
    return 0;
  }
};

}  // namespace

bool ReplaceSizeToken(TBytes& da, std::string_view sizeText) {
  const size_t tf = da.find("Tf");
  if (tf == kNone) return false;
  const TPositions pos{da};
  const size_t e = pos.LastNonSpace(tf);  // tf is the 1-based position before "Tf"
  if (e == 0) return true;
  const size_t s = pos.SpaceBelow(e);
  if (s == 0) return true;
  da.replace(s, e - s, sizeText);
  return true;
}

bool ReplaceFontToken(TBytes& da, std::string_view name) {
  const size_t tf = da.find("Tf");
  if (tf == kNone) return false;
  const TPositions pos{da};
  const size_t e1 = pos.LastNonSpace(tf);
  if (e1 == 0) return false;
  const size_t s1 = pos.SpaceBelow(e1);
  if (s1 == 0) return false;
  const size_t e2 = pos.LastNonSpace(s1 - 1);
  if (e2 == 0) return false;
  size_t s2 = e2;
  while (s2 > 1 && pos.At(s2) != ' ') --s2;
  TBytes token(1, '/');
  token.append(name);
  if (s2 == 1)
    da.replace(0, e2, token);
  else
    da.replace(s2, e2 - s2, token);
  return true;
}

void RemoveColor(TBytes& da) {
  size_t p = da.find(" rg");
  size_t length = 3;
  if (p == kNone) {
    length = 2;
    p = da.find(" k");
    if (p == kNone) p = da.find(" g");
  }
  if (p == kNone) return;
  const TPositions pos{da};
  size_t q = p + 1;  // 1-based position of the operator's space
  while (q > 0) {
    const char c = pos.At(q);
    if (!((c >= '0' && c <= '9') || c == '.' || c == ' ')) break;
    --q;
  }
  // Keeps positions 1..q, then a space, then everything after the operator and the character
  // that follows it (from 1-based position p + 1 + length + 1 on).
  const size_t from = p + 1 + length;
  da = da.substr(0, q) + " " + (from < da.size() ? da.substr(from) : TBytes());
}

}  // namespace pdfda
