// Annotations added to the current page.
#include "uPDFPageAnnots.h"

#include <algorithm>

#include "uPDFAnnots.h"
#include "uPDFDocument.h"
#include "uPDFNames.h"
#include "uPDFPageTree.h"

using namespace tessoran;

namespace {

// Returns /Annots as it is when the page holds the array directly. An indirect array, which other
// pages may share, is replaced on the page by a new direct array of its items, each copied by
// reparsing its text. Any other value, or no value, is replaced by a new empty array.
TPDFArray* OwnAnnots(TPDFDocument& doc, TPDFDictionary* page) {
  TPDFStructure& pool = doc.Parser();
  TPDFObject* raw = page->GetValue(pdfkey::kAnnots, false);
  TPDFObject* resolved = ResolveObject(raw);
  TPDFArray* annots = resolved ? resolved->AsArray() : nullptr;
  if (annots && raw == resolved) return annots;
  // Pages may share one indirect array; what is added to this page must not show on others.
  TPDFArray* own = pool.NewArray();
  if (annots)
    for (TPDFObject* item : annots->Items()) own->Add(pool.Parse(item->ToText()));
  page->SetValue(pdfkey::kAnnots, own);
  return own;
}

}  // namespace

bool tessoran::CheckPageAnnots(TPDFDocument& doc) {
  TPDFPageTree& tree = doc.PageTree();
  TPDFDictionary* page = tree.CurrentPageDictionary();
  if (!page) return false;
  TPDFArray* annots = OwnAnnots(doc, page);
  TPDFIndRef* pageRef = tree.CurrentPageRef();
  // Each dictionary item gets /P pointing at the current page when it lacks one. The item is then
  // replaced in place by a reference to it as an indirect object, and items that are not
  // dictionaries stay as they are.
  for (int i = 0; i < annots->Count(); ++i) {
    TPDFDictionary* dict = annots->ItemAt(i)->AsDictionary();
    if (!dict) continue;
    // /P gets its own reference, parsed from the page reference's text, rather than the tree's
    // object.
    if (pageRef && !dict->Contains(pdfkey::kP)) dict->SetValue(pdfkey::kP, doc.Parser().Parse(pageRef->ToText()));
    annots->SetItem(i, doc.AddObjectRef(dict));
  }
  // The tree's annotation list is pointed at the page's own array and marked changed, so later
  // writes see this array.
  tree.Annots().SetArray(annots);
  tree.NoteAnnotsChanged();
  return true;
}

TPDFDictionary* tessoran::AddPageAnnotation(TPDFDocument& doc, std::string_view subtype, const TAnnotRect& r) {
  TPDFPageTree& tree = doc.PageTree();
  TPDFDictionary* page = tree.CurrentPageDictionary();
  if (!page) return nullptr;
  TPDFStructure& pool = doc.Parser();
  TPDFDictionary* annot = pool.NewDictionary();
  annot->SetValue(pdfkey::kType, pool.NewName(pdfkey::kAnnot));
  annot->SetValue(pdfkey::kSubtype, pool.NewName(subtype));
  TPDFArray* rect = pool.NewArray();
  // Rect is stored as lower-left then upper-right corner: corners (100, 50) and (20, 80) give [20
  // 50 100 80].
  for (double v : {std::min(r.X1, r.X2), std::min(r.Y1, r.Y2), std::max(r.X1, r.X2), std::max(r.Y1, r.Y2)})
    rect->Add(pool.NewNumber(v));
  annot->SetValue(pdfkey::kRect, rect);
  if (TPDFIndRef* pageRef = tree.CurrentPageRef()) annot->SetValue(pdfkey::kP, pageRef);
  // OwnAnnots runs before the add, so the annotation lands only in this page's own array.
  TPDFArray* annots = OwnAnnots(doc, page);
  annots->Add(doc.AddObjectRef(annot));
  tree.Annots().SetArray(annots);
  tree.NoteAnnotsChanged();
  return annot;
}

void tessoran::SetAnnotBorder(TPDFDictionary* annot, double width) {
  TPDFStructure& pool = *annot->Owner;
  TPDFArray* border = pool.NewArray();
  for (double v : {0.0, 0.0, width}) border->Add(pool.NewNumber(v));
  annot->SetValue(pdfkey::kBorder, border);
}

std::string tessoran::PDFFileName(const std::string& name) {
  if (name.find(':') == std::string::npos && name.find('\\') == std::string::npos) return name;
  std::string text;
  for (char c : name) {
    if (c == '/')
      text += "\\/";
    else if (c == '\\')
      text += '/';
    else
      text += c;
  }
  // A name with no colon and no backslash is returned unchanged. For "C:\docs\a.pdf", the loop
  // gives "C:/docs/a.pdf" and the drive step gives "/C//docs/a.pdf". The doubled slash is then cut
  // to "/C/docs/a.pdf".
  if (text.size() >= 2 && text[1] == ':') {
    text = "/" + text.substr(0, 1) + "/" + text.substr(2);
    if (text.size() >= 4 && text[2] == '/' && text[3] == '/') text.erase(2, 1);
  }
  return text;
}
