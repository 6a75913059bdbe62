// Text measurement and line wrapping, apart from the painter so that they can be given any
// glyph widths (a font, or fixed widths in tests).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "uPDFFont.h"

// Additive measure of a piece of text: glyph widths in 1/1000 of the text size, bytes and
// spaces. Adding runs is exact, so a line measured piece by piece gives the same width as the
// whole line measured at once.
struct TPDFTextRun {
  int64_t GlyphUnits = 0;
  int64_t Bytes = 0;
  int64_t Spaces = 0;
  TPDFTextRun& operator+=(const TPDFTextRun& o) {
    GlyphUnits += o.GlyphUnits;
    Bytes += o.Bytes;
    Spaces += o.Spaces;
    return *this;
  }
  TPDFTextRun& operator-=(const TPDFTextRun& o) {
    GlyphUnits -= o.GlyphUnits;
    Bytes -= o.Bytes;
    Spaces -= o.Spaces;
    return *this;
  }
};

// The text state that turns glyph widths into user-space widths.
struct TPDFTextSpacing {
  double Size = 0;
  double CharSpacing = 0;  // Tc
  double WordSpacing = 0;  // Tw
  double Scaling = 100;    // Tz, percent
};

class TPDFTextMeasure {
 public:
  TPDFTextMeasure(const TPDFGlyphWidths& widths, const TPDFTextSpacing& spacing)
      : Widths_(widths), Spacing_(spacing) {}

  TPDFTextRun ByteRun(unsigned char b) const;
  // One character: a byte, or a UTF-8 sequence for fonts whose text is UTF-8.
  TPDFTextRun CharRun(std::string_view ch) const;
  // Bytes of the character at pos (at least 1, never past the end).
  size_t CharLength(std::string_view text, size_t pos) const;
  // The start of the character before position pos (pos > 0).
  size_t PreviousChar(std::string_view text, size_t pos) const;
  TPDFTextRun Run(std::string_view text) const;
  // (glyph units x size / 1000 + bytes x Tc + spaces x Tw) x Tz / 100
  double Width(const TPDFTextRun& run) const;
  // The width without the character spacing after the last byte: what a line occupies.
  double LineWidth(const TPDFTextRun& run) const;
  double TextWidth(std::string_view text) const { return Width(Run(text)); }
  double TextLineWidth(std::string_view text) const { return LineWidth(Run(text)); }
  // True when no byte can make a text narrower (no negative widths, spacing or scaling), so
  // that prefix widths grow with the prefix.
  bool Monotone() const;
  const TPDFTextSpacing& Spacing() const { return Spacing_; }

 private:
  const TPDFGlyphWidths& Widths_;
  TPDFTextSpacing Spacing_;
};

// One wrapped line: its text, its word count (spaces + 1) and whether a break text ended it.
struct TPDFWrappedLine {
  std::string Text;
  int32_t WordCount = 1;
  bool ParagraphEnd = false;
};

namespace tessoran {

int32_t WordCountOf(std::string_view line);

// Breaks text into lines no wider than width: at spaces, at every occurrence of breakText
// (a paragraph end, also for an empty paragraph), and inside a word that is wider than the
// width on its own (at least one character per line; a UTF-8 sequence is never cut).
std::vector<TPDFWrappedLine> WrapText(std::string_view text, std::string_view breakText, double width,
                                      const TPDFTextMeasure& measure);

}  // namespace tessoran
