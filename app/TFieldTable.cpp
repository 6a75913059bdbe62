#include "TFieldTable.h"

#include "TColorText.h"
#include "TLibraryText.h"
#include "TTessoran.h"

namespace {

// GetFormFieldColor component numbers.
constexpr int32_t kComponentRed = 1;
constexpr int32_t kComponentGreen = 2;
constexpr int32_t kComponentBlue = 3;

}  // namespace

TFieldRecord ReadFieldRecord(TTessoran& library, int32_t index) {
  TFieldRecord r;
  r.Title = FromLibraryText(library.GetFormFieldTitle(index));
  r.Page = library.GetFormFieldPage(index);
  r.SubCount = library.GetFormFieldSubCount(index);
  r.Alignment = library.GetFormFieldAlignment(index);
  r.Description = FromLibraryText(library.GetFormFieldDescription(index));
  r.MaxLength = library.GetFormFieldMaxLen(index);
  r.Printable = library.GetFormFieldPrintable(index);
  r.FontName = FromLibraryText(library.GetFormFieldFontName(index));
  r.TextSize = library.GetFormFieldTextSize(index);
  r.FieldType = library.GetFormFieldType(index);
  r.TabOrder = library.GetFormFieldTabOrder(index);
  // Blue is asked first, then green and red.
  const double blue = library.GetFormFieldColor(index, kComponentBlue);
  const double green = library.GetFormFieldColor(index, kComponentGreen);
  const double red = library.GetFormFieldColor(index, kComponentRed);
  r.Color = ColorFromComponents(red, green, blue);
  r.Visible = library.GetFormFieldVisible(index);
  r.Value = FromLibraryText(library.GetFormFieldValue(index));
  return r;
}

void TFieldTable::Reset(int32_t count) {
  Records_.clear();
  if (count > 0) Records_.resize(static_cast<size_t>(count));
}
