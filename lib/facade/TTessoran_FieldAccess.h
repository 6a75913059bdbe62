// The facade's way to the field an index names, shared by the form-field method families:
// the record and, for a sub-field index, the temporary kid record that lives for one call.
#pragma once

#include <memory>
#include <string_view>

#include "TTessoran.h"
#include "uPDFField.h"
#include "uPDFNames.h"

// The border-style codes of the form-field methods, 0..4, and the /BS /S names they stand for.
constexpr std::string_view kBorderStyleNames[] = {pdfkey::kBorderSolid, pdfkey::kBorderDashed, pdfkey::kBorderBeveled,
                                                  pdfkey::kBorderInset, pdfkey::kBorderUnderline};

struct TTessoran::TFieldHandle {
  TPDFField* Field = nullptr;
  std::unique_ptr<TPDFField> Temporary;  // the kid record a sub-field index reaches
};

// Readers: body(field) on the field the index names; fallback without one.
template <class R, class F>
R TTessoran::WithField(int32_t index, bool allowSubField, R fallback, F&& body) {
  return Guarded(fallback, [&]() -> R {
    TFieldHandle handle = ResolveField(index, allowSubField);
    return handle.Field ? static_cast<R>(body(*handle.Field)) : fallback;
  });
}

// Changes: as WithField, run through Changing, so documents that cannot take changes refuse.
template <class R, class F>
R TTessoran::ChangeField(int32_t index, bool allowSubField, R fallback, F&& body) {
  return Changing(fallback, [&]() -> R {
    TFieldHandle handle = ResolveField(index, allowSubField);
    return handle.Field ? static_cast<R>(body(*handle.Field)) : fallback;
  });
}
