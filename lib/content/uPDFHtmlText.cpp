/*
 * Turns the small markup into measured, wrapped lines of styled segments and draws them through a
 * painter. TParser reads the markup once into a flat list of items: characters, collapsed spaces,
 * line breaks and paragraph marks. Each item names an entry in Styles, a snapshot of the tags open
 * at that point. Open <font> tags form a parent-linked tree in Fonts, so a style names only its
 * innermost font and can walk outward from it. TLayout then needs the parser's finished tables: it
 * groups characters into words, measures them in the face and size each style selects, wraps them
 * at the width and merges neighbours of equal style into segments.
 */
#include "uPDFHtmlText.h"

#include <algorithm>
#include <cmath>

#include "uPDFUnicodeText.h"

using namespace tessoran;

namespace {

// Upper bound for a size attribute; larger values leave the inherited size in place.
constexpr double kMaxHtmlSize = 1000;
// Run looks for the ";" only within the kMaxEntityLength + 1 characters after "&"; a farther ";"
// leaves the "&" as text.
constexpr size_t kMaxEntityLength = 10;  // "&#x10FFFF;"
// Slack for width and height comparisons, so a run measured at exactly the limit still fits
// despite rounding.
constexpr double kWidthTolerance = 1e-9;
constexpr char32_t kNoBreakSpace = 0xA0;
// Nesting deeper than this counts no further: hostile markup costs no more than this per tag.
constexpr int kMaxNesting = 32;

// Settings in force inside a <font>; a nested <font> starts from a copy of its parent's level.
struct TFontLevel {
  bool Colored = false;
  double Red = 0, Green = 0, Blue = 0;
  double Size = 0;  // 0: the base size
};

// An open <font> tag: its settings and the one it is nested in (-1: none).
struct TFontNode {
  TFontLevel Level;
  int Parent = -1;
};

// The tags open at a point of the markup.
struct TStyle {
  // Counts, not flags: <b><b>x</b>y stays bold for y, and the clamp keeps stray closing tags from
  // going below 0.
  int Bold = 0, Italic = 0, Underline = 0;
  int Font = -1;         // innermost open <font>, an index of the parser's font nodes
  int FontDepth = 0;     // open <font> tags that count (at most kMaxNesting)
  int IgnoredFonts = 0;  // open <font> tags beyond that

  // kHtmlBold 1 and kHtmlItalic 2 combine to kHtmlBoldItalic 3, giving the index into the faces
  // array.
  uint8_t Face() const { return static_cast<uint8_t>((Bold > 0 ? kHtmlBold : 0) | (Italic > 0 ? kHtmlItalic : 0)); }
};

enum class TItemKind : uint8_t { Char, Space, Break, Paragraph };

struct TItem {
  TItemKind Kind;
  char32_t Ch = 0;
  // Index into the parser's Styles of the style in force when the item was added.
  size_t Style = 0;
  size_t Source = 0;  // offset in the markup
};

// Only ASCII letters change case; every other character comes back unchanged.
char32_t Lower(char32_t c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

bool IsBlank(char32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// Lowercases so tag, attribute and entity names compare in any case; a non-ASCII character becomes
// "?" and so can never match a known name.
std::string Ascii(std::u32string_view s) {
  std::string out;
  for (char32_t c : s) out.push_back(c < 0x80 ? static_cast<char>(Lower(c)) : '?');
  return out;
}

// Takes exactly "#" and six lowercase hex digits, e.g. "#ff8000" gives Red 1, Green 128/255 and
// Blue 0. The level is written only after all six digits parse, so a bad value leaves it as it
// was.
bool ParseHexColor(std::string_view v, TFontLevel& level) {
  if (v.size() != 7 || v[0] != '#') return false;
  int parts[3];
  for (int i = 0; i < 3; ++i) {
    int value = 0;
    for (int k = 1; k <= 2; ++k) {
      const char c = v[static_cast<size_t>(i * 2 + k)];
      const int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
      if (d < 0) return false;
      value = value * 16 + d;
    }
    parts[i] = value;
  }
  level.Colored = true;
  level.Red = parts[0] / 255.0;
  level.Green = parts[1] / 255.0;
  level.Blue = parts[2] / 255.0;
  return true;
}

bool ParseColor(std::string_view v, TFontLevel& level) {
  static const struct {
    const char* Name;
    const char* Hex;
  } kNames[] = {{"black", "#000000"}, {"white", "#ffffff"},  {"gray", "#808080"},   {"grey", "#808080"},
                {"red", "#ff0000"},   {"green", "#008000"},  {"blue", "#0000ff"},   {"yellow", "#ffff00"},
                {"navy", "#000080"},  {"maroon", "#800000"}, {"purple", "#800080"}, {"orange", "#ffa500"}};
  // A colour name is first mapped to its hex form, then goes through the same hex parse.
  for (const auto& n : kNames)
    if (v == n.Name) return ParseHexColor(n.Hex, level);
  return ParseHexColor(v, level);
}

// Attributes of a tag's text after its name: name=value, values quoted or bare.
std::vector<std::pair<std::string, std::string>> Attributes(std::u32string_view s) {
  std::vector<std::pair<std::string, std::string>> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (IsBlank(s[i]) || s[i] == '/')) ++i;
    // A name runs to a blank, "=" or "/"; a name with no "=" after it gets an empty value.
    const size_t nameStart = i;
    while (i < s.size() && !IsBlank(s[i]) && s[i] != '=' && s[i] != '/') ++i;
    std::string name = Ascii(s.substr(nameStart, i - nameStart));
    while (i < s.size() && IsBlank(s[i])) ++i;
    std::string value;
    if (i < s.size() && s[i] == '=') {
      ++i;
      while (i < s.size() && IsBlank(s[i])) ++i;
      // A quoted value may hold blanks; a bare value ends at the first blank.
      if (i < s.size() && (s[i] == '"' || s[i] == '\'')) {
        const char32_t quote = s[i++];
        const size_t end = s.find(quote, i);
        const size_t stop = end == std::u32string_view::npos ? s.size() : end;
        value = Ascii(s.substr(i, stop - i));
        // Steps past the closing quote, or stops at the end when the quote is never closed.
        i = stop == s.size() ? stop : stop + 1;
      } else {
        const size_t start = i;
        while (i < s.size() && !IsBlank(s[i])) ++i;
        value = Ascii(s.substr(start, i - start));
      }
    }
    // Pairs with no name, such as a leading "=x", are dropped.
    if (!name.empty()) out.emplace_back(std::move(name), std::move(value));
  }
  return out;
}

// The character an entity names (text from after "&" up to before ";"), or 0.
char32_t Entity(std::u32string_view name) {
  // "&AMP;" and "&#X41;" are accepted because the name is lowercased first.
  const std::string n = Ascii(name);
  if (n == "amp") return '&';
  if (n == "lt") return '<';
  if (n == "gt") return '>';
  if (n == "quot") return '"';
  if (n == "nbsp") return kNoBreakSpace;
  if (n.size() < 2 || n[0] != '#') return 0;
  const bool hex = n[1] == 'x';
  const size_t start = hex ? 2 : 1;
  // "#" or "#x" with no digits names nothing.
  if (start >= n.size()) return 0;
  uint32_t cp = 0;
  for (size_t i = start; i < n.size(); ++i) {
    const char c = n[i];
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (d < 0) return 0;
    cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(d);
    // Checked after every digit, so cp can never overflow: "#x110000" stops here.
    if (cp > 0x10FFFF) return 0;
  }
  // For example "#x41" gives 4 * 16 + 1 = 65, "A". Zero and surrogate code points give 0, which
  // leaves the "&" as text.
  return (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF)) ? 0 : static_cast<char32_t>(cp);
}

class TParser {
 public:
  // Styles[0] is the style with no tags open, so items before any tag get index 0 and
  // Styles.back() always exists.
  explicit TParser(std::u32string_view html) : Html_(html) { Styles.emplace_back(); }

  // Styles only grow, one entry per style-changing tag, so earlier items keep valid indexes.
  std::vector<TStyle> Styles;
  std::vector<TFontNode> Fonts;
  std::vector<TItem> Items;

  // The innermost open font's settings, or nullptr when no <font> is open in that style.
  const TFontLevel* Top(size_t style) const {
    const int font = Styles[style].Font;
    return font < 0 ? nullptr : &Fonts[static_cast<size_t>(font)].Level;
  }

  void Run() {
    size_t i = 0;
    bool tagsLeft = true;  // once no ">" follows, no later "<" starts a tag either
    while (i < Html_.size()) {
      const char32_t c = Html_[i];
      if (c == '<' && tagsLeft) {
        // The tag body is everything up to the first ">" after the "<".
        const size_t end = Html_.find('>', i + 1);
        if (end != std::u32string_view::npos) {
          Tag(Html_.substr(i + 1, end - i - 1), i);
          i = end + 1;
          continue;
        }
        // Falls through, so this "<" is added as an ordinary character.
        tagsLeft = false;
      } else if (c == '&') {
        // Here semi counts from just after the "&". For "&amp;x" semi is 3, Entity gets "amp", and
        // i moves on by 1 + 3 + 1 = 5, onto "x".
        const size_t semi = Html_.substr(i + 1, kMaxEntityLength + 1).find(';');
        if (semi != std::u32string_view::npos) {
          if (char32_t cp = Entity(Html_.substr(i + 1, semi))) {
            Add(TItemKind::Char, cp, i);
            i = i + 1 + semi + 1;
            continue;
          }
        }
      } else if (IsBlank(c)) {
        // A run of blanks gives one Space item. Blanks on both sides of a tag also merge, because
        // the tag adds no item between them; a <br> does add one.
        if (Items.empty() || Items.back().Kind != TItemKind::Space) Add(TItemKind::Space, ' ', i);
        ++i;
        continue;
      }
      Add(TItemKind::Char, c, i);
      ++i;
    }
  }

 private:
  // Each item takes the newest style, the one in force at this point of the markup.
  void Add(TItemKind kind, char32_t c, size_t source) { Items.push_back({kind, c, Styles.size() - 1, source}); }

  void Tag(std::u32string_view body, size_t source) {
    bool closing = !body.empty() && body[0] == '/';
    if (closing) body.remove_prefix(1);
    size_t n = 0;
    while (n < body.size() && !IsBlank(body[n]) && body[n] != '/') ++n;
    const std::string name = Ascii(body.substr(0, n));
    // <br>, <p> and their closing forms add an item but never change the style.
    if (name == "br") {
      Add(TItemKind::Break, 0, source);
      return;
    }
    if (name == "p") {
      Add(TItemKind::Paragraph, 0, source);
      return;
    }
    // A new style starts as a copy of the current one; only the counter this tag names changes.
    TStyle next = Styles.back();
    const int delta = closing ? -1 : 1;
    auto count = [delta](int& n) { n = std::clamp(n + delta, 0, kMaxNesting); };
    if (name == "b" || name == "strong") {
      count(next.Bold);
    } else if (name == "i" || name == "em") {
      count(next.Italic);
    } else if (name == "u") {
      count(next.Underline);
    } else if (name == "font") {
      if (closing) {
        // Closing tags first pay off the <font> tags that were ignored past the limit, so the tags
        // that count stay matched.
        if (next.IgnoredFonts > 0) {
          --next.IgnoredFonts;
          return;
        }
        // A </font> with nothing open adds no style at all.
        if (next.Font < 0) return;
        next.Font = Fonts[static_cast<size_t>(next.Font)].Parent;
        --next.FontDepth;
      } else if (next.FontDepth >= kMaxNesting) {
        ++next.IgnoredFonts;
        return;
      } else {
        TFontLevel level = next.Font < 0 ? TFontLevel{} : Fonts[static_cast<size_t>(next.Font)].Level;
        for (const auto& [key, value] : Attributes(body.substr(n))) {
          if (key == "color") {
            // Parses into a copy, so an unreadable colour leaves the inherited colour intact.
            TFontLevel colored = level;
            if (ParseColor(value, colored)) level = colored;
          } else if (key == "size") {
            char* end = nullptr;
            const double size = std::strtod(value.c_str(), &end);
            // The whole value must be a number: "12" and "10.5" are taken, while "12pt", "0" and
            // "2000" are ignored.
            if (end && *end == '\0' && size > 0 && size <= kMaxHtmlSize) level.Size = size;
          }
        }
        // The node's parent is the font that was innermost before, which lets </font> and Reopen
        // walk back up the tree.
        Fonts.push_back({level, next.Font});
        next.Font = static_cast<int>(Fonts.size() - 1);
        ++next.FontDepth;
      }
    } else {
      return;  // text-less
    }
    // Pushed even when nothing changed, e.g. a stray </b> at zero; the earlier entries stay for
    // the items that use them.
    Styles.push_back(std::move(next));
  }

  std::u32string_view Html_;
};

std::u32string HexColor(const TFontLevel& level) {
  static const char kDigits[] = "0123456789abcdef";
  std::u32string out = U"#";
  for (double v : {level.Red, level.Green, level.Blue}) {
    // The inverse of ParseHexColor for levels it produced: 128/255 gives back 128, written "80".
    const int b = static_cast<int>(std::lround(v * 255));
    out.push_back(static_cast<char32_t>(kDigits[b >> 4]));
    out.push_back(static_cast<char32_t>(kDigits[b & 15]));
  }
  return out;
}

std::u32string NumberText(double v) {
  // std::to_string writes six decimals; trimming gives 12.5 -> "12.5" and 12.0 -> "12".
  std::string s = std::to_string(v);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return std::u32string(s.begin(), s.end());
}

// Tags that open style again, for markup that continues elsewhere.
std::u32string Reopen(const TStyle& style, const std::vector<TFontNode>& fonts) {
  std::vector<const TFontLevel*> levels;
  // The walk goes from the innermost font outward; the reversal puts the outermost <font> first,
  // as in the markup.
  for (int f = style.Font; f >= 0; f = fonts[static_cast<size_t>(f)].Parent)
    levels.push_back(&fonts[static_cast<size_t>(f)].Level);
  std::reverse(levels.begin(), levels.end());
  std::u32string out;
  for (const TFontLevel* levelPtr : levels) {
    const TFontLevel& level = *levelPtr;
    out += U"<font";
    if (level.Colored) out += U" color=\"" + HexColor(level) + U"\"";
    if (level.Size > 0) out += U" size=" + NumberText(level.Size);
    out += U">";
  }
  // Tags are repeated by count, so the closing tags that follow in the markup still balance.
  for (int i = 0; i < style.Bold; ++i) out += U"<b>";
  for (int i = 0; i < style.Italic; ++i) out += U"<i>";
  for (int i = 0; i < style.Underline; ++i) out += U"<u>";
  return out;
}

// Keeps references to the markup, the parser and the faces array, so it must not outlive any of
// them.
class TLayout {
 public:
  TLayout(std::u32string_view html, const TParser& parser, const std::array<const TPDFFont*, kHtmlFaceCount>& faces,
          const TPDFTextSpacing& spacing, double leading, double width)
      : Html_(html), P_(parser), Faces_(faces), Spacing_(spacing), Leading_(leading), Width_(width) {}

  bool Run() {
    const std::vector<TItem>& items = P_.Items;
    size_t i = 0;
    while (i < items.size()) {
      const TItem& item = items[i];
      if (item.Kind == TItemKind::Space) {
        // A space at the start of a line is dropped. Otherwise it is only remembered, and
        // PlaceWord puts it in if the next word still fits on this line.
        if (!Line_.empty()) PendingSpace_ = &item;
        ++i;
      } else if (item.Kind == TItemKind::Break) {
        // A <br> on an empty line gives that empty line the break's own source offset and style.
        if (Line_.empty()) StartSource(item);
        FinishLine(item.Style);
        ++i;
      } else if (item.Kind == TItemKind::Paragraph) {
        // Several <p> in a row end at most one line and set one flag, so they leave a single gap.
        if (!Line_.empty()) FinishLine(item.Style);
        GapPending_ = true;
        ++i;
      } else {
        size_t end = i;
        while (end < items.size() && items[end].Kind == TItemKind::Char) ++end;
        if (!PlaceWord(i, end)) return false;
        i = end;
      }
    }
    // The last line has characters here, so style 0 only becomes the unused style for a following
    // empty line.
    if (!Line_.empty()) FinishLine(0);
    return true;
  }

  TPDFHtmlBlock Block;

 private:
  struct TPlaced {
    size_t Style;
    std::string Bytes;
    double Width;
  };

  struct TMetrics {
    double Size, Ascent, Descent;
  };

  double SizeOf(size_t style) const {
    const TFontLevel* top = P_.Top(style);
    // The innermost font's size when it set one, else the base size from spacing.
    return top && top->Size > 0 ? top->Size : Spacing_.Size;
  }

  const TPDFFont& FaceOf(size_t style) const { return *Faces_[P_.Styles[style].Face()]; }

  TMetrics MetricsOf(size_t style) const {
    const double size = SizeOf(style);
    const TPDFFont& f = FaceOf(style);
    // BoxTop and BoxBottom are per 1000 of the size. With size 12 and BoxTop 900 the ascent is
    // 10.8; BoxBottom is negated, so a bottom below the baseline gives a positive descent.
    return {size, f.BoxTop * size / 1000, -static_cast<double>(f.BoxBottom) * size / 1000};
  }

  // The character in its face's encoding and its advance; false when the face cannot show it.
  bool Char(size_t style, char32_t ch, TPlaced& out) const {
    const TPDFFont& font = FaceOf(style);
    const char32_t one[1] = {ch};
    if (!font.EncodeUnicode(std::u32string_view(one, 1), out.Bytes) || out.Bytes.empty()) return false;
    // Measured at the style's size, with the base spacing's other settings.
    TPDFTextSpacing spacing = Spacing_;
    spacing.Size = SizeOf(style);
    const TPDFTextMeasure measure(font, spacing);
    out.Style = style;
    out.Width = measure.Width(measure.CharRun(out.Bytes));
    return true;
  }

  void StartSource(const TItem& item) {
    LineSource_ = item.Source;
    LineStyle_ = item.Style;
  }

  void Put(const TPlaced& placed, const TItem& item) {
    if (Line_.empty()) StartSource(item);
    X_ += placed.Width;
    Line_.push_back(placed);
  }

  bool PlaceWord(size_t begin, size_t end) {
    const std::vector<TItem>& items = P_.Items;
    std::vector<TPlaced> chars(end - begin);
    double wordWidth = 0;
    for (size_t k = begin; k < end; ++k) {
      // All characters are encoded before anything is placed, so one unshowable character fails
      // the whole layout.
      if (!Char(items[k].Style, items[k].Ch, chars[k - begin])) return false;
      wordWidth += chars[k - begin].Width;
    }
    TPlaced space{};
    // The pending space is measured in the style of the blank it came from.
    if (!Line_.empty() && PendingSpace_ && !Char(PendingSpace_->Style, ' ', space)) return false;
    // Wrapping also clears PendingSpace_, so a line never starts with the space that separated the
    // two words.
    if (!Line_.empty() && X_ + space.Width + wordWidth > Width_ + kWidthTolerance) FinishLine(items[begin].Style);
    if (!Line_.empty() && PendingSpace_) Put(space, *PendingSpace_);
    PendingSpace_ = nullptr;
    // A word wider than a line on its own is cut between characters, one at least per line.
    size_t k = begin;
    // Cutting happens only on an empty line. Width 10, characters 4 each, a five-character word
    // (20): the first line takes 8, the next also 8, then the remaining 4 fit and the loop below
    // places the last character.
    while (Line_.empty() && wordWidth > Width_ + kWidthTolerance && k < end) {
      double used = 0;
      size_t stop = k;
      // stop == k admits one character even when it alone is wider than the line, so every pass
      // moves forward.
      while (stop < end && (stop == k || used + chars[stop - begin].Width <= Width_ + kWidthTolerance))
        used += chars[stop++ - begin].Width;
      for (size_t j = k; j < stop; ++j) Put(chars[j - begin], items[j]);
      wordWidth -= used;
      k = stop;
      // After the last piece the line stays open, so the next word may follow on it.
      if (k < end) FinishLine(items[k].Style);
    }
    for (; k < end; ++k) Put(chars[k - begin], items[k]);
    return true;
  }

  void FinishLine(size_t emptyStyle) {
    TPDFHtmlLine line;
    double ascent = 0, descent = 0;
    if (Line_.empty()) {
      // An empty line takes its height from the style it was given, e.g. a <br> inside a large
      // <font>.
      const TMetrics m = MetricsOf(emptyStyle);
      ascent = m.Ascent;
      descent = m.Descent;
    }
    double x = 0;
    for (const TPlaced& placed : Line_) {
      const TMetrics m = MetricsOf(placed.Style);
      ascent = std::max(ascent, m.Ascent);
      descent = std::max(descent, m.Descent);
      const TStyle& style = P_.Styles[placed.Style];
      const TFontLevel* top = P_.Top(placed.Style);
      TPDFHtmlSegment seg;
      seg.Face = style.Face();
      seg.Size = m.Size;
      seg.Colored = top && top->Colored;
      if (seg.Colored) {
        seg.Red = top->Red;
        seg.Green = top->Green;
        seg.Blue = top->Blue;
      }
      seg.Underline = style.Underline > 0;
      if (!line.Segments.empty()) {
        TPDFHtmlSegment& last = line.Segments.back();
        // Neighbouring characters with all the same attributes join one segment; uncoloured
        // segments compare equal because their colour stays all 0.
        if (last.Face == seg.Face && last.Size == seg.Size && last.Colored == seg.Colored && last.Red == seg.Red &&
            last.Green == seg.Green && last.Blue == seg.Blue && last.Underline == seg.Underline) {
          last.Text += placed.Bytes;
          last.Width += placed.Width;
          x += placed.Width;
          continue;
        }
      }
      seg.Text = placed.Bytes;
      seg.X = x;
      seg.Width = placed.Width;
      x += placed.Width;
      line.Segments.push_back(std::move(seg));
    }
    line.Width = x;
    line.Ascent = ascent;
    line.Height = ascent + descent;
    double top = Block.Height;
    // The first line sits at 0; later lines sit leading below the previous bottom, plus half their
    // own height after a paragraph. Block.Height 14, leading 2, height 12 gives 14 + 2 + 6 = 22.
    if (!Block.Lines.empty()) top += Leading_ + (GapPending_ ? line.Height / 2 : 0);
    line.Top = top;
    // Reopen uses the first character's style, or the recorded style when the line is empty.
    line.Reopen = Reopen(P_.Styles[Line_.empty() ? LineStyle_ : Line_.front().Style], P_.Fonts);
    // The min keeps Source within the markup, which matters when it is still the end-of-markup
    // value set below.
    line.Source = std::min(LineSource_, Html_.size());
    Block.Height = top + line.Height;
    Block.Lines.push_back(std::move(line));
    Line_.clear();
    X_ = 0;
    PendingSpace_ = nullptr;
    GapPending_ = false;
    // The end of the markup serves until the next item placed on the line records its own offset.
    LineSource_ = Html_.size();
    LineStyle_ = emptyStyle;
  }

  std::u32string_view Html_;
  const TParser& P_;
  const std::array<const TPDFFont*, kHtmlFaceCount>& Faces_;
  TPDFTextSpacing Spacing_;
  double Leading_;
  double Width_;
  std::vector<TPlaced> Line_;
  double X_ = 0;
  const TItem* PendingSpace_ = nullptr;
  bool GapPending_ = false;
  size_t LineSource_ = 0;
  size_t LineStyle_ = 0;
};

}  // namespace

std::optional<TPDFHtmlBlock> tessoran::LayoutHtmlText(std::u32string_view html,
                                                      const std::array<const TPDFFont*, kHtmlFaceCount>& faces,
                                                      const TPDFTextSpacing& spacing, double leading, double width) {
  // Every face is checked before parsing, since FaceOf dereferences them without checking.
  for (const TPDFFont* face : faces)
    if (!face) return std::nullopt;
  // The parser runs to completion first; the layout reads its Styles, Fonts and Items by
  // reference.
  TParser parser(html);
  parser.Run();
  TLayout layout(html, parser, faces, spacing, leading, width);
  if (!layout.Run()) return std::nullopt;
  return std::move(layout.Block);
}

size_t tessoran::DrawHtmlBlock(TPDFPainter& painter, const TPDFHtmlBlock& block,
                               const std::array<TPDFFont*, kHtmlFaceCount>& faces, double left, double top,
                               double width, double maxHeight) {
  // Saved here and given back by ApplyTextStyle at the end, whatever the segments set.
  const TPDFTextStyle kept = painter.GetTextStyle();
  // <u> text uses the painter's underline kind, or single when it has none.
  const int32_t underline =
      kept.UnderlineKind != kUnderlineNone ? int32_t{kept.UnderlineKind} : int32_t{kUnderlineSingle};
  // Left, because the alignment offset is computed here for each line.
  painter.SetTextAlign(kAlignLeft);
  // Colours are set only when they change: each setting writes the colour again.
  std::string color;
  size_t drawn = 0;
  for (const TPDFHtmlLine& line : block.Lines) {
    // Lines only move downward, so the first one that ends below maxHeight ends the drawing.
    if (maxHeight >= 0 && line.Top + line.Height > maxHeight + kWidthTolerance) break;
    double x = left;
    // Only centre and right shift the line; any other alignment, justified included, draws from
    // left.
    if (kept.Alignment == kAlignCenter) x += (width - line.Width) / 2;
    if (kept.Alignment == kAlignRight) x += width - line.Width;
    // Lines are measured downward from top. Top 700, line top 22 and ascent 9 give a baseline at
    // 669.
    const double baseline = top - line.Top - line.Ascent;
    for (const TPDFHtmlSegment& seg : line.Segments) {
      TPDFFont* font = faces[seg.Face];
      // The font is changed only when the face or size differs from what is already set.
      if (painter.Font() != font || painter.FontSize() != seg.Size) painter.SetFont(font, seg.Size);
      // The key is the colour in the painter's number text, so two colours that print alike count
      // as equal; an empty key means uncoloured.
      std::string wanted = seg.Colored
                               ? painter.NumText(seg.Red) + painter.NumText(seg.Green) + painter.NumText(seg.Blue)
                               : std::string();
      if (wanted != color) {
        if (seg.Colored) {
          painter.SetTextColor(seg.Red, seg.Green, seg.Blue);
        } else {
          // Uncoloured text goes back to the painter's own text and underline colours.
          painter.SetTextColorRaw(kept.TextColor);
          painter.SetTextUnderlineColorRaw(kept.UnderlineColor);
        }
        color = std::move(wanted);
      }
      // Set for every segment, so underlining never carries over to the next segment.
      painter.SetTextUnderline(seg.Underline ? underline : kUnderlineNone);
      painter.DrawText(seg.Text, x + seg.X, baseline);
    }
    // Counts the lines drawn, which is the return value.
    ++drawn;
  }
  painter.ApplyTextStyle(kept);
  return drawn;
}
