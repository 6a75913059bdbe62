// What page content leaves in the graphics state, which decides whether drawing appended after
// it must be isolated from it.
#include <gtest/gtest.h>

#include <string>

#include "uPDFContentState.h"

namespace {

// Each row gives content text and whether it leaves state set at the outermost level. Balanced q/Q
// pairs and plain painting or text showing leave nothing. A matrix, colour, text-state or clip
// operator outside any q, or a q never closed, does. Operator names inside strings, hex strings,
// dictionaries, comments or inline image data between ID and EI do not count. A stray Q cannot go
// below the outermost level, and everything after an unclosed ( is read as string.
TEST(ContentStateTest, LeavesGraphicsState) {
  const struct {
    const char* Label;
    std::string Content;
    bool Leaves;
  } cases[] = {
      {"empty", "", false},
      {"balanced", "q 1 0 0 -1 0 792 cm 0 0 1 rg 0 0 10 10 re f Q", false},
      {"painting only", "0 0 10 10 re S BT (x) Tj ET", false},
      {"matrix at the top", "1 0 0 -1 0 792 cm q Q", true},
      {"colour at the top", "q Q 0 0 1 rg", true},
      {"text state at the top", "BT /F1 12 Tf (x) Tj ET", true},
      {"clip at the top", "0 0 10 10 re W n", true},
      {"q left open", "q 1 0 0 1 5 5 cm", true},
      {"Q without q ignored", "Q Q 0 0 10 10 re f", false},
      {"operators inside strings", "BT (cm \\) q rg) Tj <636d> Tj ET", false},
      {"dictionary and name", "/P << /MCID 0 /cm (rg) >> BDC EMC", false},
      {"comment", "% 1 0 0 1 0 0 cm\n0 0 m 1 1 l S", false},
      {"inline image data", "q BI /W 1 /H 1 /BPC 8 /CS /G ID \x01 cm rg\nEI Q", false},
      {"after an inline image", "q BI /W 1 /H 1 ID xx EI Q 2 w", true},
      {"unterminated string", "(q cm", false},
  };
  for (const auto& c : cases) EXPECT_EQ(tessoran::LeavesGraphicsState(c.Content), c.Leaves) << c.Label;
}

}  // namespace
