// Finding, creating and rebuilding the document's interactive form.
#include "uPDFDocument.h"
#include "uPDFForm.h"
#include "uPDFFormKeys.h"

void TPDFDocument::DropForm() { Form_.reset(); }

bool TPDFDocument::LoadForm() {
  if (FormLookedFor_) return Form_ != nullptr;
  FormLookedFor_ = true;
  TPDFDictionary* catalog = GetCatalog();
  // Only an indirect /AcroForm is recognised; a direct dictionary is no form.
  TPDFObject* entry = catalog->GetValue(formkey::kAcroForm, false);
  TPDFDictionary* acroForm = nullptr;
  if (entry && entry->Kind() == TPDFKind::IndRef) {
    TPDFObject* value = static_cast<TPDFIndRef*>(entry)->Resolve();
    acroForm = value ? value->AsDictionary() : nullptr;
  }
  DropForm();
  if (!acroForm) return false;
  Form_ = std::make_unique<TPDFForm>(acroForm);
  Form_->NewIndirect = Parser_->OnNewIndirect;
  Form_->Document = this;
  return true;
}

void TPDFDocument::CreateAcroForm() {
  TPDFDictionary* catalog = GetCatalog();
  FormLookedFor_ = false;
  if (catalog->Contains(formkey::kAcroForm)) return;
  TPDFDictionary* acroForm = Parser_->NewDictionary();
  acroForm->SetValue(formkey::kFields, Parser_->NewArray());
  catalog->SetValue(formkey::kAcroForm, AddObjectRef(acroForm));
}

bool TPDFDocument::ReloadForm() {
  FormLookedFor_ = false;
  return LoadForm();
}
