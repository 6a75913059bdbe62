// Finding, creating and rebuilding the document's interactive form.
#include "uPDFDocument.h"
#include "uPDFForm.h"
#include "uPDFNames.h"

void TPDFDocument::DropForm() {
  Form_.reset();
  FormLookedFor_ = false;
}

bool TPDFDocument::LoadForm() {
  if (FormLookedFor_) return Form_ != nullptr;
  FormLookedFor_ = true;
  // /AcroForm may be given directly in the catalog as well as by reference (ISO 32000-1,
  // 7.7.2, Table 28); most form producers write it directly.
  TPDFObject* entry = GetCatalog()->GetValue(pdfkey::kAcroForm, true);
  TPDFDictionary* acroForm = entry ? entry->AsDictionary() : nullptr;
  Form_.reset();
  if (!acroForm) return false;
  Form_ = std::make_unique<TPDFForm>(acroForm, *this, Parser_->OnNewIndirect);
  return true;
}

void TPDFDocument::CreateAcroForm() {
  TPDFDictionary* catalog = GetCatalog();
  FormLookedFor_ = false;
  if (catalog->Contains(pdfkey::kAcroForm)) return;
  TPDFDictionary* acroForm = Parser_->NewDictionary();
  acroForm->SetValue(pdfkey::kFields, Parser_->NewArray());
  catalog->SetValue(pdfkey::kAcroForm, AddObjectRef(acroForm));
}

bool TPDFDocument::ReloadForm() {
  FormLookedFor_ = false;
  return LoadForm();
}
