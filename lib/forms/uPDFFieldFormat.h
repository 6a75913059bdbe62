// The standard format and keystroke scripts of form fields (the AFNumber_, AFPercent_,
// AFDate_ and AFSpecial_ calls that form tools write into /AA /F and /AA /K, ISO 32000-1,
// 12.6.3, Table 196), recognised and applied natively: the library runs no script engine.
// A script that is not exactly one such call is not recognised and is left alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TFieldScriptCall {
  std::string Name;
  std::vector<std::string> Args;  // numbers as written, strings unquoted, true/false
  std::vector<std::string> ArrayItems;  // the strings of a new Array(...) argument
};

// The call a script consists of ("AFNumber_Format(2, 0, 0, 0, \"€\", true);"); none for any
// other script.
std::optional<TFieldScriptCall> ParseFieldScriptCall(std::string_view script);

// Whether a format (/F) or keystroke (/K) script is one this library applies.
bool IsKnownFormatCall(const TFieldScriptCall& call);
bool IsKnownKeystrokeCall(const TFieldScriptCall& call);

// The text a viewer shows for the entered value under a format call (UTF-8); the value
// itself when it does not fit the format (as viewers show it), or for unknown calls.
std::string FormatFieldValue(const TFieldScriptCall& call, const std::string& value);

// Whether the format call shows the value in red (a negative number under AFNumber_Format's
// negative styles 1 and 3).
bool FormatShowsRed(const TFieldScriptCall& call, const std::string& value);

// Why the keystroke call refuses the value ("" when it accepts it, or the call is unknown).
std::string KeystrokeRefusal(const TFieldScriptCall& call, const std::string& value);

// AFSimple_Calculate (op, fields): the operation SUM, PRD, AVG, MIN or MAX and the names of the
// fields it takes (an array, or one string of comma-separated names); none for other calls.
struct TSimpleCalculation {
  std::string Op;
  std::vector<std::string> Fields;
};
std::optional<TSimpleCalculation> SimpleCalculationOf(const TFieldScriptCall& call);
// The result over the values (0 without values, as viewers compute it).
double Calculate(const std::string& op, const std::vector<double>& values);
// A field's value as the number a calculation takes: 0 for empty text or text that is no number.
double NumberOfValue(const std::string& value);
// The text a calculated value is written as: no exponent, no trailing zeros.
std::string CalculatedText(double v);
