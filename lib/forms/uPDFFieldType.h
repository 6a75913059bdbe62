// The type codes of the form's field list.
#pragma once

#include <cstdint>

enum TPDFFieldType : uint8_t {
  kFieldUnknown = 0,
  kFieldText = 1,
  kFieldPushButton = 2,
  kFieldCheckBox = 3,
  kFieldRadioButton = 4,
  kFieldChoice = 5,
  kFieldSignature = 6,
};
