/*
 * Interprets single calls to the standard form script functions (AFNumber_, AFPercent_, AFDate_,
 * AFSpecial_ and AFSimple_Calculate) without running any script. ParseFieldScriptCall turns script
 * text into a name with string arguments, and the exported functions choose their behaviour by
 * that name. They format a value for display, tell whether it shows in red, explain why typed text
 * is refused, and read and evaluate a simple calculation. Numbers pass through ParseNumber and
 * FormatNumber, and dates through ParseDate and FormatDate, which share one mask syntax. Nothing
 * is kept between calls.
 */
#include "uPDFFieldFormat.h"

#include <strings.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>

namespace {

// Arguments in a call beyond this are hostile input.
constexpr size_t kMaxArgs = 16;
// Decimals a number format may ask for.
constexpr int kMaxDecimals = 10;

// Whitespace for arguments, numbers and date separators; other control characters do not count.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Argument i read as a decimal integer: a leading number is enough ("2px" gives 2), and a missing
// or non-numeric argument gives def.
int IntArg(const TFieldScriptCall& call, size_t i, int def) {
  if (i >= call.Args.size()) return def;
  char* end = nullptr;
  const long v = std::strtol(call.Args[i].c_str(), &end, 10);
  return end && end != call.Args[i].c_str() ? static_cast<int>(v) : def;
}

// A missing argument reads as empty text, so an absent currency argument means no currency.
std::string StrArg(const TFieldScriptCall& call, size_t i) { return i < call.Args.size() ? call.Args[i] : std::string(); }

// Separator styles of AFNumber_Format: 0 "1,234.56", 1 "1234.56", 2 "1.234,56", 3 "1234,56",
// 4 "1'234.56".
char DecimalPoint(int sepStyle) { return sepStyle == 2 || sepStyle == 3 ? ',' : '.'; }
// The thousands separator for a separator style; styles 1 and 3 group nothing.
const char* Grouping(int sepStyle) { return sepStyle == 0 ? "," : sepStyle == 2 ? "." : sepStyle == 4 ? "'" : ""; }

// The entered number: an optional sign, digits and one decimal point of the style (a point is
// taken too, as viewers do); none for anything else.
std::optional<double> ParseNumber(const std::string& text, int sepStyle) {
  // Spaces anywhere are dropped first, so "1 234,5" under style 2 reads as 1234.5.
  std::string s;
  for (char c : text)
    if (!IsSpace(c)) s.push_back(c);
  if (s.empty()) return std::nullopt;
  std::string normal;
  bool point = false, digit = false;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    // A sign counts only as the very first character, so "1-2" is refused.
    if ((c == '-' || c == '+') && i == 0) normal.push_back(c);
    else if (c >= '0' && c <= '9') {
      normal.push_back(c);
      digit = true;
    } else if ((c == '.' || c == DecimalPoint(sepStyle)) && !point) {
      normal.push_back('.');
      point = true;
    } else {
      return std::nullopt;
    }
  }
  // A lone sign or point is not a number.
  if (!digit) return std::nullopt;
  return std::strtod(normal.c_str(), nullptr);
}

std::string FormatNumber(double v, int decimals, int sepStyle) {
  // Decimals are clamped to 0..10, so the snprintf output fits buf.
  decimals = decimals < 0 ? 0 : decimals > kMaxDecimals ? kMaxDecimals : decimals;
  char buf[512];
  // Half away from zero, as viewers round.
  const double scale = std::pow(10.0, decimals);
  // The sign is dropped here and callers add their own. Example: -1234.567 with 2 decimals scales
  // to 123456.7, rounds to 123457 and prints "1234.57".
  const double rounded = std::round(std::fabs(v) * scale) / scale;
  std::snprintf(buf, sizeof(buf), "%.*f", decimals, rounded);
  std::string digits = buf;
  const size_t dot = digits.find('.');
  std::string whole = digits.substr(0, dot);
  const std::string fraction = dot == std::string::npos ? "" : digits.substr(dot + 1);
  std::string grouped;
  const std::string sep = Grouping(sepStyle);
  for (size_t i = 0; i < whole.size(); ++i) {
    // A separator goes before each digit that starts a group of three counted from the right:
    // under style 0, "1234" becomes "1,234" and "1234567" becomes "1,234,567".
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped += sep;
    grouped.push_back(whole[i]);
  }
  return fraction.empty() ? grouped : grouped + DecimalPoint(sepStyle) + fraction;
}

// Whether the number is shown as negative: below zero and not rounded to zero.
bool ShownNegative(double v, const std::string& number) {
  // number holds only digits and separators, so -0.001 shown with 2 decimals as "0.00" has no
  // nonzero digit and gets no minus sign.
  return v < 0 && number.find_first_not_of("0.,'") != std::string::npos;
}

std::string NumberFormat(const TFieldScriptCall& call, const std::string& value) {
  const int decimals = IntArg(call, 0, 2);
  const int sepStyle = IntArg(call, 1, 0);
  const int negStyle = IntArg(call, 2, 0);
  const std::string currency = StrArg(call, 4);
  // Only the literal argument true puts the currency before the number.
  const bool prepend = StrArg(call, 5) == "true";
  const std::optional<double> v = ParseNumber(value, sepStyle);
  // Text that is not a number is shown as entered.
  if (!v) return value;
  const std::string number = FormatNumber(*v, decimals, sepStyle);
  const std::string body = prepend ? currency + number : number + currency;
  // Negative styles: 0 minus sign, 1 red (shown without sign), 2 parentheses, 3 red parentheses.
  const bool negative = ShownNegative(*v, number);
  // Style 1 shows no sign; its red colour comes from FormatShowsRed. Example: -1234.567 under
  // style 2 with "$" prepended gives "($1,234.57)".
  if (!negative || negStyle == 1) return body;
  if (negStyle == 2 || negStyle == 3) return "(" + body + ")";
  return "-" + body;
}

std::string PercentFormat(const TFieldScriptCall& call, const std::string& value) {
  const int sepStyle = IntArg(call, 1, 0);
  const std::optional<double> v = ParseNumber(value, sepStyle);
  if (!v) return value;
  // The value is scaled by 100 before rounding: 0.125 with 1 decimal shows "12.5%".
  const std::string number = FormatNumber(*v * 100, IntArg(call, 0, 2), sepStyle);
  // This is the same negative test as ShownNegative; percentages only ever take the minus sign.
  return (*v < 0 && number.find_first_not_of("0.,'") != std::string::npos ? "-" : "") + number + "%";
}

// Keeps the digits of a number typed with the usual punctuation. Any other character, such as a
// letter or a slash, makes the result empty, so no digit count matches and the callers fall back.
std::string Digits(const std::string& value) {
  std::string d;
  for (char c : value)
    if (c >= '0' && c <= '9') d.push_back(c);
    else if (!IsSpace(c) && c != '-' && c != '(' && c != ')' && c != '.') return {};
  return d;
}

// AFSpecial_Format: 0 ZIP code, 1 ZIP+4, 2 phone number, 3 social security number.
std::string SpecialFormat(const TFieldScriptCall& call, const std::string& value) {
  const std::string d = Digits(value);
  switch (IntArg(call, 0, -1)) {
    // Every case needs an exact digit count, else the value stays as typed. For example, "555 123
    // 4567" under style 2 becomes "(555) 123-4567", and the seven digits "1234567" become
    // "123-4567".
    case 0: return d.size() == 5 ? d : value;
    case 1: return d.size() == 9 ? d.substr(0, 5) + "-" + d.substr(5) : value;
    case 2:
      if (d.size() == 10) return "(" + d.substr(0, 3) + ") " + d.substr(3, 3) + "-" + d.substr(6);
      return d.size() == 7 ? d.substr(0, 3) + "-" + d.substr(3) : value;
    case 3: return d.size() == 9 ? d.substr(0, 3) + "-" + d.substr(3, 2) + "-" + d.substr(5) : value;
    default: return value;
  }
}

std::string SpecialRefusal(const TFieldScriptCall& call, const std::string& value) {
  // An empty entry is always accepted.
  if (value.empty()) return {};
  const std::string d = Digits(value);
  const int psf = IntArg(call, 0, -1);
  // Unknown styles accept anything, which also keeps psf inside kNames whenever a refusal is
  // built.
  const bool ok = psf == 0 ? d.size() == 5 : psf == 1 ? d.size() == 9 : psf == 2 ? d.size() == 10 || d.size() == 7
                                                                               : psf == 3 ? d.size() == 9 : true;
  static const char* const kNames[] = {"a ZIP code (5 digits)", "a ZIP+4 code (9 digits)", "a phone number (7 or 10 digits)",
                                       "a social security number (9 digits)"};
  return ok ? std::string() : std::string("not ") + kNames[psf];
}

// ---- dates ----

constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

struct TDate {
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
};

// The table allows 29 days in February; the leap-year rule below then refuses day 29 of month 2 in
// years divisible by 100 but not by 400, or not divisible by 4.
bool ValidDate(const TDate& d) {
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (d.Month < 1 || d.Month > 12 || d.Day < 1 || d.Day > kDays[d.Month - 1]) return false;
  const bool leap = (d.Year % 4 == 0 && d.Year % 100 != 0) || d.Year % 400 == 0;
  // Only upper bounds are checked for the time, because parsed fields are digit runs and cannot be
  // negative.
  return !(d.Month == 2 && d.Day == 29 && !leap) && d.Hour < 24 && d.Minute < 60 && d.Second < 60;
}

// Reads text with the format's fields (y, m, d, H, h, M, s and tt; month names for mmm and
// mmmm); other characters of the format match any non-alphanumeric run.
bool ParseDateAs(const std::string& format, const std::string& text, TDate& d) {
  // f walks the format by runs of one letter and t walks the text. twelve and pm are applied only
  // at the end, because the am/pm marker may follow the hour.
  size_t f = 0, t = 0;
  bool pm = false, twelve = false;
  // Reads up to maxDigits digits at t and returns false when none is there, which fails the whole
  // parse.
  auto number = [&](size_t maxDigits, int& out) {
    size_t n = 0;
    out = 0;
    while (t < text.size() && n < maxDigits && text[t] >= '0' && text[t] <= '9') out = out * 10 + (text[t++] - '0'), ++n;
    return n > 0;
  };
  while (f < format.size()) {
    const char c = format[f];
    size_t run = 1;
    while (f + run < format.size() && format[f + run] == c) ++run;
    f += run;
    if (c == 'y') {
      // Either spelling of the year is taken, whatever the mask shows.
      const size_t start = t;
      if (!number(4, d.Year)) return false;
      // One or two digits are widened: 49 gives 2049 and 50 gives 1950. Four digits stay as typed,
      // whatever the mask shows.
      if (t - start <= 2) d.Year += d.Year < 50 ? 2000 : 1900;
    } else if (c == 'm' && run >= 3) {
      int found = 0;
      for (int i = 0; i < 12 && !found; ++i) {
        const std::string name = kMonths[i];
        // mmm matches a three-letter abbreviation and mmmm the full name, both ignoring case;
        // "Sept" under mmmm fails.
        const size_t len = run == 3 ? 3 : name.size();
        if (text.size() - t >= len && strncasecmp(text.c_str() + t, name.c_str(), len) == 0) {
          found = i + 1;
          t += len;
        }
      }
      if (!found) return false;
      d.Month = found;
    } else if (c == 'm') {
      if (!number(2, d.Month)) return false;
    } else if (c == 'd') {
      if (!number(2, d.Day)) return false;
    } else if (c == 'H' || c == 'h') {
      twelve = c == 'h';
      if (!number(2, d.Hour)) return false;
    } else if (c == 'M') {
      if (!number(2, d.Minute)) return false;
    } else if (c == 's') {
      if (!number(2, d.Second)) return false;
    } else if (c == 't') {
      while (t < text.size() && IsSpace(text[t])) ++t;
      // Any word starting with p or P means afternoon; anything else, or nothing, leaves the hour
      // as read.
      if (t < text.size() && (text[t] == 'p' || text[t] == 'P')) pm = true;
      while (t < text.size() && std::isalpha(static_cast<unsigned char>(text[t]))) ++t;
    } else if (std::isalnum(static_cast<unsigned char>(c))) {
      // Letters and digits of the format that are not fields, such as the T of the ISO mask, are
      // skipped in text as far as they match, ignoring case.
      for (size_t i = 0; i < run && t < text.size() && std::tolower(static_cast<unsigned char>(text[t])) == std::tolower(static_cast<unsigned char>(c)); ++i) ++t;
    } else {
      // A separator: any run of characters that are neither letters nor digits.
      while (t < text.size() && !std::isalnum(static_cast<unsigned char>(text[t]))) ++t;
    }
  }
  // Under "h", hours 1 to 11 with a p marker move to 13 to 23.
  if (twelve && pm && d.Hour < 12) d.Hour += 12;
  // Any text left over refuses the date, so trailing letters after the year fail.
  return t == text.size();
}

std::optional<TDate> ParseDate(const std::string& format, const std::string& text) {
  // The format's own spelling, then the ISO one (how data files carry dates).
  for (const std::string& f : {format, std::string("yyyy-mm-dd"), std::string("yyyy-mm-ddTHH:MM:ss")}) {
    TDate d;
    // Day and month are reset to 1 before each try, so that masks without a day or month, such as
    // "mm/yyyy", still give a valid date. The ISO masks are tried only after the field's own mask.
    if (d.Day = 1, d.Month = 1, ParseDateAs(f, text, d) && ValidDate(d)) return d;
  }
  return std::nullopt;
}

// Writes d in the mask's own fields; characters other than field letters are copied as they stand,
// each run in full.
std::string FormatDate(const std::string& format, const TDate& d) {
  std::string out;
  char buf[16];
  for (size_t f = 0; f < format.size();) {
    const char c = format[f];
    size_t run = 1;
    while (f + run < format.size() && format[f + run] == c) ++run;
    f += run;
    auto two = [&](int v, bool pad) {
      std::snprintf(buf, sizeof(buf), pad ? "%02d" : "%d", v);
      out += buf;
    };
    if (c == 'y') {
      // yy writes the last two digits of the year, so 2024 becomes "24"; yyyy pads the year to
      // four digits.
      std::snprintf(buf, sizeof(buf), run >= 4 ? "%04d" : "%02d", run >= 4 ? d.Year : d.Year % 100);
      out += buf;
    } else if (c == 'm') {
      if (run >= 4) out += kMonths[d.Month - 1];
      else if (run == 3) out += std::string(kMonths[d.Month - 1]).substr(0, 3);
      else two(d.Month, run == 2);
    } else if (c == 'd') {
      two(d.Day, run >= 2);
    } else if (c == 'H') {
      two(d.Hour, run >= 2);
    } else if (c == 'h') {
      // 12-hour clock: hour 0 shows as 12 and hour 13 as 1.
      two(d.Hour % 12 == 0 ? 12 : d.Hour % 12, run >= 2);
    } else if (c == 'M') {
      two(d.Minute, run >= 2);
    } else if (c == 's') {
      two(d.Second, run >= 2);
    } else if (c == 't') {
      // t writes a or p, and tt writes am or pm.
      out += d.Hour < 12 ? (run >= 2 ? "am" : "a") : (run >= 2 ? "pm" : "p");
    } else {
      out.append(run, c);
    }
  }
  return out;
}

}  // namespace

// Accepts exactly one call: a name of letters, digits and underscores, then parenthesised
// arguments separated by commas, then an optional semicolon and trailing spaces. Anything else,
// such as two calls in a row, gives none.
std::optional<TFieldScriptCall> ParseFieldScriptCall(std::string_view script) {
  size_t p = 0;
  auto skip = [&] {
    while (p < script.size() && IsSpace(script[p])) ++p;
  };
  skip();
  TFieldScriptCall call;
  while (p < script.size() && (std::isalnum(static_cast<unsigned char>(script[p])) || script[p] == '_')) call.Name.push_back(script[p++]);
  skip();
  if (call.Name.empty() || p >= script.size() || script[p++] != '(') return std::nullopt;
  skip();
  while (p < script.size() && script[p] != ')') {
    // A call with more than kMaxArgs arguments is refused before the next argument is read.
    if (call.Args.size() >= kMaxArgs) return std::nullopt;
    std::string arg;
    if (script[p] == '"' || script[p] == '\'') {
      const char quote = script[p++];
      while (p < script.size() && script[p] != quote) {
        if (script[p] == '\\' && p + 1 < script.size()) {
          ++p;
          // \u20AC and the like: currency signs are often written as escapes.
          if (script[p] == 'u' && p + 4 < script.size()) {
            const unsigned long cp = std::strtoul(std::string(script.substr(p + 1, 4)).c_str(), nullptr, 16);
            p += 5;
            if (cp < 0x80) arg.push_back(static_cast<char>(cp));
            else if (cp < 0x800) arg += {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
            else arg += {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
            continue;
          }
        }
        arg.push_back(script[p++]);
      }
      // An unterminated string refuses the whole call.
      if (p >= script.size()) return std::nullopt;
      ++p;
    } else if (script.substr(p, 3) == "new") {
      // new Array("a", "b"): only strings.
      p += 3;
      skip();
      if (script.substr(p, 5) != "Array") return std::nullopt;
      p += 5;
      skip();
      if (p >= script.size() || script[p] != '(') return std::nullopt;
      const size_t close = script.find(')', p);
      if (close == std::string_view::npos) return std::nullopt;
      // The items are read as a call named Array, closed by the first ')' after its opening
      // parenthesis.
      const std::optional<TFieldScriptCall> items = ParseFieldScriptCall("Array" + std::string(script.substr(p, close + 1 - p)));
      // A second array argument refuses the call.
      if (!items || !call.ArrayItems.empty()) return std::nullopt;
      call.ArrayItems = items->Args;
      p = close + 1;
    } else {
      while (p < script.size() && script[p] != ',' && script[p] != ')' && !IsSpace(script[p])) arg.push_back(script[p++]);
      if (arg.empty()) return std::nullopt;
    }
    // An array argument also leaves an empty entry in Args, so later arguments keep their
    // positions: AFSimple_Calculate("SUM", new Array("a", "b")) gives Args "SUM" and "", and
    // ArrayItems a and b.
    call.Args.push_back(arg);
    skip();
    if (p < script.size() && script[p] == ',') {
      ++p;
      skip();
    }
  }
  if (p >= script.size()) return std::nullopt;
  ++p;
  skip();
  if (p < script.size() && script[p] == ';') ++p;
  skip();
  return p == script.size() ? std::optional<TFieldScriptCall>(call) : std::nullopt;
}

bool IsKnownFormatCall(const TFieldScriptCall& call) {
  return call.Name == "AFNumber_Format" || call.Name == "AFPercent_Format" || call.Name == "AFDate_FormatEx" ||
         call.Name == "AFSpecial_Format";
}

bool IsKnownKeystrokeCall(const TFieldScriptCall& call) {
  return call.Name == "AFNumber_Keystroke" || call.Name == "AFPercent_Keystroke" || call.Name == "AFDate_KeystrokeEx" ||
         call.Name == "AFSpecial_Keystroke";
}

bool FormatShowsRed(const TFieldScriptCall& call, const std::string& value) {
  // Only AFNumber_Format with negative style 1 or 3 draws red, and only for a value that
  // ShownNegative finds negative after the same rounding NumberFormat uses.
  if (call.Name != "AFNumber_Format" || value.empty()) return false;
  const int negStyle = IntArg(call, 2, 0);
  if (negStyle != 1 && negStyle != 3) return false;
  const int sepStyle = IntArg(call, 1, 0);
  const std::optional<double> v = ParseNumber(value, sepStyle);
  return v && ShownNegative(*v, FormatNumber(*v, IntArg(call, 0, 2), sepStyle));
}

std::string FormatFieldValue(const TFieldScriptCall& call, const std::string& value) {
  // An empty value is never formatted.
  if (value.empty()) return value;
  if (call.Name == "AFNumber_Format") return NumberFormat(call, value);
  if (call.Name == "AFPercent_Format") return PercentFormat(call, value);
  if (call.Name == "AFSpecial_Format") return SpecialFormat(call, value);
  if (call.Name == "AFDate_FormatEx") {
    const std::string format = StrArg(call, 0);
    const std::optional<TDate> d = ParseDate(format, value);
    // A value that no mask can read is shown as typed. A value that one mask reads, even the ISO
    // mask, is written back in the field's own mask.
    return d ? FormatDate(format, *d) : value;
  }
  return value;
}

std::string KeystrokeRefusal(const TFieldScriptCall& call, const std::string& value) {
  // Every keystroke check accepts empty text.
  if (value.empty()) return {};
  if (call.Name == "AFNumber_Keystroke" || call.Name == "AFPercent_Keystroke")
    return ParseNumber(value, IntArg(call, 1, 0)) ? std::string() : "not a number";
  if (call.Name == "AFSpecial_Keystroke") return SpecialRefusal(call, value);
  if (call.Name == "AFDate_KeystrokeEx")
    return ParseDate(StrArg(call, 0), value) ? std::string() : "not a date of the form " + StrArg(call, 0);
  return {};
}

std::optional<TSimpleCalculation> SimpleCalculationOf(const TFieldScriptCall& call) {
  // Argument 0 must name one of five operations. The fields come from a new Array argument, or
  // else from a comma-separated name string in argument 1.
  if (call.Name != "AFSimple_Calculate" || call.Args.empty()) return std::nullopt;
  TSimpleCalculation calc;
  calc.Op = call.Args[0];
  if (calc.Op != "SUM" && calc.Op != "PRD" && calc.Op != "AVG" && calc.Op != "MIN" && calc.Op != "MAX") return std::nullopt;
  if (!call.ArrayItems.empty()) {
    calc.Fields = call.ArrayItems;
  } else if (call.Args.size() >= 2) {
    const std::string& names = call.Args[1];
    size_t start = 0;
    for (;;) {
      const size_t comma = names.find(',', start);
      std::string name = names.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      // Names are trimmed of spaces and empty ones are dropped: "a, b ,,c" gives a, b and c.
      name.erase(0, name.find_first_not_of(' '));
      name.erase(name.find_last_not_of(' ') + 1);
      if (!name.empty()) calc.Fields.push_back(name);
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  return calc;
}

double Calculate(const std::string& op, const std::vector<double>& values) {
  // An empty list of values gives 0 for every operation.
  if (values.empty()) return 0;
  // PRD starts at 1, MIN and MAX at the first value, and SUM and AVG at 0; an unknown op leaves 0.
  double r = op == "PRD" ? 1 : op == "MIN" || op == "MAX" ? values.front() : 0;
  for (double v : values) {
    if (op == "SUM" || op == "AVG") r += v;
    else if (op == "PRD") r *= v;
    else if (op == "MIN") r = std::min(r, v);
    else if (op == "MAX") r = std::max(r, v);
  }
  // AVG divides the sum once at the end: 2, 3 and 7 give 4.
  return op == "AVG" ? r / static_cast<double>(values.size()) : r;
}

double NumberOfValue(const std::string& value) {
  const std::optional<double> v = ParseNumber(value, 0);
  // Values are read with separator style 0, and unreadable or infinite text counts as 0, so an
  // empty field adds nothing to a sum.
  return v && std::isfinite(*v) ? *v : 0;
}

std::string CalculatedText(double v) {
  if (!std::isfinite(v)) return "0";
  char buf[64];
  // The value is printed with ten decimals, then trailing zeros and a bare point are removed. So
  // 2.5 gives "2.5" and 3 gives "3", while a tiny negative such as -1e-12 ends as "-0" and is
  // written "0".
  std::snprintf(buf, sizeof(buf), "%.10f", v);
  std::string text = buf;
  text.erase(text.find_last_not_of('0') + 1);
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text == "-0" ? "0" : text;
}
