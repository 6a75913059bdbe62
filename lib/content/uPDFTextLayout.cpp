#include "uPDFTextLayout.h"

#include <algorithm>

namespace {
// A word wider than the line is cut at its longest prefix that fits. When some byte makes a
// line narrower (negative character spacing beyond its glyph's width) prefix widths do not
// grow with the prefix, and prefixes are tried from the longest down; only this many, so
// that a hostile word cannot make wrapping quadratic.
constexpr size_t kMaxSplitCandidates = 256;
// Words up to this length are measured in one piece, longer ones byte by byte up to the first
// byte that overflows the line.
constexpr size_t kWholeWordLength = 64;
}  // namespace

TPDFTextRun TPDFTextMeasure::ByteRun(unsigned char b) const {
  return {Widths_.GlyphWidth(b), 1, b == ' ' ? 1 : 0};
}

TPDFTextRun TPDFTextMeasure::CharRun(std::string_view ch) const {
  if (!Widths_.Utf8Text()) return ByteRun(static_cast<unsigned char>(ch[0]));
  return {Widths_.CharUnits(ch), 1, ch == " " ? 1 : 0};
}

namespace {
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

size_t TPDFTextMeasure::CharLength(std::string_view text, size_t pos) const {
  size_t end = pos + 1;
  if (Widths_.Utf8Text())
    while (end < text.size() && IsContinuation(text[end])) ++end;
  return end - pos;
}

size_t TPDFTextMeasure::PreviousChar(std::string_view text, size_t pos) const {
  size_t start = pos - 1;
  if (Widths_.Utf8Text())
    while (start > 0 && IsContinuation(text[start])) --start;
  return start;
}

TPDFTextRun TPDFTextMeasure::Run(std::string_view text) const {
  TPDFTextRun run;
  run.GlyphUnits = Widths_.TextUnits(text);
  run.Spaces = std::count(text.begin(), text.end(), ' ');
  // Character spacing applies to each character (each glyph code of a shaped font).
  run.Bytes = Widths_.Utf8Text() ? std::count_if(text.begin(), text.end(), [](char c) { return !IsContinuation(c); })
                                 : static_cast<int64_t>(text.size());
  return run;
}

double TPDFTextMeasure::Width(const TPDFTextRun& run) const {
  return (static_cast<double>(run.GlyphUnits) * Spacing_.Size / 1000 + static_cast<double>(run.Bytes) * Spacing_.CharSpacing +
          static_cast<double>(run.Spaces) * Spacing_.WordSpacing) *
         Spacing_.Scaling / 100;
}

double TPDFTextMeasure::LineWidth(const TPDFTextRun& run) const {
  return Width(run) - Spacing_.Scaling / 100 * Spacing_.CharSpacing;
}

bool TPDFTextMeasure::Monotone() const {
  if (!(Spacing_.Scaling >= 0) || !(Spacing_.Size >= 0)) return false;
  // Shaped glyphs have no negative advances.
  if (Widths_.Utf8Text()) return Spacing_.CharSpacing >= 0;
  for (int b = 0; b < 256; ++b)
    if (!(Widths_.GlyphWidth(static_cast<unsigned char>(b)) * Spacing_.Size / 1000 + Spacing_.CharSpacing >= 0))
      return false;
  return true;
}

int32_t WordCountOf(std::string_view line) {
  return static_cast<int32_t>(std::count(line.begin(), line.end(), ' ')) + 1;
}

std::vector<TPDFWrappedLine> WrapText(std::string_view text, std::string_view breakText, double width,
                                      const TPDFTextMeasure& measure) {
  std::vector<TPDFWrappedLine> lines;
  std::string current;
  TPDFTextRun currentRun;
  const TPDFTextRun spaceRun = measure.ByteRun(' ');
  // With prefix widths that only grow, a candidate is measured byte by byte and given up at
  // the first byte that overflows, so every byte of the text is measured a bounded number of
  // times however long its words are.
  const bool monotone = measure.Monotone();
  auto fits = [&](const TPDFTextRun& run) { return measure.LineWidth(run) <= width; };
  // Adds the token's characters to candidate up to the first that overflows; the bytes that fit.
  auto fittingPrefixOf = [&](std::string_view token, TPDFTextRun& candidate) {
    size_t fitting = 0;
    while (fitting < token.size()) {
      const size_t len = measure.CharLength(token, fitting);
      candidate += measure.CharRun(token.substr(fitting, len));
      if (!fits(candidate)) break;
      fitting += len;
    }
    return fitting;
  };
  auto finish = [&](bool paragraphEnd) {
    lines.push_back({current, WordCountOf(current), paragraphEnd});
    current.clear();
    currentRun = {};
  };

  const size_t n = text.size();
  constexpr size_t npos = std::string_view::npos;
  size_t pos = 0;
  // Next break text and next space at or after pos, found once and reused while ahead.
  size_t nextBreak = breakText.empty() ? npos : text.find(breakText);
  size_t nextSpace = text.find(' ');
  // The run of the last token measured whole (non-monotone widths), for its remainders.
  size_t cachedStart = npos, cachedEnd = npos;
  TPDFTextRun cachedRun;
  while (pos < n) {
    if (nextBreak != npos && nextBreak < pos) nextBreak = text.find(breakText, pos);
    if (nextBreak == pos) {
      pos += breakText.size();
      finish(true);
      continue;
    }
    while (pos < n && text[pos] == ' ' && pos != nextBreak) ++pos;
    if (nextBreak != npos && nextBreak < pos) nextBreak = text.find(breakText, pos);
    if (nextSpace != npos && nextSpace < pos) nextSpace = text.find(' ', pos);
    const size_t start = pos;
    const size_t end = std::min({nextSpace, nextBreak, n});
    std::string_view token = text.substr(start, end - start);
    pos = end;
    // Spaces before a break or at the end give no token: lines carry no trailing spaces.
    if (token.empty()) continue;

    TPDFTextRun candidate = currentRun;
    if (!current.empty()) candidate += spaceRun;
    bool tokenFits;
    size_t fittingPrefix = 0;  // monotone: bytes of the token that fit after the line
    if (monotone && token.size() <= kWholeWordLength) {
      TPDFTextRun whole = candidate;
      whole += measure.Run(token);
      tokenFits = fits(whole);
      if (tokenFits) candidate = whole;
      if (!tokenFits && current.empty()) fittingPrefix = fittingPrefixOf(token, candidate);
    } else if (monotone) {
      fittingPrefix = fittingPrefixOf(token, candidate);
      tokenFits = fittingPrefix == token.size();
    } else {
      if (cachedEnd == end && cachedStart != npos && cachedStart <= start) {
        cachedRun -= measure.Run(text.substr(cachedStart, start - cachedStart));
      } else {
        cachedRun = measure.Run(token);
        cachedEnd = end;
      }
      cachedStart = start;
      candidate += cachedRun;
      tokenFits = fits(candidate);
    }
    if (tokenFits) {
      if (!current.empty()) current.push_back(' ');
      current.append(token);
      currentRun = candidate;
      continue;
    }
    if (!current.empty()) {
      finish(false);
      pos = start;
      continue;
    }
    // A word wider than the line on its own: keep its longest prefix that fits (one character
    // at least) and put the rest back in front of the remaining text.
    const size_t firstChar = measure.CharLength(token, 0);
    size_t keep;
    if (monotone) {
      keep = std::max(fittingPrefix, firstChar);
    } else {
      size_t len = std::min(token.size(), kMaxSplitCandidates);
      if (len < token.size()) len = measure.PreviousChar(token, len + 1);  // not inside a character
      len = std::max(len, firstChar);
      TPDFTextRun run = measure.Run(token.substr(0, len));
      while (len > firstChar && !fits(run)) {
        const size_t start = measure.PreviousChar(token, len);
        run -= measure.CharRun(token.substr(start, len - start));
        len = start;
      }
      keep = len;
    }
    current.assign(token.substr(0, keep));
    finish(false);
    pos = start + keep;
  }
  if (!current.empty()) finish(false);
  return lines;
}
