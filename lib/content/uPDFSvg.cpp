/*
 * Converts a subset of SVG into a PDF content stream fitted to a box. libxml2 parses the text,
 * SvgToContent sets up the viewBox-to-box matrix, and TConverter walks the element tree, wrapping
 * each element in q/Q together with its transform. Each element's style starts as a copy of its
 * parent's and is updated from presentation attributes and then the style attribute. Shapes are
 * traced through TPathWriter into PDF path operators and followed by colour, line state and a
 * paint operator. Unsupported or malformed input throws TFailure through Fail; SvgToContent
 * catches it and reports the message with empty content.
 */
#include "uPDFSvg.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
// A quarter circle as one cubic: control points at this fraction of the radius.
constexpr double kKappa = 0.5522847498307936;
// Input cap of 16 MiB; kMaxContentBytes caps the generated content at 64 MiB and is checked while
// the content grows.
constexpr size_t kMaxSvgBytes = size_t{16} << 20;
constexpr int kMaxDepth = 64;
constexpr size_t kMaxElements = 200000;
constexpr size_t kMaxContentBytes = size_t{64} << 20;
constexpr int kPrecision = 4;

// Affine matrix in PDF order, mapping (x, y) to (A x + C y + E, B x + D y + F).
struct TMatrix {
  double A = 1, B = 0, C = 0, D = 1, E = 0, F = 0;
  // this applied after m: the result maps a point through m first.
  TMatrix Then(const TMatrix& m) const {
    // Example: translate(10,0).Then(scale(2)) has A 2, D 2, E 10, so (1, 0) is first scaled to (2,
    // 0) and then moved to (12, 0).
    return {m.A * A + m.B * C, m.A * B + m.B * D,     m.C * A + m.D * C,
            m.C * B + m.D * D, m.E * A + m.F * C + E, m.E * B + m.F * D + F};
  }
  // Exact comparison, so a transform that only nearly cancels out still emits a cm.
  bool Identity() const { return A == 1 && B == 0 && C == 0 && D == 1 && E == 0 && F == 0; }
};

// A default TColor is the paint none; ParseColor returns None false for every real colour.
struct TColor {
  bool None = true;
  double R = 0, G = 0, B = 0;
};

struct TStyle {
  // Fill defaults to black and Stroke to none, as SVG's initial values; StyleOf copies the
  // parent's style before it applies an element's own properties.
  TColor Fill{false, 0, 0, 0};
  TColor Stroke;
  double StrokeWidth = 1;
  bool EvenOdd = false;
  // PDF line cap and join codes: 0 butt/miter, 1 round, 2 square/bevel.
  int LineCap = 0;
  int LineJoin = 0;
  double MiterLimit = 4;
  std::vector<double> Dashes;
  bool Hidden = false;
};

class TFailure {
 public:
  explicit TFailure(std::string why) : Why(std::move(why)) {}
  std::string Why;
};

// The only error path: every parse step throws, and only SvgToContent catches TFailure.
[[noreturn]] void Fail(const std::string& why) { throw TFailure(why); }

// Rounded to kPrecision decimals (geometry should not drift one way), trailing zeros dropped.
std::string Num(double v) {
  // Values beyond 1e12 are rejected, which also keeps the formatted text well inside buf.
  if (!std::isfinite(v) || std::fabs(v) > 1e12) Fail("a number is out of range");
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*f", kPrecision, v);
  std::string text(buf);
  while (text.back() == '0') text.pop_back();
  // The fixed format always has a point, so stripping trailing zeros stops there: 2.5 gives
  // "2.5000" and then "2.5", 3 gives "3." and then "3", and -0.00001 gives "-0", written as "0".
  if (text.back() == '.') text.pop_back();
  if (text == "-0") text = "0";
  return text;
}

// ---- numbers and lists ----

class TScanner {
 public:
  // Reads numbers, flags and characters from a string_view it does not own, so the text must
  // outlive the scanner; whitespace and commas between items are skipped.
  explicit TScanner(std::string_view text) : Text_(text) {}
  void SkipSeparators() {
    while (Pos_ < Text_.size() && (std::isspace(static_cast<unsigned char>(Text_[Pos_])) || Text_[Pos_] == ',')) ++Pos_;
  }
  bool AtEnd() {
    SkipSeparators();
    return Pos_ >= Text_.size();
  }
  char Peek() {
    SkipSeparators();
    return Pos_ < Text_.size() ? Text_[Pos_] : '\0';
  }
  // No separator skip and no bounds check: callers use it right after Peek has seen a character.
  char Take() { return Text_[Pos_++]; }
  bool NumberNext() {
    const char c = Peek();
    return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.';
  }
  // An SVG number: "1.5.5" is 1.5 and .5, "-" starts the next one.
  double Number() {
    SkipSeparators();
    size_t p = Pos_;
    if (p < Text_.size() && (Text_[p] == '-' || Text_[p] == '+')) ++p;
    bool digits = false;
    while (p < Text_.size() && std::isdigit(static_cast<unsigned char>(Text_[p]))) ++p, digits = true;
    if (p < Text_.size() && Text_[p] == '.') {
      ++p;
      while (p < Text_.size() && std::isdigit(static_cast<unsigned char>(Text_[p]))) ++p, digits = true;
    }
    if (!digits) Fail("a number was expected in \"" + std::string(Text_.substr(0, 40)) + "\"");
    if (p < Text_.size() && (Text_[p] == 'e' || Text_[p] == 'E')) {
      size_t q = p + 1;
      if (q < Text_.size() && (Text_[q] == '-' || Text_[q] == '+')) ++q;
      // An exponent is taken only when digits follow e, so "2e" ends the number at 2 and leaves e
      // unread.
      if (q < Text_.size() && std::isdigit(static_cast<unsigned char>(Text_[q]))) {
        p = q;
        while (p < Text_.size() && std::isdigit(static_cast<unsigned char>(Text_[p]))) ++p;
      }
    }
    // Copied because strtod needs a terminated string and must not read past the token delimited
    // above, such as the second .5 in 1.5.5.
    const std::string text(Text_.substr(Pos_, p - Pos_));
    Pos_ = p;
    const double v = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(v)) Fail("a number is out of range");
    return v;
  }
  // An arc flag: one digit 0 or 1, separators optional.
  bool Flag() {
    const char c = Peek();
    // One character per flag, so compact arc data such as "01" reads as false and then true.
    if (c != '0' && c != '1') Fail("an arc flag must be 0 or 1");
    ++Pos_;
    return c == '1';
  }
  std::string_view Rest() const { return Text_.substr(Pos_); }
  void Advance(size_t n) { Pos_ += n; }

 private:
  std::string_view Text_;
  size_t Pos_ = 0;
};

std::string Trim(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return std::string(s.substr(a, b - a));
}

// A length in user units: a number, optionally "px".
double Length(std::string_view text) {
  std::string t = Trim(text);
  // Only a px suffix is stripped, and only with something before it: "12px" gives 12, while "12pt"
  // or "5%" fail at the AtEnd check.
  if (t.size() > 2 && t.compare(t.size() - 2, 2, "px") == 0) t.resize(t.size() - 2);
  TScanner s(t);
  const double v = s.Number();
  if (!s.AtEnd()) Fail("the length \"" + Trim(text) + "\" is not in user units");
  return v;
}

// ---- colours ----

struct TNamedColor {
  const char* Name;
  unsigned char R, G, B;
};
constexpr TNamedColor kColors[] = {
    {"black", 0, 0, 0},       {"silver", 192, 192, 192}, {"gray", 128, 128, 128}, {"grey", 128, 128, 128},
    {"white", 255, 255, 255}, {"maroon", 128, 0, 0},     {"red", 255, 0, 0},      {"purple", 128, 0, 128},
    {"fuchsia", 255, 0, 255}, {"green", 0, 128, 0},      {"lime", 0, 255, 0},     {"olive", 128, 128, 0},
    {"yellow", 255, 255, 0},  {"navy", 0, 0, 128},       {"blue", 0, 0, 255},     {"teal", 0, 128, 128},
    {"aqua", 0, 255, 255},    {"orange", 255, 165, 0},
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Matching is case-insensitive on the trimmed text; currentcolor is taken as black, and anything
// not recognised, url() paints included, throws.
TColor ParseColor(std::string_view text) {
  const std::string t = Trim(text);
  std::string lower;
  for (char c : t) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  if (lower == "none") return TColor{};
  if (lower == "currentcolor") return TColor{false, 0, 0, 0};
  if (!lower.empty() && lower[0] == '#' && (lower.size() == 4 || lower.size() == 7)) {
    std::array<int, 6> d{};
    for (size_t i = 1; i < lower.size(); ++i) {
      d[i - 1] = HexDigit(lower[i]);
      if (d[i - 1] < 0) Fail("the colour \"" + t + "\" is malformed");
    }
    // The three-digit form repeats each digit: #f80 gives 15 * 17 = 255, 8 * 17 = 136 and 0, so 1,
    // 0.533 and 0.
    if (lower.size() == 4) return TColor{false, d[0] * 17 / 255.0, d[1] * 17 / 255.0, d[2] * 17 / 255.0};
    return TColor{false, (d[0] * 16 + d[1]) / 255.0, (d[2] * 16 + d[3]) / 255.0, (d[4] * 16 + d[5]) / 255.0};
  }
  if (lower.compare(0, 4, "rgb(") == 0 && lower.back() == ')') {
    TScanner s(std::string_view(lower).substr(4, lower.size() - 5));
    std::array<double, 3> v{};
    for (double& part : v) {
      part = s.Number();
      // A percent sign straight after a number scales it to 0..255 first: rgb(50%, 0, 300) gives
      // 127.5, 0 and 300, clamped and divided to 0.5, 0 and 1.
      if (s.Rest().substr(0, 1) == "%") {
        s.Advance(1);
        part = part * 255 / 100;
      }
      part = std::clamp(part, 0.0, 255.0) / 255;
    }
    if (!s.AtEnd()) Fail("the colour \"" + t + "\" is malformed");
    return TColor{false, v[0], v[1], v[2]};
  }
  for (const TNamedColor& c : kColors)
    if (lower == c.Name) return TColor{false, c.R / 255.0, c.G / 255.0, c.B / 255.0};
  if (lower.compare(0, 4, "url(") == 0) Fail("gradients and patterns are not supported");
  Fail("the colour \"" + t + "\" is not supported");
}

// ---- transforms ----

TMatrix ParseTransform(std::string_view text) {
  // Transforms are applied left to right in the text as m = m.Then(t), so the rightmost one acts
  // first on points, as SVG requires.
  TMatrix m;
  std::string_view rest = text;
  while (true) {
    size_t i = 0;
    while (i < rest.size() && (std::isspace(static_cast<unsigned char>(rest[i])) || rest[i] == ',')) ++i;
    rest = rest.substr(i);
    if (rest.empty()) break;
    const size_t open = rest.find('(');
    const size_t close = rest.find(')');
    // Each item ends at the first ')' after its name, so arguments cannot contain parentheses.
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
      Fail("the transform \"" + std::string(text) + "\" is malformed");
    const std::string name = Trim(rest.substr(0, open));
    TScanner s(rest.substr(open + 1, close - open - 1));
    std::vector<double> a;
    while (!s.AtEnd()) a.push_back(s.Number());
    rest = rest.substr(close + 1);
    TMatrix t;
    auto need = [&](size_t lo, size_t hi) {
      if (a.size() < lo || a.size() > hi) Fail("the transform " + name + " has the wrong number of values");
    };
    if (name == "matrix") {
      need(6, 6);
      t = {a[0], a[1], a[2], a[3], a[4], a[5]};
    } else if (name == "translate") {
      need(1, 2);
      t.E = a[0];
      t.F = a.size() > 1 ? a[1] : 0;
    } else if (name == "scale") {
      need(1, 2);
      t.A = a[0];
      t.D = a.size() > 1 ? a[1] : a[0];
    } else if (name == "rotate") {
      // Checked before a[0] is read, since need() cannot express "one or three".
      if (a.size() != 1 && a.size() != 3) Fail("the transform rotate has the wrong number of values");
      const double r = a[0] * kPi / 180;
      const TMatrix rot{std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0};
      if (a.size() == 3) {
        const TMatrix to{1, 0, 0, 1, a[1], a[2]};
        const TMatrix back{1, 0, 0, 1, -a[1], -a[2]};
        // Rotation about (cx, cy): points are moved by (-cx, -cy), rotated, and then moved back.
        t = to.Then(rot).Then(back);
      } else {
        t = rot;
      }
    } else if (name == "skewX") {
      need(1, 1);
      t.C = std::tan(a[0] * kPi / 180);
    } else if (name == "skewY") {
      need(1, 1);
      t.B = std::tan(a[0] * kPi / 180);
    } else {
      Fail("the transform " + name + " is not supported");
    }
    m = m.Then(t);
  }
  return m;
}

// ---- paths ----

class TPathWriter {
 public:
  // Out collects PDF path operators, while the private fields track the current point and the
  // start of the subpath, which relative commands, Quad and Arc read and Close returns to.
  std::string Out;
  void Move(double x, double y) {
    Out += Num(x) + " " + Num(y) + " m\n";
    X_ = StartX_ = x;
    Y_ = StartY_ = y;
  }
  void Line(double x, double y) {
    Out += Num(x) + " " + Num(y) + " l\n";
    X_ = x;
    Y_ = y;
  }
  void Curve(double x1, double y1, double x2, double y2, double x, double y) {
    Out += Num(x1) + " " + Num(y1) + " " + Num(x2) + " " + Num(y2) + " " + Num(x) + " " + Num(y) + " c\n";
    X_ = x;
    Y_ = y;
  }
  void Quad(double qx, double qy, double x, double y) {
    // A quadratic as a cubic: each control point lies 2/3 of the way from an end toward the
    // quadratic's control point, so (0,0) via (3,3) to (6,0) gives (2,2) and (4,2).
    Curve(X_ + 2.0 / 3 * (qx - X_), Y_ + 2.0 / 3 * (qy - Y_), x + 2.0 / 3 * (qx - x), y + 2.0 / 3 * (qy - y), x, y);
  }
  void Close() {
    Out += "h\n";
    X_ = StartX_;
    Y_ = StartY_;
  }
  // The endpoint arc of SVG 1.1, implementation notes F.6.5 and F.6.6, as cubics of at most a
  // quarter turn each.
  void Arc(double rx, double ry, double angle, bool large, bool sweep, double x, double y) {
    const double x1 = X_, y1 = Y_;
    // An arc to the current point draws nothing, and a zero radius turns it into a straight line,
    // as SVG specifies.
    if (x1 == x && y1 == y) return;
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    if (rx == 0 || ry == 0) {
      Line(x, y);
      return;
    }
    const double phi = angle * kPi / 180, cp = std::cos(phi), sp = std::sin(phi);
    const double dx = (x1 - x) / 2, dy = (y1 - y) / 2;
    const double x1p = cp * dx + sp * dy, y1p = -sp * dx + cp * dy;
    const double lambda = x1p * x1p / (rx * rx) + y1p * y1p / (ry * ry);
    // Radii too small to reach the endpoint are scaled up: rx = ry = 1 from (0,0) to (4,0) gives
    // x1p = -2 and lambda = 4, so both radii become 2.
    if (lambda > 1) {
      rx *= std::sqrt(lambda);
      ry *= std::sqrt(lambda);
    }
    const double num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
    const double den = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
    // Rounding after the scaling above can push num slightly below zero, hence the clamp; den is
    // zero only when x1p and y1p both are.
    double coef = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0;
    // The sign picks which of the two possible centres to use, from the large-arc and sweep flags.
    if (large == sweep) coef = -coef;
    const double cxp = coef * rx * y1p / ry, cyp = -coef * ry * x1p / rx;
    const double cx = cp * cxp - sp * cyp + (x1 + x) / 2, cy = sp * cxp + cp * cyp + (y1 + y) / 2;
    auto angleOf = [](double ux, double uy, double vx, double vy) {
      return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    };
    const double theta = angleOf(1, 0, (x1p - cxp) / rx, (y1p - cyp) / ry);
    double delta = angleOf((x1p - cxp) / rx, (y1p - cyp) / ry, (-x1p - cxp) / rx, (-y1p - cyp) / ry);
    // delta is brought into the sweep direction: negative for sweep 0, positive for sweep 1.
    if (!sweep && delta > 0) delta -= 2 * kPi;
    if (sweep && delta < 0) delta += 2 * kPi;
    // At most a quarter turn per cubic; the small epsilon keeps an exact 90 degrees at one segment
    // instead of two.
    const int segments = std::max(1, static_cast<int>(std::ceil(std::fabs(delta) / (kPi / 2) - 1e-9)));
    const double step = delta / segments;
    // Handle length for a cubic that matches an arc of angle step, applied along the ellipse's
    // derivative at each end.
    const double k = 4.0 / 3 * std::tan(step / 4);
    auto point = [&](double t, double& px, double& py) {
      px = cx + rx * std::cos(t) * cp - ry * std::sin(t) * sp;
      py = cy + rx * std::cos(t) * sp + ry * std::sin(t) * cp;
    };
    auto derivative = [&](double t, double& px, double& py) {
      px = -rx * std::sin(t) * cp - ry * std::cos(t) * sp;
      py = -rx * std::sin(t) * sp + ry * std::cos(t) * cp;
    };
    double t = theta;
    for (int i = 0; i < segments; ++i) {
      double ax, ay, bx, by, dax, day, dbx, dby;
      point(t, ax, ay);
      derivative(t, dax, day);
      point(t + step, bx, by);
      derivative(t + step, dbx, dby);
      // The last segment ends exactly on the requested point, so trigonometric rounding cannot
      // leave a gap.
      if (i == segments - 1) {
        bx = x;
        by = y;
      }
      Curve(ax + k * dax, ay + k * day, bx - k * dbx, by - k * dby, bx, by);
      t += step;
    }
  }
  void Ellipse(double cx, double cy, double rx, double ry) {
    const double kx = rx * kKappa, ky = ry * kKappa;
    // Four quarter-ellipse cubics that start and end at (cx + rx, cy), then a close.
    Move(cx + rx, cy);
    Curve(cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
    Curve(cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
    Curve(cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
    Curve(cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
    Close();
  }
  double X() const { return X_; }
  double Y() const { return Y_; }

 private:
  double X_ = 0, Y_ = 0, StartX_ = 0, StartY_ = 0;
};

// Parses SVG path data into w, one segment per loop pass: a number where a command is expected
// repeats the previous command, with M and m continuing as L and l.
void PathData(std::string_view d, TPathWriter& w) {
  TScanner s(d);
  char command = 0;
  double lastCX = 0, lastCY = 0;  // the previous curve's second control point
  char lastKind = 0;              // 'C' or 'Q' when the previous segment was such a curve
  bool started = false;
  while (!s.AtEnd()) {
    if (std::isalpha(static_cast<unsigned char>(s.Peek()))) {
      command = s.Take();
    } else if (command == 0) {
      Fail("path data must start with a command");
    } else if (command == 'M') {
      command = 'L';  // coordinates after a move are lines
    } else if (command == 'm') {
      command = 'l';
    } else if (command == 'z' || command == 'Z') {
      Fail("numbers follow a close path");
    }
    const bool rel = std::islower(static_cast<unsigned char>(command)) != 0;
    // Relative offsets are fixed from the current point before the segment, so all control points
    // of a relative c share the same origin.
    const double ox = rel ? w.X() : 0, oy = rel ? w.Y() : 0;
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(command)));
    // Every drawing command other than Z needs a move earlier in the data.
    if (upper != 'M' && upper != 'Z' && !started) Fail("path data must start with a move");
    char kind = 0;
    switch (upper) {
      case 'M': {
        const double x = s.Number() + ox, y = s.Number() + oy;
        w.Move(x, y);
        started = true;
        break;
      }
      case 'L': {
        const double x = s.Number() + ox, y = s.Number() + oy;
        w.Line(x, y);
        break;
      }
      case 'H': w.Line(s.Number() + ox, w.Y()); break;
      case 'V': w.Line(w.X(), s.Number() + oy); break;
      case 'C': {
        const double x1 = s.Number() + ox, y1 = s.Number() + oy, x2 = s.Number() + ox, y2 = s.Number() + oy;
        const double x = s.Number() + ox, y = s.Number() + oy;
        w.Curve(x1, y1, x2, y2, x, y);
        lastCX = x2, lastCY = y2, kind = 'C';
        break;
      }
      case 'S': {
        // The previous curve's second control point is reflected through the current point:
        // current (10, 0) and previous (8, 2) give (12, -2); without a preceding C or S it is the
        // current point.
        const double x1 = lastKind == 'C' ? 2 * w.X() - lastCX : w.X(),
                     y1 = lastKind == 'C' ? 2 * w.Y() - lastCY : w.Y();
        const double x2 = s.Number() + ox, y2 = s.Number() + oy, x = s.Number() + ox, y = s.Number() + oy;
        w.Curve(x1, y1, x2, y2, x, y);
        lastCX = x2, lastCY = y2, kind = 'C';
        break;
      }
      case 'Q': {
        const double qx = s.Number() + ox, qy = s.Number() + oy, x = s.Number() + ox, y = s.Number() + oy;
        w.Quad(qx, qy, x, y);
        lastCX = qx, lastCY = qy, kind = 'Q';
        break;
      }
      case 'T': {
        const double qx = lastKind == 'Q' ? 2 * w.X() - lastCX : w.X(),
                     qy = lastKind == 'Q' ? 2 * w.Y() - lastCY : w.Y();
        const double x = s.Number() + ox, y = s.Number() + oy;
        w.Quad(qx, qy, x, y);
        lastCX = qx, lastCY = qy, kind = 'Q';
        break;
      }
      case 'A': {
        // Radii, rotation and flags are never relative; only the endpoint gets the offset.
        const double rx = s.Number(), ry = s.Number(), angle = s.Number();
        const bool large = s.Flag(), sweep = s.Flag();
        const double x = s.Number() + ox, y = s.Number() + oy;
        w.Arc(rx, ry, angle, large, sweep, x, y);
        break;
      }
      case 'Z': w.Close(); break;
      default: Fail(std::string("the path command ") + command + " is not SVG");
    }
    // kind stays 0 for anything but a curve, so S and T reflect only after an immediately
    // preceding C/S or Q/T.
    lastKind = kind;
    // Checked after every segment, so one long data string cannot grow Out far past the limit.
    if (w.Out.size() > kMaxContentBytes) Fail("the drawing is too large");
  }
}

std::vector<double> Points(std::string_view text) {
  TScanner s(text);
  std::vector<double> v;
  while (!s.AtEnd()) v.push_back(s.Number());
  if (v.size() % 2) v.pop_back();  // an odd last number is dropped, as viewers do
  return v;
}

// ---- the document tree ----

std::string Name(const xmlNode* node) { return reinterpret_cast<const char*>(node->name); }

// xmlGetProp returns an allocated copy of the value, freed here after it is copied into a
// std::string; an absent attribute gives nullopt.
std::optional<std::string> Attribute(const xmlNode* node, const char* name) {
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  if (!value) return std::nullopt;
  std::string text(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return text;
}

// An absent attribute gives fallback; a present one that is not a plain or px length throws.
double NumberAttribute(const xmlNode* node, const char* name, double fallback) {
  const std::optional<std::string> v = Attribute(node, name);
  return v ? Length(*v) : fallback;
}

// Sets one property on style, which the caller has copied from the parent, so "inherit" and
// unknown names leave the inherited value in place, while unsupported features such as partial
// opacity throw.
void ApplyProperty(TStyle& style, const std::string& name, const std::string& value) {
  const std::string v = Trim(value);
  if (v == "inherit") return;
  if (name == "fill") {
    style.Fill = ParseColor(v);
  } else if (name == "stroke") {
    style.Stroke = ParseColor(v);
  } else if (name == "stroke-width") {
    style.StrokeWidth = Length(v);
    if (style.StrokeWidth < 0) Fail("a stroke width is negative");
  } else if (name == "fill-rule") {
    if (v != "nonzero" && v != "evenodd") Fail("the fill rule \"" + v + "\" is not SVG");
    style.EvenOdd = v == "evenodd";
  } else if (name == "stroke-linecap") {
    style.LineCap = v == "round" ? 1 : v == "square" ? 2 : v == "butt" ? 0 : -1;
    if (style.LineCap < 0) Fail("the line cap \"" + v + "\" is not SVG");
  } else if (name == "stroke-linejoin") {
    style.LineJoin = v == "round" ? 1 : v == "bevel" ? 2 : v == "miter" ? 0 : -1;
    if (style.LineJoin < 0) Fail("the line join \"" + v + "\" is not SVG");
  } else if (name == "stroke-miterlimit") {
    style.MiterLimit = Length(v);
    if (style.MiterLimit < 1) Fail("a miter limit is below 1");
  } else if (name == "stroke-dasharray") {
    style.Dashes.clear();
    if (v != "none") {
      TScanner s(v);
      while (!s.AtEnd()) style.Dashes.push_back(s.Number());
      if (std::any_of(style.Dashes.begin(), style.Dashes.end(), [](double d) { return d < 0; }))
        Fail("a dash length is negative");
      // A list of only zeros, like an empty one, means a solid line.
      if (std::all_of(style.Dashes.begin(), style.Dashes.end(), [](double d) { return d == 0; })) style.Dashes.clear();
    }
  } else if (name == "display") {
    // Only none changes Hidden; other display values keep what was inherited.
    if (v == "none") style.Hidden = true;
  } else if (name == "opacity" || name == "fill-opacity" || name == "stroke-opacity") {
    if (Length(v) != 1) Fail("partial opacity is not supported");
  } else if (name == "clip-path" || name == "mask" || name == "filter" || name == "marker-start" ||
             name == "marker-mid" || name == "marker-end" || name == "marker") {
    if (v != "none") Fail(name + " is not supported");
  }
}

// Presentation attributes that StyleOf reads, in this order.
constexpr const char* kProperties[] = {
    "fill",
    "stroke",
    "stroke-width",
    "fill-rule",
    "stroke-linecap",
    "stroke-linejoin",
    "stroke-miterlimit",
    "stroke-dasharray",
    "display",
    "opacity",
    "fill-opacity",
    "stroke-opacity",
    "clip-path",
    "mask",
    "filter",
    "marker-start",
    "marker-mid",
    "marker-end",
};

TStyle StyleOf(const xmlNode* node, TStyle style) {
  for (const char* name : kProperties)
    if (const std::optional<std::string> v = Attribute(node, name)) ApplyProperty(style, name, *v);
  // Declarations of the style attribute win over attributes.
  if (const std::optional<std::string> css = Attribute(node, "style")) {
    std::string_view rest = *css;
    while (!rest.empty()) {
      const size_t semi = rest.find(';');
      const std::string_view decl = rest.substr(0, semi);
      // Without a further semicolon, the rest is the last declaration.
      rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
      const size_t colon = decl.find(':');
      // Empty declarations, such as one after a trailing semicolon, are skipped before the colon
      // test.
      if (Trim(decl).empty()) continue;
      if (colon == std::string_view::npos) Fail("the style \"" + *css + "\" is malformed");
      ApplyProperty(style, Trim(decl.substr(0, colon)), std::string(decl.substr(colon + 1)));
    }
  }
  return style;
}

// Appends each element's content to Out; Elements_ counts every element visited across the whole
// tree, skipped ones included.
class TConverter {
 public:
  std::string Out;

  void Element(const xmlNode* node, const TStyle& parent, int depth) {
    // Limits are checked before anything else, so title, desc and hidden elements also count
    // toward kMaxElements.
    if (depth > kMaxDepth) Fail("the drawing is nested too deeply");
    if (++Elements_ > kMaxElements) Fail("the drawing has too many elements");
    const std::string name = Name(node);
    // Skipped together with all their children; any other element outside kShapes, such as defs or
    // text, fails the whole conversion.
    if (name == "title" || name == "desc" || name == "metadata") return;
    static constexpr const char* kShapes[] = {"g", "path", "rect", "circle", "ellipse", "line", "polyline", "polygon"};
    if (std::none_of(std::begin(kShapes), std::end(kShapes), [&](const char* s) { return name == s; }))
      Fail("the element <" + name + "> is not supported");
    const TStyle style = StyleOf(node, parent);
    if (style.Hidden) return;
    const std::optional<std::string> transform = Attribute(node, "transform");
    const TMatrix m = transform ? ParseTransform(*transform) : TMatrix();
    // q/Q around every element keeps its transform and paint state from reaching its siblings.
    Out += "q\n";
    if (!m.Identity())
      Out += Num(m.A) + " " + Num(m.B) + " " + Num(m.C) + " " + Num(m.D) + " " + Num(m.E) + " " + Num(m.F) + " cm\n";
    if (name == "g") {
      for (const xmlNode* child = node->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE) Element(child, style, depth + 1);
    } else {
      Shape(node, name, style);
    }
    Out += "Q\n";
    if (Out.size() > kMaxContentBytes) Fail("the drawing is too large");
  }

 private:
  // Traces the shape into a TPathWriter, then writes colours and line state, the path and one
  // paint operator; shapes of zero size, paths without d and shapes with neither fill nor stroke
  // write nothing.
  void Shape(const xmlNode* node, const std::string& name, const TStyle& style) {
    TPathWriter w;
    bool closedOnly = false;  // lines and polylines are never filled
    if (name == "path") {
      const std::optional<std::string> d = Attribute(node, "d");
      if (!d) return;
      PathData(*d, w);
    } else if (name == "rect") {
      const double x = NumberAttribute(node, "x", 0), y = NumberAttribute(node, "y", 0);
      const double width = NumberAttribute(node, "width", 0), height = NumberAttribute(node, "height", 0);
      if (width < 0 || height < 0) Fail("a rectangle has a negative size");
      if (width == 0 || height == 0) return;
      std::optional<std::string> rxText = Attribute(node, "rx"), ryText = Attribute(node, "ry");
      double rx = rxText ? Length(*rxText) : -1, ry = ryText ? Length(*ryText) : -1;
      // A missing radius takes the other's value, both missing stay -1 and clamp to 0; radii are
      // limited to half the size, so width 10, height 4 and rx 3 give ry 3, clamped to 2.
      if (rx < 0) rx = ry;
      if (ry < 0) ry = rx;
      rx = std::min(std::max(rx, 0.0), width / 2);
      ry = std::min(std::max(ry, 0.0), height / 2);
      if (rx == 0 || ry == 0) {
        // Sharp corners use the single re operator instead of four lines.
        w.Out = Num(x) + " " + Num(y) + " " + Num(width) + " " + Num(height) + " re\n";
      } else {
        const double kx = rx * kKappa, ky = ry * kKappa;
        w.Move(x + rx, y);
        w.Line(x + width - rx, y);
        w.Curve(x + width - rx + kx, y, x + width, y + ry - ky, x + width, y + ry);
        w.Line(x + width, y + height - ry);
        w.Curve(x + width, y + height - ry + ky, x + width - rx + kx, y + height, x + width - rx, y + height);
        w.Line(x + rx, y + height);
        w.Curve(x + rx - kx, y + height, x, y + height - ry + ky, x, y + height - ry);
        w.Line(x, y + ry);
        w.Curve(x, y + ry - ky, x + rx - kx, y, x + rx, y);
        w.Close();
      }
    } else if (name == "circle" || name == "ellipse") {
      const double cx = NumberAttribute(node, "cx", 0), cy = NumberAttribute(node, "cy", 0);
      const double rx = name == "circle" ? NumberAttribute(node, "r", 0) : NumberAttribute(node, "rx", 0);
      const double ry = name == "circle" ? rx : NumberAttribute(node, "ry", 0);
      if (rx < 0 || ry < 0) Fail("a radius is negative");
      if (rx == 0 || ry == 0) return;
      w.Ellipse(cx, cy, rx, ry);
    } else if (name == "line") {
      w.Move(NumberAttribute(node, "x1", 0), NumberAttribute(node, "y1", 0));
      w.Line(NumberAttribute(node, "x2", 0), NumberAttribute(node, "y2", 0));
      closedOnly = true;
    } else {  // polyline, polygon
      const std::optional<std::string> text = Attribute(node, "points");
      const std::vector<double> p = text ? Points(*text) : std::vector<double>();
      if (p.size() < 2) return;
      w.Move(p[0], p[1]);
      for (size_t i = 2; i + 1 < p.size(); i += 2) w.Line(p[i], p[i + 1]);
      if (name == "polygon") {
        w.Close();
      } else {
        closedOnly = true;
      }
    }
    // Lines and polylines are only stroked, even with a fill colour.
    const bool fill = !style.Fill.None && !closedOnly;
    // A stroke width of 0 turns stroking off.
    const bool stroke = !style.Stroke.None && style.StrokeWidth > 0;
    if (!fill && !stroke) return;
    if (fill) Out += Num(style.Fill.R) + " " + Num(style.Fill.G) + " " + Num(style.Fill.B) + " rg\n";
    if (stroke) {
      Out += Num(style.Stroke.R) + " " + Num(style.Stroke.G) + " " + Num(style.Stroke.B) + " RG\n";
      Out += Num(style.StrokeWidth) + " w " + std::to_string(style.LineCap) + " J " + std::to_string(style.LineJoin) +
             " j " + Num(style.MiterLimit) + " M\n";
      if (!style.Dashes.empty()) {
        Out += "[";
        // An odd list repeats to make it even.
        const size_t n = style.Dashes.size() % 2 ? style.Dashes.size() * 2 : style.Dashes.size();
        // For example, [5 2 1] is written as [5 2 1 5 2 1].
        for (size_t i = 0; i < n; ++i) Out += (i ? " " : "") + Num(style.Dashes[i % style.Dashes.size()]);
        Out += "] 0 d\n";
      }
    }
    Out += w.Out;
    // B and f use the nonzero rule and B* and f* even-odd; S when the shape is only stroked.
    if (fill && stroke)
      Out += style.EvenOdd ? "B*\n" : "B\n";
    else if (fill)
      Out += style.EvenOdd ? "f*\n" : "f\n";
    else
      Out += "S\n";
  }

  size_t Elements_ = 0;
};

// Frees the parsed tree with its scope.
struct TXmlDocument {
  xmlDoc* Doc = nullptr;
  ~TXmlDocument() {
    if (Doc) xmlFreeDoc(Doc);
  }
};

}  // namespace

// Converts svg into content drawn inside a width by height box with y pointing up; on failure
// content is empty, error holds the reason and false is returned.
bool SvgToContent(std::string_view svg, double width, double height, std::string& content, std::string& error) {
  content.clear();
  error.clear();
  // Written as negated comparisons so that NaN is rejected too.
  if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height)) {
    error = "the box has no area";
    return false;
  }
  if (svg.empty() || svg.size() > kMaxSvgBytes) {
    error = svg.empty() ? "the file is empty" : "the file is too large";
    return false;
  }
  // XML_PARSE_NOERROR and XML_PARSE_NOWARNING keep libxml2 from printing diagnostics; a parse that
  // yields no root element is reported as not XML.
  TXmlDocument xml;
  // No network, no entity expansion into the tree, no DTD loading: the file is data only.
  xml.Doc = xmlReadMemory(svg.data(), static_cast<int>(svg.size()), "drawing.svg", nullptr,
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  const xmlNode* root = xml.Doc ? xmlDocGetRootElement(xml.Doc) : nullptr;
  if (!root) {
    error = "the file is not XML";
    return false;
  }
  try {
    if (Name(root) != "svg") Fail("the root element is not <svg>");
    double minX = 0, minY = 0, vw = 0, vh = 0;
    // A viewBox needs exactly four numbers; without one, width and height give a viewBox at the
    // origin.
    if (const std::optional<std::string> box = Attribute(root, "viewBox")) {
      TScanner s(*box);
      minX = s.Number();
      minY = s.Number();
      vw = s.Number();
      vh = s.Number();
      if (!s.AtEnd()) Fail("the viewBox is malformed");
    } else {
      const std::optional<std::string> w = Attribute(root, "width"), h = Attribute(root, "height");
      if (!w || !h) Fail("the drawing has neither a viewBox nor a width and height");
      vw = Length(*w);
      vh = Length(*h);
    }
    if (!(vw > 0) || !(vh > 0)) Fail("the drawing has no area");
    // Uniform fit, centred: box 200 by 100 with viewBox 0 0 50 50 gives scale min(4, 2) = 2, offX
    // 50 and offY 0, so the matrix below is 2 0 0 -2 50 100, putting viewBox point (0, 0) at (50,
    // 100) and (50, 50) at (150, 0).
    const double scale = std::min(width / vw, height / vh);
    const double offX = (width - vw * scale) / 2, offY = (height - vh * scale) / 2;
    TConverter converter;
    // SVG's y axis points down: flip it into the box.
    converter.Out = "q\n" + Num(scale) + " 0 0 " + Num(-scale) + " " + Num(offX - scale * minX) + " " +
                    Num(height - offY + scale * minY) + " cm\n";
    // The root's own style properties apply as well; a root with display none yields only the
    // outer q and Q.
    const TStyle style = StyleOf(root, TStyle());
    if (!style.Hidden) {
      // Children of the root start at depth 1, so elements may nest up to kMaxDepth levels
      // counting those children as the first.
      for (const xmlNode* child = root->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE) converter.Element(child, style, 1);
    }
    converter.Out += "Q\n";
    content = std::move(converter.Out);
    return true;
  } catch (const TFailure& f) {
    error = f.Why;
    // Output is cleared so that a partial stream never reaches the caller.
    content.clear();
    return false;
  }
}
