#include "uPDFRandom.h"

namespace {
TPDFRandom& ProcessRandom() {
  // One generator per thread: hosts may run one library object per thread.
  thread_local TPDFRandom generator(0);
  return generator;
}
}  // namespace

uint32_t tessoran::PDFRandom(uint32_t range) { return ProcessRandom().Next(range); }
