// Inflate with predictor parameters taken from the first bytes of the input.
#include <cstdint>
#include <string>

#include "uPDFFilters.h"

using namespace tessoran;

// Output bound of 64 MiB per decode.
constexpr size_t kFuzzDecodeLimit = 64 << 20;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Inputs too short for the four parameter bytes are inflated without a predictor.
  if (size < 4) {
    Inflate(std::string_view(reinterpret_cast<const char*>(data), size), kFuzzDecodeLimit);
    return 0;
  }
  TPredictorParams p;
  static const int kPredictors[] = {1, 2, 10, 11, 12, 13, 14, 15, 3};
  p.Predictor = kPredictors[data[0] % 9];
  p.Colors = 1 + data[1] % 5;
  p.BitsPerComponent = data[2] & 1 ? 8 : 4;
  // Columns ranges from 1 to 766, since byte 255 gives 1 + 765.
  p.Columns = 1 + data[3] * 3;
  std::string_view rest(reinterpret_cast<const char*>(data) + 4, size - 4);
  InflateWithPredictor(rest, p, kFuzzDecodeLimit);
  // The predictor also runs on the raw bytes, with no inflation first.
  ApplyPredictor(std::string(rest), p);
  return 0;
}
