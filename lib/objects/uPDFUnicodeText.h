// Text strings in full Unicode and the two ways text crosses the library's boundary.
//
// A PDF text string (ISO 32000-2, 7.9.2.2) is PDFDocEncoding, UTF-16BE behind the bytes FE FF,
// or (PDF 2.0) UTF-8 behind EF BB BF. The functions here read all three completely and write
// PDFDocEncoding where every character has a byte there, else UTF-16BE.
//
// Host text is either the library's single-byte Windows-1252 text, whose conversions are
// EncodePDFDocText and DecodePDFDocText (uPDFTextUtils.h) exactly, or UTF-8. Names (button
// states, font names) are byte strings; as UTF-8 host text they read as UTF-8 when their bytes
// are UTF-8 (PDF 2.0, 7.3.5), else as Windows-1252 bytes, so every name has a spelling.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class TTextCoding : uint8_t { Windows1252, Utf8 };

namespace tessoran {

// ---- UTF-8 ----
void AppendUtf8(std::string& out, char32_t cp);
std::string Utf8Of(std::u32string_view text);
// Strict: false for malformed or overlong sequences, surrogates and values above U+10FFFF.
bool DecodeUtf8(std::string_view text, std::u32string& out);
bool IsUtf8(std::string_view text);

// ---- text strings ----
// Every byte string reads as some text: undefined PDFDocEncoding bytes keep their value as the
// code point, and a UTF-16 surrogate without its partner becomes U+FFFD.
std::u32string PDFTextToUnicode(std::string_view bytes);
std::string PDFTextToUtf8(std::string_view bytes);
// The PDFDocEncoding byte of a character, or -1.
int UnicodeToPDFDoc(char32_t cp);
// PDFDocEncoding when every character has a byte there (and the bytes cannot be mistaken for a
// byte order mark), else UTF-16BE behind FE FF.
std::string UnicodeToPDFText(std::u32string_view text);

// ---- host text ----
// A text string as host text.
std::string TextFromPDF(std::string_view bytes, TTextCoding coding);
// Whether a text string is UTF-16 (behind FE FF): binary bytes, best written as a hexadecimal
// string.
bool IsUtf16Text(std::string_view bytes);
// Host text as a text string; nothing when the text is not UTF-8 (Utf8 coding).
std::optional<std::string> TextToPDF(std::string_view text, TTextCoding coding);
// Host text as characters; nothing when it is not UTF-8 (Utf8 coding).
std::optional<std::u32string> HostTextToUnicode(std::string_view text, TTextCoding coding);
// A name's bytes as host text (see the header comment).
std::string NameAsText(std::string_view bytes, TTextCoding coding);
// Characters as host text; nothing when one has no Windows-1252 byte (Windows1252 coding).
std::optional<std::string> UnicodeToHostText(std::u32string_view text, TTextCoding coding);

// ---- comparison ----
// Simple lower-case mapping of the Latin, Greek, Cyrillic and Armenian letters (other characters
// map to themselves): enough to match option and state names typed in another case.
char32_t FoldCase(char32_t cp);
bool SameTextIgnoringCase(std::u32string_view a, std::u32string_view b);

}  // namespace tessoran
