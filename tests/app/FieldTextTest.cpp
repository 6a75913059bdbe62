// What the list cells say for a field record: colours, numbers, alignment and type texts, the
// text crossing from the library, the open dialog's filter and the command-line file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "AppTestSupport.h"
#include "TColorText.h"
#include "TFieldColumns.h"
#include "TLibraryText.h"
#include "TStartup.h"

namespace {

// ColorFromComponents scales each 0..1 component by 255 to a byte and packs red in the low byte,
// green in bits 8..15 and blue in bits 16..23. For example, 0.2, 0.4, 0.6 scale to 51, 102, 153,
// which are 0x33, 0x66, 0x99, and pack as 0x996633.
TEST(ColorTextTest, ComponentsBecomeToolkitColours) {
  struct Row {
    double Red, Green, Blue;
    int32_t Expected;
    const char* Label;
  };
  const Row rows[] = {
      {1, 0, 0, 0x0000FF, "red in the low byte"},
      {0, 0, 1, 0xFF0000, "blue in bits 16..23"},
      {0.5, 0, 1, 0xFF0080, "127.5 rounds to the even 128"},
      {0.2, 0.4, 0.6, 0x996633, "51, 102, 153"},
      {1.7, -0.3, 0, 0x0000FF, "components outside 0..1 stay within a byte"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(ColorFromComponents(r.Red, r.Green, r.Blue), r.Expected) << r.Label;
}

// Only an exact .5 goes to the even neighbour: 126.5 gives 126 and 1.5 gives 2. Anything just off
// the tie rounds the ordinary way, so 2.4999 gives 2 and 2.5001 gives 3.
TEST(ColorTextTest, RoundsHalvesToEven) {
  const double rows[][2] = {{127.5, 128}, {126.5, 126}, {0.5, 0}, {1.5, 2}, {2.4999, 2}, {2.5001, 3}, {254.5, 254}};
  for (const auto& r : rows) EXPECT_EQ(RoundHalfEven(r[0]), r[1]) << r[0];
}

// Each row is checked both ways. ColorToText gives a cl name for the listed colours and otherwise
// "$" with eight hex digits. TextToColor must read either text back to the same value, so -1
// survives as $FFFFFFFF.
TEST(ColorTextTest, NamesAndHexTextBothWays) {
  struct Row {
    int32_t Color;
    const char* Text;
  };
  const Row rows[] = {
      {0x000000, "clBlack"},     {0x0000FF, "clRed"},     {0x00FF00, "clLime"},    {0xFF0000, "clBlue"},
      {0xFFFFFF, "clWhite"},     {0x808080, "clGray"},    {0xC0DCC0, "clMoneyGreen"}, {0xF0CAA6, "clSkyBlue"},
      {0xF0FBFF, "clCream"},     {0xA4A0A0, "clMedGray"}, {0xFF0080, "$00FF0080"}, {0x000001, "$00000001"},
      {-1, "$FFFFFFFF"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(ColorToText(r.Color), QString::fromLatin1(r.Text)) << r.Color;
    // back starts at a value no row uses, so a TextToColor that returned true without writing
    // would fail the equality below.
    int32_t back = 12345;
    ASSERT_TRUE(TextToColor(QString::fromLatin1(r.Text), back)) << r.Text;
    EXPECT_EQ(back, r.Color) << r.Text;
  }
}

// Accepted: names in any case with surrounding spaces, decimal, $hex, 0x hex and negative decimal.
// Refused: unknown names, a bare or signed $, anything past 32 bits, and empty text.
TEST(ColorTextTest, ReadsNumbersAndRefusesOtherText) {
  struct Row {
    const char* Text;
    bool Ok;
    int32_t Expected;
  };
  const Row rows[] = {
      {"clred", true, 0x0000FF}, {"255", true, 255},     {"$ff", true, 255},   {"0x8000", true, 0x8000},
      {" clTeal ", true, 0x808000}, {"-1", true, -1},   {"clPink", false, 0}, {"$", false, 0},
      {"$1FFFFFFFF", false, 0},   {"4294967296", false, 0}, {"", false, 0},   {"$-1", false, 0},
  };
  for (const Row& r : rows) {
    // The 777 start value shows that a refused text leaves the output untouched, as the second
    // check requires.
    int32_t color = 777;
    EXPECT_EQ(TextToColor(QString::fromLatin1(r.Text), color), r.Ok) << r.Text;
    EXPECT_EQ(color, r.Ok ? r.Expected : 777) << r.Text;
  }
}

// The rows show 15 significant digits: 1/3 gives fifteen 3s and 0.1 + 0.2 rounds to 0.3. Plain
// notation runs from 1E-5 up to just below 1E15. Outside that range the exponent form uses a
// capital E, with no plus sign and no padding.
TEST(FieldCellsTest, GeneralNumberFormat) {
  struct Row {
    double Value;
    const char* Expected;
  };
  const Row rows[] = {
      {0, "0"},
      {12, "12"},
      {9.5, "9.5"},
      {-7.25, "-7.25"},
      {1.0 / 3, "0.333333333333333"},
      {0.1 + 0.2, "0.3"},
      {0.00001, "0.00001"},
      {0.000001, "1E-6"},
      {1.5e-7, "1.5E-7"},
      {123456789012345, "123456789012345"},
      {1e15, "1E15"},
      {1.5e20, "1.5E20"},
      {2.0 / 3 * 1e16, "6.66666666666667E15"},
  };
  for (const Row& r : rows) EXPECT_EQ(FormatGeneral(r.Value, u'.'), QString::fromLatin1(r.Expected)) << r.Value;
  // The second argument is the decimal separator, so a comma locale gives 9,5.
  EXPECT_EQ(FormatGeneral(9.5, u','), QStringLiteral("9,5"));
}

TEST(FieldCellsTest, AlignmentAndTypeTexts) {
  EXPECT_EQ(AlignmentText(0), "Left");
  EXPECT_EQ(AlignmentText(1), "Center");
  EXPECT_EQ(AlignmentText(2), "Right");
  // Another value still fills its own cell, so later cells stay in their columns.
  EXPECT_EQ(AlignmentText(3), "3");
  // FieldTypeText indexes the names by field type 0..6. Values above or below that range, such as
  // 7 and -1, fall back to "Unknown".
  const char* types[] = {"Unknown", "Text", "Push button", "Check box", "Radio button", "Choice", "Signature"};
  for (int t = 0; t < 7; ++t) EXPECT_EQ(FieldTypeText(t), QString::fromLatin1(types[t])) << t;
  EXPECT_EQ(FieldTypeText(7), "Unknown");
  EXPECT_EQ(FieldTypeText(-1), "Unknown");
}

// FieldRowCells returns the cells in kFieldColumns order, not in the record's member order. Value
// comes third, Alignment goes through AlignmentText, Color through ColorToText, and Printable and
// Visible become Yes and No.
TEST(FieldCellsTest, RowCellsFollowTheColumns) {
  TFieldRecord r;
  r.Title = QStringLiteral("Name");
  r.Page = 2;
  r.SubCount = 0;
  r.Alignment = 1;
  r.Description = QStringLiteral("Your name");
  r.MaxLength = 20;
  r.Printable = 1;
  r.FontName = QStringLiteral("Helvetica");
  r.TextSize = 12;
  r.FieldType = kFieldTypeText;
  r.TabOrder = 3;
  r.Color = 0x0000FF;
  r.Visible = 0;
  r.Value = QStringLiteral("Café");
  const QStringList expected = {"Name", "2",         "Café", "0",     "Center", "Your name", "20",
                                "Text", "Helvetica", "12",   "3",     "clRed",  "Yes",       "No"};
  EXPECT_EQ(FieldRowCells(r, u'.'), expected);

  const char* captions[] = {"Title",      "pp.",       "Value",     "SubCount", "Alignment",
                            "Description", "Max Length", "Field Type", "Font Name", "Font Size",
                            "Tab Order",  "Color",     "Printable", "Visible"};
  const int widths[] = {160, 30, 200, 0, 50, 0, 50, 50, 50, 50, 50, 50, 50, 50};
  for (int c = 0; c < kColumnCount; ++c) {
    EXPECT_STREQ(kFieldColumns[static_cast<size_t>(c)].Caption, captions[c]);
    EXPECT_EQ(kFieldColumns[static_cast<size_t>(c)].Width, widths[c]) << captions[c];
  }
}

// The editor always splits lines with LF. EditorTextToValue gives every line the first line end
// found in Previous (CR or CR LF), or LF when Previous has none. U+2029 counts as a line end,
// while other characters such as the non-breaking space pass unchanged.
TEST(FieldCellsTest, EditorTextBecomesTheValue) {
  struct Row {
    const char* Editor;
    const char* Previous;
    const char* Expected;
    const char* Label;
  };
  const Row rows[] = {
      {"a\nb", "a\rb", "a\rb", "same lines: the value keeps its own line ends"},
      {"a\nb", "a\r\nb", "a\r\nb", "same lines, CR LF"},
      {"a\nb\nc", "a\rb", "a\rb\rc", "a new line takes the value's line end"},
      {"a\nb\nc", "a\r\nb", "a\r\nb\r\nc", "CR LF kept for new lines"},
      {"a\nb", "one line", "a\nb", "without a line end before: LF"},
      {"a\xe2\x80\xa9" "b", "x", "a\nb", "a paragraph separator is a line end"},
      {"", "old", "", "emptied"},
      {"a\xc2\xa0" "b", "x", "a\xc2\xa0" "b", "a non-breaking space stays"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(EditorTextToValue(QString::fromUtf8(r.Editor), QString::fromUtf8(r.Previous)),
              QString::fromUtf8(r.Expected))
        << r.Label;
}

TEST(LibraryTextTest, EveryCharacterCrossesLosslessly) {
  // The window runs the library with Unicode text: UTF-8 both ways.
  const QString rows[] = {QStringLiteral("plain"), QStringLiteral("Größe"),         QStringLiteral("5 €"),
                          QStringLiteral("Ω"),     QStringLiteral("Москва 北京"),    QStringLiteral("مرحبا"),
                          QString::fromUtf8("\xF0\x9F\x98\x80"), QString(QChar(0x81)) + QChar(0x8D)};
  // Each text must equal its UTF-8 bytes going in and come back identical. The last row holds two
  // C1 control characters and the row before it a character outside the Basic Multilingual Plane.
  for (const QString& shown : rows) {
    EXPECT_EQ(ToLibraryText(shown), shown.toStdString()) << shown.toStdString();
    EXPECT_EQ(FromLibraryText(ToLibraryText(shown)), shown) << shown.toStdString();
  }
  // Passwords are the Windows-1252 bytes other programs compare.
  EXPECT_EQ(LibraryPassword(QStringLiteral("Größe €")), "Gr\xF6\xDF" "e \x80");
  // File names are the file system's bytes, not library text.
  EXPECT_EQ(LibraryFileName(QStringLiteral("/tmp/Größe.pdf")), "/tmp/Gr\xC3\xB6\xC3\x9F" "e.pdf");
}

// The toolkit filter is caption|patterns pairs. QtFileFilter turns each pair into "caption
// (patterns)", joins the pairs with ";;" and splits the patterns on ';'. It adds a lower-case copy
// only of patterns with upper-case letters, so *.b and * are not doubled.
TEST(OpenDialogTest, FilterAlsoMatchesLowerCaseNames) {
  const QString toolkit = QStringLiteral("Adobe PDF files|*.PDF");
  EXPECT_EQ(QtFileFilter(toolkit), QStringLiteral("Adobe PDF files (*.PDF *.pdf)"));
  EXPECT_EQ(QtFileFilter(QStringLiteral("A|*.A;*.b|All|*")), QStringLiteral("A (*.A *.a *.b);;All (*)"));

  const std::filesystem::path dir = apptest::ScratchFolder("filter");
  // The listing is case-sensitive, so lower.pdf is found only through the added *.pdf pattern.
  // other.txt and the dotless "pdf" must not match.
  for (const char* name : {"upper.PDF", "lower.pdf", "other.txt", "pdf"}) testsupport::WriteFileBytes(dir / name, "x");
  QStringList found = QDir(QString::fromStdString(dir.string()))
                          .entryList(FileFilterPatterns(toolkit), QDir::Files | QDir::CaseSensitive, QDir::Name);
  EXPECT_EQ(found, (QStringList{"lower.pdf", "upper.PDF"}));
  std::filesystem::remove_all(dir);
}

// A file URL is decoded (%20 becomes a space), an absolute path is kept as it is, and a relative
// path is resolved against the current directory.
TEST(StartupTest, CommandLineFile) {
  EXPECT_EQ(StartupFilePath(QStringLiteral("file:///tmp/a%20b.pdf")), QStringLiteral("/tmp/a b.pdf"));
  EXPECT_EQ(StartupFilePath(QStringLiteral("/tmp/x.pdf")), QStringLiteral("/tmp/x.pdf"));
  EXPECT_EQ(StartupFilePath(QStringLiteral("rel/x.pdf")), QDir::current().absoluteFilePath(QStringLiteral("rel/x.pdf")));
}

}  // namespace
