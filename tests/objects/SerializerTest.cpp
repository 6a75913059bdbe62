/*
 * Checks the text objects are written as: numbers cut to the pool's Precision, FormatFixed,
 * independence from the C locale, the text of each object kind, line breaks in long arrays, and
 * round trips through the parser. Precision is a pool field set before numbers are made. Parsed
 * numbers keep the digits they were read with.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <string>

#include "uPDFStructure.h"
#include "uPDFTextUtils.h"

using namespace tessoran;

namespace {

// Digits past Precision are cut, never rounded, so 1.99999 at 4 gives 1.9999. Trailing zeros are
// dropped, so 612 stays 612. A value cut to zero loses its minus sign. 1e15 reads 0, while
// 123456789012345 keeps every digit.
TEST(NumberText, CutNotRounded) {
  const struct {
    double v;
    int precision;
    const char* text;
  } cases[] = {
      {612, 4, "612"},   {100, 4, "100"},        {0.5, 4, "0.5"},       {-1.5, 4, "-1.5"},
      {0.123456, 4, "0.1234"}, {1.99999, 4, "1.9999"}, {-0.00001, 4, "0"}, {1e15, 4, "0"},
      {123456789012345, 4, "123456789012345"}, {0.0001, 4, "0.0001"}, {2.5, 2, "2.5"}, {0.126, 2, "0.12"},
  };
  TPDFStructure pool;
  for (const auto& c : cases) {
    pool.Precision = c.precision;
    EXPECT_EQ(pool.NewNumber(c.v)->ToText(), c.text) << c.v;
  }
  // Beyond what an integer holds, and no number at all: still 0, never a failed conversion.
  for (double v : {1e300, -1e19, std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(pool.NewNumber(v)->ToText(), "0") << v;
  }
}

// Numbers read from a file keep the digits the reader kept (9 after the point), whatever the
// precision of numbers the library makes; a number set anew is written at that precision.
TEST(NumberText, ParsedNumbersKeepTheirDigits) {
  TPDFStructure pool;
  pool.Precision = 2;
  TPDFObject* box = pool.Parse("[0 -0.5 611.971653543307 792.123456789 0.0001]");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->ToText(), "[ 0 -0.5 611.971653543 792.123456789 0.0001 ]");
  // A value set anew is written at Precision 2, so 611.971653543307 becomes 611.97, while the
  // other items keep their parsed text.
  static_cast<TPDFNumeric*>(box->AsArray()->ItemAt(2))->SetValue(611.971653543307);
  EXPECT_EQ(box->ToText(), "[ 0 -0.5 611.97 792.123456789 0.0001 ]");
}

// The second argument gives the count of fraction digits, padded with zeros and cut beyond that
// count, so 2.75 with 0 gives 2. The third pads the integer part with leading zeros, so 3 with
// width 2 gives 03.
TEST(FormatFixed, Examples) {
  EXPECT_EQ(FormatFixed(612, 4, 0), "612.0000");
  EXPECT_EQ(FormatFixed(0.123456, 4, 0), "0.1234");
  EXPECT_EQ(FormatFixed(-1.5, 2, 0), "-1.50");
  EXPECT_EQ(FormatFixed(0.00001, 4, 0), "0.0000");
  EXPECT_EQ(FormatFixed(3, 0, 2), "03");
  EXPECT_EQ(FormatFixed(2.75, 0, 0), "2");
}

TEST(NumberText, IndependentOfTheLocale) {
  // The name setlocale returns may be overwritten by its next call, so it is copied first.
  const char* old = std::setlocale(LC_ALL, nullptr);
  std::string saved = old ? old : "C";
  // A failed setlocale leaves the locale as it was, so the skip needs no restore. Both locales
  // tried write a decimal comma.
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "fr_FR.UTF-8"))
    GTEST_SKIP() << "no comma-decimal locale installed";
  TPDFStructure pool;
  EXPECT_EQ(pool.NewNumber(1.25)->ToText(), "1.25");
  EXPECT_EQ(FormatFixed(0.5, 2, 0), "0.50");
  EXPECT_EQ(pool.Parse("[1.5]")->ToText(), "[ 1.5 ]");
  std::setlocale(LC_ALL, saved.c_str());
}

// Names escape a space or parenthesis as # and two hex digits. Literal strings keep raw bytes but
// escape parentheses, backslash and control characters. The second NewString argument selects hex
// form.
TEST(Serializer, TextsOfEachKind) {
  TPDFStructure pool;
  EXPECT_EQ(pool.NewName("A B")->ToText(), "/A#20B");
  EXPECT_EQ(pool.NewName("a(b")->ToText(), "/a#28b");
  EXPECT_EQ(pool.NewName("")->ToText(), "/");
  // The explicit length keeps the NUL byte inside the string.
  EXPECT_EQ(pool.NewString(std::string("\x00\xFF", 2), false)->ToText(), std::string("(\x00\xFF)", 4));
  EXPECT_EQ(pool.NewString(std::string("\x00\xFF", 2), true)->ToText(), "<00FF>");
  EXPECT_EQ(pool.NewString("a(b\\\r\n\t\b\f", false)->ToText(), "(a\\(b\\\\\\r\\n\\t\\b\\f)");
  EXPECT_EQ(pool.NewArray()->ToText(), "[ ]");
  EXPECT_EQ(pool.NewDictionary()->ToText(), "<<\n>>\n");
  EXPECT_EQ(pool.NewReference(12, 0)->ToText(), "12 0 R");
  TPDFStream* s = pool.NewStream("xyz");
  EXPECT_EQ(s->ToText(), "<<\n/Length 3\n>>\nstream\nxyz\nendstream");
}

TEST(Serializer, PageDictionaryAndNestedDictionary) {
  TPDFStructure pool;
  TPDFDictionary* page = pool.NewDictionary();
  page->SetValue("Type", pool.NewName("Page"));
  page->SetValue("Parent", pool.NewReference(3, 0));
  page->SetValue("MediaBox", pool.NewIntegerArray({0, 0, 612, 792}));
  EXPECT_EQ(page->ToText(), "<<\n/Type /Page\n/Parent 3 0 R\n/MediaBox [ 0 0 612 792 ]\n>>\n");
  TPDFDictionary* outer = pool.NewDictionary();
  outer->SetValue("Inner", page);
  outer->SetValue("Next", pool.NewNumber(1));
  EXPECT_EQ(outer->ToText(),
            "<<\n/Inner <<\n/Type /Page\n/Parent 3 0 R\n/MediaBox [ 0 0 612 792 ]\n>>\n/Next 1\n>>\n");
}

// Thirty items of five characters each run well past 80. The first break must fall between 80 and
// 90, and the broken text must parse back unchanged.
TEST(Serializer, LongArrayBreaksAfterEightyCharacters) {
  TPDFStructure pool;
  std::vector<int32_t> v(30, 1234);
  std::string t = pool.NewIntegerArray(v)->ToText();
  size_t nl = t.find('\n');
  ASSERT_NE(nl, std::string::npos);
  EXPECT_GT(nl, 80u);
  EXPECT_LT(nl, 90u);
  EXPECT_EQ(t.back(), ']');
  EXPECT_EQ(pool.Parse(t)->ToText(), t);
}

// Every row's text parses back to an object with the same text.
TEST(Serializer, RoundTripTable) {
  TPDFStructure pool;
  std::vector<TPDFObject*> values = {
      pool.NewNull(),
      pool.NewBoolean(true),
      pool.NewNumber(-12.5),
      pool.NewNumber(0.0001),
      pool.NewString("unbalanced ( paren", false),
      pool.NewString(std::string("bin\x00\x01\x7F\x80\xFF", 8), false),
      pool.NewString("\r\n\\", true),
      pool.NewName("we#ird/na me{}"),
      pool.NewName(std::string("\x01\xE9", 2)),
      pool.NewReference(123, 4),
      pool.NewIntegerArray(std::vector<int32_t>(40, 7)),
  };
  TPDFDictionary* d = pool.NewDictionary();
  d->SetValue("Arr", pool.NewArrayOf({pool.NewDictionary(), pool.NewArray(), pool.NewString("x", true)}));
  d->SetValue("D", pool.NewDictionary());
  values.push_back(d);
  // Each text is parsed into a fresh pool, and both kind and text must match the original.
  for (TPDFObject* v : values) {
    std::string text = v->ToText();
    TPDFStructure other;
    TPDFObject* back = other.Parse(text);
    ASSERT_NE(back, nullptr) << text;
    EXPECT_EQ(back->Kind(), v->Kind()) << text;
    EXPECT_EQ(back->ToText(), text);
  }
}

}  // namespace
