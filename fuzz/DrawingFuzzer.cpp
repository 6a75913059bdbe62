// Reads the input as a program of calls to the library object's drawing, layer, page, text and
// font methods with hostile arguments (NaN, infinities, huge and negative numbers, odd options,
// short byte strings), then saves the document and loads it again: no call may crash or hang,
// and what was saved must load.
//
// Each call is one opcode byte (an index into kCalls, modulo its size) followed by the bytes
// its arguments read. To fuzz more methods, append rows to kCalls.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "TTessoran.h"

namespace {

// Bounds the number of calls per input, so a long input cannot make one run slow.
constexpr size_t kFuzzMaxCalls = 256;
// String reads a length byte modulo 17, so strings hold from 0 to 16 bytes.
constexpr size_t kFuzzMaxString = 16;
// NewPage runs only while the document has fewer pages than this.
constexpr int32_t kFuzzMaxPages = 4;
// ReplaceTag can double the content with every call; it is skipped beyond this size.
constexpr size_t kFuzzMaxContent = 1 << 16;

// A cursor over the fuzzer's input, which it does not own. Reads past the end yield 0 instead of
// failing, so a call whose arguments run off the end still runs. In that case Double gives 0, Int
// gives -4 and String gives an empty string.
class TReader {
 public:
  TReader(const uint8_t* data, size_t size) : Data_(data), Size_(size) {}
  // AtEnd is checked only by the loop between calls. Inside a call, reads never stop.
  bool AtEnd() const { return Pos_ >= Size_; }
  uint8_t Byte() { return Pos_ < Size_ ? Data_[Pos_++] : 0; }
  // Special values first, then small steps, then any double of the next eight bytes.
  double Double() {
    // Sixteen entries, picked by bytes 0 to 15, so NaN, the infinities, the smallest subnormal and
    // the huge values reach every double argument.
    static const double kSpecial[] = {0,
                                      1,
                                      -1,
                                      0.5,
                                      10,
                                      100,
                                      1e7,
                                      -1e7,
                                      1e8,
                                      1e300,
                                      -1e300,
                                      std::numeric_limits<double>::quiet_NaN(),
                                      std::numeric_limits<double>::infinity(),
                                      -std::numeric_limits<double>::infinity(),
                                      std::numeric_limits<double>::denorm_min(),
                                      72.123456};
    constexpr uint8_t kSpecialCount = sizeof kSpecial / sizeof kSpecial[0];
    // kSteps marks where the raw doubles begin. With 16 special values, the steps cover the 176
    // byte values from 16 to 191.
    constexpr uint8_t kSteps = 192;
    const uint8_t b = Byte();
    if (b < kSpecialCount) return kSpecial[b];
    // Steps of 2.5 from -100. For example, 16 gives -100, 56 gives 0 and 191 gives 337.5.
    if (b < kSteps) return (b - kSpecialCount) * 2.5 - 100;
    // Bytes 192 to 255 take the next eight bytes as the raw bits of a double, in the machine's
    // byte order. So any value can appear, other NaNs included. memcpy copies the bits without
    // breaking the aliasing rules.
    double v = 0;
    uint8_t raw[sizeof v] = {};
    for (uint8_t& r : raw) r = Byte();
    std::memcpy(&v, raw, sizeof v);
    return v;
  }
  // 0xFF and 0xFE give the int32 extremes. 0xF0 to 0xFD read two more bytes as bits 16-23 and 0-7,
  // so F0 01 02 gives 65538, and bits 8-15 stay zero. Any other byte b gives b - 4, from -4 to
  // 235.
  int32_t Int() {
    const uint8_t b = Byte();
    if (b == 0xFF) return std::numeric_limits<int32_t>::min();
    if (b == 0xFE) return std::numeric_limits<int32_t>::max();
    if (b >= 0xF0) {
      const int32_t high = Byte();
      return high << 16 | Byte();
    }
    return static_cast<int32_t>(b) - 4;
  }
  std::string String() {
    // The string's bytes may be zero, so strings can hold NUL characters.
    std::string s(Byte() % (kFuzzMaxString + 1), '\0');
    for (char& c : s) c = static_cast<char>(Byte());
    return s;
  }

 private:
  const uint8_t* Data_;
  size_t Size_;
  // Pos_ only grows, and Byte stops advancing it at Size_.
  size_t Pos_ = 0;
};

using TCall = void (*)(TTessoran&, TReader&);

// clang-format off
const TCall kCalls[] = {
    // ---- drawing state, paths and shapes ----
    [](TTessoran& l, TReader& r) { double x = r.Double(); l.StartPath(x, r.Double()); },
    [](TTessoran& l, TReader& r) { double x = r.Double(); l.MovePath(x, r.Double()); },
    [](TTessoran& l, TReader& r) { double x = r.Double(); l.AddLineToPath(x, r.Double()); },
    [](TTessoran& l, TReader& r) {
      // The arguments are read into named variables first because C++ leaves the order in which
      // function arguments are evaluated unspecified. Only the last read sits inside the call, so
      // each parameter always takes the same input bytes.
      double a = r.Double(), b = r.Double(), c = r.Double(), d = r.Double(), e = r.Double();
      l.AddCurveToPath(a, b, c, d, e, r.Double());
    },
    [](TTessoran& l, TReader& r) { double x = r.Double(), y = r.Double(); l.AddArcToPath(x, y, r.Double()); },
    [](TTessoran& l, TReader&) { l.ClosePath(); },
    [](TTessoran& l, TReader& r) { l.DrawPath(r.Int()); },
    [](TTessoran& l, TReader& r) { l.DrawPathEvenOdd(r.Int()); },
    [](TTessoran& l, TReader&) { l.SetClippingPath(); },
    [](TTessoran& l, TReader&) { l.SetClippingPathEvenOdd(); },
    [](TTessoran& l, TReader& r) { double a = r.Double(), b = r.Double(), c = r.Double(); l.DrawLine(a, b, c, r.Double()); },
    [](TTessoran& l, TReader& r) {
      double a = r.Double(), b = r.Double(), c = r.Double(), d = r.Double();
      l.DrawBox(a, b, c, d, r.Int());
    },
    [](TTessoran& l, TReader& r) {
      double a = r.Double(), b = r.Double(), c = r.Double(), d = r.Double(), e = r.Double();
      l.DrawRoundedBox(a, b, c, d, e, r.Int());
    },
    [](TTessoran& l, TReader& r) { double a = r.Double(), b = r.Double(), c = r.Double(); l.DrawCircle(a, b, c, r.Int()); },
    [](TTessoran& l, TReader& r) {
      double a = r.Double(), b = r.Double(), c = r.Double(), d = r.Double();
      l.DrawEllipse(a, b, c, d, r.Int());
    },
    [](TTessoran& l, TReader& r) {
      double a = r.Double(), b = r.Double(), c = r.Double(), d = r.Double(), e = r.Double();
      // pie is read before the last Int for the same reason, which keeps the two integer arguments
      // in input order.
      int32_t pie = r.Int();
      l.DrawArc(a, b, c, d, e, pie, r.Int());
    },
    [](TTessoran& l, TReader& r) {
      double a = r.Double(), b = r.Double(), c = r.Double(), d = r.Double(), e = r.Double(), f = r.Double();
      int32_t pie = r.Int();
      l.DrawEllipticArc(a, b, c, d, e, f, pie, r.Int());
    },
    [](TTessoran& l, TReader& r) { l.SetLineWidth(r.Double()); },
    [](TTessoran& l, TReader& r) { l.SetLineCap(r.Int()); },
    [](TTessoran& l, TReader& r) { l.SetLineJoin(r.Int()); },
    [](TTessoran& l, TReader& r) { double on = r.Double(); l.SetLineDash(on, r.Double()); },
    [](TTessoran& l, TReader& r) { double a = r.Double(), b = r.Double(); l.SetLineColor(a, b, r.Double()); },
    [](TTessoran& l, TReader& r) {
      // The four CMYK components are drawn from the same double reader. They span -100 to 337.5
      // besides the special values, so out-of-range colours are common.
      double a = r.Double(), b = r.Double(), c = r.Double();
      l.SetLineColorCMYK(a, b, c, r.Double());
    },
    [](TTessoran& l, TReader& r) { std::string n = r.String(); l.SetLineColorSep(n, r.Double()); },
    [](TTessoran& l, TReader& r) { double a = r.Double(), b = r.Double(); l.SetFillColor(a, b, r.Double()); },
    [](TTessoran& l, TReader& r) {
      double a = r.Double(), b = r.Double(), c = r.Double();
      l.SetFillColorCMYK(a, b, c, r.Double());
    },
    [](TTessoran& l, TReader& r) { std::string n = r.String(); l.SetFillColorSep(n, r.Double()); },
    [](TTessoran& l, TReader& r) {
      std::string n = r.String();
      double a = r.Double(), b = r.Double(), c = r.Double();
      l.AddSeparationColor(n, a, b, c, r.Double());
    },
    [](TTessoran& l, TReader& r) { l.SetTransparency(r.Int()); },
    [](TTessoran& l, TReader&) { l.SaveState(); },
    [](TTessoran& l, TReader&) { l.LoadState(); },
    [](TTessoran& l, TReader& r) { l.SetOrigin(r.Int()); },
    [](TTessoran& l, TReader&) { l.GetOrigin(); },
    [](TTessoran& l, TReader& r) { l.SetScale(r.Double()); },
    [](TTessoran& l, TReader& r) { l.MultiplyScale(r.Double()); },
    [](TTessoran& l, TReader& r) { l.SetMeasurementUnits(r.Int()); },
    [](TTessoran& l, TReader& r) { l.SetPrecision(r.Int()); },
    [](TTessoran& l, TReader& r) {
      double a = r.Double(), b = r.Double(), c = r.Double(), d = r.Double();
      // The string is read after the numbers before it, and the ints last, so the input lays out
      // the arguments in parameter order.
      std::string text = r.String();
      int32_t color = r.Int(), options = r.Int();
      l.DrawBarcode(a, b, c, d, text, color, options, r.Int());
    },
    // ---- layers ----
    [](TTessoran& l, TReader&) { l.NewLayer(); },
    [](TTessoran& l, TReader& r) { l.SelectLayer(r.Int()); },
    [](TTessoran& l, TReader& r) { int32_t from = r.Int(); l.MoveLayer(from, r.Int()); },
    [](TTessoran& l, TReader& r) { l.DeleteLayer(r.Int()); },
    [](TTessoran& l, TReader&) { l.CombineLayers(); },
    [](TTessoran& l, TReader&) { l.EncapsulateLayer(); },
    [](TTessoran& l, TReader& r) { l.SetPageContent(r.String()); },
    [](TTessoran& l, TReader& r) {
      // The declarators of one declaration are initialised in order, so tag is read before
      // replacement.
      std::string tag = r.String(), replacement = r.String();
      // Both strings are read even when the call is skipped, which keeps the following opcodes at
      // the same input positions whatever the content size.
      if (l.GetPageContent().size() < kFuzzMaxContent) l.ReplaceTag(tag, replacement);
    },
    [](TTessoran& l, TReader&) { l.GetPageContent(); l.LayerCount(); l.LayerSafe(); l.EditableLayer(); },
    [](TTessoran& l, TReader& r) { l.UseUnsafeLayers(r.Int()); },
    // ---- pages and text ----
    [](TTessoran& l, TReader&) { if (l.PageCount() < kFuzzMaxPages) l.NewPage(); },
    [](TTessoran& l, TReader& r) { l.SelectPage(r.Int()); },
    [](TTessoran& l, TReader& r) { double w = r.Double(); l.SetPageDimensions(w, r.Double()); },
    [](TTessoran& l, TReader& r) { l.SetTextSize(r.Double()); },
    [](TTessoran& l, TReader& r) { double x = r.Double(), y = r.Double(); l.DrawText(x, y, r.String()); },
    // ---- text family ----
    [](TTessoran& l, TReader& r) { l.SetUnicodeText(r.Int()); },
    [](TTessoran& l, TReader& r) {
      double a = r.Double(), b = r.Double(), c = r.Double(), d = r.Double();
      std::string text = r.String();
      l.DrawTextBox(a, b, c, d, text, r.Int());
    },
    [](TTessoran& l, TReader& r) {
      double a = r.Double(), b = r.Double(), c = r.Double(), d = r.Double(), e = r.Double();
      std::string text = r.String();
      l.FitRotatedTextBox(a, b, c, d, e, text, r.Int());
    },
    [](TTessoran& l, TReader& r) {
      double a = r.Double(), b = r.Double(), c = r.Double(), d = r.Double();
      int32_t placement = r.Int();
      l.DrawTextArc(a, b, c, d, placement, r.String());
    },
    [](TTessoran& l, TReader& r) { double a = r.Double(), b = r.Double(), c = r.Double(); l.DrawWrappedText(a, b, c, r.String()); },
    [](TTessoran& l, TReader& r) { double a = r.Double(), b = r.Double(), c = r.Double(); l.DrawRotatedText(a, b, c, r.String()); },
    [](TTessoran& l, TReader& r) { double a = r.Double(), b = r.Double(), c = r.Double(); l.DrawSpacedText(a, b, c, r.String()); },
    [](TTessoran& l, TReader& r) { l.AppendText(r.String()); l.AppendSpace(r.Double()); },
    [](TTessoran& l, TReader& r) { double a = r.Double(), b = r.Double(), c = r.Double(); l.DrawHTMLText(a, b, c, r.String()); },
    [](TTessoran& l, TReader& r) { double w = r.Double(); l.GetWrappedTextLineCount(w, r.String()); l.GetTextWidth(r.String()); },
    [](TTessoran& l, TReader& r) { l.SetTextAlign(r.Int()); l.SetTextMode(r.Int()); l.SetTextUnderline(r.Int()); },
    [](TTessoran& l, TReader& r) { l.SetTextRise(r.Double()); l.SetTextScaling(r.Double()); l.SetTextSpacing(r.Double()); },
    [](TTessoran& l, TReader& r) { l.SetTextCharSpacing(r.Double()); l.SetTextWordSpacing(r.Double()); },
    [](TTessoran& l, TReader& r) { l.SetTextHighlight(r.Int()); double a = r.Double(), b = r.Double(); l.SetTextHighlightColor(a, b, r.Double()); },
    [](TTessoran& l, TReader& r) { double on = r.Double(); l.SetTextUnderlineDash(on, r.Double()); },
    [](TTessoran& l, TReader& r) { std::string n = r.String(); l.SetTextColorSep(n, r.Double()); },
    [](TTessoran& l, TReader& r) { l.SaveStyle(r.String()); },
    [](TTessoran& l, TReader& r) { l.ApplyStyle(r.String()); },
    [](TTessoran& l, TReader&) { l.ClearTextFormatting(); },
    // ---- fonts ----
    [](TTessoran& l, TReader& r) { l.AddStandardFont(r.Int()); },
    [](TTessoran& l, TReader& r) { l.SelectFont(r.Int()); },
    [](TTessoran& l, TReader& r) { l.AddTrueTypeFont("DejaVu Sans", r.Int()); },
    [](TTessoran& l, TReader& r) { l.AddSubsettedFont("DejaVu Sans", r.String()); },
    [](TTessoran& l, TReader& r) { l.FontID(r.Int()); l.FontName(); l.FontType(); l.GetSubsetString(); },
    [](TTessoran& l, TReader& r) { int32_t from = r.Int(); l.ReplaceFonts(from, r.Int()); },
    [](TTessoran& l, TReader& r) { l.SetFontEncoding(r.Int()); l.SetFontFlags(r.Int()); },
    [](TTessoran& l, TReader&) { l.FindFonts(); l.CompressFonts(1); },
};
// clang-format on
constexpr size_t kCallCount = sizeof kCalls / sizeof kCalls[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Each input gets a fresh reader and a fresh library object, so no state carries over from one
  // input to the next.
  TReader reader(data, size);
  TTessoran lib;
  // Each opcode byte picks a row modulo kCallCount, so every byte value is a valid call. The loop
  // stops at the call limit or at the end of the input, even in the middle of a call's arguments.
  for (size_t n = 0; n < kFuzzMaxCalls && !reader.AtEnd(); ++n) kCalls[reader.Byte() % kCallCount](lib, reader);
  // Saves whatever state the calls left in the document.
  const std::string saved = lib.SaveToString();
  TTessoran again;
  // An empty save, or one that does not load again, aborts, so the fuzzer reports the input as a
  // crash.
  if (saved.empty() || !again.LoadFromString(saved)) std::abort();
  // Pages are counted on the reloaded document, and each one's content is read, so the saved
  // streams are exercised as well as the loaded structure.
  for (int32_t p = 1; p <= again.PageCount(); ++p) {
    again.SelectPage(p);
    again.GetPageContent();
  }
  return 0;
}
