// Shared by the text-drawing tests: a font of fixed byte widths, and a runner of cases that
// compare a painter's exact operator text.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "uPDFPainter.h"

namespace textcases {

// Every byte `width` units wide; font box 800 over -200, so 10 units high at size 10.
inline TPDFFont FixedFont(int32_t width, const char* name = "F") {
  TPDFFont font(nullptr, name);
  font.Kind = kFontTrueType;
  font.FirstCode = 0;
  font.LastCode = 255;
  font.Widths.assign(256, width);
  font.BoxLeft = -100;
  font.BoxRight = 900;
  font.BoxTop = 800;
  font.BoxBottom = -200;
  font.Ascent = 700;
  font.Descent = -200;
  return font;
}

// The state that the first text drawing of a painter writes for a FixedFont at size 10.
inline const std::string kState = "0 Tr\n/F 10 Tf\n0 0 0 rg\n100 Tz\n0 Ts\n0 Tw 0 Tc\n";

struct TCase {
  const char* label;
  std::function<void(TPDFPainter&)> draw;
  std::string content;
};

inline void RunCases(int32_t width, const std::vector<TCase>& cases) {
  for (const TCase& c : cases) {
    TPDFFont font = FixedFont(width);
    TPDFPainter p;
    p.SetFont(&font, 10);
    c.draw(p);
    EXPECT_EQ(p.Content(), c.content) << c.label;
  }
}

}  // namespace textcases
