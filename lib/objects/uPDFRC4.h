// RC4 stream cipher of the standard security handler. Encrypting and decrypting are the same
// operation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class TPDFRC4 {
 public:
  // A key longer than 256 bytes is used up to its 256th byte, as the key schedule does; an
  // empty key leaves data unchanged (the cipher is undefined for it).
  explicit TPDFRC4(std::string_view key);
  // Runs the key stream over n bytes in place, continuing where the last call stopped.
  void Apply(char* data, size_t n);

 private:
  uint8_t S_[256];
  uint8_t I_ = 0;
  uint8_t J_ = 0;
  bool Identity_ = false;
};

namespace tessoran {

// RC4 of data with key, as a new byte string of the same length.
std::string RC4(std::string_view key, std::string_view data);
// RC4 of data with key, in place.
void RC4InPlace(std::string_view key, std::string& data);

}  // namespace tessoran
