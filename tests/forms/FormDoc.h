// A small form document held open for the value and appearance tests, with the form's fonts
// /Helv (20) and /F2 (21), both Type 1 standard fonts, and ways to read what was written.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormFixture.h"
#include "uPDFDocument.h"
#include "uPDFField.h"
#include "uPDFForm.h"

namespace formfixture {

// The form's fonts: /Helv (20) and /F2 (21), both Type 1 standard fonts.
inline const char* const kResources = "/DR << /Font << /Helv 20 0 R /F2 21 0 R >> >>";
inline const std::vector<fixture::TObject> kFonts = {
    {20, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"},
    {21, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"},
};

struct TFormDoc {
  TPDFDocument Doc;
  explicit TFormDoc(std::vector<fixture::TObject> objects, const std::string& formExtra,
                    const std::string& fields = "[10 0 R]") {
    TFormSpec recipe;
    recipe.Fields = fields;
    recipe.AcroFormExtra = std::string(kResources) + " " + formExtra;
    recipe.Objects = kFonts;
    recipe.Objects.insert(recipe.Objects.end(), objects.begin(), objects.end());
    EXPECT_TRUE(Doc.LoadFromString(formfixture::Build(recipe)));
    EXPECT_TRUE(Doc.LoadForm());
  }
  TPDFField& Field(int32_t position = 0) { return *Doc.Form()->FieldAt(position); }
  TPDFDictionary* Object(int32_t num) { return Doc.LookupIndirect(num, 0)->AsDictionary(); }
  // The text of a path of keys from object num ("V/Reason"), references followed; "-" when
  // a step is missing.
  std::string At(int32_t num, const std::string& path) {
    TPDFObject* at = Doc.LookupIndirect(num, 0);
    size_t from = 0;
    while (at && from <= path.size()) {
      const size_t slash = path.find('/', from);
      const std::string key = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
      TPDFDictionary* dict = at->Kind() == TPDFKind::Stream ? at->AsStream()->Dict : at->AsDictionary();
      at = dict ? dict->GetValue(key, true) : nullptr;
      if (slash == std::string::npos) break;
      from = slash + 1;
    }
    return at ? at->ToText() : "-";
  }
  // The decoded content of object num's /AP /N stream; "-" without one.
  std::string Appearance(int32_t num) {
    TPDFDictionary* ap = Object(num)->GetDictionary("AP");
    TPDFObject* n = ap ? ap->GetValue("N", true) : nullptr;
    return n && n->AsStream() ? n->AsStream()->DecodedData() : "-";
  }
};

}  // namespace formfixture
