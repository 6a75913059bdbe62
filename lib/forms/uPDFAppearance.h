// Drawing the normal appearance of a field (ISO 32000-1, 12.7.3.3 and 12.5.5): plain functions
// from what a field says about itself (rectangle, rotation, /MK colours, /BS border, /DA font,
// size and colour, alignment, flags, the text to show) to the content of its appearance
// stream. Reading those inputs from the dictionaries and storing the result (/AP /N) is
// TPDFField::BuildAppearance.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "uPDFFont.h"
#include "uPDFFontFallback.h"
#include "uPDFPainter.h"
#include "uPDFStructure.h"

// The widget's frame: /MK colours (12.5.6.19) and /BS border (12.5.4).
struct TPDFFrameStyle {
  // /MK /BC and /BG when given directly as arrays: their items (a non-number counts 0).
  std::optional<std::vector<double>> BorderColor;
  std::optional<std::vector<double>> Background;
  // The separation colour space of a one-component /BC or /BG (this library's private /MK
  // entries), or empty.
  TBytes BorderColorSpace;
  TBytes BackgroundColorSpace;
  bool HasBorderStyle = false;          // /BS is a dictionary
  std::optional<double> BorderWidth;    // /BS /W
  TBytes BorderStyle;                   // /BS /S, empty when not given
  std::optional<std::pair<double, double>> Dash;  // /BS /D of exactly two items
};

// Everything the content of a field's appearance depends on.
struct TPDFAppearanceSpec {
  double Width = 0;   // the rectangle, unrotated
  double Height = 0;
  int32_t Rotation = 0;  // /MK /R in degrees
  uint8_t FieldType = 0;
  int32_t Alignment = 0;  // /Q
  int32_t Flags = 0;      // /Ff
  TBytes Text;            // the text to show, UTF-8
  int32_t MaxLen = 0;     // /MaxLen of a text field: the cells of a comb field
  // A list box (a choice field without the combo flag): the options' display texts (UTF-8), the
  // positions of the selected ones and the first one shown (/TI).
  std::vector<TBytes> Options;
  std::vector<int32_t> Selected;
  int32_t TopIndex = 0;
  TPDFFont* Font = nullptr;  // the /DA font with its metrics; none: the old content stays
  // Fonts for characters the /DA font cannot show; none: such text cannot be drawn.
  TPDFFontFallback* Fallback = nullptr;
  double FontSize = 0;       // 0: fitted to the box
  TBytes ColorSpace;         // as TPDFField::DAColorSpace
  double Color[4] = {0, 0, 0, 0};  // /DA colour components 1..4
  TPDFFrameStyle Frame;
  int32_t Precision = TPDFPainter::kDefaultPrecision;
};

// What a drawn frame leaves to the content: the inset of the text from the rectangle's edges,
// and the width of the border drawn around the box (0 when none, or only an underline).
struct TPDFFrameInset {
  double Inset = 0;
  double BoxBorder = 0;
};

namespace tessoran {

// The frame of a field of the given size (rotated already): background, border by style,
// bevels.
TPDFFrameInset DrawFieldFrame(TPDFPainter& painter, const TPDFFrameStyle& frame, uint8_t fieldType, double width,
                              double height);

// The appearance content: "/Tx BMC q ... Q EMC" around the frame and the text. Without a font
// nothing is drawn and the result is oldContent (the stream's decoded data) as it is. Text the
// /DA font cannot show is drawn with a font of look.Fallback, which is given back in
// drawnWith; nothing when no font has all of its characters.
std::optional<TBytes> FieldAppearanceContent(const TPDFAppearanceSpec& look, std::string_view oldContent,
                                             TPDFUnicodeFont** drawnWith = nullptr);

// The quarter turn of a rotation after it is brought into 0..359 degrees: 0, 90, 180 or 270,
// or -1 for angles that are not multiples of 90.
int32_t QuarterTurn(int32_t rotation);

}  // namespace tessoran
