/*
 * Writer outputs that append bytes to a caller's string or stream and count each write in
 * Written_; a failed stream write throws.
 */
#include "uPDFOutput.h"

#include <stdexcept>

void TPDFStringOutput::Write(std::string_view bytes) {
  Target_.append(bytes);
  Written_ += static_cast<int64_t>(bytes.size());
}

void TPDFStreamOutput::Write(std::string_view bytes) {
  Target_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!Target_) throw std::runtime_error("stream write failed");
  Written_ += static_cast<int64_t>(bytes.size());
}
