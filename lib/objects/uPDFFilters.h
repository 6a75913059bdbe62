// Stream filters: plain functions, bytes in and bytes out. Decoders never report errors;
// damaged input gives short or empty output.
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

// Output ceiling of every decoder, so a decompression bomb cannot exhaust memory; reaching
// it yields the bytes decoded so far.
constexpr size_t kDefaultDecodeLimit = size_t(1) << 30;
size_t DecodeLimit();
void SetDecodeLimit(size_t bytes);

TBytes Inflate(std::string_view data);
TBytes InflateWithPredictor(std::string_view data, const TPredictorParams& params);
// Undoes a PNG or TIFF predictor on already inflated data.
TBytes ApplyPredictor(TBytes data, const TPredictorParams& params);
TBytes Deflate(std::string_view data);
TBytes Ascii85Decode(std::string_view data);
TBytes Ascii85Encode(std::string_view data);
TBytes LzwDecode(std::string_view data);
