#include "uPDFRandom.h"

namespace {
TPDFRandom& ProcessRandom() {
  static TPDFRandom generator(0);
  return generator;
}
}  // namespace

uint32_t tessoran::PDFRandom(uint32_t range) { return ProcessRandom().Next(range); }
