// Reading a form the way the form filler does, shared by the form and security benchmarks.
#pragma once

#include <cstdint>

#include "TTessoran.h"

// What the form filler reads for each field; returns a checksum so nothing is optimised away.
inline double ReadLikeTheFormFiller(TTessoran& lib) {
  double sum = 0;
  const int32_t count = lib.FormFieldCount();
  for (int32_t i = 1; i <= count; ++i) {
    sum += static_cast<double>(lib.GetFormFieldTitle(i).size());
    sum += lib.GetFormFieldPage(i);
    sum += lib.GetFormFieldSubCount(i);
    sum += lib.GetFormFieldAlignment(i);
    sum += static_cast<double>(lib.GetFormFieldDescription(i).size());
    sum += lib.GetFormFieldMaxLen(i);
    sum += lib.GetFormFieldPrintable(i);
    sum += static_cast<double>(lib.GetFormFieldFontName(i).size());
    sum += lib.GetFormFieldTextSize(i);
    sum += lib.GetFormFieldType(i);
    sum += lib.GetFormFieldTabOrder(i);
    sum += lib.GetFormFieldColor(i, 3) + lib.GetFormFieldColor(i, 2) + lib.GetFormFieldColor(i, 1);
    sum += lib.GetFormFieldVisible(i);
    sum += static_cast<double>(lib.GetFormFieldValue(i).size());
  }
  return sum;
}
