// Page copying between the documents of the list, merging documents, and captured pages.
#include "TTessoran.h"
#include "TTessoran_FieldAccess.h"
#include "uPDFDocument.h"
#include "uPDFField.h"
#include "uPDFNames.h"
#include "uPDFPageCapture.h"
#include "uPDFPageCopy.h"
#include "uPDFPageList.h"
#include "uPDFPageTreeUtil.h"

using namespace tessoran;

namespace {

// The position in this array is SetFormFieldIcon's `which`: 0 is the normal icon, 1 the rollover
// icon and 2 the down icon.
constexpr std::string_view kIconKeys[] = {pdfkey::kMKIcon, pdfkey::kMKRolloverIcon, pdfkey::kMKDownIcon};
// Icon placements of /MK /TP.
constexpr int32_t kCaptionOnlyPlacement = 0;
constexpr int32_t kIconOnlyPlacement = 1;

}  // namespace

// It removes the first kid of the pages root, but only when that kid is a reference to a leaf Page
// (not a Pages node) and the root has at least two kids and a count of at least two. This way the
// root never ends up empty.
void TTessoran::DropStarterPage(TPDFDocument& doc) {
  TPDFDictionary* root = doc.GetPagesRoot();
  TPDFArray* kids = root ? root->GetArray(pdfkey::kKids) : nullptr;
  if (!kids || kids->Count() < 2 || pagetree::NodeCount(root) < 2) return;
  TPDFObject* first = kids->ItemAt(0);
  // Only an indirect reference is removed, because the object is afterwards deleted by its number
  // and generation.
  if (!first || first->Kind() != TPDFKind::IndRef) return;
  const auto* ref = static_cast<TPDFIndRef*>(first);
  const int32_t num = ref->RefNum, gen = ref->RefGen;
  TPDFObject* page = ResolveObject(first);
  if (!page || page->AsDictionary() == nullptr || page->AsDictionary()->GetType() != pdfkey::kPage) return;
  kids->Delete(0);
  // The root's page count drops by exactly the one leaf removed.
  pagetree::SetNodeCount(root, pagetree::NodeCount(root) - 1);
  TPDFPageTree& tree = doc.PageTree();
  // The cache is cleared before page 1 is selected, so page numbers are worked out again without
  // the removed kid.
  tree.ClearCache();
  tree.SelectPage(1);
  // The object is removed last, once nothing in the tree refers to it.
  doc.RemoveObject(num, gen);
}

int32_t TTessoran::ExtractPages(int32_t first, int32_t count) {
  const int32_t pages = PageCount();
  // First must be an existing page; count only needs to be at least 1, because the end is clamped.
  if (count < 1 || first < 1 || first > pages) return 0;
  // The sum is done in int64 so first + count cannot overflow, then clamped to the page count. For
  // example, first 3, count 10 and 5 pages give "3-5".
  const int64_t last = std::min<int64_t>(int64_t{first} + count - 1, pages);
  return ExtractPageRanges(std::to_string(first) + "-" + std::to_string(last));
}

int32_t TTessoran::ExtractPageRanges(const std::string& pageList) {
  // The failure text is cleared first, so any text afterwards comes from this call.
  FailureText_.clear();
  return Guarded(0, [&] {
    TPDFDocument& source = Doc();
    std::unique_ptr<TPDFDocument> extract = MakeNewDocument();
    if (!extract) return 0;
    TPDFPageCopy copy(*extract, source);
    if (!copy.Copy(ParsePageList(pageList, source.PageTree().Count()))) {
      FailureText_ = copy.Error();
      return 0;
    }
    DropStarterPage(*extract);
    // Written and read again, as a file of its own would be.
    const TBytes bytes = extract->SaveToString();
    if (bytes.empty()) {
      FailureText_ = extract->FailureReason();
      return 0;
    }
    return LoadFromString(bytes);
  });
}

int32_t TTessoran::CopyPageRanges(int32_t handle, const std::string& pageList) {
  TDocumentEntry* other = FindEntry(handle);
  // A document cannot be the source of a copy into itself.
  if (!other || handle == Selected_) return 0;
  FailureText_.clear();
  return Changing(0, [&] {
    TPDFDocument& source = *other->Document;
    TPDFPageCopy copy(Doc(), source);
    if (!copy.Copy(ParsePageList(pageList, source.PageTree().Count()))) {
      FailureText_ = copy.Error();
      return 0;
    }
    return 1;
  });
}

int32_t TTessoran::MergeDocument(int32_t handle) {
  LastError_ = kErrorNone;
  FailureText_.clear();
  TDocumentEntry* other = FindEntry(handle);
  if (!other || handle == Selected_) return 0;
  const int32_t merged = Changing(0, [&] {
    TPDFDocument& target = Doc();
    TPDFPageCopy copy(target, *other->Document);
    // SourceIsDiscarded is set because the source document is removed once the merge succeeds.
    copy.SourceIsDiscarded = true;
    if (!copy.CopyAll()) {
      FailureText_ = copy.Error();
      return 0;
    }
    target.SetInfoString(pdfkey::kProducer, ProducerText());
    // The form is reloaded because the merged pages can bring fields from the source.
    target.ReloadForm();
    return 1;
  });
  // The source is removed only after a successful merge, outside the Changing call.
  if (merged) RemoveDocument(handle);
  return merged;
}

// ---- captured pages ----

TPDFCapturedPage* TTessoran::FindCaptured(int32_t handle) {
  // Handle 0 is never issued, so it always finds nothing.
  if (handle == 0) return nullptr;
  for (auto& [h, page] : Entry().Captured)
    if (h == handle) return page.get();
  return nullptr;
}

int32_t TTessoran::CapturePage(int32_t page) { return CapturePageEx(page, kCaptureMediaBox); }

int32_t TTessoran::CapturePageEx(int32_t page, int32_t boxMode) {
  FailureText_.clear();
  return Changing(0, [&] {
    TPDFDocument& doc = Doc();
    TPDFPageTree& tree = doc.PageTree();
    const int32_t count = tree.Count();
    // It needs at least two pages, because the captured page is hidden afterwards and HidePage
    // refuses to remove the last page.
    if (count < 2 || page < 1 || page > count) return 0;
    // The page is selected first because CaptureCurrentPage works on the current page.
    if (!SelectPage(page)) return 0;
    auto captured = std::make_shared<TPDFCapturedPage>();
    std::string why;
    if (!CaptureCurrentPage(doc, boxMode, *captured, &why)) {
      FailureText_ = why;
      return 0;
    }
    // Once captured, the page is removed from the document; its content lives on in the captured
    // form.
    HidePage();
    // Handles count up and are never 0; one still in use is not given again.
    while (NextCapturedHandle_ < 1 || FindCaptured(NextCapturedHandle_))
      NextCapturedHandle_ = NextCapturedHandle_ >= INT32_MAX || NextCapturedHandle_ < 1 ? 1 : NextCapturedHandle_ + 1;
    const int32_t handle = NextCapturedHandle_++;
    Entry().Captured.emplace_back(handle, std::move(captured));
    return handle;
  });
}

// The captured page's form XObject under its resource name in the current page's resources:
// set when missing, replaced when it names another object, else left as it is.
static void EnterCapturedResource(TPDFDocument& doc, const TPDFCapturedPage& captured) {
  TPDFPageTree& tree = doc.PageTree();
  TPDFDictionary* resources = tree.OwnResources();
  if (!resources) return;
  TPDFStructure& pool = doc.Parser();
  TPDFDictionary* xobjects = resources->GetDictionary(pdfkey::kXObject);
  if (!xobjects) {
    xobjects = pool.NewDictionary();
    resources->SetValue(pdfkey::kXObject, xobjects);
  }
  TPDFObject* entry = xobjects->GetValue(captured.ResourceName, false);
  const bool otherObject = entry && entry->Kind() == TPDFKind::IndRef &&
                           (static_cast<TPDFIndRef*>(entry)->RefNum != captured.ObjNum ||
                            static_cast<TPDFIndRef*>(entry)->RefGen != captured.GenNum);
  // An entry that is a direct object rather than a reference is left as it is.
  if (!entry || otherObject)
    xobjects->SetValue(captured.ResourceName, pool.NewReference(captured.ObjNum, captured.GenNum));
}

int32_t TTessoran::DrawCapturedPage(int32_t captured, double left, double top, double width, double height) {
  return Changing(0, [&] {
    TPDFCapturedPage* page = FindCaptured(captured);
    TPDFPageTree& tree = Doc().PageTree();
    if (!page || !tree.CurrentPageDictionary()) return 0;
    // The resource is entered before drawing, so the resource name used in the content can be
    // found in the page's resources.
    EnterCapturedResource(Doc(), *page);
    // Position and size are converted from user units to points before drawing.
    return tree.Painter().DrawCapturedPage(*page, FromUnitsX(left), FromUnitsY(top), FromUnits(width),
                                           FromUnits(height))
               ? 1
               : 0;
  });
}

int32_t TTessoran::DrawRotatedCapturedPage(int32_t captured, double left, double top, double width, double height,
                                           double angle) {
  return Changing(0, [&] {
    TPDFCapturedPage* page = FindCaptured(captured);
    TPDFPageTree& tree = Doc().PageTree();
    if (!page || !tree.CurrentPageDictionary()) return 0;
    EnterCapturedResource(Doc(), *page);
    return tree.Painter().DrawRotatedCapturedPage(*page, FromUnitsX(left), FromUnitsY(top), FromUnits(width),
                                                  FromUnits(height), angle)
               ? 1
               : 0;
  });
}

int32_t TTessoran::SetCapturedPageOptional(int32_t captured, int32_t groupHandle) {
  return Changing(0, [&] {
    TPDFCapturedPage* page = FindCaptured(captured);
    int32_t num = 0, gen = 0;
    if (!page || !GroupReference(groupHandle, num, gen)) return 0;
    TPDFIndObj* slot = Doc().FindObject(page->ObjNum, page->GenNum);
    TPDFObject* value = slot ? slot->GetValue() : nullptr;
    TPDFStream* form = value ? value->AsStream() : nullptr;
    if (!form) return 0;
    // The /OC entry goes on the form stream's own dictionary, pointing to the group that
    // GroupReference resolved.
    form->Dict->SetValue(pdfkey::kOC, Doc().Parser().NewReference(num, gen));
    return 1;
  });
}

int32_t TTessoran::SetFormFieldIcon(int32_t index, int32_t which, int32_t captured) {
  // Which must index kIconKeys: 0, 1 or 2.
  if (which < 0 || which >= static_cast<int32_t>(std::size(kIconKeys))) return 0;
  // The captured page is found before ChangeField, so an unknown handle returns 0 without touching
  // the field.
  TPDFCapturedPage* page = Guarded(static_cast<TPDFCapturedPage*>(nullptr), [&] { return FindCaptured(captured); });
  if (!page) return 0;
  return ChangeField(index, true, 0, [&](TPDFField& f) {
    // A button that shows its caption alone would not show the icon: it shows the icon alone.
    const TPDFDictionary* mk = f.Dict->GetDictionary(pdfkey::kMK);
    // Only the normal icon changes the placement: when /MK is missing or its text position is
    // caption-only, it becomes icon-only.
    if (which == 0 && (!mk || mk->GetInteger(pdfkey::kMKTextPosition, 0) == kCaptionOnlyPlacement))
      f.SetMKEntry(pdfkey::kMKTextPosition, Doc().Parser().NewNumber(kIconOnlyPlacement));
    f.SetIcon(kIconKeys[which], page->ObjNum, page->GenNum);
    return 1;
  });
}
