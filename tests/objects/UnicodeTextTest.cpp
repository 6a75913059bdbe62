// Text strings read and written in full Unicode, host text of both codings, names as text and
// case-insensitive comparison.
#include <gtest/gtest.h>

#include <string>

#include "uPDFTextUtils.h"
#include "uPDFUnicodeText.h"

using namespace tessoran;

namespace {

using namespace std::string_literals;

// Without a mark, each byte is PDFDocEncoding. After FE FF the text is UTF-16BE. After EF BB BF it
// is UTF-8 if well formed; otherwise every byte, mark included, is read as PDFDocEncoding.
TEST(UnicodeText, ReadingTextStrings) {
  // Rows holding a NUL byte use the s suffix, since a plain literal would end the string at the
  // NUL.
  const struct {
    std::string Bytes;
    std::string Utf8;
    const char* Label;
  } cases[] = {
      {"plain", "plain", "ASCII"},
      {"\x80\x93\xA0\x18", "\xE2\x80\xA2\xEF\xAC\x81\xE2\x82\xAC\xCB\x98", "PDFDocEncoding bullet, fi, Euro, breve"},
      {"\x9F\x7F", "\xC2\x9F\x7F", "undefined PDFDocEncoding bytes keep their value"},
      {"\xFE\xFF\x04\x1C\x04\x3E", "\xD0\x9C\xD0\xBE", "UTF-16BE"},
      {"\xFE\xFF\xD8\x3D\xDE\x00"s, "\xF0\x9F\x98\x80", "a surrogate pair is one character"},
      {"\xFE\xFF\xD8\x3D\x00\x41"s, "\xEF\xBF\xBD" "A", "an unpaired surrogate becomes U+FFFD"},
      {"\xFE\xFF\x00\x41\x00"s, "A", "an odd last byte is dropped"},
      {"\xEF\xBB\xBF\xD0\x9C", "\xD0\x9C", "UTF-8 behind its mark (PDF 2.0)"},
      {"\xEF\xBB\xBF\xFF", "\xC3\xAF\xC2\xBB\xC2\xBF\xC3\xBF", "malformed UTF-8 behind the mark reads byte by byte"},
      {"", "", "empty"},
  };
  for (const auto& c : cases) EXPECT_EQ(PDFTextToUtf8(c.Bytes), c.Utf8) << c.Label;
}

// PDFDocEncoding is written only when every character has a byte and the bytes could not be read
// as a mark; otherwise the text is written as UTF-16BE behind FE FF. Each row is also read back.
TEST(UnicodeText, WritingTextStrings) {
  const struct {
    std::u32string Text;
    std::string Bytes;
    const char* Label;
  } cases[] = {
      {U"Caf\u00E9 \u20AC\u2022", "Caf\xE9 \xA0\x80", "PDFDocEncoding when every character has a byte"},
      {U"\u041C", "\xFE\xFF\x04\x1C", "UTF-16BE otherwise"},
      {U"\U0001F600", "\xFE\xFF\xD8\x3D\xDE\x00"s, "a surrogate pair beyond the BMP"},
      {U"\u00FE\u00FFx", "\xFE\xFF\x00\xFE\x00\xFF\x00x"s, "text that would read as a byte order mark"},
      {U"\u00EF\u00BB\u00BFx", "\xFE\xFF\x00\xEF\x00\xBB\x00\xBF\x00x"s, "or as the UTF-8 mark"},
      {U"", "", "empty"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UnicodeToPDFText(c.Text), c.Bytes) << c.Label;
    EXPECT_EQ(PDFTextToUnicode(c.Bytes), c.Text) << c.Label;
  }
  // Every PDFDocEncoding string reads and writes back unchanged.
  std::string all;
  // All 256 bytes read as Unicode and write back to the same bytes.
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(UnicodeToPDFText(PDFTextToUnicode(all)), all);
}

TEST(UnicodeText, HostTextOfBothCodings) {
  // Windows-1252 host text is exactly the single-byte conversion.
  EXPECT_EQ(TextFromPDF("\xFE\xFF\x04\x1C\x00\x41"s, TTextCoding::Windows1252), "?A");
  EXPECT_EQ(TextFromPDF("\x80", TTextCoding::Windows1252), DecodePDFDocText("\x80"));
  EXPECT_EQ(TextToPDF("\x80", TTextCoding::Windows1252), EncodePDFDocText("\x80"));
  // UTF-8 host text reads everything and refuses what is not UTF-8.
  EXPECT_EQ(TextFromPDF("\xFE\xFF\x04\x1C\x00\x41"s, TTextCoding::Utf8), "\xD0\x9C" "A");
  EXPECT_EQ(TextToPDF("\xD0\x9C", TTextCoding::Utf8), "\xFE\xFF\x04\x1C"s);
  // Each input is malformed UTF-8: a stray byte, an overlong form, an encoded surrogate, a code
  // point past U+10FFFF, and a cut sequence. Both conversions must fail rather than substitute.
  for (const char* bad : {"\xFF", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82"}) {
    EXPECT_FALSE(TextToPDF(bad, TTextCoding::Utf8)) << bad;
    EXPECT_FALSE(HostTextToUnicode(bad, TTextCoding::Utf8)) << bad;
  }
  std::u32string chars;
  EXPECT_TRUE(DecodeUtf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x91\x8D", chars));
  EXPECT_EQ(chars, U"a\u00E9\u20AC\U0001F44D");
  // What was read before a fault is kept.
  EXPECT_FALSE(DecodeUtf8("ab\xC3", chars));
  // chars held four characters before this call, so the expected ab shows its contents are
  // replaced, not appended to.
  EXPECT_EQ(chars, U"ab");
  EXPECT_EQ(HostTextToUnicode("\x80", TTextCoding::Windows1252), U"\u20AC");
  EXPECT_EQ(UnicodeToHostText(U"\u20AC\u041C", TTextCoding::Utf8), "\xE2\x82\xAC\xD0\x9C");
  // U+041C has no Windows-1252 byte, so this conversion fails, whereas Utf8ToWin1252 would write ?
  // instead.
  EXPECT_FALSE(UnicodeToHostText(U"\u041C", TTextCoding::Windows1252));
}

TEST(UnicodeText, NamesAsText) {
  const struct {
    std::string Name;
    TTextCoding Coding;
    std::string Text;
  } cases[] = {
      {"\xD0\xB6\xD1\x96\xD0\xBD\xD0\xBA\xD0\xB0", TTextCoding::Utf8, "\xD0\xB6\xD1\x96\xD0\xBD\xD0\xBA\xD0\xB0"},
      {"Caf\xE9", TTextCoding::Utf8, "Caf\xC3\xA9"},  // not UTF-8: Windows-1252 bytes
      {"Caf\xE9", TTextCoding::Windows1252, "Caf\xE9"},
      {"\xD0\xB6", TTextCoding::Windows1252, "\xD0\xB6"},
  };
  // For UTF-8 host text, a valid UTF-8 name is kept as is and any other name is read as
  // Windows-1252 and converted. For Windows-1252 host text, the bytes are kept unchanged.
  for (const auto& c : cases) EXPECT_EQ(NameAsText(c.Name, c.Coding), c.Text) << c.Name;
}

TEST(UnicodeText, CaseIgnoringComparison) {
  const struct {
    std::u32string A, B;
    bool Same;
  } cases[] = {
      {U"Woman", U"WOMAN", true},           {U"\u0416\u0456\u043D\u043A\u0430", U"\u0436\u0406\u041D\u041A\u0410", true},
      {U"\u0391\u03B2", U"\u03B1\u0392", true}, {U"\u0141\u00F3d\u017A", U"\u0142\u00D3D\u0179", true},
      {U"\u00C9t\u00E9", U"ete", false},    {U"One", U"Once", false},
      {U"\u5317", U"\u5317", true},         {U"\u0130", U"i", false},
  };
  // Utf8Of supplies the message text, since a u32string cannot be streamed.
  for (const auto& c : cases) EXPECT_EQ(SameTextIgnoringCase(c.A, c.B), c.Same) << Utf8Of(c.A) << " / " << Utf8Of(c.B);
}

}  // namespace
