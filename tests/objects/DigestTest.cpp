/*
 * Checks MD5 against known digests and across uneven Update calls. It also steps the linear
 * congruential generator of TPDFRandom from a zero state and checks the text form of the day-count
 * date number. MD5Digest gives 16 raw bytes, MD5Hex gives their lowercase hex, and TPDFMD5 builds
 * the same digest through Update and Final.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "uPDFMD5.h"
#include "uPDFRandom.h"
#include "uPDFTextUtils.h"

using namespace tessoran;

namespace {

TEST(MD5, Rfc1321TestSuite) {
  const struct {
    std::string in;
    std::string hex;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) EXPECT_EQ(MD5Hex(c.in), c.hex) << '"' << c.in << '"';
}

TEST(MD5, RawDigestAndPieceByPieceUpdates) {
  std::string raw = MD5Digest("abc");
  ASSERT_EQ(raw.size(), 16u);
  EXPECT_EQ(static_cast<unsigned char>(raw[0]), 0x90);
  EXPECT_EQ(static_cast<unsigned char>(raw[15]), 0x72);
  // Lengths around the 56- and 64-byte padding boundaries, fed in uneven pieces.
  for (size_t len : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 1000u}) {
    std::string data;
    for (size_t i = 0; i < len; ++i) data.push_back(static_cast<char>(i * 7 + 3));
    TPDFMD5 md5;
    // 13-byte pieces split the data at points that do not line up with 64-byte blocks. substr
    // clamps the last piece to whatever remains.
    for (size_t p = 0; p < len; p += 13) md5.Update(std::string_view(data).substr(p, 13));
    EXPECT_EQ(md5.Final(), MD5Digest(data)) << len;
  }
  // Binary bytes, including zeros (security handler keys), are hashed as they are.
  EXPECT_EQ(MD5Hex(std::string(3, '\0')), "693e9af84d3dfcc71e640e005bdc5e2e");
}

TEST(Random, GeneratorSequenceFromZeroState) {
  TPDFRandom r;
  // state 1, then 1 * 134775813 + 1, ...
  EXPECT_EQ(r.Next(256), 0u);
  EXPECT_EQ(r.State, 1u);
  // Next steps the state first and then scales it: (134775814 * 256) >> 32 is 8, just as the first
  // call gave (1 * 256) >> 32, which is 0.
  EXPECT_EQ(r.Next(256), (134775814ull * 256) >> 32);
  EXPECT_EQ(r.State, 134775814u);
  uint32_t expectedState = 134775814u * 134775813u + 1u;  // wraps modulo 2^32
  r.Next(1000);
  EXPECT_EQ(r.State, expectedState);
  // Scaling the state by the bound keeps every result below that bound.
  for (int i = 0; i < 1000; ++i) EXPECT_LT(r.Next(10), 10u);
}

TEST(DateTimeNumber, DaysSince1899) {
  // 1 January 1970 is day 25569; noon adds one half.
  EXPECT_EQ(DateTimeNumberText(25569.5), "25569.5");
  EXPECT_EQ(DateTimeNumberText(45000.123456789012345), "45000.123456789");
  double now = DateTimeNumberNow();
  EXPECT_GT(now, 45000.0);  // after 2023
  // Checks only the form: five whole digits and an optional fraction.
  EXPECT_TRUE(std::regex_match(DateTimeNumberText(now), std::regex(R"(\d{5}(\.\d+)?)")));
}

}  // namespace
