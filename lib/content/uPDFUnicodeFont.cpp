#include "uPDFUnicodeFont.h"

#include <fribidi.h>

#include <algorithm>
#include <charconv>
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

// Builds the items of one TJ array: hexadecimal strings of codes and, between them, the shifts
// that move each glyph to its shaped position.
class TItems {
 public:
  void Shift(double thousandths) {
    if (std::fabs(thousandths) < kNegligibleShift) return;
    const double n = std::round(thousandths);
    CloseString();
    char* out = Room(kMaxNumber + 1);
    if (Length_ > 0) *out++ = ' ';
    out = std::to_chars(out, out + kMaxNumber, static_cast<long long>(n)).ptr;
    Length_ = static_cast<size_t>(out - Items_.data());
    Pen_ -= n;
  }
  void Code(uint32_t code, double width) {
    static const char* const kDigits = "0123456789ABCDEF";
    char* out = Room(6);
    if (!InString_) {
      if (Length_ > 0) *out++ = ' ';
      *out++ = '<';
      InString_ = true;
    }
    for (int shift = 12; shift >= 0; shift -= 4) *out++ = kDigits[(code >> shift) & 15];
    Length_ = static_cast<size_t>(out - Items_.data());
    Pen_ += width;
  }
  double Pen() const { return Pen_; }
  bool Empty() const { return Length_ == 0; }
  std::string Take() {
    CloseString();
    Items_.resize(Length_);
    std::string out = std::move(Items_);
    Items_.clear();
    Length_ = 0;
    return out;
  }

 private:
  static constexpr size_t kMaxNumber = 24;
  // Where n more characters may be written.
  char* Room(size_t n) {
    if (Length_ + n > Items_.size()) Items_.resize(std::max<size_t>(2 * Items_.size(), Length_ + n + 64));
    return Items_.data() + Length_;
  }
  void CloseString() {
    if (InString_) *Room(1) = '>', ++Length_;
    InString_ = false;
  }
  std::string Items_;  // the first Length_ characters are written
  size_t Length_ = 0;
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
  if (cp >= 0x20 && cp < 0x7F) return false;
  return cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0xAD || cp == 0x34F || (cp >= 0x200B && cp <= 0x200F) ||
         (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x206F) || (cp >= 0xFE00 && cp <= 0xFE0F) ||
         cp == 0xFEFF || (cp >= 0xE0000 && cp <= 0xE0FFF);
}

bool TPDFUnicodeFont::CanShow(char32_t cp) const {
  if (NeedsNoGlyph(cp)) return true;
  if (Faces_.size() == 1) return Faces_.front()->File().HasGlyph(cp);
  return std::any_of(Faces_.begin(), Faces_.end(), [cp](const TPDFEmbeddedFont* f) { return f->File().HasGlyph(cp); });
}

size_t TPDFUnicodeFont::FaceFor(char32_t cp, size_t previous) const {
  if (Faces_.size() == 1) return 0;
  if (NeedsNoGlyph(cp) || Faces_[previous]->File().HasGlyph(cp)) return previous;
  for (size_t i = 0; i < Faces_.size(); ++i)
    if (Faces_[i]->File().HasGlyph(cp)) return i;
  return previous;
}

namespace {

// Without right-to-left letters, Arabic digits or marks of direction, every character of a line
// resolves to level 0 in typed order: the algorithm would change nothing.
bool MayReorder(const std::u32string& text) {
  return std::any_of(text.begin(), text.end(), [](char32_t cp) {
    if (cp < 0x590) return false;  // no such character before Hebrew
    const FriBidiCharType type = fribidi_get_bidi_type(cp);
    return FRIBIDI_IS_RTL(type) || type == FRIBIDI_TYPE_AN || FRIBIDI_IS_EXPLICIT(type) || FRIBIDI_IS_ISOLATE(type);
  });
}

}  // namespace

std::vector<TPDFUnicodeFont::TRun> TPDFUnicodeFont::VisualRuns(const std::u32string& text) const {
  std::vector<TRun> runs;
  const auto n = static_cast<FriBidiStrIndex>(text.size());
  if (n == 0) return runs;
  const bool reorder = MayReorder(text);
  // One face, one direction: the line is one run.
  if (Faces_.size() == 1 && !reorder) {
    runs.push_back({0, text.size(), 0, false});
    return runs;
  }
  std::vector<FriBidiLevel> levels(text.size(), 0);
  std::vector<FriBidiStrIndex> map(text.size());
  for (FriBidiStrIndex i = 0; i < n; ++i) map[static_cast<size_t>(i)] = i;
  if (reorder) {
    const auto* chars = reinterpret_cast<const FriBidiChar*>(text.data());
    std::vector<FriBidiCharType> types(text.size());
    std::vector<FriBidiBracketType> brackets(text.size());
    fribidi_get_bidi_types(chars, n, types.data());
    fribidi_get_bracket_types(chars, n, types.data(), brackets.data());
    FriBidiParType base = FRIBIDI_PAR_ON;
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, levels.data()) == 0 ||
        fribidi_reorder_line(0, types.data(), n, 0, base, levels.data(), nullptr, map.data()) == 0) {
      // Left to right as typed when the algorithm cannot run.
      std::fill(levels.begin(), levels.end(), 0);
      for (FriBidiStrIndex i = 0; i < n; ++i) map[static_cast<size_t>(i)] = i;
    }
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

const TPDFUnicodeFont::TShapedLine& TPDFUnicodeFont::Shaped(std::string_view text) const {
  // A line is usually shown and then measured: shape it once.
  if (Last_ && Last_->Text == text) return *Last_;
  if (!Last_) Last_ = std::make_unique<TShapedLine>();
  TShapedLine& line = *Last_;
  line.Text.clear();  // unusable until complete
  line.Chars = Characters(text);
  line.Runs = VisualRuns(line.Chars);
  line.Glyphs.clear();
  for (const TRun& run : line.Runs)
    line.Glyphs.push_back(Faces_[run.Face]->File().Shape(line.Chars, run.Start, run.Length, run.RightToLeft));
  line.Text = text;
  return line;
}

double TPDFUnicodeFont::LineUnits(std::string_view text) const {
  double width = 0;
  for (const std::vector<TPDFShapedGlyph>& glyphs : Shaped(text).Glyphs)
    for (const TPDFShapedGlyph& g : glyphs) width += g.Advance;
  return width;
}

double TPDFUnicodeFont::CharacterUnits(std::string_view ch) const {
  const std::u32string chars = Characters(ch);
  if (chars.empty() || NeedsNoGlyph(chars[0])) return 0;
  const TPDFFontFile& file = Faces_[FaceFor(chars[0], 0)]->File();
  return file.Advance(file.GlyphFor(chars[0]));
}

std::vector<TPDFShownRun> TPDFUnicodeFont::ShowLine(std::string_view text) {
  const TShapedLine& line = Shaped(text);
  const std::u32string& chars = line.Chars;
  std::vector<TPDFShownRun> shown;
  for (size_t r = 0; r < line.Runs.size(); ++r) {
    const TRun& run = line.Runs[r];
    TPDFEmbeddedFont& face = *Faces_[run.Face];
    const std::vector<TPDFShapedGlyph>& glyphs = line.Glyphs[r];
    // A cluster's text runs to the next cluster start in logical order (clusters index the run).
    std::vector<uint32_t> clusterEnd(run.Length + 1, 0);  // nonzero at cluster starts
    for (const TPDFShapedGlyph& g : glyphs)
      if (g.Cluster < run.Length) clusterEnd[g.Cluster] = 1;
    for (size_t c = run.Length, next = run.Length; c-- > 0;)
      if (clusterEnd[c]) clusterEnd[c] = static_cast<uint32_t>(next), next = c;
    std::vector<char> named(run.Length, 0);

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
      std::u32string_view clusterText;
      if (g.Cluster < run.Length && !named[g.Cluster]) {
        // The cluster's first glyph carries its text; further glyphs of it carry none.
        named[g.Cluster] = 1;
        clusterText = std::u32string_view(chars).substr(run.Start + g.Cluster, clusterEnd[g.Cluster] - g.Cluster);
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
