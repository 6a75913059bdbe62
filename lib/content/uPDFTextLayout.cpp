#include "uPDFTextLayout.h"

#include <algorithm>

using namespace tessoran;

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

int32_t tessoran::WordCountOf(std::string_view line) {
  return static_cast<int32_t>(std::count(line.begin(), line.end(), ' ')) + 1;
}

namespace {

// One wrapping run over a text: the finished lines, the line being filled and its measured run.
// A token (a word, or the rest of one) is measured by one of three strategies: with prefix
// widths that only grow, a short token in one piece (MeasureWhole) and a long one byte by byte
// up to the first byte that overflows (MeasureByChar), so every byte of the text is measured a
// bounded number of times however long its words are; otherwise in one piece, reusing the run
// of the token it is the remainder of (MeasureRemainder).
class TLineWrapper {
 public:
  TLineWrapper(std::string_view text, std::string_view breakText, double width, const TPDFTextMeasure& measure)
      : Text_(text),
        Break_(breakText),
        Width_(width),
        Measure_(measure),
        SpaceRun_(measure.ByteRun(' ')),
        Monotone_(measure.Monotone()) {}

  std::vector<TPDFWrappedLine> Run();

 private:
  static constexpr size_t npos = std::string_view::npos;
  // Whether the token fits after the line, and for monotone widths the bytes of it that do.
  struct TFit {
    bool Fits = false;
    size_t Prefix = 0;
  };

  bool FitsLine(const TPDFTextRun& run) const { return Measure_.LineWidth(run) <= Width_; }
  // Adds the token's characters to candidate up to the first that overflows; the bytes that fit.
  size_t FittingPrefixOf(std::string_view token, TPDFTextRun& candidate) const;
  TFit MeasureWhole(std::string_view token, TPDFTextRun& candidate) const;
  TFit MeasureByChar(std::string_view token, TPDFTextRun& candidate) const;
  TFit MeasureRemainder(size_t start, size_t end, TPDFTextRun& candidate);
  // The bytes of a word wider than the line on its own that stay on the line: its longest
  // prefix that fits, one character at least.
  size_t KeptPrefix(std::string_view token, const TFit& fit) const;
  void Finish(bool paragraphEnd);

  std::string_view Text_;
  std::string_view Break_;
  double Width_;
  const TPDFTextMeasure& Measure_;
  const TPDFTextRun SpaceRun_;
  const bool Monotone_;
  std::vector<TPDFWrappedLine> Lines_;
  std::string Current_;
  TPDFTextRun CurrentRun_;
  // The run of the last token measured whole (non-monotone widths), for its remainders.
  size_t CachedStart_ = npos, CachedEnd_ = npos;
  TPDFTextRun CachedRun_;
};

size_t TLineWrapper::FittingPrefixOf(std::string_view token, TPDFTextRun& candidate) const {
  size_t fitting = 0;
  while (fitting < token.size()) {
    const size_t len = Measure_.CharLength(token, fitting);
    candidate += Measure_.CharRun(token.substr(fitting, len));
    if (!FitsLine(candidate)) break;
    fitting += len;
  }
  return fitting;
}

TLineWrapper::TFit TLineWrapper::MeasureWhole(std::string_view token, TPDFTextRun& candidate) const {
  TFit fit;
  TPDFTextRun whole = candidate;
  whole += Measure_.Run(token);
  fit.Fits = FitsLine(whole);
  if (fit.Fits) candidate = whole;
  if (!fit.Fits && Current_.empty()) fit.Prefix = FittingPrefixOf(token, candidate);
  return fit;
}

TLineWrapper::TFit TLineWrapper::MeasureByChar(std::string_view token, TPDFTextRun& candidate) const {
  TFit fit;
  fit.Prefix = FittingPrefixOf(token, candidate);
  fit.Fits = fit.Prefix == token.size();
  return fit;
}

TLineWrapper::TFit TLineWrapper::MeasureRemainder(size_t start, size_t end, TPDFTextRun& candidate) {
  if (CachedEnd_ == end && CachedStart_ != npos && CachedStart_ <= start) {
    CachedRun_ -= Measure_.Run(Text_.substr(CachedStart_, start - CachedStart_));
  } else {
    CachedRun_ = Measure_.Run(Text_.substr(start, end - start));
    CachedEnd_ = end;
  }
  CachedStart_ = start;
  candidate += CachedRun_;
  return {FitsLine(candidate), 0};
}

size_t TLineWrapper::KeptPrefix(std::string_view token, const TFit& fit) const {
  const size_t firstChar = Measure_.CharLength(token, 0);
  if (Monotone_) return std::max(fit.Prefix, firstChar);
  size_t len = std::min(token.size(), kMaxSplitCandidates);
  if (len < token.size()) len = Measure_.PreviousChar(token, len + 1);  // not inside a character
  len = std::max(len, firstChar);
  TPDFTextRun run = Measure_.Run(token.substr(0, len));
  while (len > firstChar && !FitsLine(run)) {
    const size_t start = Measure_.PreviousChar(token, len);
    run -= Measure_.CharRun(token.substr(start, len - start));
    len = start;
  }
  return len;
}

void TLineWrapper::Finish(bool paragraphEnd) {
  Lines_.push_back({Current_, WordCountOf(Current_), paragraphEnd});
  Current_.clear();
  CurrentRun_ = {};
}

std::vector<TPDFWrappedLine> TLineWrapper::Run() {
  const size_t n = Text_.size();
  size_t pos = 0;
  // Next break text and next space at or after pos, found once and reused while ahead.
  size_t nextBreak = Break_.empty() ? npos : Text_.find(Break_);
  size_t nextSpace = Text_.find(' ');
  while (pos < n) {
    if (nextBreak != npos && nextBreak < pos) nextBreak = Text_.find(Break_, pos);
    if (nextBreak == pos) {
      pos += Break_.size();
      Finish(true);
      continue;
    }
    while (pos < n && Text_[pos] == ' ' && pos != nextBreak) ++pos;
    if (nextBreak != npos && nextBreak < pos) nextBreak = Text_.find(Break_, pos);
    if (nextSpace != npos && nextSpace < pos) nextSpace = Text_.find(' ', pos);
    const size_t start = pos;
    const size_t end = std::min({nextSpace, nextBreak, n});
    std::string_view token = Text_.substr(start, end - start);
    pos = end;
    // Spaces before a break or at the end give no token: lines carry no trailing spaces.
    if (token.empty()) continue;

    TPDFTextRun candidate = CurrentRun_;
    if (!Current_.empty()) candidate += SpaceRun_;
    const TFit fit = !Monotone_                         ? MeasureRemainder(start, end, candidate)
                     : token.size() <= kWholeWordLength ? MeasureWhole(token, candidate)
                                                        : MeasureByChar(token, candidate);
    if (fit.Fits) {
      if (!Current_.empty()) Current_.push_back(' ');
      Current_.append(token);
      CurrentRun_ = candidate;
      continue;
    }
    if (!Current_.empty()) {
      Finish(false);
      pos = start;
      continue;
    }
    // A word wider than the line on its own: keep its longest prefix that fits and put the
    // rest back in front of the remaining text.
    const size_t keep = KeptPrefix(token, fit);
    Current_.assign(token.substr(0, keep));
    Finish(false);
    pos = start + keep;
  }
  if (!Current_.empty()) Finish(false);
  return std::move(Lines_);
}

}  // namespace

std::vector<TPDFWrappedLine> tessoran::WrapText(std::string_view text, std::string_view breakText, double width,
                                                const TPDFTextMeasure& measure) {
  return TLineWrapper(text, breakText, width, measure).Run();
}
