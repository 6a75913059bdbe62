// Form-field changes through the library object: index and argument checks, new and deleted
// fields, separation colours, unit conversion and flattening.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../forms/FormFixture.h"
#include "TTessoran.h"

namespace {

// Both clocks return fixed values, so anything the library stamps from them is the same on every
// save, whatever the time.
TTessoran::TClock FixedClock() {
  return {[] { return std::string("D:20240102030405+01'00'"); }, [] { return 45000.5; }};
}

// Entries: 1 "name" (text, /F 4, page 1), 2 "r" (radio group, widgets on page 2), 3 "t" (text
// with two widget kids on page 1), 4 "t." and 5 "t." (those kids), 6 "sig" (signature).
std::string SampleForm() {
  // Entries follow /Fields: 10, 12, 15 and 19, with 15's kids 16 and 17 listed right after it. The
  // radio kids 13 and 14 are not entries of their own.
  formfixture::TFormSpec recipe;
  recipe.Fields = "[10 0 R 12 0 R 15 0 R 19 0 R]";
  recipe.AcroFormExtra = "/DR << /Font << /Helv 20 0 R >> >> /DA (/Helv 0 Tf 0 g)";
  // Page 1 carries four widgets, and page 2 the two radio kids.
  recipe.PageAnnots = {"[10 0 R 16 0 R 17 0 R 19 0 R]", "[13 0 R 14 0 R]"};
  recipe.Objects = {
      {10, "<< /Type /Annot /Subtype /Widget /T (name) /FT /Tx /P 3 0 R /Rect [100 700 300 720] /F 4 "
           "/DA (/Helv 12 Tf 0 g) /V (Hello) /AP << /N 30 0 R >> >>"},
      {12, "<< /T (r) /FT /Btn /Ff 49152 /V /B /Kids [13 0 R 14 0 R] >>"},
      {13, "<< /Subtype /Widget /Parent 12 0 R /P 101 0 R /Rect [10 10 20 20] /AS /Off "
           "/AP << /N << /A 31 0 R /Off 31 0 R >> >> >>"},
      {14, "<< /Subtype /Widget /Parent 12 0 R /P 101 0 R /Rect [30 10 40 20] /AS /B "
           "/AP << /N << /B 31 0 R /Off 31 0 R >> >> >>"},
      {15, "<< /T (t) /FT /Tx /Kids [16 0 R 17 0 R] >>"},
      {16, "<< /Subtype /Widget /Parent 15 0 R /P 3 0 R /Rect [0 0 10 10] >>"},
      {17, "<< /Subtype /Widget /Parent 15 0 R /P 3 0 R /Rect [20 0 30 10] >>"},
      {19, "<< /Subtype /Widget /T (sig) /FT /Sig /P 3 0 R /Rect [0 100 50 120] >>"},
      {20, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
      {30, "<< /BBox [0 0 200 20] /Length 0 >>\nstream\n\nendstream"},
      {31, "<< /BBox [0 0 10 10] /Length 0 >>\nstream\n\nendstream"},
  };
  return formfixture::Build(recipe);
}

struct TLib {
  // Each test builds its own library loaded with the sample form, so changes in one test never
  // reach another.
  TTessoran Lib{FixedClock()};
  TLib() { EXPECT_EQ(Lib.LoadFromString(SampleForm()), 1); }
};

// Packs an entry index and a sub number as index * 256 + sub + 0x55000000 in unsigned arithmetic.
// SubIndex(7, 1) = 1792 + 1 + 0x55000000 names a sub-field of an entry past the six in the list.
int32_t SubIndex(int32_t index, int32_t sub) {
  return static_cast<int32_t>(static_cast<uint32_t>(index) * 256u + static_cast<uint32_t>(sub) + 0x55000000u);
}

TEST(FormEditTest, InvalidIndexesChangeNothing) {
  TLib t;
  TTessoran& lib = t.Lib;
  // The colour is registered first, so the separation setters can fail only because of the index.
  ASSERT_EQ(lib.AddSeparationColor("Spot", 0, 1, 0, 0), 1);
  ASSERT_EQ(lib.FormFieldCount(), 6);  // loading the form gives it its /CO
  using TChange = std::function<int32_t(int32_t)>;
  const std::vector<std::pair<const char*, TChange>> changes = {
      {"Delete", [&](int32_t i) { return lib.DeleteFormField(i); }},
      {"Flatten", [&](int32_t i) { return lib.FlattenFormField(i); }},
      {"JavaScript", [&](int32_t i) { return lib.FormFieldJavaScriptAction(i, "K", "x"); }},
      {"WebLink", [&](int32_t i) { return lib.FormFieldWebLinkAction(i, "U", "x"); }},
      {"AnnotFlags", [&](int32_t i) { return lib.SetFormFieldAnnotFlags(i, 4); }},
      {"Background", [&](int32_t i) { return lib.SetFormFieldBackgroundColor(i, 1, 0, 0); }},
      {"BackgroundCMYK", [&](int32_t i) { return lib.SetFormFieldBackgroundColorCMYK(i, 1, 0, 0, 0); }},
      {"BackgroundSep", [&](int32_t i) { return lib.SetFormFieldBackgroundColorSep(i, "Spot", 1); }},
      {"Border", [&](int32_t i) { return lib.SetFormFieldBorderColor(i, 1, 0, 0); }},
      {"BorderCMYK", [&](int32_t i) { return lib.SetFormFieldBorderColorCMYK(i, 1, 0, 0, 0); }},
      {"BorderSep", [&](int32_t i) { return lib.SetFormFieldBorderColorSep(i, "Spot", 1); }},
      {"ColorSep", [&](int32_t i) { return lib.SetFormFieldColorSep(i, "Spot", 1); }},
      {"BorderStyle", [&](int32_t i) { return lib.SetFormFieldBorderStyle(i, 1, 1, 1, 1); }},
      {"Bounds", [&](int32_t i) { return lib.SetFormFieldBounds(i, 1, 1, 1, 1); }},
      {"CalcOrder", [&](int32_t i) { return lib.SetFormFieldCalcOrder(i, 0); }},
      {"Caption", [&](int32_t i) { return lib.SetFormFieldCaption(i, "x"); }},
      {"ChildTitle", [&](int32_t i) { return lib.SetFormFieldChildTitle(i, "x"); }},
      {"Description", [&](int32_t i) { return lib.SetFormFieldDescription(i, "x"); }},
      {"Flags", [&](int32_t i) { return lib.SetFormFieldFlags(i, 1); }},
      {"Highlight", [&](int32_t i) { return lib.SetFormFieldHighlightMode(i, 1); }},
      {"IconStyle", [&](int32_t i) { return lib.SetFormFieldIconStyle(i, 1, 1, 1, 50, 50); }},
      {"MaxLen", [&](int32_t i) { return lib.SetFormFieldMaxLen(i, 3); }},
      {"Page", [&](int32_t i) { return lib.SetFormFieldPage(i, 2); }},
      {"Printable", [&](int32_t i) { return lib.SetFormFieldPrintable(i, 0); }},
      {"ReadOnly", [&](int32_t i) { return lib.SetFormFieldReadOnly(i, 1); }},
      {"Rotation", [&](int32_t i) { return lib.SetFormFieldRotation(i, 90); }},
      {"TabOrder", [&](int32_t i) { return lib.SetFormFieldTabOrder(i, 1); }},
      {"TextFlags", [&](int32_t i) { return lib.SetFormFieldTextFlags(i, 1, 1, 1, 1, 1); }},
      {"Visible", [&](int32_t i) { return lib.SetFormFieldVisible(i, 0); }},
  };
  const std::string before = lib.SaveToString();
  // 0 and -1 lie below the list, 7 is one past the sixth entry, and INT32_MIN is the smallest
  // index possible. Each change must return 0 for each of them.
  for (int32_t index : {0, -1, 7, SubIndex(7, 1), INT32_MIN})
    for (const auto& [name, change] : changes) EXPECT_EQ(change(index), 0) << name << " " << index;
  EXPECT_EQ(lib.SaveToString(), before);
  // A refused index leaves no error code behind.
  EXPECT_EQ(lib.LastErrorCode(), 0);
}

TEST(FormEditTest, ArgumentChecks) {
  TLib t;
  TTessoran& lib = t.Lib;
  // A negative maximum length and a rotation of 45 are refused. -270 is accepted and read back as
  // given, not turned into 90.
  EXPECT_EQ(lib.SetFormFieldMaxLen(1, -1), 0);
  EXPECT_EQ(lib.SetFormFieldRotation(1, 45), 0);
  EXPECT_EQ(lib.SetFormFieldRotation(1, -270), 1);
  EXPECT_EQ(lib.GetFormFieldRotation(1), -270);
  // A separation name that was never registered is refused.
  EXPECT_EQ(lib.SetFormFieldBorderColorSep(1, "Nothing", 1), 0);
  // Types 7 and 0 are refused and add no entry.
  EXPECT_EQ(lib.NewFormField("x", 7), 0);
  EXPECT_EQ(lib.NewFormField("x", 0), 0);
  EXPECT_EQ(lib.FormFieldCount(), 6);
  // Codes outside their tables take the first name.
  const struct {
    int32_t Style;
    int32_t Expected;
  } styles[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 0}, {-1, 0}};
  for (const auto& s : styles) {
    ASSERT_EQ(lib.SetFormFieldBorderStyle(1, s.Style, 2, 3, 1), 1);
    EXPECT_EQ(lib.GetFormFieldBorderStyle(1), s.Expected) << s.Style;
  }
  // Border property 1 reads back the third argument of the last SetFormFieldBorderStyle call, 2.
  EXPECT_DOUBLE_EQ(lib.GetFormFieldBorderProperty(1, 1), 2);
}

TEST(FormEditTest, VisibilityKeepsTheOtherFlag) {
  TLib t;
  TTessoran& lib = t.Lib;
  // Entry 1 starts with /F 4, and hiding it adds 32: 4 | 32 = 36.
  ASSERT_EQ(lib.SetFormFieldVisible(1, 0), 1);
  EXPECT_EQ(lib.GetFormFieldAnnotFlags(1), 36);
  // Making it not printable takes away 4 and adds 2: 2 | 32 = 34.
  ASSERT_EQ(lib.SetFormFieldPrintable(1, 0), 1);
  EXPECT_EQ(lib.GetFormFieldAnnotFlags(1), 34);
  // Making it visible again clears both 32 and 2, leaving 0, so the print bit cleared before stays
  // cleared.
  ASSERT_EQ(lib.SetFormFieldVisible(1, 1), 1);
  EXPECT_EQ(lib.GetFormFieldAnnotFlags(1), 0);
}

TEST(FormEditTest, NewFieldOnADocumentWithoutAForm) {
  TTessoran lib(FixedClock());
  ASSERT_EQ(lib.FormFieldCount(), 0);
  // On a document without a form, the first field creates one, and the return is the new entry's
  // index.
  EXPECT_EQ(lib.NewFormField("a.b", 1), 1);
  // The dot in "a.b" is dropped from the stored title.
  EXPECT_EQ(lib.GetFormFieldTitle(1), "ab");
  EXPECT_EQ(lib.GetFormFieldType(1), 1);
  EXPECT_EQ(lib.GetFormFieldPage(1), 1);
  EXPECT_EQ(lib.GetFormFieldTabOrder(1), 1);
  // A new field gets text size 10 and Helvetica, which becomes the form's one font.
  EXPECT_DOUBLE_EQ(lib.GetFormFieldTextSize(1), 10);
  EXPECT_EQ(lib.GetFormFieldFontName(1), "Helvetica");
  EXPECT_EQ(lib.GetFormFontCount(), 1);
  EXPECT_EQ(lib.NewFormField("go", 2), 2);
  EXPECT_EQ(lib.GetFormFieldType(2), 2);
  // Entry 3 is the type-6 field. It is printable, and after it the saved document holds /SigFlags
  // 3.
  EXPECT_EQ(lib.NewFormField("s", 6), 3);
  EXPECT_EQ(lib.GetFormFieldPrintable(3), 1);
  // The same title again gives the first entry of that title.
  EXPECT_EQ(lib.NewFormField("ab", 1), 1);
  // Asking for "ab", the stored title of entry 1, returned 1, yet the count still grows to 4, so
  // an entry was made anyway.
  EXPECT_EQ(lib.FormFieldCount(), 4);
  ASSERT_EQ(lib.SetFormFieldBounds(1, 72, 720, 144, 18), 1);
  // Bound 3 reads back the fourth argument, 18.
  EXPECT_DOUBLE_EQ(lib.GetFormFieldBound(1, 3), 18);
  const std::string saved = lib.SaveToString();
  EXPECT_NE(saved.find("/SigFlags 3"), std::string::npos);
  EXPECT_NE(saved.find("0 Tf 0 0 0 rg"), std::string::npos);
}

TEST(FormEditTest, DeleteShiftsTheLaterIndexes) {
  TLib t;
  TTessoran& lib = t.Lib;
  ASSERT_EQ(lib.GetFormFieldTitle(3), "t");
  // Deleting "t" removes one entry: the list goes from six to five, and its first kid moves up to
  // index 3.
  ASSERT_EQ(lib.DeleteFormField(3), 1);
  EXPECT_EQ(lib.FormFieldCount(), 5);
  EXPECT_EQ(lib.GetFormFieldTitle(3), "t.");
  ASSERT_EQ(lib.SelectPage(1), 1);
  // Page 1 had four annotations and keeps two, so both widget kids of "t" left the page even
  // though they stay in the list.
  EXPECT_EQ(lib.AnnotationCount(), 2);
}

TEST(FormEditTest, BoundsInUnitsAndCorners) {
  TLib t;
  TTessoran& lib = t.Lib;
  ASSERT_EQ(lib.SetMeasurementUnits(TTessoran::kUnitsMillimetres), 1);
  const double bounds[] = {20, 30, 40, 5};
  // The loop assumes the four origin constants run consecutively from kOriginBottomLeft to
  // kOriginBottomRight. Each corner must give back, in millimetres and within 1e-9, the bounds it
  // was set with.
  for (int32_t corner = TTessoran::kOriginBottomLeft; corner <= TTessoran::kOriginBottomRight; ++corner) {
    ASSERT_EQ(lib.SetOrigin(corner), 1);
    ASSERT_EQ(lib.SetFormFieldBounds(1, bounds[0], bounds[1], bounds[2], bounds[3]), 1) << corner;
    for (int32_t edge = 0; edge < 4; ++edge)
      EXPECT_NEAR(lib.GetFormFieldBound(1, edge), bounds[edge], 1e-9) << corner << " " << edge;
  }
}

TEST(FormEditTest, SeparationColours) {
  TLib t;
  TTessoran& lib = t.Lib;
  EXPECT_EQ(lib.AddSeparationColor("Spot", 0.1, 0.2, 0.3, 0.4), 1);
  // A second "Spot" is refused while "spot" is added, so names are matched with case.
  EXPECT_EQ(lib.AddSeparationColor("Spot", 0, 0, 0, 1), 0);
  EXPECT_EQ(lib.AddSeparationColor("spot", 0, 0, 0, 1), 1);
  ASSERT_EQ(lib.SetFormFieldBorderColorSep(1, "Spot", 0.5), 1);
  // Sub-field (2, 3) names the radio kid with appearance B, so only that widget takes the "spot"
  // background.
  ASSERT_EQ(lib.SetFormFieldBackgroundColorSep(lib.GetFormFieldSubTempIndex(2, 3), "spot", 1), 1);
  EXPECT_EQ(lib.SetFormFieldColorSep(1, "Nothing", 1), 0);
  ASSERT_EQ(lib.SetFormFieldColorSep(1, "Spot", 0.25), 1);
  const std::string saved = lib.SaveToString();
  EXPECT_NE(saved.find("/Separation /Spot /DeviceCMYK"), std::string::npos);
  // The CMYK values given for "Spot" appear as its /C1 array.
  EXPECT_NE(saved.find("/C1 [ 0.1 0.2 0.3 0.4 ]"), std::string::npos) << saved;
  EXPECT_NE(saved.find("/KavoBCColorSpace /KavoCS"), std::string::npos);
  EXPECT_NE(saved.find("/KavoBGColorSpace /KavoCS"), std::string::npos);
  EXPECT_NE(saved.find("/ColorSpace"), std::string::npos);
  // The text colour set through the separation is written as a tint of 0.25 with scn.
  EXPECT_NE(saved.find(" 0.25 scn"), std::string::npos);
}

TEST(FormEditTest, Flattening) {
  TLib t;
  TTessoran& lib = t.Lib;
  ASSERT_EQ(lib.SelectPage(2), 1);
  // The signature, entry 6, is refused, and the count stays six.
  EXPECT_EQ(lib.FlattenFormField(6), 0);  // the signature
  EXPECT_EQ(lib.FormFieldCount(), 6);
  // A radio kid through its sub-field index: drawn as its own (kid-less) group, nothing deleted.
  EXPECT_EQ(lib.FlattenFormField(lib.GetFormFieldSubTempIndex(2, 3)), 1);
  EXPECT_EQ(lib.FormFieldCount(), 6);
  // The group with its widgets, then the text field; the last index first.
  EXPECT_EQ(lib.FlattenFormField(2), 1);
  // Flattening 2 first keeps index 1 on "name": the list becomes name, t, t., t., sig, and
  // flattening 1 then leaves t, t., t., sig, so entry 1 is "t".
  EXPECT_EQ(lib.FlattenFormField(1), 1);
  EXPECT_EQ(lib.FormFieldCount(), 4);
  EXPECT_EQ(lib.GetFormFieldTitle(1), "t");
  // Flattening leaves the selected page unchanged, and page 2's two widgets are gone from its
  // /Annots.
  EXPECT_EQ(lib.SelectedPage(), 2);
  EXPECT_EQ(lib.AnnotationCount(), 0);
  const std::string saved = lib.SaveToString();
  size_t draws = 0;
  // Each search starts one byte past the last hit, so every occurrence is counted once.
  for (size_t at = saved.find("/KavoField"); at != std::string::npos; at = saved.find("/KavoField", at + 1)) ++draws;
  EXPECT_GE(draws, 4u);  // two names in resources and two in content, at least
}

}  // namespace
