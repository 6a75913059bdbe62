/*
 * Computes MD5 digests. TPDFMD5 keeps four state words, a running byte count and a 64-byte buffer.
 * Update sends each whole 64-byte block through Transform and keeps any tail in the buffer. Final
 * pads the message, appends its bit length, and reads the state out as 16 bytes. MD5Digest and
 * MD5Hex wrap one Update and one Final.
 */
#include "uPDFMD5.h"

#include <algorithm>
#include <cstring>

using namespace tessoran;

namespace {

constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// n comes from kShift and lies between 4 and 23, so neither shift ever reaches 32, which would be
// undefined for a 32-bit value.
inline uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

}  // namespace

void TPDFMD5::Reset() {
  State_[0] = 0x67452301;
  State_[1] = 0xefcdab89;
  State_[2] = 0x98badcfe;
  State_[3] = 0x10325476;
  Length_ = 0;
}

void TPDFMD5::Transform(const unsigned char block[64]) {
  uint32_t m[16];
  // Each message word is read little-endian, with the block's first byte as its lowest byte.
  for (int i = 0; i < 16; ++i)
    m[i] = uint32_t(block[i * 4]) | uint32_t(block[i * 4 + 1]) << 8 | uint32_t(block[i * 4 + 2]) << 16 |
           uint32_t(block[i * 4 + 3]) << 24;
  uint32_t a = State_[0], b = State_[1], c = State_[2], d = State_[3];
  // Each quarter of 64 steps has its own mixing function and word order. For example, step 17 uses
  // word (5*17+1)%16 = 6.
  for (int i = 0; i < 64; ++i) {
    uint32_t f;
    int g;
    if (i < 16) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (i < 32) {
      f = (d & b) | (~d & c);
      g = (5 * i + 1) % 16;
    } else if (i < 48) {
      f = b ^ c ^ d;
      g = (3 * i + 5) % 16;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) % 16;
    }
    uint32_t t = d;
    d = c;
    c = b;
    b = b + RotateLeft(a + f + kSine[i] + m[g], kShift[i]);
    a = t;
  }
  State_[0] += a;
  State_[1] += b;
  State_[2] += c;
  State_[3] += d;
}

void TPDFMD5::Update(std::string_view data) {
  // The byte count is taken before Length_ grows; its remainder is how many bytes earlier calls
  // left in Buffer_.
  size_t used = static_cast<size_t>(Length_ % 64);
  Length_ += data.size();
  const auto* p = reinterpret_cast<const unsigned char*>(data.data());
  size_t n = data.size();
  if (used > 0) {
    size_t take = std::min(n, 64 - used);
    std::memcpy(Buffer_ + used, p, take);
    used += take;
    p += take;
    n -= take;
    if (used < 64) return;
    Transform(Buffer_);
  }
  for (; n >= 64; p += 64, n -= 64) Transform(p);
  // The buffer is empty here, so the last n bytes (fewer than 64) start at its front.
  if (n > 0) std::memcpy(Buffer_, p, n);
}

std::string TPDFMD5::Final() {
  // The bit length is fixed before the padding goes through Update, which adds to Length_.
  uint64_t bits = Length_ * 8;
  unsigned char pad[72] = {0x80};
  size_t used = static_cast<size_t>(Length_ % 64);
  // Padding plus the 8 length bytes ends on a block boundary. With used 10, 46 + 8 makes 64; with
  // used 60, 60 + 8 makes 128. The largest case, used 56, gives 64 + 8 = 72, the size of pad.
  size_t padLen = used < 56 ? 56 - used : 120 - used;
  for (int i = 0; i < 8; ++i) pad[padLen + i] = static_cast<unsigned char>(bits >> (8 * i));
  Update(std::string_view(reinterpret_cast<const char*>(pad), padLen + 8));
  std::string out(16, '\0');
  // Each state word is written low byte first.
  for (int i = 0; i < 16; ++i) out[i] = static_cast<char>(State_[i / 4] >> (8 * (i % 4)));
  return out;
}

std::string tessoran::MD5Digest(std::string_view data) {
  TPDFMD5 md5;
  md5.Update(data);
  return md5.Final();
}

std::string tessoran::MD5Hex(std::string_view data) {
  static const char kDigits[] = "0123456789abcdef";
  std::string raw = MD5Digest(data);
  std::string hex;
  hex.reserve(32);
  for (unsigned char b : raw) {
    hex.push_back(kDigits[b >> 4]);
    hex.push_back(kDigits[b & 15]);
  }
  return hex;
}
