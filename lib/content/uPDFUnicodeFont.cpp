#include "uPDFUnicodeFont.h"

#include <fribidi.h>

#include <algorithm>
#include <cmath>

#include "uPDFUnicodeText.h"

using namespace tessoran;

namespace {

// Positions closer than this (thousandths of the text size) to where they should be need no
// adjustment in the TJ array.
constexpr double kNegligibleShift = 0.5;

std::u32string Characters(std::string_view text) {
  std::u32string chars;
  if (!DecodeUtf8(text, chars)) {
    // Not UTF-8 after all: each byte as itself, so that nothing is lost silently.
    chars.clear();
    for (unsigned char b : text) chars.push_back(b);
  }
  return chars;
}

std::string HexCode(uint32_t code) {
  static const char* const kDigits = "0123456789ABCDEF";
  std::string out(4, '0');
  for (int i = 3; i >= 0; --i, code >>= 4) out[static_cast<size_t>(i)] = kDigits[code & 15];
  return out;
}

// Builds the items of one TJ array: hexadecimal strings of codes and, between them, the shifts
// that move each glyph to its shaped position.
class TItems {
 public:
  void Shift(double thousandths) {
    const double n = std::round(thousandths);
    if (std::fabs(thousandths) < kNegligibleShift) return;
    CloseString();
    if (!Items_.empty()) Items_.push_back(' ');
    Items_.append(std::to_string(static_cast<long long>(n)));
    Pen_ -= n;
  }
  void Code(uint32_t code, double width) {
    if (!InString_) {
      Items_ += Items_.empty() ? "<" : " <";
      InString_ = true;
    }
    Items_ += HexCode(code);
    Pen_ += width;
  }
  double Pen() const { return Pen_; }
  bool Empty() const { return Items_.empty(); }
  std::string Take() {
    CloseString();
    std::string out = std::move(Items_);
    Items_.clear();
    return out;
  }

 private:
  void CloseString() {
    if (InString_) Items_ += ">";
    InString_ = false;
  }
  std::string Items_;
  bool InString_ = false;
  double Pen_ = 0;
};

}  // namespace

TPDFUnicodeFont::TPDFUnicodeFont(std::vector<TPDFEmbeddedFont*> faces)
    : Faces_(std::move(faces)), Font_(Faces_.front()->Resource().Pool, Faces_.front()->Resource().ResourceName) {
  const TPDFFont& first = Faces_.front()->Resource();
  Font_.Kind = first.Kind;
  Font_.BaseFont = first.BaseFont;
  Font_.FontObjNum = first.FontObjNum;
  Font_.FontObjGen = first.FontObjGen;
  Font_.Ascent = first.Ascent;
  Font_.Descent = first.Descent;
  Font_.BoxLeft = first.BoxLeft;
  Font_.BoxBottom = first.BoxBottom;
  Font_.BoxRight = first.BoxRight;
  Font_.BoxTop = first.BoxTop;
  Font_.Shaper = this;
}

bool TPDFUnicodeFont::NeedsNoGlyph(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0xAD || cp == 0x34F || (cp >= 0x200B && cp <= 0x200F) ||
         (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x206F) || (cp >= 0xFE00 && cp <= 0xFE0F) ||
         cp == 0xFEFF || (cp >= 0xE0000 && cp <= 0xE0FFF);
}

bool TPDFUnicodeFont::CanShow(char32_t cp) const {
  if (NeedsNoGlyph(cp)) return true;
  return std::any_of(Faces_.begin(), Faces_.end(), [cp](const TPDFEmbeddedFont* f) { return f->File().HasGlyph(cp); });
}

size_t TPDFUnicodeFont::FaceFor(char32_t cp, size_t previous) const {
  if (NeedsNoGlyph(cp) || Faces_[previous]->File().HasGlyph(cp)) return previous;
  for (size_t i = 0; i < Faces_.size(); ++i)
    if (Faces_[i]->File().HasGlyph(cp)) return i;
  return previous;
}

std::vector<TPDFUnicodeFont::TRun> TPDFUnicodeFont::VisualRuns(const std::u32string& text) const {
  std::vector<TRun> runs;
  const auto n = static_cast<FriBidiStrIndex>(text.size());
  if (n == 0) return runs;
  const auto* chars = reinterpret_cast<const FriBidiChar*>(text.data());
  std::vector<FriBidiCharType> types(text.size());
  std::vector<FriBidiBracketType> brackets(text.size());
  std::vector<FriBidiLevel> levels(text.size(), 0);
  std::vector<FriBidiStrIndex> map(text.size());
  for (FriBidiStrIndex i = 0; i < n; ++i) map[static_cast<size_t>(i)] = i;
  fribidi_get_bidi_types(chars, n, types.data());
  fribidi_get_bracket_types(chars, n, types.data(), brackets.data());
  FriBidiParType base = FRIBIDI_PAR_ON;
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, levels.data()) == 0 ||
      fribidi_reorder_line(0, types.data(), n, 0, base, levels.data(), nullptr, map.data()) == 0) {
    // Left to right as typed when the algorithm cannot run.
    std::fill(levels.begin(), levels.end(), 0);
    for (FriBidiStrIndex i = 0; i < n; ++i) map[static_cast<size_t>(i)] = i;
  }
  std::vector<size_t> faces(text.size());
  size_t face = FaceFor(text[0], 0);
  for (size_t i = 0; i < text.size(); ++i) faces[i] = face = FaceFor(text[i], face);

  // Visual positions whose characters follow each other in the run's own direction, with one
  // level and one face, form a run.
  size_t v = 0;
  while (v < text.size()) {
    const auto first = static_cast<size_t>(map[v]);
    const FriBidiLevel level = levels[first];
    const bool rtl = (level & 1) != 0;
    size_t last = first;
    size_t w = v + 1;
    while (w < text.size()) {
      const auto next = static_cast<size_t>(map[w]);
      const bool follows = rtl ? next + 1 == last : next == last + 1;
      if (!follows || levels[next] != level || faces[next] != faces[first]) break;
      last = next;
      ++w;
    }
    runs.push_back({std::min(first, last), (rtl ? first - last : last - first) + 1, faces[first], rtl});
    v = w;
  }
  return runs;
}

double TPDFUnicodeFont::LineUnits(std::string_view text) const {
  const std::u32string chars = Characters(text);
  double width = 0;
  for (const TRun& run : VisualRuns(chars))
    for (const TPDFShapedGlyph& g : Faces_[run.Face]->File().Shape(chars, run.Start, run.Length, run.RightToLeft))
      width += g.Advance;
  return width;
}

double TPDFUnicodeFont::CharacterUnits(std::string_view ch) const {
  const std::u32string chars = Characters(ch);
  if (chars.empty() || NeedsNoGlyph(chars[0])) return 0;
  const TPDFFontFile& file = Faces_[FaceFor(chars[0], 0)]->File();
  return file.Advance(file.GlyphFor(chars[0]));
}

std::vector<TPDFShownRun> TPDFUnicodeFont::ShowLine(std::string_view text) {
  const std::u32string chars = Characters(text);
  std::vector<TPDFShownRun> shown;
  for (const TRun& run : VisualRuns(chars)) {
    TPDFEmbeddedFont& face = *Faces_[run.Face];
    const std::vector<TPDFShapedGlyph> glyphs = face.File().Shape(chars, run.Start, run.Length, run.RightToLeft);
    // Cluster starts in logical order: a cluster's text runs to the next start.
    std::vector<uint32_t> starts;
    for (const TPDFShapedGlyph& g : glyphs) starts.push_back(g.Cluster);
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    std::vector<bool> named(starts.size(), false);

    TItems items;
    double shaped = 0;  // where shaping puts the pen
    double rise = 0;
    // Pieces in one face at one rise make one TJ array, also across runs.
    auto finish = [&] {
      if (items.Empty()) return;
      std::string more = items.Take();
      if (!shown.empty() && shown.back().Face == &face.Resource() && shown.back().Rise == rise) {
        std::string& joined = shown.back().Items;
        // Two strings in a row are one string.
        if (joined.back() == '>' && more.front() == '<')
          joined.pop_back(), joined += more.substr(1);
        else
          joined += " " + more;
      } else
        shown.push_back({&face.Resource(), rise, std::move(more)});
    };
    for (const TPDFShapedGlyph& g : glyphs) {
      const size_t slot = static_cast<size_t>(std::lower_bound(starts.begin(), starts.end(), g.Cluster) - starts.begin());
      std::u32string_view clusterText;
      if (!named[slot]) {
        // The cluster's first glyph carries its text; further glyphs of it carry none.
        named[slot] = true;
        const size_t end = slot + 1 < starts.size() ? starts[slot + 1] : run.Length;
        clusterText = std::u32string_view(chars).substr(run.Start + g.Cluster, end - g.Cluster);
      }
      if (g.OffsetY != rise) {
        items.Shift(items.Pen() - shaped);
        finish();
        rise = g.OffsetY;
      }
      const uint32_t code = face.CodeFor(g.Glyph, clusterText);
      items.Shift(items.Pen() - (shaped + g.OffsetX));
      items.Code(code, face.CodeWidth(code));
      shaped += g.Advance;
    }
    items.Shift(items.Pen() - shaped);
    finish();
  }
  return shown;
}
