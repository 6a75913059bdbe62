// Document information entries and the blank document.
#include "uPDFDocument.h"
#include "uPDFMD5.h"
#include "uPDFTextUtils.h"


std::string TPDFDocument::NowDateText() const { return DateTextSource ? DateTextSource() : PDFDateNow(); }

void TPDFDocument::SetInfoString(std::string_view key, std::string_view value) {
  const TBytes converted = EncodePDFDocText(value);
  if (SecurityState() != TPDFSecurityState::None) return;
  TPDFDictionary* info = nullptr;
  TPDFObject* ref = Trailer_->GetValue("Info", false);
  if (!ref || ref->Kind() != TPDFKind::IndRef) {
    info = Parser_->NewDictionary();
    Trailer_->SetValue("Info", AddObjectRef(info));
  } else {
    TPDFObject* v = static_cast<TPDFIndRef*>(ref)->Resolve();
    info = v ? v->AsDictionary() : nullptr;
    if (!info) return;
  }
  TPDFObject* entry = info->GetValue(key, true);
  if (entry && entry->Kind() == TPDFKind::String) {
    static_cast<TPDFString*>(entry)->Value = converted;
    return;
  }
  if (entry && entry->Kind() == TPDFKind::Stream) {
    auto* stream = static_cast<TPDFStream*>(entry);
    stream->Dict->DeleteKey("Filter");
    stream->SetRawData(TBytes());
  }
  info->SetValue(key, Parser_->NewString(converted));
}

void TPDFDocument::StampModDate() { SetInfoString("ModDate", NowDateText()); }

void TPDFDocument::InitNewDocument() {
  Clear();
  Version = "1.4";
  TPDFStructure& pool = *Parser_;

  TPDFDictionary* pages = pool.NewDictionary();
  pages->SetValue("Type", pool.NewName("Pages"));
  pages->SetValue("Count", pool.NewNumber(1));
  TPDFArray* kids = pool.NewArray();
  pages->SetValue("Kids", kids);
  const int32_t pagesNum = AddObject(pages)->ObjNum;

  TPDFDictionary* page = pool.NewDictionary();
  page->SetValue("Type", pool.NewName("Page"));
  page->SetValue("Parent", pool.NewReference(pagesNum, 0));
  page->SetValue("MediaBox", pool.NewIntegerArray({0, 0, 612, 792}));
  page->SetValue("CropBox", pool.NewIntegerArray({0, 0, 612, 792}));
  TPDFDictionary* resources = pool.NewDictionary();
  TPDFArray* procSet = pool.NewArray();
  for (const char* name : {"PDF", "Text", "ImageB", "ImageC", "ImageI"}) procSet->Add(pool.NewName(name));
  resources->SetValue("ProcSet", procSet);
  page->SetValue("Resources", resources);
  kids->Add(AddObjectRef(page));

  TPDFDictionary* catalog = pool.NewDictionary();
  catalog->SetValue("Type", pool.NewName("Catalog"));
  catalog->SetValue("Pages", pool.NewReference(pagesNum, 0));
  TPDFIndRef* root = AddObjectRef(catalog);
  TPDFIndRef* info = AddObjectRef(pool.NewDictionary());

  Trailer_->SetValue("Root", root);
  Trailer_->SetValue("Info", info);
  const std::string digest = MD5Digest(DateTimeNumberText(DayClock ? DayClock() : DateTimeNumberNow()));
  Trailer_->SetValue("ID", pool.NewArrayOf({pool.NewString(digest, true), pool.NewString(digest, true)}));
  RebuildPageTree();
}
