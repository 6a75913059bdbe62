/*
 * Converts between int32 colours in 0x00BBGGRR form and their text, and builds such colours from
 * 0..1 components. Both directions search the same name table before falling back to numbers. A
 * colour that equals a table entry round-trips through its name; any other colour round-trips
 * through "$" and eight hexadecimal digits.
 */
#include "TColorText.h"

#include <array>
#include <cmath>

namespace {

struct TColorName {
  const char* Name;
  int32_t Value;  // 0x00BBGGRR
};

// The toolkit's named colours that a plain RGB value can equal.
constexpr std::array<TColorName, 20> kColorNames{{
    {"clBlack", 0x000000},     {"clMaroon", 0x000080}, {"clGreen", 0x008000},  {"clOlive", 0x008080},
    {"clNavy", 0x800000},      {"clPurple", 0x800080}, {"clTeal", 0x808000},   {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},    {"clRed", 0x0000FF},    {"clLime", 0x00FF00},   {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},      {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},  {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6}, {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0},
}};

constexpr int kColorHexDigits = 8;
constexpr int32_t kMaxByte = 255;

}  // namespace

double RoundHalfEven(double value) {
  // Exact halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Because floor is used,
  // -2.5 gives a below of -3, which is odd, so the result is -2.
  const double below = std::floor(value);
  const double rest = value - below;
  if (rest > 0.5) return below + 1;
  if (rest < 0.5) return below;
  return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

int32_t ComponentToByte(double component) {
  if (!(component > 0)) return 0;  // also NaN
  // For example, 0.5 times 255 is 127.5, which rounds to 128.
  const double scaled = RoundHalfEven(component * kMaxByte);
  // Components above 1 are clamped to 255.
  return scaled >= kMaxByte ? kMaxByte : static_cast<int32_t>(scaled);
}

int32_t ColorFromComponents(double red, double green, double blue) {
  // Each part is at most 255, so the shifts never overlap: red lands in the low byte and blue in
  // bits 16 to 23.
  return ComponentToByte(blue) << 16 | ComponentToByte(green) << 8 | ComponentToByte(red);
}

QString ColorToText(int32_t color) {
  // A name wins over the number, so 0x0000FF reads "clRed" and not "$000000FF".
  for (const TColorName& entry : kColorNames)
    if (entry.Value == color) return QString::fromLatin1(entry.Name);
  // The unsigned cast makes negative colours print as their 32 bits, so -1 gives "$FFFFFFFF".
  // Padding keeps eight digits: 0x80 gives "$00000080".
  return QStringLiteral("$") +
         QString::number(static_cast<uint32_t>(color), 16).rightJustified(kColorHexDigits, u'0').toUpper();
}

bool TextToColor(const QString& text, int32_t& color) {
  const QString t = text.trimmed();
  for (const TColorName& entry : kColorNames) {
    // Names are matched after trimming and with case ignored, so " CLRED " gives 0x0000FF.
    if (t.compare(QLatin1String(entry.Name), Qt::CaseInsensitive) == 0) {
      color = entry.Value;
      return true;
    }
  }
  bool ok = false;
  qlonglong value = 0;
  if (t.startsWith(u'$'))
    value = t.mid(1).toLongLong(&ok, 16);
  else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
    value = t.mid(2).toLongLong(&ok, 16);
  else
    value = t.toLongLong(&ok, 10);
  // Hexadecimal texts name the 32 bits as they are ("$FFFFFFFF" is -1), decimal ones must fit.
  const bool hex = t.startsWith(u'$') || t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
  // The accepted ranges are 0..0xFFFFFFFF for hexadecimal and the int32 range for decimal. A
  // signed hexadecimal text such as "$-1" parses, but it is refused here.
  if (!ok || (hex && (value < 0 || value > 0xFFFFFFFFLL)) || (!hex && (value < INT32_MIN || value > INT32_MAX)))
    return false;
  // Going through uint32_t maps 0xFFFFFFFF to the same 32 bits as an int32, which is -1.
  color = static_cast<int32_t>(static_cast<uint32_t>(value));
  return true;
}
