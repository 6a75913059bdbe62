// Code 39, EAN-13 and Code 128 encoders.
#include "uPDFBarcode.h"

#include <array>
#include <cstddef>

using namespace tessoran;

namespace {

// ---- Code 39: nine elements per character, three of them wide ----

constexpr std::string_view kCode39Chars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
// Per character of kCode39Chars, then "*": the elements bar, space, bar, ... with 1 for wide.
constexpr std::array<std::string_view, 44> kCode39Patterns = {
    "000110100", "100100001", "001100001", "101100000", "000110001", "100110000", "001110000", "000100101", "100100100",
    "001100100", "100001001", "001001001", "101001000", "000011001", "100011000", "001011000", "000001101", "100001100",
    "001001100", "000011100", "100000011", "001000011", "101000010", "000010011", "100010010", "001010010", "000000111",
    "100000110", "001000110", "000010110", "110000001", "011000001", "111000000", "010010001", "110010000", "011010000",
    "010000101", "110000100", "011000100", "010101000", "010100010", "010001010", "000101010", "010010100"};
constexpr size_t kCode39Star = 43;
constexpr int32_t kCode39Narrow = 1;
constexpr int32_t kCode39Wide = 3;  // readers take 2 to 3 times the narrow width

// ---- EAN-13: seven modules per digit ----

// Left-hand odd parity (L) codes; even parity (G) is the right-hand code reversed, the
// right-hand (R) code the complement of L.
constexpr std::array<std::string_view, 10> kEANCodesL = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                                         "0110001", "0101111", "0111011", "0110111", "0001011"};
// The first digit is carried by the parities of the next six: 0 odd, 1 even.
constexpr std::array<std::string_view, 10> kEANParity = {"000000", "001011", "001101", "001110", "010011",
                                                         "011001", "011100", "010101", "010110", "011010"};
constexpr size_t kEANDigits = 13;

// ---- Code 128: six elements per symbol (the stop seven), eleven modules ----

constexpr std::array<std::string_view, 107> kCode128Patterns = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213", "221312",
    "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132", "221231", "213212",
    "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211", "212123", "212321", "232121",
    "111323", "131123", "131321", "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331",
    "132131", "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131", "311123",
    "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111", "111224", "111422", "121124",
    "121421", "141122", "141221", "112214", "112412", "122114", "122411", "142112", "142211", "241211", "221114",
    "413111", "241112", "134111", "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112",
    "421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};
constexpr int32_t kCode128CodeC = 99;   // switch to code set C (in set B)
constexpr int32_t kCode128CodeB = 100;  // switch to code set B (in set C)
constexpr int32_t kCode128StartB = 104;
constexpr int32_t kCode128StartC = 105;
constexpr size_t kCode128Stop = 106;
constexpr int32_t kCode128Modulo = 103;
// Runs of digits worth code set C: at the start or the end of the text, or in the middle.
constexpr size_t kCode128EdgeRun = 4;
constexpr size_t kCode128MiddleRun = 6;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

TBarcode Failure(TBarcodeError error) {
  TBarcode out;
  out.Error = error;
  return out;
}

// Appends module widths; a bar follows a space and a space a bar, so equal neighbours merge.
void AppendModules(std::vector<int32_t>& widths, bool& lastWasBar, std::string_view modules) {
  for (char m : modules) {
    const bool bar = m == '1';
    if (!widths.empty() && bar == lastWasBar) {
      ++widths.back();
    } else {
      widths.push_back(1);
      lastWasBar = bar;
    }
  }
}

TBarcode EncodeCode39(int32_t options, std::string_view text) {
  if (options != kBarcodePlain && options != kBarcodeCheckCharacter) return Failure(TBarcodeError::kTypeOption);
  if (text.empty() || Code39CheckCharacter(text) == 0) return Failure(TBarcodeError::kCharacter);
  TBarcode out;
  out.Text = std::string(text);
  std::string symbols = "*" + out.Text;
  if (options == kBarcodeCheckCharacter) symbols.push_back(Code39CheckCharacter(text));
  symbols.push_back('*');
  for (size_t i = 0; i < symbols.size(); ++i) {
    const size_t index = symbols[i] == '*' ? kCode39Star : kCode39Chars.find(symbols[i]);
    // A narrow space between characters.
    if (i > 0) out.Widths.push_back(kCode39Narrow);
    for (char element : kCode39Patterns[index]) out.Widths.push_back(element == '1' ? kCode39Wide : kCode39Narrow);
  }
  return out;
}

TBarcode EncodeEAN13(int32_t options, std::string_view text) {
  if (options != kBarcodePlain) return Failure(TBarcodeError::kTypeOption);
  for (char c : text)
    if (!IsDigit(c)) return Failure(TBarcodeError::kCharacter);
  if (text.size() != kEANDigits - 1 && text.size() != kEANDigits) return Failure(TBarcodeError::kCharacter);
  const int32_t check = EAN13CheckDigit(text.substr(0, kEANDigits - 1));
  if (text.size() == kEANDigits && text.back() - '0' != check) return Failure(TBarcodeError::kCheckDigit);
  TBarcode out;
  out.Text = std::string(text.substr(0, kEANDigits - 1)) + static_cast<char>('0' + check);
  std::string modules = "101";
  const std::string_view parity = kEANParity[static_cast<size_t>(out.Text[0] - '0')];
  for (size_t i = 1; i <= 6; ++i) {
    const std::string_view l = kEANCodesL[static_cast<size_t>(out.Text[i] - '0')];
    modules += parity[i - 1] == '0' ? std::string(l) : std::string(l.rbegin(), l.rend());
    // G is R reversed, R the complement of L: complement the reversed L.
    if (parity[i - 1] == '1')
      for (size_t k = modules.size() - 7; k < modules.size(); ++k) modules[k] = modules[k] == '1' ? '0' : '1';
  }
  modules += "01010";
  for (size_t i = 7; i < kEANDigits; ++i)
    for (char m : kEANCodesL[static_cast<size_t>(out.Text[i] - '0')]) modules.push_back(m == '1' ? '0' : '1');
  modules += "101";
  bool lastWasBar = false;
  AppendModules(out.Widths, lastWasBar, modules);
  return out;
}

TBarcode EncodeCode128(int32_t options, std::string_view text) {
  if (options != kBarcodePlain && options != kBarcodeCode128SetB) return Failure(TBarcodeError::kTypeOption);
  std::vector<int32_t> values = Code128Values(text, options == kBarcodeCode128SetB);
  if (values.empty()) return Failure(TBarcodeError::kCharacter);
  values.push_back(Code128Checksum(values));
  values.push_back(static_cast<int32_t>(kCode128Stop));
  TBarcode out;
  out.Text = std::string(text);
  for (int32_t v : values)
    for (char element : kCode128Patterns[static_cast<size_t>(v)]) out.Widths.push_back(element - '0');
  return out;
}

}  // namespace

int32_t tessoran::EAN13CheckDigit(std::string_view twelveDigits) {
  if (twelveDigits.size() != kEANDigits - 1) return -1;
  int32_t sum = 0;
  for (size_t i = 0; i < twelveDigits.size(); ++i) {
    if (!IsDigit(twelveDigits[i])) return -1;
    sum += (twelveDigits[i] - '0') * (i % 2 == 0 ? 1 : 3);
  }
  return (10 - sum % 10) % 10;
}

char tessoran::Code39CheckCharacter(std::string_view text) {
  size_t sum = 0;
  for (char c : text) {
    const size_t value = kCode39Chars.find(c);
    if (value == std::string_view::npos) return 0;
    sum += value;
  }
  return kCode39Chars[sum % kCode39Chars.size()];
}

std::vector<int32_t> tessoran::Code128Values(std::string_view text, bool setBOnly) {
  std::vector<int32_t> values;
  if (text.empty()) return values;
  for (char c : text)
    if (c < ' ' || c > '~') return values;
  enum { kNone, kSetB, kSetC } set = kNone;
  auto enter = [&](bool c) {
    if (set == kNone) {
      values.push_back(c ? kCode128StartC : kCode128StartB);
    } else if (c && set == kSetB) {
      values.push_back(kCode128CodeC);
    } else if (!c && set == kSetC) {
      values.push_back(kCode128CodeB);
    }
    set = c ? kSetC : kSetB;
  };
  size_t i = 0;
  while (i < text.size()) {
    size_t run = 0;
    while (i + run < text.size() && IsDigit(text[i + run])) ++run;
    const bool edge = i == 0 || i + run == text.size();
    const bool whole = i == 0 && run == text.size() && run % 2 == 0 && run >= 2;
    if (!setBOnly && (whole || run >= (edge ? kCode128EdgeRun : kCode128MiddleRun))) {
      // An odd digit goes first in code set B, so that code set C takes pairs to the end of the run.
      if (run % 2 == 1) {
        enter(false);
        values.push_back(text[i] - ' ');
        ++i;
        --run;
      }
      enter(true);
      for (; run > 0; run -= 2, i += 2) values.push_back((text[i] - '0') * 10 + (text[i + 1] - '0'));
    } else {
      enter(false);
      values.push_back(text[i] - ' ');
      ++i;
    }
  }
  return values;
}

int32_t tessoran::Code128Checksum(const std::vector<int32_t>& values) {
  if (values.empty()) return 0;
  int64_t sum = values[0];
  for (size_t i = 1; i < values.size(); ++i) sum += static_cast<int64_t>(i) * values[i];
  return static_cast<int32_t>(sum % kCode128Modulo);
}

TBarcode tessoran::EncodeBarcode(TBarcodeType type, int32_t options, std::string_view text) {
  switch (type) {
    case TBarcodeType::kCode39: return EncodeCode39(options, text);
    case TBarcodeType::kEAN13: return EncodeEAN13(options, text);
    case TBarcodeType::kCode128: return EncodeCode128(options, text);
  }
  return Failure(TBarcodeError::kTypeOption);
}
