// Form-field value and appearance changes of the library object: index and argument checks,
// values by title, fonts the form gets on demand, and a change that survives saving.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../forms/FormFixture.h"
#include "TTessoran.h"
#include "TestSupport.h"

namespace {

// Entries: 1 "name" (text), 2 and 3 "twin" (two text fields with one title), 4 "c" (check box).
std::string SampleForm(const std::string& resources = "/DR << /Font << /Helv 20 0 R >> >>") {
  // The same array fills /Fields and the page's /Annots, and object 20 is the Helvetica font that
  // the default resources name /Helv.
  formfixture::TFormSpec recipe;
  recipe.Fields = "[10 0 R 11 0 R 13 0 R 14 0 R]";
  // FontsAndSizes passes an empty string here, so that form starts with no resource fonts at all.
  recipe.AcroFormExtra = resources;
  recipe.PageAnnots = {"[10 0 R 11 0 R 13 0 R 14 0 R]"};
  // Object 13 has no /DA, unlike its twin 11. The check box 14 has the appearance states Yes and
  // Off, and ValuesByTitleReachEveryEntry sets Yes.
  recipe.Objects = {
      {10, "<< /Subtype /Widget /T (name) /FT /Tx /P 3 0 R /Rect [100 700 300 720] /DA (/Helv 12 Tf 0 g) >>"},
      {11, "<< /Subtype /Widget /T (twin) /FT /Tx /Rect [100 600 300 620] /DA (/Helv 12 Tf 0 g) >>"},
      {13, "<< /Subtype /Widget /T (twin) /FT /Tx /Rect [100 500 300 520] >>"},
      {14, "<< /Subtype /Widget /T (c) /FT /Btn /AP << /N << /Yes 1 /Off 2 >> >> /Rect [0 0 10 10] >>"},
      {20, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
  };
  return formfixture::Build(recipe);
}

TEST(FormValuesTest, BadIndexesAndArgumentsAreRefused) {
  using TCall = std::function<int32_t(TTessoran&, int32_t)>;
  const struct {
    const char* Label;
    TCall Call;
  } methods[] = {
      {"value", [](TTessoran& l, int32_t i) { return l.SetFormFieldValue(i, "x"); }},
      {"default value", [](TTessoran& l, int32_t i) { return l.SetFormFieldDefaultValue(i, "x"); }},
      {"alignment", [](TTessoran& l, int32_t i) { return l.SetFormFieldAlignment(i, 1); }},
      {"text size", [](TTessoran& l, int32_t i) { return l.SetFormFieldTextSize(i, 9); }},
      {"font", [](TTessoran& l, int32_t i) { return l.SetFormFieldFont(i, 1); }},
      {"colour", [](TTessoran& l, int32_t i) { return l.SetFormFieldColor(i, 1, 0, 0); }},
      {"cmyk colour", [](TTessoran& l, int32_t i) { return l.SetFormFieldColorCMYK(i, 0, 0, 0, 1); }},
      {"remove appearance", [](TTessoran& l, int32_t i) { return l.RemoveAppearanceStream(i); }},
      {"update appearance", [](TTessoran& l, int32_t i) { return l.UpdateAppearanceStream(i); }},
  };
  // Each method gets a freshly loaded library, so a change made by one call cannot affect the next
  // method's checks.
  for (const auto& m : methods) {
    TTessoran lib;
    ASSERT_EQ(lib.LoadFromString(SampleForm()), 1);
    // Indexes are 1-based: 0, a negative index and 5 (one past the four entries) must each return
    // 0. Index 1 must then succeed, which shows that each refusal came from the index alone.
    for (int32_t index : {0, -1, 5}) EXPECT_EQ(m.Call(lib, index), 0) << m.Label << " " << index;
    EXPECT_EQ(m.Call(lib, 1), 1) << m.Label;
  }
  // These are bad arguments on a valid index: colour components outside 0..1, alignment outside
  // 0..3, and font numbers outside 1 to the form's font count (the sample has one, /Helv). They
  // also cover an unknown font handle and a title that matches no entry.
  const struct {
    const char* Label;
    std::function<int32_t(TTessoran&)> Call;
    int32_t Expected;
  } arguments[] = {
      {"colour above 1", [](TTessoran& l) { return l.SetFormFieldColor(1, 0.5, 1.2, 0); }, 0},
      {"colour below 0", [](TTessoran& l) { return l.SetFormFieldColor(1, -0.1, 0, 0); }, 0},
      {"cmyk above 1", [](TTessoran& l) { return l.SetFormFieldColorCMYK(1, 0, 0, 0, 2); }, 0},
      {"alignment 3 is stored", [](TTessoran& l) { return l.SetFormFieldAlignment(1, 3); }, 1},
      {"alignment 4", [](TTessoran& l) { return l.SetFormFieldAlignment(1, 4); }, 0},
      {"alignment -1", [](TTessoran& l) { return l.SetFormFieldAlignment(1, -1); }, 0},
      {"font 0", [](TTessoran& l) { return l.SetFormFieldFont(1, 0); }, 0},
      {"font beyond the form's", [](TTessoran& l) { return l.SetFormFieldFont(1, 2); }, 0},
      {"font handle unknown", [](TTessoran& l) { return l.AddFormFont(7); }, 0},
      {"title that matches nothing", [](TTessoran& l) { return l.SetFormFieldValueByTitle("none", "x"); }, 0},
  };
  for (const auto& a : arguments) {
    TTessoran lib;
    ASSERT_EQ(lib.LoadFromString(SampleForm()), 1);
    EXPECT_EQ(a.Call(lib), a.Expected) << a.Label;
  }
  // A refused colour must leave the existing /DA alone, so "0 g" still reads 0 for component 1. An
  // accepted alignment of 3 reads back unchanged.
  TTessoran lib;
  ASSERT_EQ(lib.LoadFromString(SampleForm()), 1);
  EXPECT_EQ(lib.SetFormFieldColor(1, 0.5, 1.2, 0), 0);
  EXPECT_DOUBLE_EQ(lib.GetFormFieldColor(1, 1), 0) << "/DA unchanged";
  EXPECT_EQ(lib.SetFormFieldAlignment(1, 3), 1);
  EXPECT_EQ(lib.GetFormFieldAlignment(1), 3);
}

TEST(FormValuesTest, ValuesByTitleReachEveryEntry) {
  TTessoran lib;
  ASSERT_EQ(lib.LoadFromString(SampleForm()), 1);
  ASSERT_EQ(lib.FormFieldCount(), 4);
  // One call reaches every entry that carries the title, so both twins, indexes 2 and 3, take the
  // value.
  EXPECT_EQ(lib.SetFormFieldValueByTitle("twin", "both"), 1);
  EXPECT_EQ(lib.GetFormFieldValue(2), "both");
  EXPECT_EQ(lib.GetFormFieldValue(3), "both");
  // The check box takes one of its appearance state names as its value.
  EXPECT_EQ(lib.SetFormFieldValue(4, "Yes"), 1);
  EXPECT_EQ(lib.GetFormFieldValue(4), "Yes");
}

TEST(FormValuesTest, FontsAndSizes) {
  // A form without fonts gets Helvetica before its first size.
  TTessoran lib;
  // With no /DR fonts, the count starts at 0. Setting a size adds Helvetica as form font 1 and
  // then stores the size of 9.
  ASSERT_EQ(lib.LoadFromString(SampleForm("")), 1);
  EXPECT_EQ(lib.GetFormFontCount(), 0);
  EXPECT_EQ(lib.SetFormFieldTextSize(1, 9), 1);
  EXPECT_EQ(lib.GetFormFontCount(), 1);
  EXPECT_EQ(lib.GetFormFontName(1), "Helvetica");
  EXPECT_DOUBLE_EQ(lib.GetFormFieldTextSize(1), 9);

  // AddStandardFont(0) gives a document font handle. AddFormFont puts that font in the form and
  // returns its form font number, 2 after Helvetica.
  const int32_t courier = lib.AddStandardFont(0);
  ASSERT_GT(courier, 0);
  EXPECT_EQ(lib.AddFormFont(courier), 2);
  EXPECT_EQ(lib.SetFormFieldFont(1, 2), 1);
  EXPECT_EQ(lib.GetFormFieldFontName(1), lib.GetFormFontName(2));
  // A CMYK colour is set and then an RGB one. Component 3 reads back as 1, the blue of the later
  // RGB call.
  EXPECT_EQ(lib.SetFormFieldColorCMYK(1, 0, 0, 0, 1), 1);
  EXPECT_EQ(lib.SetFormFieldColor(1, 0, 0, 1), 1);
  EXPECT_DOUBLE_EQ(lib.GetFormFieldColor(1, 3), 1);
}

TEST(FormValuesTest, LibraryDrawnValueSurvivesSaving) {
  TTessoran lib;
  ASSERT_EQ(lib.LoadFromString(SampleForm()), 1);
  // With NeedAppearances off, the saved file must carry "/NeedAppearances false". The reloaded
  // field must still hold the value and have an appearance stream that RemoveAppearanceStream can
  // remove.
  EXPECT_EQ(lib.SetNeedAppearances(0), 1);
  EXPECT_EQ(lib.SetFormFieldValue(1, "Drawn"), 1);
  const std::string saved = lib.SaveToString();
  ASSERT_FALSE(saved.empty());
  TTessoran back;
  ASSERT_EQ(back.LoadFromString(saved), 1);
  EXPECT_EQ(back.GetFormFieldValue(1), "Drawn");
  EXPECT_NE(saved.find("/NeedAppearances false"), std::string::npos);
  EXPECT_EQ(back.RemoveAppearanceStream(1), 1);
}

TEST(FormValuesTest, EncryptedFormsKeepNewValues) {
  REQUIRE_CORPUS();
  const struct {
    const char* File;
    const char* Password;
    const char* Title;
  } cases[] = {
      {"derived-qpdfenc-rc4-128-AcroFormsBasicFields.pdf", "user", "TextField"},
      {"derived-qpdfenc-rc4-128-AcroFormsBasicFields.pdf", "owner", "TextField"},
      {"derived-qpdfenc-rc4-40-field-types.pdf", "", "text"},
  };
  for (const auto& c : cases) {
    TTessoran lib;
    ASSERT_EQ(lib.LoadFromFile((testsupport::CorpusDir() / c.File).string()), 1) << c.File;
    // The RC4-128 file is opened with both its user and owner passwords and the RC4-40 file with
    // an empty one. Each must succeed before the value can change.
    ASSERT_GT(lib.SetPassword(c.Password), 0) << c.File;
    EXPECT_EQ(lib.SetNeedAppearances(0), 1) << c.File;
    ASSERT_EQ(lib.SetFormFieldValueByTitle(c.Title, "Secret filled"), 1) << c.File;
    const std::string saved = lib.SaveToString();
    ASSERT_FALSE(saved.empty()) << c.File;
    // The new value must not appear as plain text in the saved bytes. It only comes back after
    // reloading with the same password.
    EXPECT_EQ(saved.find("Secret filled"), std::string::npos) << c.File << ": the value is written encrypted";
    TTessoran back;
    ASSERT_EQ(back.LoadFromString(saved), 1) << c.File;
    ASSERT_GT(back.SetPassword(c.Password), 0) << c.File;
    EXPECT_EQ(back.GetFormFieldValueByTitle(c.Title), "Secret filled") << c.File;
  }
}

TEST(FormValuesTest, NoFormNoChange) {
  TTessoran lib;
  formfixture::TFormSpec recipe;
  // An empty CatalogAcroForm builds a document without a form. Each form-level change below then
  // returns 0, even AddFormFont given a valid standard font handle.
  recipe.CatalogAcroForm = "";
  ASSERT_EQ(lib.LoadFromString(formfixture::Build(recipe)), 1);
  EXPECT_EQ(lib.SetNeedAppearances(1), 0);
  EXPECT_EQ(lib.SetFormFieldValueByTitle("x", "y"), 0);
  EXPECT_EQ(lib.AddFormFont(lib.AddStandardFont(4)), 0);
}

}  // namespace
