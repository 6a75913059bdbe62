// The standard format and keystroke calls applied natively: a table of calls with their
// arguments against the texts viewers show.
#include <gtest/gtest.h>

#include <string>

#include "uPDFFieldFormat.h"

namespace {

// Script is one whole call as a field's script would hold it, Value is the raw field text, and
// Shown is the expected display text.
struct TFormatCase {
  const char* Script;
  const char* Value;
  const char* Shown;
};

TEST(FieldFormatTest, FormatsAsViewersShow) {
  // In the AFNumber_Format rows the arguments are: decimals, separator style, negative style, a
  // fourth held at 0, the currency text, and a flag that puts the currency before the number when
  // true. Percent multiplies by 100 first: AFPercent_Format(0, 2) turns 12.5 into 1250, grouped
  // with the dot of style 2 as 1.250%.
  const TFormatCase cases[] = {
      // Separators (0 "1,234.56", 1 "1234.56", 2 "1.234,56", 3 "1234,56", 4 "1'234.56").
      {"AFNumber_Format(2, 0, 0, 0, \"\", true);", "1234.5", "1,234.50"},
      {"AFNumber_Format(2, 1, 0, 0, \"\", true);", "1234.5", "1234.50"},
      {"AFNumber_Format(2, 2, 0, 0, \"\", true);", "1234567,5", "1.234.567,50"},
      {"AFNumber_Format(2, 3, 0, 0, \"\", true);", "1234.5", "1234,50"},
      {"AFNumber_Format(0, 4, 0, 0, \"\", true);", "1234567", "1'234'567"},
      // Currency before and after.
      {"AFNumber_Format(2, 0, 0, 0, \"$\", true);", "1234.5", "$1,234.50"},
      {"AFNumber_Format(2, 0, 0, 0, \" \\u20AC\", false);", "1234.5", "1,234.50 \xE2\x82\xAC"},
      {"AFNumber_Format(2,0,0,0,\" €\",false)", "0.004", "0.00 €"},
      // Negative styles: minus, red (no sign), parentheses, red parentheses.
      {"AFNumber_Format(2, 0, 0, 0, \"$\", true);", "-1234.5", "-$1,234.50"},
      {"AFNumber_Format(2, 0, 1, 0, \"$\", true);", "-1234.5", "$1,234.50"},
      {"AFNumber_Format(2, 0, 2, 0, \"$\", true);", "-1234.5", "($1,234.50)"},
      {"AFNumber_Format(1, 0, 3, 0, \"\", true);", "-0.04", "0.0"},
      // Rounding half away from zero; no decimals.
      {"AFNumber_Format(0, 0, 0, 0, \"\", true);", "2.5", "3"},
      {"AFNumber_Format(1, 1, 0, 0, \"\", true);", " 12 ", "12.0"},
      // A value that is no number is shown as entered.
      {"AFNumber_Format(2, 0, 0, 0, \"\", true);", "abc", "abc"},
      {"AFPercent_Format(1, 0);", "0.125", "12.5%"},
      {"AFPercent_Format(0, 2);", "12.5", "1.250%"},
      // Date masks: the value in the mask's own spelling or in ISO form.
      {"AFDate_FormatEx(\"mm/dd/yyyy\");", "2024-02-29", "02/29/2024"},
      {"AFDate_FormatEx(\"dd.mm.yy\");", "3.7.2025", "03.07.25"},
      {"AFDate_FormatEx(\"d mmmm yyyy\");", "2024-12-01", "1 December 2024"},
      {"AFDate_FormatEx(\"mmm d, yyyy\");", "2024-01-05", "Jan 5, 2024"},
      {"AFDate_FormatEx(\"yyyy-mm-dd HH:MM\");", "2024-01-05T14:07:00", "2024-01-05 14:07"},
      {"AFDate_FormatEx(\"h:MM tt\");", "2024-01-05T14:07:00", "2:07 pm"},
      {"AFDate_FormatEx(\"mm/dd/yyyy\");", "2023-02-29", "2023-02-29"},
      // ZIP, ZIP+4, phone, social security number.
      {"AFSpecial_Format(0);", "12345", "12345"},
      {"AFSpecial_Format(1);", "123456789", "12345-6789"},
      {"AFSpecial_Format(2);", "5551234567", "(555) 123-4567"},
      {"AFSpecial_Format(2);", "555 1234", "555-1234"},
      {"AFSpecial_Format(3);", "123456789", "123-45-6789"},
      {"AFSpecial_Format(3);", "12345", "12345"},
  };
  // A value the format cannot read is shown unchanged: text, an impossible date such as
  // 2023-02-29, or five digits under the social security format. At one decimal, -0.04 rounds to
  // 0.0, which is not shown negative, so style 3 adds no parentheses. The "0.004" row shows a call
  // without spaces or a semicolon still parses.
  for (const TFormatCase& c : cases) {
    const auto call = ParseFieldScriptCall(c.Script);
    ASSERT_TRUE(call && IsKnownFormatCall(*call)) << c.Script;
    EXPECT_EQ(FormatFieldValue(*call, c.Value), c.Shown) << c.Script << " " << c.Value;
  }
}

// The rows expect red only for negative styles 1 and 3, and only when the shown number is below
// zero after rounding. Text, empty and positive values, and the percent format, give false.
TEST(FieldFormatTest, RedNegativeStyles) {
  const struct {
    const char* Script;
    const char* Value;
    bool Red;
  } cases[] = {
      {"AFNumber_Format(2, 0, 0, 0, \"\", true);", "-5", false},
      {"AFNumber_Format(2, 0, 1, 0, \"\", true);", "-5", true},
      {"AFNumber_Format(2, 0, 2, 0, \"\", true);", "-5", false},
      {"AFNumber_Format(2, 2, 3, 0, \"\", true);", "-5,25", true},
      // Red only for what is shown negative: not zero after rounding, not positive, not text.
      {"AFNumber_Format(1, 0, 3, 0, \"\", true);", "-0.04", false},
      {"AFNumber_Format(2, 0, 1, 0, \"\", true);", "5", false},
      {"AFNumber_Format(2, 0, 1, 0, \"\", true);", "abc", false},
      {"AFNumber_Format(2, 0, 1, 0, \"\", true);", "", false},
      {"AFPercent_Format(2, 0);", "-5", false},
  };
  for (const auto& c : cases) {
    const auto call = ParseFieldScriptCall(c.Script);
    ASSERT_TRUE(call) << c.Script;
    EXPECT_EQ(FormatShowsRed(*call, c.Value), c.Red) << c.Script << " " << c.Value;
  }
}

// KeystrokeRefusal returns the message a viewer shows, or "" when the text is accepted. An empty
// field is accepted, the decimal comma of separator style 2 is accepted, and a lone "-" is
// refused.
TEST(FieldFormatTest, KeystrokeRefusals) {
  const TFormatCase cases[] = {
      {"AFNumber_Keystroke(2, 0, 0, 0, \"\", true);", "12.5", ""},
      {"AFNumber_Keystroke(2, 0, 0, 0, \"\", true);", "12a", "not a number"},
      {"AFNumber_Keystroke(2, 2, 0, 0, \"\", true);", "12,5", ""},
      {"AFNumber_Keystroke(2, 0, 0, 0, \"\", true);", "1.2.3", "not a number"},
      {"AFPercent_Keystroke(2, 0);", "-", "not a number"},
      {"AFDate_KeystrokeEx(\"mm/dd/yyyy\");", "13/01/2024", "not a date of the form mm/dd/yyyy"},
      {"AFDate_KeystrokeEx(\"mm/dd/yyyy\");", "12/01/2024", ""},
      {"AFSpecial_Keystroke(0);", "1234", "not a ZIP code (5 digits)"},
      {"AFSpecial_Keystroke(3);", "123-45-6789", ""},
      {"AFNumber_Keystroke(2, 0, 0, 0, \"\", true);", "", ""},
  };
  for (const TFormatCase& c : cases) {
    const auto call = ParseFieldScriptCall(c.Script);
    ASSERT_TRUE(call && IsKnownKeystrokeCall(*call)) << c.Script;
    EXPECT_EQ(KeystrokeRefusal(*call, c.Value), c.Shown) << c.Script << " " << c.Value;
  }
}

// A script is parsed only when it is exactly one call. A trailing statement, a call inside an if,
// a cut-off argument list, an unclosed string and an empty script all give nothing.
TEST(FieldFormatTest, OnlyWholeStandardCallsAreRecognised) {
  for (const char* script : {"AFNumber_Format(2, 0, 0, 0, \"\", true); app.alert('x');", "if (x) AFNumber_Format(2);",
                             "AFNumber_Format(2, 0", "AFNumber_Format(\"unclosed);", ""})
    EXPECT_FALSE(ParseFieldScriptCall(script)) << script;
  const auto call = ParseFieldScriptCall("  AFSimple_Calculate ( \"SUM\" , new Array (\"a\", \"b\") ) ; ");
  // The check holds whether this calculate call fails to parse or parses as a call that is not a
  // format call; extra spaces around names, parentheses and commas are allowed by the parser.
  EXPECT_FALSE(call && IsKnownFormatCall(*call));
}

}  // namespace
