// Text helpers shared by the serializer, the content-stream writer and the form code:
// locale-independent number text, PDF dates and the conversion between the library's
// single-byte Windows-1252 text and PDF text strings.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace tessoran {

// Fixed-point text with a point as separator whatever the locale: the value in 15-digit
// general format, then cut or padded to `decimals` places (cut, never rounded).
std::string FormatFixed(double value, int decimals, int minimumWidth = 0);

// The number text of a PDF number object: FormatFixed, then trailing zeros and point removed.
std::string PDFNumberText(double value, int precision);
void AppendPDFNumber(std::string& out, double value, int precision);

// A literal string, "(" bytes ")", with the bytes that need it escaped (ISO 32000-1, 7.3.4.2):
// the parentheses and the backslash, and the control characters that have a short escape.
void AppendLiteralString(std::string& out, std::string_view bytes);

// Offset of local time from UTC in minutes, east positive, for the given moment.
int LocalUTCOffsetMinutes(std::time_t when);
std::string PDFDateNow();
// With fromUTC the broken-down time is taken as UTC and shifted to local time first.
std::string PDFDateOf(const std::tm& time, bool fromUTC);

// The current local date and time as a day number (days since 30 December 1899, the time of
// day as the fraction) and as its text in 15-digit general format; the seed text of generated
// resource names and file identifiers.
double DateTimeNumberNow();
std::string DateTimeNumberText(double dateTime);

int LocaleCompare(std::string_view a, std::string_view b, bool caseSensitive);
// Equal byte for byte once the letters of Windows-1252 are folded to one case; accents still
// count (the names of states and options differ in nothing else).
bool SameTextIgnoringCase(std::string_view a, std::string_view b);

std::string EncodePDFDocText(std::string_view text);
std::string DecodePDFDocText(std::string_view text);

// Windows-1252 <-> UTF-8, for text crossing to the window toolkit and to JSON. Bytes with no
// character in Windows-1252 (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the same
// value so that the round trip is lossless; characters outside Windows-1252 become "?".
std::string Win1252ToUtf8(std::string_view text);
std::string Utf8ToWin1252(std::string_view text);
// Windows-1252 byte for a Unicode code point, or -1 when it has none.
int UnicodeToWin1252(char32_t cp);
char32_t Win1252ToUnicode(unsigned char b);

}  // namespace tessoran
