// Styled text from a small HTML-like markup, laid out into a width and drawn through a painter
// in four faces (regular, bold, italic, bold italic).
//
// Markup (tag and attribute names in any case):
//   <b> <strong>, <i> <em>, <u>   bold, italic, underline until the matching end tag
//   <br>                          a line break (two in a row leave an empty line)
//   <p>, </p>                     a paragraph break: the line ends and half a line is left
//                                 before the next paragraph's first line
//   <font color=C size=N>         colour and size until </font>; C is #rrggbb or one of black,
//                                 white, gray (grey), red, green, blue, yellow, navy, maroon,
//                                 purple, orange; N is the size in points (above 0, up to 1000)
//   &amp; &lt; &gt; &quot; &nbsp; &#N; &#xH;   characters (&nbsp; joins words)
// Every other tag is dropped with its brackets; a "<" with no ">" after it and an "&" that
// starts no known entity are text. White space (also line ends) between words is one space.
// Tags nested more than 32 deep count as 32.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "uPDFPainter.h"

enum TPDFHtmlFace : uint8_t { kHtmlRegular = 0, kHtmlBold = 1, kHtmlItalic = 2, kHtmlBoldItalic = 3 };
constexpr size_t kHtmlFaceCount = 4;

// A piece of a line in one style, its text in its face's encoding.
struct TPDFHtmlSegment {
  uint8_t Face = kHtmlRegular;
  double Size = 0;
  bool Colored = false;  // otherwise the painter's text colour
  double Red = 0, Green = 0, Blue = 0;
  bool Underline = false;
  std::string Text;
  double X = 0;  // from the line's left edge
  double Width = 0;
};

struct TPDFHtmlLine {
  std::vector<TPDFHtmlSegment> Segments;
  double Top = 0;  // from the block's top down to the line's top
  double Ascent = 0;
  double Height = 0;
  double Width = 0;
  // Where the markup of this line starts, and the tags that give its first character its
  // style there: the two make the markup from this line on.
  size_t Source = 0;
  std::u32string Reopen;
};

struct TPDFHtmlBlock {
  std::vector<TPDFHtmlLine> Lines;
  double Height = 0;  // down to the last line's bottom
};

namespace tessoran {

// Lays the markup out into width at the base size and character, word and horizontal spacing
// of spacing, lines leading apart. Nothing when a character has no glyph in the face its style
// selects (faces[TPDFHtmlFace]; all four must be set).
std::optional<TPDFHtmlBlock> LayoutHtmlText(std::u32string_view html,
                                            const std::array<const TPDFFont*, kHtmlFaceCount>& faces,
                                            const TPDFTextSpacing& spacing, double leading, double width);

// Draws the lines of block that end within maxHeight below top (every line when maxHeight is
// below 0), from the left edge left inside width, aligned left, centred or right by the
// painter's alignment (justified counts as left). <u> text takes the painter's underline kind,
// single when it has none. The painter's text settings are set back afterwards. Returns the
// number of lines drawn.
size_t DrawHtmlBlock(TPDFPainter& painter, const TPDFHtmlBlock& block,
                     const std::array<TPDFFont*, kHtmlFaceCount>& faces, double left, double top, double width,
                     double maxHeight);

}  // namespace tessoran
