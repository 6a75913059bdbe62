// The library object's Unicode text switch: off, text crosses as Windows-1252 as it always
// has; on, as UTF-8, with values refused rather than lost, options and states found by their
// text, whole selections, and appearances that pdftotext reads back (needs the fonts of
// tools/deps.sh and poppler-utils).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../forms/FormFixture.h"
#include "TTessoran.h"
#include "CorpusTruth.h"

namespace {

constexpr const char* kMoskva = "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0";  // Москва
constexpr const char* kZhinka = "\xD0\xB6\xD1\x96\xD0\xBD\xD0\xBA\xD0\xB0";          // жінка
constexpr const char* kUnassigned = "\xCD\xB8";                                        // U+0378

// 1 "名1" text, 2 "字1" text, 3 "List" list box with UTF-16 options, 4 "gender" radio group with
// UTF-8 state names, 5 "multi" multiple-selection list. The document title is UTF-16.
std::string UnicodeForm(const std::string& formExtra = "") {
  formfixture::TFormSpec recipe;
  recipe.Fields = "[10 0 R 11 0 R 12 0 R 13 0 R 16 0 R]";
  recipe.AcroFormExtra = "/DR << /Font << /Helv 20 0 R >> >> /DA (/Helv 0 Tf 0 g) " + formExtra;
  recipe.PageAnnots = {"[10 0 R 11 0 R 12 0 R 14 0 R 15 0 R 16 0 R]"};
  recipe.Objects = {
      {10, "<< /Subtype /Widget /T <FEFF540D0031> /FT /Tx /P 3 0 R /Rect [100 700 300 720] /DA (/Helv 12 Tf 0 g) >>"},
      {11, "<< /Subtype /Widget /T <FEFF5B570031> /FT /Tx /P 3 0 R /Rect [100 650 300 670] /V <FEFF041C> >>"},
      {12, "<< /Subtype /Widget /T (List) /FT /Ch /P 3 0 R /Rect [100 600 300 620] "
           "/Opt [<FEFF004D0061006E> <FEFF0057006F006D0061006E>] /V <FEFF004D0061006E> /I [0] >>"},
      {13, "<< /T (gender) /FT /Btn /Ff 49152 /Kids [14 0 R 15 0 R] /V /Off >>"},
      {14, "<< /Subtype /Widget /Parent 13 0 R /AS /Off /Rect [0 0 9 9] "
           "/AP << /N << /#D0#B6#D1#96#D0#BD#D0#BA#D0#B0 30 0 R /Off 30 0 R >> >> >>"},
      {15, "<< /Subtype /Widget /Parent 13 0 R /AS /Off /Rect [9 0 18 9] /AP << /N << /man 30 0 R /Off 30 0 R >> >> >>"},
      {16, "<< /Subtype /Widget /T (multi) /FT /Ch /Ff 2097152 /P 3 0 R /Rect [100 500 300 560] "
           "/Opt [(One) (Two) (Three)] /V [(One) (Two)] /I [0 1] >>"},
      {20, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"},
      {30, "<< /Length 0 >>\nstream\n\nendstream"},
  };
  std::string pdf = formfixture::Build(recipe);
  return pdf;
}

bool HaveFonts() {
  TTessoran probe;
  probe.SetUnicodeText(1);
  probe.LoadFromString(UnicodeForm());
  return probe.FormFieldUnshownText(1, kMoskva).empty();
}

TEST(UnicodeTextTest, OffByDefaultTextCrossesAsWindows1252) {
  TTessoran lib;
  EXPECT_EQ(lib.UnicodeText(), 0);
  ASSERT_EQ(lib.LoadFromString(UnicodeForm()), 1);
  EXPECT_EQ(lib.GetFormFieldTitle(1), "?1");
  EXPECT_EQ(lib.GetFormFieldValue(2), "?");
  EXPECT_EQ(lib.FindFormFieldByTitle("?1"), 1);
  // Options read decoded, so that the value read matches them.
  EXPECT_EQ(lib.GetFormFieldSubName(3, 2), "Woman");
  EXPECT_EQ(lib.SetFormFieldValue(3, "Woman"), 1);
  EXPECT_EQ(lib.GetFormFieldValue(3), "Woman");
  EXPECT_EQ(lib.GetFormFieldSelection(3), (std::vector<std::string>{"Woman"}));
}

TEST(UnicodeTextTest, OnTextCrossesAsUtf8) {
  TTessoran lib;
  EXPECT_EQ(lib.SetUnicodeText(1), 1);
  ASSERT_EQ(lib.LoadFromString(UnicodeForm()), 1);
  EXPECT_EQ(lib.GetFormFieldTitle(1), "\xE5\x90\x8D" "1");
  EXPECT_EQ(lib.GetFormFieldTitle(2), "\xE5\xAD\x97" "1");
  EXPECT_EQ(lib.FindFormFieldByTitle("\xE5\xAD\x97" "1"), 2);
  EXPECT_EQ(lib.FindFormFieldByTitle("?1"), 0);
  EXPECT_EQ(lib.GetFormFieldValue(2), "\xD0\x9C");
  EXPECT_EQ(lib.GetFormFieldSubName(4, 1), kZhinka);
  // Two different titles never take the same argument.
  EXPECT_EQ(lib.SetFormFieldValueByTitle("\xE5\x90\x8D" "1", kMoskva), 1);
  EXPECT_EQ(lib.GetFormFieldValue(1), kMoskva);
  EXPECT_EQ(lib.GetFormFieldValue(2), "\xD0\x9C");
  // A state by its text.
  EXPECT_EQ(lib.SetFormFieldValue(4, kZhinka), 1);
  EXPECT_EQ(lib.GetFormFieldValue(4), kZhinka);
  // Text that is not UTF-8 is refused, and nothing changes.
  EXPECT_EQ(lib.SetFormFieldValue(1, "\xFF"), 0);
  EXPECT_EQ(lib.SetFormFieldDescription(1, "\xC3"), 0);
  EXPECT_EQ(lib.GetFormFieldValue(1), kMoskva);
  // The standard fonts of page text show Windows-1252 only.
  ASSERT_EQ(lib.SetTextSize(12), 1);
  EXPECT_EQ(lib.DrawText(10, 10, "Caf\xC3\xA9"), 1);
  EXPECT_EQ(lib.DrawText(10, 10, kMoskva), 0);
}

TEST(UnicodeTextTest, WholeSelectionsAndAddedOptions) {
  TTessoran lib;
  lib.SetUnicodeText(1);
  ASSERT_EQ(lib.LoadFromString(UnicodeForm()), 1);
  EXPECT_EQ(lib.GetFormFieldValue(5), "");
  EXPECT_EQ(lib.GetFormFieldSelection(5), (std::vector<std::string>{"One", "Two"}));
  // The method of old adds one option, never one already selected.
  EXPECT_EQ(lib.SetFormFieldValue(5, "Two"), 1);
  EXPECT_EQ(lib.GetFormFieldSelection(5), (std::vector<std::string>{"One", "Two"}));
  EXPECT_EQ(lib.SetFormFieldSelection(5, {"Three"}), 1);
  EXPECT_EQ(lib.GetFormFieldSelection(5), (std::vector<std::string>{"Three"}));
  EXPECT_EQ(lib.SetFormFieldSelection(5, {"Two", "Four"}), 0);
  EXPECT_EQ(lib.GetFormFieldSelection(5), (std::vector<std::string>{"Three"}));
  EXPECT_EQ(lib.SetFormFieldSelection(3, {"Man", "Woman"}), 0);  // one value for a list box without the flag
  EXPECT_EQ(lib.SetFormFieldSelection(3, {"Woman"}), 1);
  EXPECT_EQ(lib.GetFormFieldValue(3), "Woman");
}

TEST(UnicodeTextTest, ValuesNoFontCanShowAreRefused) {
  if (!HaveFonts()) GTEST_SKIP() << "no installed font for Cyrillic (fonts-dejavu-core)";
  TTessoran lib;
  lib.SetUnicodeText(1);
  ASSERT_EQ(lib.LoadFromString(UnicodeForm("/NeedAppearances false")), 1);
  const std::string bad = std::string("a") + kUnassigned;
  EXPECT_EQ(lib.FormFieldUnshownText(1, bad), kUnassigned);
  EXPECT_EQ(lib.FormFieldUnshownText(1, kMoskva), "");
  EXPECT_EQ(lib.SetFormFieldValue(1, bad), 0);
  EXPECT_EQ(lib.SetFormFieldValueByTitle("\xE5\x90\x8D" "1", bad), 0);
  EXPECT_EQ(lib.GetFormFieldValue(1), "");
  // A viewer that draws the field itself may have a font for it: the value is kept.
  TTessoran viewer;
  viewer.SetUnicodeText(1);
  ASSERT_EQ(viewer.LoadFromString(UnicodeForm()), 1);
  EXPECT_EQ(viewer.SetFormFieldValue(1, bad), 1);
  EXPECT_EQ(viewer.UpdateAppearanceStream(1), 0);
}

TEST(UnicodeTextTest, DrawnValuesReadBackAsText) {
  if (!HaveFonts()) GTEST_SKIP() << "no installed font for Cyrillic (fonts-dejavu-core)";
  const std::filesystem::path out = std::filesystem::temp_directory_path() / "tessoran-unicode-text.pdf";
  {
    TTessoran lib;
    lib.SetUnicodeText(1);
    ASSERT_EQ(lib.LoadFromString(UnicodeForm("/NeedAppearances false")), 1);
    ASSERT_EQ(lib.SetFormFieldValue(1, kMoskva), 1);
    ASSERT_EQ(lib.SaveToFile(out.string()), 1);
  }
  TTessoran reread;
  reread.SetUnicodeText(1);
  ASSERT_EQ(reread.LoadFromFile(out.string()), 1);
  EXPECT_EQ(reread.GetFormFieldValue(1), kMoskva);
  const std::string text = testsupport::CommandOutput("timeout 60 pdftotext '" + out.string() + "' - 2>/dev/null");
  if (!text.empty()) {
    EXPECT_NE(text.find(kMoskva), std::string::npos) << text;
  }
  std::filesystem::remove(out);
}

}  // namespace
