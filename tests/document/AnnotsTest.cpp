// The annotation list: properties read from annotation dictionaries, the position rules of
// Load, and what items that are not annotations give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uPDFAnnots.h"
#include "uPDFStructure.h"

namespace {

// A pool whose references resolve to the objects registered by number.
struct TPool {
  TPDFStructure pool;
  std::vector<std::pair<int32_t, TPDFObject*>> objects;
  TPool() {
    // Each lookup searches the registered objects in order and ignores the generation; the first
    // match wins, and an unregistered number gives nullptr.
    pool.OnLookupIndirect = [this](TPDFIndRef*, int32_t num, int32_t) -> TPDFObject* {
      for (auto& [n, o] : objects)
        if (n == num) return o;
      return nullptr;
    };
  }
  TPDFObject* Parse(const std::string& text) { return pool.Parse(text); }
  // Parses the text and registers the result under the number, so later references to that number
  // resolve to it.
  void Define(int32_t num, const std::string& text) { objects.emplace_back(num, Parse(text)); }
  TPDFArray* Array(const std::string& text) { return Parse(text)->AsArray(); }
};

struct TTextCase {
  const char* Label;
  const char* Annot;
  // The property key passed to TextProp.
  int32_t Key;
  const char* Expected;
};

// Each annotation is the only item of a fresh array, so Load(0) selects it. Object 7 is defined in
// every pool so the reference case resolves to "seven". An author is read for Text and Square but
// not for Link, Widget or Popup, and a /Type other than /Annot makes the item no annotation.
TEST(AnnotsTest, TextProperties) {
  const TTextCase cases[] = {
      {"subtype", "<< /Type /Annot /Subtype /Text >>", kAnnotSubtype, "Text"},
      {"no Type is an annotation too", "<< /Subtype /Link >>", kAnnotSubtype, "Link"},
      {"contents decoded", "<< /Subtype /Text /Contents <FEFF00480069> >>", kAnnotContents, "Hi"},
      {"contents not a string", "<< /Subtype /Text /Contents 5 >>", kAnnotContents, ""},
      {"name decoded", "<< /Subtype /Text /NM (n\\200) >>", kAnnotName, "n\x95"},
      {"date as stored", "<< /Subtype /Text /M (D:20240101) >>", kAnnotModDate, "D:20240101"},
      {"author of a markup annotation", "<< /Subtype /Text /T (Alice) >>", kAnnotAuthor, "Alice"},
      {"no author for a link", "<< /Subtype /Link /T (Alice) >>", kAnnotAuthor, ""},
      {"no author for a widget", "<< /Subtype /Widget /T (Alice) >>", kAnnotAuthor, ""},
      {"no author for a popup", "<< /Subtype /Popup /T (Alice) >>", kAnnotAuthor, ""},
      {"author of a square", "<< /Subtype /Square /T (Bob) >>", kAnnotAuthor, "Bob"},
      {"another Type is not an annotation", "<< /Type /XObject /Subtype /Text >>", kAnnotSubtype, ""},
      {"resolved entries", "<< /Subtype /Text /Contents 7 0 R >>", kAnnotContents, "seven"},
  };
  for (const TTextCase& c : cases) {
    TPool p;
    p.Define(7, "(seven)");
    TPDFArray* annots = p.pool.NewArray();
    annots->Add(p.Parse(c.Annot));
    TPDFAnnots list;
    list.SetArray(annots);
    list.Load(0);
    EXPECT_EQ(list.TextProp(c.Key), c.Expected) << c.Label;
  }
}

struct TRectCase {
  const char* Label;
  const char* Rect;
  double Left, Top, Width, Height;
};

// The rectangle becomes left as the smaller x, top as the larger y, and the two differences. For
// example [300 700 100 650] gives left 100, top 700, width 200 and height 50. Missing or
// non-number items count as 0, so [10 20] is read as [10 20 0 0]. In "[7 0 R 0 20 10]" the
// reference resolves to 30, giving [30 0 20 10].
TEST(AnnotsTest, RectangleIsNormalised) {
  const TRectCase cases[] = {
      {"ordered", "[100 650 300 700]", 100, 700, 200, 50},
      {"corners swapped", "[300 700 100 650]", 100, 700, 200, 50},
      {"short array", "[10 20]", 0, 20, 10, 20},
      {"non-numbers count 0", "[(a) 5 50 /x]", 0, 5, 50, 5},
      {"resolved items", "[7 0 R 0 20 10]", 20, 10, 10, 10},
  };
  for (const TRectCase& c : cases) {
    TPool p;
    p.Define(7, "30");
    TPDFArray* annots = p.pool.NewArray();
    annots->Add(p.Parse(std::string("<< /Subtype /Square /Rect ") + c.Rect + " >>"));
    TPDFAnnots list;
    list.SetArray(annots);
    list.Load(0);
    EXPECT_DOUBLE_EQ(list.RealProp(kAnnotLeft), c.Left) << c.Label;
    EXPECT_DOUBLE_EQ(list.RealProp(kAnnotTop), c.Top) << c.Label;
    EXPECT_DOUBLE_EQ(list.RealProp(kAnnotWidth), c.Width) << c.Label;
    EXPECT_DOUBLE_EQ(list.RealProp(kAnnotHeight), c.Height) << c.Label;
  }
}

// Item 0 refers to object 9 as its action, item 1 holds its action directly, and item 2 has a
// plain number for /Rect.
TEST(AnnotsTest, IntegerProperties) {
  TPool p;
  p.Define(9, "<< /S /URI /URI (https://example.org) >>");
  TPDFArray* annots = p.Array(
      "[ << /Subtype /Link /A 9 0 R >> << /Subtype /Link /A << /S /URI >> >> << /Subtype /Square /Rect 12.6 >> ]");
  TPDFAnnots list;
  list.SetArray(annots);
  list.Load(0);
  EXPECT_EQ(list.IntProp(kAnnotAction), 9);
  list.Load(1);
  EXPECT_EQ(list.IntProp(kAnnotAction), 0) << "a direct action is not reported";
  list.Load(2);
  // A number as /Rect is reported rounded, 12.6 giving 13, while the rectangle values stay 0 since
  // /Rect is not an array.
  EXPECT_EQ(list.IntProp(kAnnotRectNumber), 13);
  EXPECT_DOUBLE_EQ(list.RealProp(kAnnotWidth), 0);
}

// Count is 0 before an array is set. Load keeps its last properties for position -1, clears them
// for an item that is not a dictionary or a position past the end, and follows a reference at
// position 2. SetArray(nullptr) keeps the properties, while Reset clears the count and the
// properties.
TEST(AnnotsTest, PositionsAndReset) {
  TPool p;
  p.Define(5, "<< /Subtype /Text /Contents (by reference) >>");
  TPDFArray* annots = p.Array("[ << /Subtype /Text /Contents (zero) >> 42 5 0 R << /Subtype /Circle >> ]");
  TPDFAnnots list;
  EXPECT_EQ(list.Count(), 0);
  list.SetArray(annots);
  EXPECT_EQ(list.Count(), 4);

  list.Load(2);
  EXPECT_EQ(list.TextProp(kAnnotContents), "by reference");
  list.Load(-1);  // the position Reset leaves: skipped, the properties stay
  EXPECT_EQ(list.TextProp(kAnnotContents), "by reference");
  list.Load(1);  // not a dictionary
  EXPECT_EQ(list.TextProp(kAnnotSubtype), "");
  list.Load(0);
  EXPECT_EQ(list.TextProp(kAnnotContents), "zero");
  list.Load(4);  // past the end
  EXPECT_EQ(list.TextProp(kAnnotContents), "");
  EXPECT_EQ(list.IntProp(kAnnotAction), 0);
  EXPECT_DOUBLE_EQ(list.RealProp(kAnnotLeft), 0);

  list.Load(3);
  list.SetArray(nullptr);  // properties are left as they are
  EXPECT_EQ(list.TextProp(kAnnotSubtype), "Circle");
  list.Reset();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.TextProp(kAnnotSubtype), "");
}

}  // namespace
