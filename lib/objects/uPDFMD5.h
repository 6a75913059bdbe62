// MD5 message digest (RFC 1321), used for generated resource names, file identifiers and the
// standard security handler's key derivation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class TPDFMD5 {
 public:
  TPDFMD5() { Reset(); }
  void Reset();
  void Update(std::string_view data);
  // The 16 raw digest bytes; the object must be Reset before it is used again.
  std::string Final();

 private:
  void Transform(const unsigned char block[64]);

  uint32_t State_[4];
  uint64_t Length_;  // bytes hashed so far
  unsigned char Buffer_[64];
};

namespace tessoran {

// The 16 raw bytes of the digest of data.
std::string MD5Digest(std::string_view data);
// The digest of data as 32 lowercase hexadecimal digits.
std::string MD5Hex(std::string_view data);

}  // namespace tessoran
