// Arbitrary text through the text family of the library object: the input's first byte picks
// the coding (UTF-8 or Windows-1252), the alignment and the box options; the rest is drawn as
// HTML-like markup into boxes (handing on the rest until it stops shrinking), as wrapped, boxed,
// fitted, spaced and arc text, and measured. The page must save and load again, and the markup
// a box hands on must never grow beyond what reopening its style adds.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "TTessoran.h"

namespace {

// Boxes per input: each draws at least one line or stops the chain.
constexpr int kMaxBoxes = 8;
// Reopening at most 32 <font> levels and 32 each of <b>, <i>, <u>.
constexpr size_t kMaxReopened = 32 * 64;

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  TTessoran lib;
  lib.SetUnicodeText(mode & 1);
  Check(lib.SetTextSize(10) == 1);
  lib.SetTextAlign((mode >> 1) % 6);
  const int32_t options = (mode >> 4) % 6;

  std::string rest = text;
  for (int box = 0; box < kMaxBoxes && !rest.empty(); ++box) {
    const std::string next = lib.DrawHTMLTextBox(20, 780 - box * 90, 250, 80, rest);
    Check(next.size() <= rest.size() + kMaxReopened);
    if (next == rest) break;
    rest = next;
  }
  lib.GetHTMLTextHeight(100, text);
  lib.DrawTextBox(300, 780, 200, 100, text, options);
  lib.FitTextBox(300, 660, 200, 100, text, options);
  lib.DrawWrappedText(300, 540, 200, text);
  lib.DrawSpacedText(20, 60, 12, text.substr(0, 64));
  lib.DrawTextArc(400, 200, 80, 90, mode & 1, text.substr(0, 64));
  lib.GetWrappedText(150, "|", text);
  lib.GetTextWidth(text);
  lib.ToPDFUnicode(text);
  const std::string saved = lib.SaveToString();
  Check(!saved.empty());
  TTessoran again;
  Check(again.LoadFromString(saved) == 1);
  return 0;
}
