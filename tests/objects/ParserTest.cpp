/*
 * Checks the object parser by parsing each table row into a fresh pool and comparing the result's
 * ToText with the expected text, so every row fixes both what is accepted and how it is written
 * back. A null expected text means Parse must return no object. Further tests cover deep nesting,
 * the end position Parse reports, number text, and locating stream data through a lookup that
 * resolves only object 9.
 */
#include <gtest/gtest.h>

#include <string>

#include "uPDFParser.h"
#include "uPDFStructure.h"

using namespace tessoran;

namespace {

struct ParseCase {
  const char* label;
  std::string input;
  const char* text;  // ToText of the result, or nullptr for no object
};

// gtest finds this overload by argument-dependent lookup, so a failing row prints only its label.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.label; }

class ParseTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTable, ParsesToExpectedText) {
  const ParseCase& c = GetParam();
  TPDFStructure pool;
  TPDFObject* obj = pool.Parse(c.input);
  if (!c.text) {
    EXPECT_EQ(obj, nullptr) << c.input;
  } else {
    // ASSERT ends the test on a null result before obj is dereferenced below.
    ASSERT_NE(obj, nullptr) << c.input;
    EXPECT_EQ(obj->ToText(), c.text) << c.input;
  }
}

// Worked rows: an octal escape takes at most three digits, so \1234 is 83 ('S') followed by a
// literal 4, and \777 (511) keeps only its low byte, 255. An odd count of hex digits pads with 0,
// so <7> becomes <70>. A repeated key keeps its first place but takes its last value.
INSTANTIATE_TEST_SUITE_P(
    Objects, ParseTable,
    ::testing::Values(
        ParseCase{"repeated key keeps first place", "<</Type/Page/X 1/Type/Pages>>", "<<\n/Type /Pages\n/X 1\n>>\n"},
        ParseCase{"no spaces", "<</A 1/B[1 2]/S(s)/C(x)>>", "<<\n/A 1\n/B [ 1 2 ]\n/S (s)\n/C (x)\n>>\n"},
        ParseCase{"key that is no name ends the dictionary", "<</A 1(s)/C(x)>>", "<<\n/A 1\n>>\n"},
        ParseCase{"two references", "[1 0 R 2 0 R]", "[ 1 0 R 2 0 R ]"},
        ParseCase{"three numbers", "[1 2 3]", "[ 1 2 3 ]"},
        ParseCase{"R without delimiter", "[1 2 R3]", "[ 1 2 R 3 ]"},
        ParseCase{"comments before a name", "  % one\r\n\t% two\n  /Name", "/Name"},
        ParseCase{"balanced parentheses", "(a(b)c)", "(a\\(b\\)c)"},
        ParseCase{"escaped close parenthesis", "(a\\)b)", "(a\\)b)"},
        ParseCase{"line continuation", "(ab\\\ncd)", "(abcd)"},
        ParseCase{"CR LF becomes LF", "(a\r\nb)", "(a\\nb)"},
        ParseCase{"lone CR becomes LF", "(a\rb)", "(a\\nb)"},
        ParseCase{"octal 7", "(\\7)", "(\x07)"},
        ParseCase{"octal 777", "(\\777)", "(\xFF)"},
        ParseCase{"backslash 8", "(\\8)", "(8)"},
        ParseCase{"octal 1234", "(\\1234)", "(S4)"},
        ParseCase{"octal 101", "(\\101)", "(A)"},
        ParseCase{"trailing backslash", "(a\\\\)", "(a\\\\)"},
        ParseCase{"unterminated string", "(abc", nullptr},
        ParseCase{"hex with spaces", "<41 42 43 >", "<414243>"},
        ParseCase{"hex single digit", "<7>", "<70>"},
        ParseCase{"hex pairs, then a digit split by a space", "<4142 4 3 5>", "<41424350>"},
        ParseCase{"hex with other bytes among the digits", "<41zz42>", "<4142>"},
        ParseCase{"hex lower case", "<ab>", "<AB>"},
        ParseCase{"empty hex", "<>", "<>"},
        ParseCase{"hex without close", "<4142", "<4142>"},
        ParseCase{"name escape", "/A#20B", "/A#20B"},
        ParseCase{"short name escape", "/A#2", "/A#232"},
        ParseCase{"empty name", "/", "/"},
        ParseCase{"name ends at delimiter", "/A/B", "/A"},
        ParseCase{"minus point five", "-.5", "-0.5"},
        ParseCase{"point five", ".5", "0.5"},
        ParseCase{"five point", "5.", "5"},
        ParseCase{"lone point", ".", "0"},
        ParseCase{"lone minus", "-", "0"},
        ParseCase{"plus starts nothing", "+5", nullptr},
        ParseCase{"overflow reads zero", "99999999999", "0"},
        ParseCase{"truex", "truex", nullptr},
        ParseCase{"nul", "nul", nullptr},
        ParseCase{"true before bracket", "[true]", "[ true ]"},
        ParseCase{"null", "null", "null"},
        ParseCase{"closing brace starts nothing", "}", nullptr},
        ParseCase{"bad byte ends array", "[1 2 x 3]", "[ 1 2 ]"},
        ParseCase{"unclosed dictionary", "<</A 1 /B", "<<\n/A 1\n>>\n"},
        ParseCase{"unterminated string ends array", "[1 (ab", "[ 1 ]"},
        ParseCase{"real generation is truncated", "[1 2.5 R]", "[ 1 2 R ]"},
        ParseCase{"empty text", "", nullptr}),
    [](const ::testing::TestParamInfo<ParseCase>& i) {
      // gtest names allow only letters, digits and underscores, so every other character becomes
      // an underscore; labels must still differ from each other afterwards.
      std::string n = i.param.label;
      // The cast keeps isalnum from receiving a negative value for bytes above 127, which is
      // undefined.
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(Parser, DeepNestingEndsWithoutOverflow) {
  TPDFStructure pool;
  std::string deep(100000, '[');
  TPDFObject* obj = pool.Parse(deep);
  ASSERT_NE(obj, nullptr);
  int depth = 0;
  // Counts nested arrays along each first item; the chain must stop at exactly kMaxParseDepth
  // instead of exhausting the stack.
  while (obj && obj->Kind() == TPDFKind::Array) {
    ++depth;
    obj = static_cast<TPDFArray*>(obj)->ItemAt(0);
  }
  EXPECT_EQ(depth, kMaxParseDepth);
  std::string dicts;
  // Unclosed dictionaries reach the depth limit by a different path; here only a non-null result
  // is required.
  for (int i = 0; i < 50000; ++i) dicts += "<</A ";
  EXPECT_NE(pool.Parse(dicts), nullptr);
}

TEST(Parser, ReportsEndPosition) {
  TPDFStructure pool;
  size_t end = 0;
  // Two spaces plus the six bytes of "12 0 R" give 8, so the end lies just past R and before the
  // trailing word.
  TPDFObject* obj = pool.Parse("  12 0 R trailing", &end);
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(end, 8u);
  // x cannot continue a reference, so only 12 is consumed and the end is 2.
  obj = pool.Parse("12 x", &end);
  EXPECT_EQ(obj->ToText(), "12");
  EXPECT_EQ(end, 2u);
}

struct NumberTextCase {
  const char* text;
  bool isNumber;
  double value;
};

// Empty text and a lone minus are numbers worth 0, and a leading plus is refused. Nine fraction
// digits are kept. An integer part too large to hold reads 0 while its fraction stays, so
// 99999999999.5 gives 0.5.
TEST(NumberText, TableOfCases) {
  const NumberTextCase cases[] = {
      {"-0.5", true, -0.5},        {"0.1234567891", true, 0.123456789}, {"12", true, 12},
      {"", true, 0},               {" 3.5 ", true, 3.5},                {"1-2", false, 0},
      {"1.2.3", false, 0},         {"+1", false, 0},                    {"abc", false, 0},
      {"99999999999.5", true, 0.5}, {"-", true, 0},                      {"-12.25", true, -12.25},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsNumberText(c.text), c.isNumber) << c.text;
    EXPECT_DOUBLE_EQ(TextToReal(c.text), c.value) << c.text;
  }
}

struct StreamCase {
  const char* label;
  std::string text;
  bool found;
  std::string data;
};

TEST(FindStreamData, TableOfCases) {
  TPDFStructure docPool;
  TPDFNumeric* len5 = docPool.NewNumber(5);
  // The generation is ignored. Any number but 9 resolves to nothing, as the unresolvable-length
  // row needs.
  auto lookup = [&](int32_t num, int32_t) -> TPDFObject* { return num == 9 ? len5 : nullptr; };
  // Where Length and endstream disagree, the expected data runs up to endstream. With neither
  // Length nor endstream it runs up to endobj, and nothing is found when that is missing too. The
  // keyword stream counts only when a line end follows it, after optional blanks.
  const StreamCase cases[] = {
      {"length ends at endstream", "<</Length 10>>stream\r\n0123456789\r\nendstream", true, "0123456789"},
      {"length shorter than data", "<</Length 10>>stream\r\n0123456789ABendstream", true, "0123456789AB"},
      {"LF", "<</Length 3>>stream\nabcendstream", true, "abc"},
      {"CR", "<</Length 3>>stream\rabcendstream", true, "abc"},
      {"no line end", "<</Length 3>>stream abcendstream", false, ""},
      {"blanks before the line end", "<</Length 3>> stream \t\r\nabc\r\nendstream", true, "abc"},
      {"indirect length", "<</Length 9 0 R>>stream\nabcde\nendstream", true, "abcde"},
      {"indirect length too short", "<</Length 9 0 R>>stream\nabcdefgh\nendstream", true, "abcdefgh"},
      {"unresolvable length", "<</Length 8 0 R>>stream\nabc\nendstream", true, "abc"},
      {"no length", "<</Filter/X>>stream\r\nabc\r\nendstream", true, "abc"},
      {"length past end", "<</Length 300>>stream\nabc endstream", true, "abc "},
      {"length without endstream", "<</Length 3>>stream\nabc\nenxstream\nendobj", true, "abc"},
      {"length past end without endstream", "<</Length 300>>stream\nabc", true, "abc"},
      {"neither length nor endstream", "<</N 1>>stream\nabc\nendobj", true, "abc"},
      {"nothing ends the data", "<</N 1>>stream\nabc", false, ""},
      {"keyword inside the dictionary", "<</S/stream/T(stream\n)>>", false, ""},
      {"keyword only in endstream", "<</Length 3>>\nendstream", false, ""},
      {"keyword of a later object", "<</N 1>>\nendobj\n5 0 obj\n<</Length 3>>stream\nabc\nendstream", false, ""},
      {"data holding endstream", "<</Length 13>>stream\nendstream abc\nendstream", true, "endstream abc"},
  };
  for (const auto& c : cases) {
    TStreamDataSpan s = FindStreamData(c.text, lookup);
    EXPECT_EQ(s.Found, c.found) << c.label;
    if (s.Found) {
      // Start and Length are offsets into the searched text itself.
      EXPECT_EQ(c.text.substr(s.Start, s.Length), c.data) << c.label;
    }
  }
}

}  // namespace
