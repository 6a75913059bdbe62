/*
 * Turns a field record into the text of each list column, and holds each column's caption and
 * width. FieldRowCells fills the cells in TFieldColumn order. Codes out of range fall back to
 * decimal or to "Unknown". FormatGeneral rebuilds a general number format from snprintf's %e
 * output: it takes 15 significant digits and the exponent, drops trailing zeros, then places the
 * digits in fixed or E notation according to the exponent.
 */
#include "TFieldColumns.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include <QLocale>

#include "TColorText.h"

// Entries follow the TFieldColumn order, and headerData indexes this array by section. A width of
// 0 hides SubCount and Description.
const std::array<TColumnInfo, kColumnCount> kFieldColumns{{
    {"Title", 160},
    {"pp.", 30},
    {"Value", 200},
    {"SubCount", 0},
    {"Alignment", 50},
    {"Description", 0},
    {"Max Length", 50},
    {"Field Type", 50},
    {"Font Name", 50},
    {"Font Size", 50},
    {"Tab Order", 50},
    {"Color", 50},
    {"Printable", 50},
    {"Visible", 50},
}};

namespace {

constexpr int kGeneralDigits = 15;
// Below this magnitude the general format switches to scientific notation.
constexpr int kGeneralMinExponent = -5;

constexpr const char* kAlignmentTexts[] = {"Left", "Center", "Right"};
constexpr const char* kFieldTypeTexts[] = {"Unknown",      "Text",   "Push button", "Check box",
                                           "Radio button", "Choice", "Signature"};

}  // namespace

QString AlignmentText(int32_t alignment) {
  if (alignment >= 0 && alignment < static_cast<int32_t>(std::size(kAlignmentTexts)))
    return QString::fromLatin1(kAlignmentTexts[alignment]);
  return QString::number(alignment);
}

QString FieldTypeText(int32_t fieldType) {
  // Any code outside the table is shown as entry 0, "Unknown".
  if (fieldType < 0 || fieldType >= static_cast<int32_t>(std::size(kFieldTypeTexts))) fieldType = 0;
  return QString::fromLatin1(kFieldTypeTexts[fieldType]);
}

QString FormatGeneral(double value, QChar decimalPoint) {
  if (std::isnan(value)) return QStringLiteral("NAN");
  if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  if (value == 0) return QStringLiteral("0");
  // Digits and exponent of the value rounded to 15 significant digits.
  char buf[64];
  // A precision of 14 gives 15 significant digits, so 1234.5 prints as "1.23450000000000e+03".
  std::snprintf(buf, sizeof buf, "%.*e", kGeneralDigits - 1, value);
  const char* e = std::strchr(buf, 'e');
  // atoi reads the exponent's sign and digits after the 'e', here 3.
  const int exponent = std::atoi(e + 1);
  std::string digits;
  // Only digits are kept, so the sign and whatever decimal point the C locale prints are both
  // skipped.
  for (const char* p = buf; p < e; ++p)
    if (*p >= '0' && *p <= '9') digits.push_back(*p);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const bool negative = value < 0;

  std::string text;
  // E form below 1E-5 or from 15 integer digits: digits "15" with exponent 20 give "1.5E20", and
  // "1" with exponent -6 gives "1E-6".
  if (exponent < kGeneralMinExponent || exponent >= kGeneralDigits) {
    text = digits.substr(0, 1);
    if (digits.size() > 1) text += "." + digits.substr(1);
    text += "E" + std::to_string(exponent);
  } else if (exponent < 0) {
    // An exponent of -3 needs two zeros after the point: digits "25" give "0.0025".
    text = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  } else {
    // For 1234.5 the exponent is 3, so there are 4 integer digits and "12345" becomes "1234.5".
    // Digits "15" with exponent 3 are padded to "1500".
    const size_t integerDigits = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= integerDigits) {
      text = digits + std::string(integerDigits - digits.size(), '0');
    } else {
      text = digits.substr(0, integerDigits) + "." + digits.substr(integerDigits);
    }
  }
  QString result = QString::fromLatin1((negative ? "-" : "") + text);
  // The point is replaced only at the end, and in E form as well.
  if (decimalPoint != u'.') result.replace(u'.', decimalPoint);
  return result;
}

QString YesNoText(int32_t value) { return value != 0 ? QStringLiteral("Yes") : QStringLiteral("No"); }

QStringList FieldRowCells(const TFieldRecord& record, QChar decimalPoint) {
  QStringList cells(kColumnCount);
  cells[kColumnTitle] = record.Title;
  cells[kColumnPage] = QString::number(record.Page);
  cells[kColumnValue] = record.Value;
  cells[kColumnSubCount] = QString::number(record.SubCount);
  cells[kColumnAlignment] = AlignmentText(record.Alignment);
  cells[kColumnDescription] = record.Description;
  cells[kColumnMaxLength] = QString::number(record.MaxLength);
  cells[kColumnFieldType] = FieldTypeText(record.FieldType);
  cells[kColumnFontName] = record.FontName;
  cells[kColumnFontSize] = FormatGeneral(record.TextSize, decimalPoint);
  cells[kColumnTabOrder] = QString::number(record.TabOrder);
  cells[kColumnColor] = ColorToText(record.Color);
  cells[kColumnPrintable] = YesNoText(record.Printable);
  cells[kColumnVisible] = YesNoText(record.Visible);
  return cells;
}

QChar SystemDecimalPoint() {
  const QString point = QLocale::system().decimalPoint();
  // A locale whose separator is not a single character falls back to '.'.
  return point.size() == 1 ? point.front() : QChar(u'.');
}
