// The columns of the field list and the text of each cell for a field record.
#pragma once

#include <array>
#include <cstdint>

#include <QChar>
#include <QString>
#include <QStringList>

#include "TFieldTable.h"

enum TFieldColumn : int {
  kColumnTitle,
  kColumnPage,
  kColumnValue,
  kColumnSubCount,
  kColumnAlignment,
  kColumnDescription,
  kColumnMaxLength,
  kColumnFieldType,
  kColumnFontName,
  kColumnFontSize,
  kColumnTabOrder,
  kColumnColor,
  kColumnPrintable,
  kColumnVisible,
  kColumnCount
};

struct TColumnInfo {
  const char* Caption;
  int Width;  // pixels; 0 hides the column
};

extern const std::array<TColumnInfo, kColumnCount> kFieldColumns;

// "Left", "Center", "Right" for 0, 1, 2; any other value in decimal.
QString AlignmentText(int32_t alignment);
// "Unknown", "Text", ... for the codes 0..6; "Unknown" for any other code.
QString FieldTypeText(int32_t fieldType);
// The toolkit's general number format: the shortest text of at most 15 significant digits;
// fixed notation from 0.00001 up to 15 integer digits, otherwise "1.5E20" / "1E-6".
QString FormatGeneral(double value, QChar decimalPoint);
QString YesNoText(int32_t value);

// The decimal separator of the system's locale, for FormatGeneral.
QChar SystemDecimalPoint();

// The row's cells in column order.
QStringList FieldRowCells(const TFieldRecord& record, QChar decimalPoint);
