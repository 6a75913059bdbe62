/*
 * Checks PDF date strings under several time zones, PDFDocEncoding in both directions, UTF-16BE
 * text read down to Windows-1252, the round trip between Windows-1252 and UTF-8, and locale
 * comparison. WithTimeZone sets TZ around each check and restores it afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>

#include "uPDFTextUtils.h"

using namespace tessoran;

namespace {

// Runs f with the process time zone set to tz, restoring the previous setting after.
template <class F>
void WithTimeZone(const char* tz, F f) {
  // setenv may invalidate the pointer getenv returns, so the text is copied; old still tells
  // whether TZ was set at all.
  const char* old = std::getenv("TZ");
  std::string saved = old ? old : "";
  setenv("TZ", tz, 1);
  // tzset makes the C library reread TZ.
  tzset();
  f();
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

TEST(PDFDate, ZoneTexts) {
  std::tm t{};
  t.tm_year = 2024 - 1900;
  t.tm_mon = 0;
  t.tm_mday = 15;
  t.tm_hour = 12;
  t.tm_min = 30;
  t.tm_sec = 5;
  WithTimeZone("UTC0", [&] { EXPECT_EQ(PDFDateOf(t, false), "D:20240115123005Z"); });
  // POSIX zones count hours west of UTC, so EST5 is written -05'00'. With true the time is taken
  // as UTC, so 12:30:05 becomes 07:30:05 local time.
  WithTimeZone("EST5", [&] {
    EXPECT_EQ(PDFDateOf(t, false), "D:20240115123005-05'00'");
    EXPECT_EQ(PDFDateOf(t, true), "D:20240115073005-05'00'");
  });
  WithTimeZone("CET-1", [&] { EXPECT_EQ(PDFDateOf(t, false), "D:20240115123005+01'00'"); });
  WithTimeZone("IST-5:30", [&] { EXPECT_EQ(PDFDateOf(t, false), "D:20240115123005+05'30'"); });
  // The current time varies, so only the shape of the string is matched.
  EXPECT_TRUE(std::regex_match(PDFDateNow(), std::regex(R"(D:\d{14}(Z|[+-]\d\d'\d\d'))")));
}

TEST(PDFDocText, ConversionTable) {
  EXPECT_EQ(EncodePDFDocText("\x80"), "\xA0");
  EXPECT_EQ(EncodePDFDocText("\x95"), "\x80");
  EXPECT_EQ(DecodePDFDocText("\xA0"), "\x80");
  EXPECT_EQ(DecodePDFDocText("\x80"), "\x95");
  EXPECT_EQ(EncodePDFDocText(std::string("\xFE\xFF\x00\x41", 4)), std::string("\xFE\xFF\x00\x41", 4));
  // Every byte survives the round trip: the table is a permutation.
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  EXPECT_EQ(DecodePDFDocText(EncodePDFDocText(all)), all);
}

TEST(PDFDocText, Utf16DecodesToWindows1252) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {std::string("\xFE\xFF\x00H\x00i", 6), "Hi"},
      {std::string("\xFE\xFF\x20\xAC\x00\xE9", 6), "\x80\xE9"},      // Euro, e acute
      {std::string("\xFE\xFF\x04\x16", 4), "?"},                      // Cyrillic
      {std::string("\xFE\xFF\xD8\x3D\xDE\x00\x00!", 8), "?!"},        // emoji pair is one character
      {std::string("\xFE\xFF\x00H\x00", 5), "H"},                     // odd last byte dropped
  };
  for (const auto& c : cases) EXPECT_EQ(DecodePDFDocText(c.in), c.out);
}

TEST(Windows1252, Utf8RoundTrip) {
  std::string all;
  for (int i = 1; i < 256; ++i) all.push_back(static_cast<char>(i));
  EXPECT_EQ(Utf8ToWin1252(Win1252ToUtf8(all)), all);
  EXPECT_EQ(Win1252ToUtf8("\x80"), "\xE2\x82\xAC");
  // A character with no Windows-1252 byte becomes ?, and reading resumes at x.
  EXPECT_EQ(Utf8ToWin1252("\xD0\x96x"), "?x");
  EXPECT_EQ(Utf8ToWin1252("\xFFok"), "?ok");
}

// Case is folded first, so apple sorts before Banana even when case counts. Then abc sorts before
// ABC, and a prefix sorts before the longer text.
TEST(LocaleCompare, FoldsCaseFirst) {
  EXPECT_LT(LocaleCompare("apple", "Banana", true), 0);
  EXPECT_EQ(LocaleCompare("abc", "ABC", false), 0);
  EXPECT_NE(LocaleCompare("abc", "ABC", true), 0);
  EXPECT_LT(LocaleCompare("abc", "ABC", true), 0);
  EXPECT_LT(LocaleCompare("ab", "abc", true), 0);
}

}  // namespace
