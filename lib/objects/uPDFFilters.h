// Stream filters: plain functions, bytes in and bytes out. Decoders never raise; damaged input
// gives short or empty output, and the variants that take a TDecodeStatus say how a run ended.
//
// Memory: no decoder holds more than its ceiling (the limit argument; the pool that owns a
// stream passes its own) of output at once. An output that would pass it is measured first and
// never allocated: the checked decoders report TooLarge with an empty result, so a
// decompression bomb costs time, not memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using TBytes = std::string;

struct TPredictorParams {
  int Predictor = 1;
  int Colors = 1;
  int BitsPerComponent = 8;
  int Columns = 1;
};

// How a decoder run ended.
enum class TDecodeStatus : uint8_t {
  Complete,  // the data decoded to their end
  Damaged,   // the data broke off or held bytes the filter does not allow: the result is what came before
  TooLarge,  // the output would pass the ceiling: the result is empty
};

// Output ceiling of a decoder call unless its caller passes another, so a decompression bomb
// cannot exhaust memory.
constexpr size_t kDefaultDecodeLimit = size_t(1) << 30;

namespace tessoran {

// Reaching the ceiling yields the first limit bytes.
TBytes Inflate(std::string_view data, size_t limit = kDefaultDecodeLimit);
// Reaching the ceiling yields nothing (TooLarge).
TBytes Inflate(std::string_view data, TDecodeStatus& status, size_t limit = kDefaultDecodeLimit);
TBytes InflateWithPredictor(std::string_view data, const TPredictorParams& params, size_t limit = kDefaultDecodeLimit);
// Whether ApplyPredictor undoes these parameters (others leave the data as they are).
bool PredictorSupported(const TPredictorParams& params);
// Undoes a PNG or TIFF predictor on already inflated data.
TBytes ApplyPredictor(TBytes data, const TPredictorParams& params);
TBytes Deflate(std::string_view data);
TBytes Ascii85Decode(std::string_view data, size_t limit = kDefaultDecodeLimit);
TBytes Ascii85Encode(std::string_view data);
// Reaching the ceiling yields the first limit bytes.
TBytes LzwDecode(std::string_view data, size_t limit = kDefaultDecodeLimit);
TBytes LzwDecode(std::string_view data, TDecodeStatus& status, size_t limit = kDefaultDecodeLimit);
// Hexadecimal digit pairs up to ">" (ISO 32000-1, 7.4.2): whitespace is skipped, a last lone
// digit counts as followed by 0; another byte ends the data (Damaged).
TBytes AsciiHexDecode(std::string_view data, TDecodeStatus& status);
// Length bytes and runs up to the end marker 128 (ISO 32000-1, 7.4.5).
TBytes RunLengthDecode(std::string_view data, TDecodeStatus& status, size_t limit = kDefaultDecodeLimit);

}  // namespace tessoran
