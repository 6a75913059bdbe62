// Page labels, the outline tree and destinations of the selected document.
#include <cmath>

#include "TTessoran.h"
#include "uPDFDocument.h"
#include "uPDFDocumentActions.h"
#include "uPDFNames.h"
#include "uPDFOutlines.h"
#include "uPDFPageAnnots.h"
#include "uPDFPageLabels.h"
#include "uPDFUnicodeText.h"

using namespace tessoran;

namespace {

// The zoom range of SetOutlineDestinationZoom, in percent; -1 and -2 select the fit types.
constexpr int32_t kZoomFitPage = -1;
// Besides selecting fit-width, -2 is the lowest zoom that SetOutlineDestinationZoom accepts.
constexpr int32_t kZoomFitWidth = -2;
// This is the highest zoom in percent; it is stored divided by 100, so 1600 becomes 16 in the
// destination.
constexpr int32_t kMaxZoom = 1600;

// Destination value kinds (GetDestValue) and types (DestinationType).
enum TDestKind { kDestLeft = 1, kDestTop, kDestBottom, kDestRight, kDestZoom };
// GetDestValue compares the result of DestinationType against these values, so their numbering
// must match what DestinationType returns.
enum TDestType { kXYZ = 1, kFit, kFitH, kFitV, kFitR, kFitB, kFitBH, kFitBV };

// An item follows its action, not a destination of its own.
void GiveAction(TPDFDictionary* item, TPDFObject* action) {
  // The destination is removed so the item carries only the /A action.
  item->RemoveKey(pdfkey::kDest);
  item->SetValue(pdfkey::kA, action);
}

}  // namespace

// ---- page labels ----

int32_t TTessoran::AddPageLabels(int32_t firstPage, int32_t style, const std::string& prefix, int32_t firstNumber) {
  // Style is checked against 0..5 before it is cast to TPDFLabelStyle; firstPage is 1-based.
  if (style < 0 || style > 5 || firstPage < 1) return 0;
  return Changing(0, [&] {
    const std::optional<std::string> bytes = TextToPDF(prefix, Coding());
    // If the prefix cannot be converted with the current coding, no labels are added and 0 is
    // returned.
    if (!bytes) return 0;
    tessoran::AddPageLabels(Doc(), firstPage, static_cast<TPDFLabelStyle>(style), *bytes, firstNumber);
    return 1;
  });
}

std::string TTessoran::GetPageLabel(int32_t page) {
  return Guarded(std::string(), [&] {
    const TPDFPageLabel label = PageLabel(Doc(), page);
    // The label is the decoded prefix followed by the number text, as PageLabel gives it.
    return TextFromPDF(label.Prefix, Coding()) + label.Number;
  });
}

int32_t TTessoran::ClearPageLabels() {
  return Changing(0, [&] {
    tessoran::ClearPageLabels(Doc());
    return 1;
  });
}

// ---- outline handles ----

int32_t TTessoran::OutlineHandle(int32_t num, int32_t gen) {
  // Handles are 1-based positions in e.Outlines, and OutlineHandles keeps them stable: the first
  // new pair gets 1, the next 2, and asking again for the first still gives 1. A zero or negative
  // object number maps to 0, which the walkers pass on unchanged.
  if (num <= 0) return 0;
  TDocumentEntry& e = Entry();
  // The candidate handle is size()+1, computed before emplace_back, so it equals the new pair's
  // index plus one.
  auto [it, added] = e.OutlineHandles.try_emplace({num, gen}, static_cast<int32_t>(e.Outlines.size()) + 1);
  if (added) e.Outlines.emplace_back(num, gen);
  return it->second;
}

bool TTessoran::OutlineItem(int32_t handle, int32_t& num, int32_t& gen) {
  TDocumentEntry& e = Entry();
  // Out-of-range handles fail. An in-range handle whose item has left the tree still fills num and
  // gen, but returns false.
  if (handle < 1 || static_cast<size_t>(handle) > e.Outlines.size()) return false;
  std::tie(num, gen) = e.Outlines[static_cast<size_t>(handle - 1)];
  // It is true only when the item can still be found in the outline tree.
  return TPDFOutlines(Doc()).Item({num, gen}) != nullptr;
}

template <class F>
int32_t TTessoran::EditOutline(int32_t handle, F&& body) {
  return Changing(0, [&]() -> int32_t {
    int32_t num = 0, gen = 0;
    if (!OutlineItem(handle, num, gen)) return 0;
    TPDFOutlines outlines(Doc());
    return body(outlines, TPDFObjectId{num, gen}, outlines.Item({num, gen})) ? 1 : 0;
  });
}

// [page fit numbers...] with the page as a reference; none when the page does not exist.
TPDFObject* TTessoran::NewDestination(int32_t page, const std::vector<double>& numbers, std::string_view fit) {
  TPDFDictionary* pageDict = Doc().PageTree().FindPage(page);
  // The destination refers to the page by object number, so a direct page dictionary cannot be
  // referenced and gives none.
  if (!pageDict || !pageDict->IsIndirect) return nullptr;
  TPDFStructure& pool = Doc().Parser();
  TPDFArray* dest = pool.NewArray();
  // The array is laid out as [page-reference fit-name numbers...]. For example, NewOutline builds
  // the reference, the XYZ name, then 0, top and 0.
  dest->Add(pool.NewReference(pageDict->ObjNum, pageDict->GenNum));
  dest->Add(pool.NewName(fit));
  for (double n : numbers) dest->Add(pool.NewNumber(n));
  return dest;
}

// ---- outline tree ----

int32_t TTessoran::NewOutline(int32_t parent, const std::string& title, int32_t page, double position) {
  return Changing(0, [&]() -> int32_t {
    int32_t num = 0, gen = 0;
    // Parent 0 means the top level; num and gen then stay 0 for Add.
    if (parent != 0 && !OutlineItem(parent, num, gen)) return 0;
    const std::optional<std::string> bytes = TextToPDF(title, Coding());
    if (!bytes) return 0;
    // The position goes through FromUnitsY, with left and zoom both 0. A missing page gives a null
    // destination, which is handed to Add as it is.
    TPDFObject* dest = NewDestination(page, {0, FromUnitsY(position), 0}, pdfkey::kDestXYZ);
    const TPDFObjectId id = TPDFOutlines(Doc()).Add({num, gen}, *bytes, dest);
    return OutlineHandle(id.Num, id.Gen);
  });
}

int32_t TTessoran::NewStaticOutline(int32_t parent, const std::string& title) {
  return Changing(0, [&]() -> int32_t {
    int32_t num = 0, gen = 0;
    if (parent != 0 && !OutlineItem(parent, num, gen)) return 0;
    const std::optional<std::string> bytes = TextToPDF(title, Coding());
    if (!bytes) return 0;
    // A static outline is added with no destination at all.
    const TPDFObjectId id = TPDFOutlines(Doc()).Add({num, gen}, *bytes, nullptr);
    return OutlineHandle(id.Num, id.Gen);
  });
}

int32_t TTessoran::OutlineCount() {
  return Guarded(0, [&] { return static_cast<int32_t>(TPDFOutlines(Doc()).Walk().size()); });
}

int32_t TTessoran::OutlineID(int32_t index) {
  return Guarded(0, [&]() -> int32_t {
    // Index is 1-based over the items in the order Walk returns them.
    if (index < 1) return 0;
    const auto items = TPDFOutlines(Doc()).Walk();
    if (static_cast<size_t>(index) > items.size()) return 0;
    const TPDFObjectId id = items[static_cast<size_t>(index - 1)].Id;
    return OutlineHandle(id.Num, id.Gen);
  });
}

std::string TTessoran::OutlineTitle(int32_t handle) {
  return Guarded(std::string(), [&] {
    int32_t num = 0, gen = 0;
    if (!OutlineItem(handle, num, gen)) return std::string();
    TPDFDictionary* item = TPDFOutlines(Doc()).Item({num, gen});
    TPDFObject* title = item->GetValue(pdfkey::kOutlineTitle, true);
    // A title that is missing or not a string reads as empty.
    if (!title || !title->Is(TPDFKind::String)) return std::string();
    return TextFromPDF(static_cast<TPDFString*>(title)->Value, Coding());
  });
}

int32_t TTessoran::SetOutlineTitle(int32_t handle, const std::string& title) {
  // The title is converted before EditOutline, so a failed conversion returns 0 without touching
  // the item.
  const std::optional<std::string> bytes = Guarded(std::optional<std::string>(), [&] { return TextToPDF(title, Coding()); });
  if (!bytes) return 0;
  return EditOutline(handle, [&](TPDFOutlines&, TPDFObjectId, TPDFDictionary* item) {
    item->SetValue(pdfkey::kOutlineTitle, Doc().Parser().NewString(*bytes));
    return true;
  });
}

int32_t TTessoran::SetOutlineColor(int32_t handle, double red, double green, double blue) {
  return EditOutline(handle, [&](TPDFOutlines&, TPDFObjectId, TPDFDictionary* item) {
    item->SetValue(pdfkey::kOutlineColor, Doc().Parser().NewRealArray({red, green, blue}));
    return true;
  });
}

int32_t TTessoran::SetOutlineStyle(int32_t handle, int32_t italic, int32_t bold) {
  return EditOutline(handle, [&](TPDFOutlines&, TPDFObjectId, TPDFDictionary* item) {
    // Flags are italic = 1 and bold = 2, and only an argument of exactly 1 counts. For example,
    // italic 1 with bold 1 gives 3, while bold 5 adds nothing.
    item->SetValue(pdfkey::kOutlineFlags, Doc().Parser().NewNumber((italic == 1 ? 1 : 0) + (bold == 1 ? 2 : 0)));
    return true;
  });
}

int32_t TTessoran::SetOutlineDestination(int32_t handle, int32_t page, double position) {
  // Zoom 0 takes the XYZ branch, so the stored zoom is 0 / 100 = 0.
  return SetOutlineDestinationZoom(handle, page, position, 0);
}

int32_t TTessoran::SetOutlineDestinationZoom(int32_t handle, int32_t page, double position, int32_t zoom) {
  // Accepted zooms run from -2 to 1600. -1 gives Fit, -2 gives FitH at the top position, and any
  // other value gives XYZ with zoom/100, so 150 becomes 1.5.
  if (zoom < kZoomFitWidth || zoom > kMaxZoom) return 0;
  return EditOutline(handle, [&](TPDFOutlines&, TPDFObjectId, TPDFDictionary* item) {
    const double top = FromUnitsY(position);
    TPDFObject* dest = zoom == kZoomFitPage    ? NewDestination(page, {}, pdfkey::kDestFit)
                       : zoom == kZoomFitWidth ? NewDestination(page, {top}, pdfkey::kDestFitH)
                                               : NewDestination(page, {0, top, zoom / 100.0}, pdfkey::kDestXYZ);
    // If the page does not exist, body returns false and the item is left unchanged.
    if (!dest) return false;
    item->SetValue(pdfkey::kDest, dest);
    // /Dest and /A are kept exclusive: after the destination is set, any action is dropped, just
    // as GiveAction drops /Dest.
    item->RemoveKey(pdfkey::kA);
    return true;
  });
}

int32_t TTessoran::SetOutlineJavaScript(int32_t handle, const std::string& script) {
  const std::optional<std::string> bytes = Guarded(std::optional<std::string>(), [&] { return TextToPDF(script, Coding()); });
  if (!bytes) return 0;
  return EditOutline(handle, [&](TPDFOutlines&, TPDFObjectId, TPDFDictionary* item) {
    TPDFDocument& doc = Doc();
    TPDFStructure& pool = doc.Parser();
    TPDFDictionary* action = NewAction(pool, pdfkey::kActionJavaScript);
    // JavaScriptMode 0 puts the script inline as a string. Any other mode puts it in an indirect
    // stream, and mode 2 passes true to SetData, as CompressContents does when it compresses.
    if (doc.JavaScriptMode == 0) {
      action->SetValue(pdfkey::kJS, pool.NewString(*bytes));
    } else {
      TPDFStream* stream = pool.NewStream({});
      stream->SetData(*bytes, doc.JavaScriptMode == 2);
      action->SetValue(pdfkey::kJS, doc.AddObjectRef(stream));
    }
    // The action is stored as an indirect object and referenced from the item.
    GiveAction(item, doc.AddObjectRef(action));
    return true;
  });
}

int32_t TTessoran::SetOutlineWebLink(int32_t handle, const std::string& link) {
  return EditOutline(handle, [&](TPDFOutlines&, TPDFObjectId, TPDFDictionary* item) {
    TPDFStructure& pool = Doc().Parser();
    TPDFDictionary* action = NewAction(pool, pdfkey::kActionURI);
    // The link is stored as given, without the TextToPDF conversion used for titles and scripts,
    // and the action is placed directly in the item.
    action->SetValue(pdfkey::kURI, pool.NewString(link));
    GiveAction(item, action);
    return true;
  });
}

int32_t TTessoran::SetOutlineOpenFile(int32_t handle, const std::string& fileName) {
  return EditOutline(handle, [&](TPDFOutlines&, TPDFObjectId, TPDFDictionary* item) {
    TPDFDocument& doc = Doc();
    TPDFStructure& pool = doc.Parser();
    TPDFDictionary* action = NewAction(pool, pdfkey::kActionLaunch);
    action->SetValue(pdfkey::kLaunchFile, pool.NewString(PDFFileName(fileName)));
    GiveAction(item, doc.AddObjectRef(action));
    return true;
  });
}

int32_t TTessoran::RemoveOutline(int32_t handle) {
  // The result of Remove becomes 1 or 0.
  return EditOutline(handle, [](TPDFOutlines& o, TPDFObjectId id, TPDFDictionary*) { return o.Remove(id); });
}

int32_t TTessoran::OpenOutline(int32_t handle) {
  return EditOutline(handle, [](TPDFOutlines& o, TPDFObjectId id, TPDFDictionary*) { return o.SetOpen(id, true); });
}

int32_t TTessoran::CloseOutline(int32_t handle) {
  return EditOutline(handle, [](TPDFOutlines& o, TPDFObjectId id, TPDFDictionary*) { return o.SetOpen(id, false); });
}

int32_t TTessoran::MoveOutlineAfter(int32_t handle, int32_t target) {
  return EditOutline(handle, [&](TPDFOutlines& o, TPDFObjectId id, TPDFDictionary*) {
    int32_t num = 0, gen = 0;
    // Both handles must resolve; the last argument true places the item after the target, while
    // MoveOutlineBefore passes false.
    return OutlineItem(target, num, gen) && o.Move(id, {num, gen}, true);
  });
}

int32_t TTessoran::MoveOutlineBefore(int32_t handle, int32_t target) {
  return EditOutline(handle, [&](TPDFOutlines& o, TPDFObjectId id, TPDFDictionary*) {
    int32_t num = 0, gen = 0;
    return OutlineItem(target, num, gen) && o.Move(id, {num, gen}, false);
  });
}

// ---- walking ----

int32_t TTessoran::GetFirstOutline() {
  return Guarded(0, [&] {
    TPDFOutlines outlines(Doc());
    // The first link of the root is the first top-level item; an empty tree yields handle 0
    // through OutlineHandle.
    const TPDFObjectId first = outlines.Link(outlines.Root(false), pdfkey::kOutlineFirst);
    return OutlineHandle(first.Num, first.Gen);
  });
}

// LinkedOutline follows one link key from an item. It returns 0 for an invalid handle or when the
// link leads to object number 0 or less.
int32_t TTessoran::LinkedOutline(int32_t handle, std::string_view key) {
  return Guarded(0, [&] {
    int32_t num = 0, gen = 0;
    if (!OutlineItem(handle, num, gen)) return 0;
    const TPDFObjectId linked = TPDFOutlines(Doc()).Link({num, gen}, key);
    return OutlineHandle(linked.Num, linked.Gen);
  });
}

int32_t TTessoran::GetFirstChildOutline(int32_t handle) { return LinkedOutline(handle, pdfkey::kOutlineFirst); }
int32_t TTessoran::GetNextOutline(int32_t handle) { return LinkedOutline(handle, pdfkey::kOutlineNext); }
int32_t TTessoran::GetPrevOutline(int32_t handle) { return LinkedOutline(handle, pdfkey::kOutlinePrev); }
int32_t TTessoran::GetParentOutline(int32_t handle) { return LinkedOutline(handle, pdfkey::kParent); }

int32_t TTessoran::OutlineOpen(int32_t handle) {
  return Guarded(0, [&] {
    int32_t num = 0, gen = 0;
    if (!OutlineItem(handle, num, gen)) return 0;
    // A negative /Count marks a closed item; a missing /Count reads as 0 and so counts as open.
    return TPDFOutlines(Doc()).Item({num, gen})->GetNumber(pdfkey::kCount, 0) < 0 ? 0 : 1;
  });
}

// ---- destinations ----

int32_t TTessoran::GetOutlineDest(int32_t handle) {
  return Guarded(0, [&] {
    int32_t num = 0, gen = 0;
    if (!OutlineItem(handle, num, gen)) return 0;
    // A destination handle is issued only when the item resolves to a destination.
    if (!ResolveDestination(Doc(), TPDFOutlines(Doc()).Item({num, gen}))) return 0;
    TDocumentEntry& e = Entry();
    // Each call appends a new entry, even for the same item, so the handle is kDestHandleBase plus
    // the new size; the first one is kDestHandleBase + 1.
    e.Dests.emplace_back(num, gen);
    return kDestHandleBase + static_cast<int32_t>(e.Dests.size());
  });
}

int32_t TTessoran::GetOutlinePage(int32_t handle) {
  return Guarded(0, [&] {
    int32_t num = 0, gen = 0;
    if (!OutlineItem(handle, num, gen)) return 0;
    return DestinationPage(Doc(), ResolveDestination(Doc(), TPDFOutlines(Doc()).Item({num, gen})));
  });
}

TPDFArray* TTessoran::Destination(int32_t destHandle) {
  TDocumentEntry& e = Entry();
  // This undoes the numbering of GetOutlineDest: handle kDestHandleBase + 1 maps to index 0. The
  // int64 arithmetic keeps the subtraction from overflowing.
  const int64_t i = static_cast<int64_t>(destHandle) - kDestHandleBase - 1;
  if (i < 0 || i >= static_cast<int64_t>(e.Dests.size())) return nullptr;
  const auto [num, gen] = e.Dests[static_cast<size_t>(i)];
  // No object has a negative number: the mark of the open action's destination.
  if (num < 0) return OpenActionDestination(Doc());
  // The destination is resolved again on every call, so it follows later edits to the item.
  return ResolveDestination(Doc(), TPDFOutlines(Doc()).Item({num, gen}));
}

int32_t TTessoran::GetDestPage(int32_t destHandle) {
  return Guarded(0, [&] { return DestinationPage(Doc(), Destination(destHandle)); });
}

int32_t TTessoran::GetDestType(int32_t destHandle) {
  return Guarded(0, [&] { return DestinationType(Destination(destHandle)); });
}

double TTessoran::GetDestValue(int32_t destHandle, int32_t kind) {
  return Guarded(0.0, [&] {
    TPDFArray* dest = Destination(destHandle);
    const int32_t type = DestinationType(dest);
    // With no destination type, every kind reads 0.
    if (!type) return 0.0;
    // Which element holds the value for each kind, by type; 0 for none.
    int element = 0;
    // Index 0 holds the page and index 1 the fit name. For [page /FitR left bottom right top],
    // left is 2, bottom 3, right 4 and top 5; for [page /XYZ left top zoom], left is 2, top 3 and
    // zoom 4.
    switch (kind) {
      case kDestLeft: element = (type == kXYZ || type == kFitV || type == kFitR || type == kFitBV) ? 2 : 0; break;
      case kDestTop: element = (type == kFitH || type == kFitBH) ? 2 : type == kXYZ ? 3 : type == kFitR ? 5 : 0; break;
      case kDestBottom: element = type == kFitR ? 3 : 0; break;
      case kDestRight: element = type == kFitR ? 4 : 0; break;
      case kDestZoom: element = type == kXYZ ? 4 : 0; break;
      default: return 0.0;
    }
    TPDFObject* item = element ? dest->ItemResolved(element) : nullptr;
    // A non-numeric element, such as null, reads as 0.
    const double v = item && item->Is(TPDFKind::Numeric) ? static_cast<TPDFNumeric*>(item)->Value : 0.0;
    switch (kind) {
      case kDestLeft:
      case kDestRight: return ToUnitsX(v);
      case kDestTop:
      case kDestBottom: return ToUnitsY(v);
      // Zoom is returned in percent, so 1.5 becomes 150.
      default: return v * 100;
    }
  });
}
