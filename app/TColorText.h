// Text colours in the window toolkit's form: an int32 0x00BBGGRR (red in the low byte), shown
// as the toolkit's colour name when one matches, otherwise "$" and eight hexadecimal digits.
// The same table reads such a text back, so a colour survives the list cell and the colour
// dialog unchanged.
#pragma once

#include <cstdint>

#include <QString>

// Rounds to the nearest integer, halves to the even neighbour (127.5 gives 128, 126.5 gives 126).
double RoundHalfEven(double value);
// One colour component from 0 to 1 as a byte: times 255, rounded half to even, kept within
// 0..255 (a malformed /DA may carry components outside 0..1).
int32_t ComponentToByte(double component);
// 0x00BBGGRR from red, green and blue components 0 to 1.
int32_t ColorFromComponents(double red, double green, double blue);

// "clRed" for 0x0000FF, "$00FF0080" for a colour without a name.
QString ColorToText(int32_t color);
// A colour name (case ignored) or a number: decimal, "$" or "0x" hexadecimal. False, with color
// untouched, for any other text.
bool TextToColor(const QString& text, int32_t& color);
