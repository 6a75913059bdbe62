// Document information entries and the blank document.
#include "uPDFDocument.h"
#include "uPDFMD5.h"
#include "uPDFNames.h"
#include "uPDFTextUtils.h"

using namespace tessoran;

// When DateTextSource is set, it supplies the date text instead of the current time.
std::string TPDFDocument::NowDateText() const { return DateTextSource ? DateTextSource() : PDFDateNow(); }

void TPDFDocument::SetInfoString(std::string_view key, std::string_view value) {
  const TBytes converted = EncodePDFDocText(value);
  // Without the file key a changed entry could be written neither encrypted nor plain.
  const TPDFSecurityState state = SecurityState();
  // For an unhandled or still-locked encrypted document, the call returns without changing
  // anything.
  if (state == TPDFSecurityState::Unhandled || (state == TPDFSecurityState::Handled && !PasswordAccepted())) return;
  TPDFDictionary* info = nullptr;
  // The value is read without resolving, so a direct dictionary can be told apart from a
  // reference.
  TPDFObject* ref = Trailer_->GetValue(pdfkey::kInfo, false);
  if (ref && ref->Kind() == TPDFKind::Dictionary) {
    info = ref->AsDictionary();  // direct in the trailer: change it there, keep its other entries
  } else if (!ref || ref->Kind() != TPDFKind::IndRef) {
    info = Parser_->NewDictionary();
    Trailer_->SetValue(pdfkey::kInfo, AddObjectRef(info));
  } else {
    // The Info object is decrypted before it is resolved, so its plain text is read and changed.
    if (TPDFIndObj* slot = GetInfoObject()) slot->EnsureDecrypted();
    TPDFObject* v = static_cast<TPDFIndRef*>(ref)->Resolve();
    info = v ? v->AsDictionary() : nullptr;
    if (!info) return;
  }
  TPDFObject* entry = info->GetValue(key, true);
  // An existing string is changed in place, keeping its object and its place in the dictionary.
  if (entry && entry->Kind() == TPDFKind::String) {
    static_cast<TPDFString*>(entry)->Value = converted;
    return;
  }
  // A text given as a stream gets a new string; the stream may be shared, so it stays as it is.
  info->SetValue(key, Parser_->NewString(converted));
}

void TPDFDocument::StampModDate() { SetInfoString(pdfkey::kModDate, NowDateText()); }

// Builds a single US Letter page (612 x 792 points, 8.5 x 11 inches at 72 per inch). /Count 1
// matches the one kid.
void TPDFDocument::InitNewDocument() {
  Clear();
  Version = "1.4";
  TPDFStructure& pool = *Parser_;

  TPDFDictionary* pages = pool.NewDictionary();
  pages->SetValue(pdfkey::kType, pool.NewName(pdfkey::kPages));
  pages->SetValue(pdfkey::kCount, pool.NewNumber(1));
  TPDFArray* kids = pool.NewArray();
  pages->SetValue(pdfkey::kKids, kids);
  // The pages number is taken first so the page's /Parent can refer to it.
  const int32_t pagesNum = AddObject(pages)->ObjNum;

  TPDFDictionary* page = pool.NewDictionary();
  page->SetValue(pdfkey::kType, pool.NewName(pdfkey::kPage));
  page->SetValue(pdfkey::kParent, pool.NewReference(pagesNum, 0));
  page->SetValue(pdfkey::kMediaBox, pool.NewIntegerArray({0, 0, 612, 792}));
  page->SetValue(pdfkey::kCropBox, pool.NewIntegerArray({0, 0, 612, 792}));
  TPDFDictionary* resources = pool.NewDictionary();
  TPDFArray* procSet = pool.NewArray();
  for (std::string_view name : pdfkey::kProcSets) procSet->Add(pool.NewName(name));
  resources->SetValue(pdfkey::kProcSet, procSet);
  page->SetValue(pdfkey::kResources, resources);
  kids->Add(AddObjectRef(page));

  TPDFDictionary* catalog = pool.NewDictionary();
  catalog->SetValue(pdfkey::kType, pool.NewName(pdfkey::kCatalog));
  catalog->SetValue(pdfkey::kPages, pool.NewReference(pagesNum, 0));
  TPDFIndRef* root = AddObjectRef(catalog);
  TPDFIndRef* info = AddObjectRef(pool.NewDictionary());

  Trailer_->SetValue(pdfkey::kRoot, root);
  Trailer_->SetValue(pdfkey::kInfo, info);
  // Both /ID parts are the same digest of the time text. DayClock replaces the current time when
  // set.
  const std::string digest = MD5Digest(DateTimeNumberText(DayClock ? DayClock() : DateTimeNumberNow()));
  Trailer_->SetValue(pdfkey::kID, pool.NewArrayOf({pool.NewString(digest, true), pool.NewString(digest, true)}));
  // The page tree is rebuilt from the new catalog so the single page can be reached.
  RebuildPageTree();
}
