// A form XObject that stands for a captured page or a field appearance, as the painter draws
// it. Made and owned by the callers that turn a page or an appearance into a form XObject.
#pragma once

#include <cstdint>
#include <string>

struct TPDFCapturedPage {
  int32_t ObjNum = 0;  // the form XObject
  int32_t GenNum = 0;
  std::string ResourceName;
  double Width = 0;  // natural size
  double Height = 0;
  double XOffset = 0;  // lower-left corner of the captured box in the XObject's space
  double YOffset = 0;
};
