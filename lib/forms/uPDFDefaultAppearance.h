// The default appearance string of a field (/DA, ISO 32000-1, 12.7.3.3) taken apart and
// rewritten by this library's own rules.
//
// A DA such as "/Helv 12 Tf 0 g" is not tokenised: operators are found by plain substring
// search (the first "Tf", "rg", "k", "g" anywhere in the text, font names included), tokens by
// the spaces around them, and only the space character separates. The readers below and the
// rewriting steps of the appearance writer must agree on these positions, so both live here.
#pragma once

#include <string_view>

#include "uPDFStructure.h"

namespace pdfda {

// The font resource name before the first "Tf", without its "/"; empty when there is none.
TBytes FontResource(std::string_view da);
// The size token before the first "Tf" as a number; 0 without one (0 also means automatic).
double FontSize(std::string_view da);
// Colour component n: 1..3 of an "rg" colour, 1..4 of a "k" colour, the gray level of a "g"
// colour or the tint before "scn" whatever n is; 0 otherwise.
double ColorComponent(std::string_view da, int n);
// "DeviceRGB", "DeviceCMYK", "Separation:" + " /name", "DeviceGray" or empty; a later test in
// that order overrides an earlier one.
TBytes ColorSpace(std::string_view da);

// ---- rewriting (the appearance writer's steps) ----

// Replaces the size token before the first "Tf" by sizeText. False when there is no "Tf";
// true, with da unchanged, when a "Tf" has no space-delimited token before it.
bool ReplaceSizeToken(TBytes& da, std::string_view sizeText);
// Replaces the token before the size token of the first "Tf" by "/" + name. False, with da
// unchanged, when there is no such token.
bool ReplaceFontToken(TBytes& da, std::string_view name);
// Removes the first " rg", else " k", else " g" operator with the numbers before it and the
// character after it; a DA without one stays as it is. Separation colours are not removed.
void RemoveColor(TBytes& da);

}  // namespace pdfda
