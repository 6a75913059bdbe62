// Barcode symbologies as pure functions: text in, bar and space widths out. Drawing the bars is
// the caller's job (the library object places them with the painter).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessoran {

enum class TBarcodeType : int32_t {
  kCode39 = 1,   // letters A-Z, digits, "-. $/+%"; start and stop "*"
  kEAN13 = 2,    // 12 digits (check digit added) or 13 (check digit checked)
  kCode128 = 3,  // printable ASCII 32..126
};

// Options per type: Code 39 takes kBarcodeCheckCharacter (the modulo 43 check character),
// Code 128 kBarcodeCode128SetB (code set B only, no code set C for runs of digits); EAN-13
// takes none.
constexpr int32_t kBarcodePlain = 0;
constexpr int32_t kBarcodeCheckCharacter = 1;
constexpr int32_t kBarcodeCode128SetB = 1;

enum class TBarcodeError : int32_t {
  kNone = 0,
  kTypeOption = 1,  // no such type, or an option the type does not take
  kCharacter = 2,   // a character the symbology cannot encode (for EAN-13: not a digit), or no text
  kCheckDigit = 3,  // an EAN-13 text of 13 digits whose last digit is not the check digit
};

struct TBarcode {
  TBarcodeError Error = TBarcodeError::kNone;
  // Widths in modules, bar first, then bar and space alternating; the last is a bar. Empty on
  // error. Quiet zones are not included.
  std::vector<int32_t> Widths;
  // What the bars carry as a reader reports it: the text with an EAN-13 check digit added.
  std::string Text;
};

// The EAN-13 check digit of 12 digits ('0'..'9'); -1 for other input.
int32_t EAN13CheckDigit(std::string_view twelveDigits);
// The Code 128 symbol values of text (start code first, then data and code switches, without
// check value and stop); empty when a character is outside 32..126.
std::vector<int32_t> Code128Values(std::string_view text, bool setBOnly);
// The modulo 103 check value of symbol values that begin with a start code.
int32_t Code128Checksum(const std::vector<int32_t>& values);
// The modulo 43 check character of a Code 39 text; 0 for a character Code 39 lacks.
char Code39CheckCharacter(std::string_view text);

TBarcode EncodeBarcode(TBarcodeType type, int32_t options, std::string_view text);

}  // namespace tessoran
