// Small form documents for the form tests: a catalog (1) with /AcroForm 4 0 R, a page tree
// root (2), pages from 3 on, the form dictionary (4); field objects are numbered from 10.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "../document/PdfFixture.h"

namespace formfixture {

// Page n (0-based) of a flat tree is object 3 + n when n == 0, else 100 + n.
inline int PageObject(int n) { return n == 0 ? 3 : 100 + n; }

struct TFormSpec {
  std::string Fields = "[10 0 R]";          // /Fields value
  std::string AcroFormExtra;                // more entries of the form dictionary
  std::vector<std::string> PageAnnots = {""};  // one /Annots value per page ("" for none)
  std::string CatalogAcroForm = "4 0 R";    // the catalog's /AcroForm value ("" for none)
  std::vector<fixture::TObject> Objects;    // the fields and anything else
};

inline std::string Build(const TFormSpec& recipe) {
  std::vector<fixture::TObject> objects;
  std::string catalog = "<< /Type /Catalog /Pages 2 0 R";
  if (!recipe.CatalogAcroForm.empty()) catalog += " /AcroForm " + recipe.CatalogAcroForm;
  objects.push_back({1, catalog + " >>"});
  std::string kids;
  for (size_t n = 0; n < recipe.PageAnnots.size(); ++n) kids += std::to_string(PageObject(static_cast<int>(n))) + " 0 R ";
  objects.push_back({2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(recipe.PageAnnots.size()) + " >>"});
  for (size_t n = 0; n < recipe.PageAnnots.size(); ++n) {
    std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]";
    if (!recipe.PageAnnots[n].empty()) page += " /Annots " + recipe.PageAnnots[n];
    objects.push_back({PageObject(static_cast<int>(n)), page + " >>"});
  }
  objects.push_back({4, "<< /Fields " + recipe.Fields + " " + recipe.AcroFormExtra + " >>"});
  for (const auto& o : recipe.Objects) objects.push_back(o);
  return fixture::Classic(objects).Bytes;
}

}  // namespace formfixture
