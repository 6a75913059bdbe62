// Text in any script through the field operations: titles and values read completely, options
// and states found by their text, whole selections, and appearances drawn with an embedded
// font where the /DA font has no glyphs (needs the fonts of tools/deps.sh).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormDoc.h"
#include "uPDFFontFallback.h"

namespace {

using formfixture::TFormDoc;
using namespace std::string_literals;
constexpr TTextCoding kUtf8 = TTextCoding::Utf8;
constexpr TTextCoding kCp1252 = TTextCoding::Windows1252;

// "Man" and "Woman" as UTF-16BE, as office suites write options.
const char* const kUtf16Options = "/Opt [<FEFF004D0061006E> <FEFF0057006F006D0061006E>]";
// Жінка (woman) and Чоловік (man) in UTF-16BE.
const char* const kCyrillicOptions = "/Opt [<FEFF04160456043D043A0430> <FEFF0427043E043B043E04320456043A>]";

TEST(UnicodeValuesTest, ChoiceOptionsAreFoundByTheirText) {
  const struct {
    const char* Label;
    // Spliced into the dictionary after /T and /FT, so each row can give its own /Opt array.
    std::string Field;  // entries of field 10 besides /T and /FT
    std::string Value;
    TTextCoding Coding;
    const char* V;
    const char* I;
  } cases[] = {
      {"UTF-16 option, Windows-1252 value", kUtf16Options, "Woman", kCp1252, "<FEFF0057006F006D0061006E>", "[ 1 ]"},
      {"UTF-16 option, UTF-8 value", kUtf16Options, "Woman", kUtf8, "<FEFF0057006F006D0061006E>", "[ 1 ]"},
      {"another case is written as given", kUtf16Options, "woman", kUtf8, "(woman)", "[ 1 ]"},
      {"Cyrillic option", kCyrillicOptions, "\xD0\x96\xD1\x96\xD0\xBD\xD0\xBA\xD0\xB0", kUtf8, "<FEFF04160456043D043A0430>", "[ 0 ]"},
      {"Cyrillic option in another case", kCyrillicOptions, "\xD0\xB6\xD1\x96\xD0\xBD\xD0\xBA\xD0\xB0", kUtf8,
       "<FEFF04360456043D043A0430>", "[ 0 ]"},
      {"question marks name no option", kCyrillicOptions, "?????", kCp1252, "-", "-"},
      {"display text names the export value", "/Opt [[(m) (Man)] [(w) (Woman)]]", "Woman", kUtf8, "(w)", "[ 1 ]"},
      {"export value before display text", "/Opt [[(Woman) (w)] [(w) (Woman)]]", "w", kUtf8, "(w)", "[ 1 ]"},
      {"display text before another case", "/Opt [[(qux) (Qux)]]", "Qux", kUtf8, "(qux)", "[ 0 ]"},
  };
  for (const auto& c : cases) {
    // The empty second argument is the slot the appearance tests fill with "/NeedAppearances
    // false".
    TFormDoc d({{10, "<< /T (ch) /FT /Ch /Ff 131072 " + c.Field + " >>"}}, "");
    EXPECT_TRUE(d.Field().SetFieldValue(c.Value, c.Coding)) << c.Label;
    EXPECT_EQ(d.At(10, "V"), c.V) << c.Label;
    EXPECT_EQ(d.At(10, "I"), c.I) << c.Label;
  }
}

// An option given as a two-element array is read as export value, then display text. A plain
// string option gives the same text for both. Cyrillic display text read as Windows-1252 becomes
// one '?' per character, so five letters give five '?'. The one-character UTF-16 /V <FEFF0057>
// reads back as "W".
TEST(UnicodeValuesTest, OptionsReadAsExportAndDisplayText) {
  TFormDoc d({{10, "<< /T (ch) /FT /Ch /Opt [<FEFF004D0061006E> [(w) <FEFF04160456043D043A0430>]] /V <FEFF0057> >>"s}}, "");
  TPDFField& f = d.Field();
  EXPECT_EQ(f.SubName(0, kUtf8), "Man");
  EXPECT_EQ(f.SubDisplayName(0, kUtf8), "Man");
  EXPECT_EQ(f.SubName(1, kUtf8), "w");
  EXPECT_EQ(f.SubDisplayName(1, kUtf8), "\xD0\x96\xD1\x96\xD0\xBD\xD0\xBA\xD0\xB0");
  EXPECT_EQ(f.SubDisplayName(1, kCp1252), "?????");
  EXPECT_EQ(f.FieldValue(kUtf8), "W");
}

// Every case starts again from a fresh copy of the list, with /V [(Two)] and /I [1]. The
// expectations show several values written as an array in option order. A single value is written
// as a plain string with the caller's casing, while /I still gives its option index. Case-folded
// duplicates collapse into one entry.
TEST(UnicodeValuesTest, WholeSelections) {
  const char* const list = "<< /T (ls) /FT /Ch /Ff 2097152 /Opt [(One) (Two) (Three)] /V [(Two)] /I [1] >>";
  const struct {
    const char* Label;
    std::vector<std::string> Values;
    bool Done;
    const char* V;
    const char* I;
  } cases[] = {
      {"several, kept in option order", {"Three", "One"}, true, "[ (One) (Three) ]", "[ 0 2 ]"},
      {"one", {"three"}, true, "(three)", "[ 2 ]"},
      {"none clears the selection", {}, true, "-", "-"},
      {"an option named twice is selected once", {"One", "one"}, true, "(One)", "[ 0 ]"},
      {"not an option: nothing changes", {"One", "Four"}, false, "[ (Two) ]", "[ 1 ]"},
  };
  // A value that names no option makes SetSelection return false and leaves the old /V and /I
  // untouched. No partial selection is written.
  for (const auto& c : cases) {
    TFormDoc d({{10, list}}, "");
    EXPECT_EQ(d.Field().SetSelection(c.Values, kUtf8), c.Done) << c.Label;
    EXPECT_EQ(d.At(10, "V"), c.V) << c.Label;
    EXPECT_EQ(d.At(10, "I"), c.I) << c.Label;
  }
  TFormDoc d({{10, list}}, "");
  // Selection reads /V back as a list of strings, here the single starting value.
  EXPECT_EQ(d.Field().Selection(kUtf8), (std::vector<std::string>{"Two"}));
  // A combo box holds one value.
  TFormDoc combo({{10, "<< /T (c) /FT /Ch /Ff 131072 /Opt [(a) (b)] >>"}}, "");
  EXPECT_FALSE(combo.Field().SetSelection({"a", "b"}, kUtf8));
  EXPECT_EQ(combo.At(10, "V"), "-");
}

// A button's states are the keys of its /N appearance dictionary, and #XX escapes in those names
// are raw bytes. Setting the radio group to one state's text should set that kid's /AS to the
// state name and the other kid's /AS to /Off. FieldValue then reads the same text back.
TEST(UnicodeValuesTest, StatesAreFoundByTheirText) {
  // A radio group whose states are UTF-8 names (/жінка), and a check box with a Latin-1 name.
  const std::vector<fixture::TObject> radio = {
      {10, "<< /T (gender) /FT /Btn /Ff 49152 /Kids [11 0 R 12 0 R] >>"},
      {11, "<< /Parent 10 0 R /AS /Off /AP << /N << /#D0#B6#D1#96#D0#BD#D0#BA#D0#B0 1 /Off 2 >> >> /Rect [0 0 9 9] >>"},
      {12, "<< /Parent 10 0 R /AS /Off /AP << /N << /man 1 /Off 2 >> >> /Rect [9 0 18 9] >>"}};
  TFormDoc d(radio, "");
  EXPECT_EQ(d.Field().SubName(0, kUtf8), "\xD0\xB6\xD1\x96\xD0\xBD\xD0\xBA\xD0\xB0");
  EXPECT_TRUE(d.Field().SetFieldValue("\xD0\xB6\xD1\x96\xD0\xBD\xD0\xBA\xD0\xB0", kUtf8));
  EXPECT_EQ(d.At(11, "AS"), "/#D0#B6#D1#96#D0#BD#D0#BA#D0#B0");
  EXPECT_EQ(d.At(12, "AS"), "/Off");
  EXPECT_EQ(d.Field().FieldValue(kUtf8), "\xD0\xB6\xD1\x96\xD0\xBD\xD0\xBA\xD0\xB0");

  // The single-byte name byte E9 is read as Windows-1252, so UTF-8 output gets the two-byte form.
  // Setting from UTF-8 writes the original single-byte name, and reading with Windows-1252 gives
  // the one byte back.
  TFormDoc box({{10, "<< /T (c) /FT /Btn /V /Off /AP << /N << /Caf#E9 1 /Off 2 >> >> /Rect [0 0 9 9] >>"}}, "");
  EXPECT_EQ(box.Field().SubName(1, kUtf8), "Caf\xC3\xA9");
  EXPECT_TRUE(box.Field().SetFieldValue("Caf\xC3\xA9", kUtf8));
  EXPECT_EQ(box.At(10, "V"), "/Caf#E9");
  EXPECT_EQ(box.Field().FieldValue(kCp1252), "Caf\xE9");
}

// The third argument lists the form's fields, which fixes the order Field(0) and Field(1) use.
// Both titles collapse to "?1" in Windows-1252, so a lookup in that coding finds two matches. In
// UTF-8 each title is found by its own index, and "?1" matches neither. The second value starts
// with the UTF-8 byte-order mark, which reading drops.
TEST(UnicodeValuesTest, TitlesAndValuesReadCompletely) {
  // 名1 and 字1: the same "?1" in Windows-1252, two titles in UTF-8.
  TFormDoc d({{10, "<< /T <FEFF540D0031> /FT /Tx /V <FEFF041C043E0441043A04320430> >>"s},
              {11, "<< /T <FEFF5B570031> /FT /Tx /V <EFBBBF41> >>"s}},
             "", "[10 0 R 11 0 R]");
  TPDFForm& form = *d.Doc.Form();
  EXPECT_EQ(d.Field(0).FullTitle(kCp1252), "?1");
  EXPECT_EQ(d.Field(1).FullTitle(kCp1252), "?1");
  EXPECT_EQ(form.FindTitles("?1", kCp1252).size(), 2u);
  EXPECT_EQ(form.FindTitle("\xE5\x90\x8D" "1", kUtf8), 0);
  EXPECT_EQ(form.FindTitle("\xE5\xAD\x97" "1", kUtf8), 1);
  EXPECT_EQ(form.FindTitles("?1", kUtf8).size(), 0u);
  EXPECT_EQ(d.Field(0).FieldValue(kUtf8), "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0");
  EXPECT_EQ(d.Field(0).FieldValue(kCp1252), "??????");
  EXPECT_EQ(d.Field(1).FieldValue(kUtf8), "A");
}

// Text that fits PDFDocEncoding is written as a literal string: é becomes byte E9 and the euro
// sign byte A0. Other text is written as UTF-16BE with a byte-order mark. A character outside the
// Basic Multilingual Plane becomes a surrogate pair.
TEST(UnicodeValuesTest, TextIsWrittenAsPDFDocEncodingOrUtf16) {
  const struct {
    std::string Value;
    const char* V;
  } cases[] = {{"Caf\xC3\xA9 \xE2\x82\xAC", "(Caf\xE9 \xA0)"}, {"\xD0\x9C", "<FEFF041C>"}, {"\xF0\x9F\x98\x80", "<FEFFD83DDE00>"}};
  for (const auto& c : cases) {
    TFormDoc d({{10, "<< /T (t) /FT /Tx >>"}}, "");
    EXPECT_TRUE(d.Field().SetFieldValue(c.Value, kUtf8));
    EXPECT_EQ(d.At(10, "V"), c.V) << c.Value;
  }
  TFormDoc d({{10, "<< /T (t) /FT /Tx /V (old) >>"}}, "");
  // A byte that is not valid UTF-8 makes the write fail and keeps the old /V.
  EXPECT_FALSE(d.Field().SetFieldValue("\xFF", kUtf8));
  EXPECT_EQ(d.At(10, "V"), "(old)");
  // Cutting to a maximum length keeps the characters.
  TFormDoc cut({{10, "<< /T (t) /FT /Tx /V <FEFF041C043E0441043A04320430> >>"}}, "");
  // The length counts characters, not bytes: three Cyrillic letters come back as six UTF-8 bytes.
  cut.Field().SetMaxLength(3);
  EXPECT_EQ(cut.Field().FieldValue(kUtf8), "\xD0\x9C\xD0\xBE\xD1\x81");
}

class UnicodeAppearanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TPDFDocument probe;
    // The appearance tests need a fallback font, so they are skipped when FontFallback cannot find
    // one even for "A".
    if (!probe.FontFallback().FontFor(U"A")) GTEST_SKIP() << "no installed TrueType font (fonts-dejavu-core)";
  }
};

TEST_F(UnicodeAppearanceTest, CharactersTheFontLacksAreDrawnWithAnEmbeddedFont) {
  TFormDoc d({{10, "<< /T (t) /FT /Tx /Rect [0 0 200 20] /DA (/Helv 12 Tf 0 g) /V <FEFF041C043E0441043A04320430> >>"}},
             "/NeedAppearances false");
  ASSERT_TRUE(d.Field().BuildAppearance());
  const std::string content = d.Appearance(10);
  // Object 4 holds the /DR resources. The test expects three font entries after the build, with
  // the added Type0 font at index 2. The content must select that font at the /DA size of 12 and
  // draw with TJ arrays.
  TPDFDictionary* fonts = d.Object(4)->GetDictionary("DR")->GetDictionary("Font");
  ASSERT_EQ(fonts->Count(), 3);
  const std::string name = fonts->EntryAt(2).first->Value;
  EXPECT_NE(content.find("/" + name + " 12 Tf"), std::string::npos) << content;
  EXPECT_NE(content.find("] TJ"), std::string::npos) << content;
  EXPECT_EQ(fonts->GetDictionary(name)->GetText("Subtype"), "Type0");
  // The field's own /DA stays as it was.
  EXPECT_EQ(d.At(10, "DA"), "(/Helv 12 Tf 0 g)");
  // Latin text keeps the /DA font.
  TFormDoc latin({{10, "<< /T (t) /FT /Tx /Rect [0 0 200 20] /DA (/Helv 12 Tf 0 g) /V (Caf\\351) >>"}}, "/NeedAppearances false");
  // Text the /DA font can show stays a single-byte Tj string, with é as byte E9.
  ASSERT_TRUE(latin.Field().BuildAppearance());
  EXPECT_NE(latin.Appearance(10).find("(Caf\xE9)Tj"), std::string::npos);
}

TEST_F(UnicodeAppearanceTest, ACharacterNoFontHasIsRefused) {
  TFormDoc d({{10, "<< /T (t) /FT /Tx /Rect [0 0 200 20] /DA (/Helv 12 Tf 0 g) /V <FEFF00410378> /AP << /N 30 0 R >> >>"},
              {30, "<< /Length 3 >>\nstream\nold\nendstream"}},
             "/NeedAppearances false");
  // The /V holds "A" and U+0378; the argument is the same text in UTF-8. UnshownCharacters returns
  // only the characters no available font can draw, here U+0378. For "A" plus a Cyrillic letter it
  // returns an empty result.
  EXPECT_EQ(d.Field().UnshownCharacters("A\xCD\xB8"), U"\u0378");
  EXPECT_TRUE(d.Field().UnshownCharacters("A\xD0\x9C").empty());
  // A character no font has makes BuildAppearance fail, and the existing appearance stream keeps
  // its old content.
  EXPECT_FALSE(d.Field().BuildAppearance());
  EXPECT_EQ(d.Appearance(10), "old");
}

}  // namespace
