// The annotation list of the selected page.
#include <cmath>
#include <iterator>

#include "TTessoran.h"
#include "TTessoran_ReadFile.h"
#include "uPDFAnnots.h"
#include "uPDFDocument.h"
#include "uPDFDocumentActions.h"
#include "uPDFNames.h"
#include "uPDFPageAnnots.h"
#include "uPDFSvg.h"
#include "uPDFTextUtils.h"
#include "uPDFUnicodeText.h"

using namespace tessoran;

// Counts the entries of the selected page's annotation list, so the number refers to whichever
// page the document currently has selected.
int32_t TTessoran::AnnotationCount() {
  return Guarded(0, [&] { return Doc().PageTree().Annots().Count(); });
}

// The caller's index is 1-based and Load takes a 0-based position, so index 1 loads entry 0. Load
// must run before IntProp, because IntProp takes only the key and reads from the annotation just
// loaded.
int32_t TTessoran::GetAnnotIntProperty(int32_t index, int32_t key) {
  return Guarded(0, [&] {
    TPDFAnnots& annots = Doc().PageTree().Annots();
    annots.Load(index - 1);
    return annots.IntProp(key);
  });
}

// Works like GetAnnotIntProperty: it loads entry index - 1, then converts the text property to the
// caller's coding through Coding().
std::string TTessoran::GetAnnotStrProperty(int32_t index, int32_t key) {
  return Guarded(std::string(), [&] {
    TPDFAnnots& annots = Doc().PageTree().Annots();
    annots.Load(index - 1);
    return annots.TextProp(key, Coding());
  });
}

// Rectangle values cross in measurement units; the left edge is mirrored for the right-hand
// origin corners and the top edge for the top corners.
double TTessoran::GetAnnotDblProperty(int32_t index, int32_t key) {
  return Guarded(0.0, [&] {
    TPDFAnnots& annots = Doc().PageTree().Annots();
    annots.Load(index - 1);
    const double value = annots.RealProp(key);
    switch (key) {
      // The x and y edges go through the origin-aware conversions. A width or height is a length,
      // so it is only scaled, whichever corner is the origin.
      case kAnnotLeft: return ToUnitsX(value);
      case kAnnotTop: return ToUnitsY(value);
      case kAnnotWidth:
      case kAnnotHeight: return ToUnits(value);
      // Keys other than the four rectangle values are returned as stored, with no unit conversion.
      default: return value;
    }
  });
}

// ---- annotations added to the selected page ----

namespace {

// Side of the square note icon in page space. The icon rectangle and the popup's left edge are
// both placed from it.
constexpr double kNoteIconSize = 24;
// Stored as the /F entry of every link, note and stamp added here.
constexpr int32_t kPrintFlag = 4;

// Gives the 1-based position of annot in the page's annotation array by comparing resolved items
// from the last one to the first. It returns 0 when the array or annot is missing or annot is not
// in it. For example, in a three-item array where annot is item 2 (0-based), the result is 3.
int32_t NewestIndex(TPDFDocument& doc, const TPDFDictionary* annot) {
  TPDFArray* annots = doc.PageTree().Annots().Array();
  if (!annots || !annot) return 0;
  for (int i = annots->Count() - 1; i >= 0; --i)
    if (annots->ItemResolved(i) == annot) return i + 1;
  return 0;
}

}  // namespace

// Shared by all the link adders, which run it inside Changing. Only options 0 and 1 are accepted.
// The !(x > 0) tests also refuse NaN sizes. Every refusal returns nullptr before anything is
// added.
TPDFDictionary* TTessoran::NewLink(double left, double top, double width, double height, int32_t options) {
  if (options < 0 || options > 1 || !(width > 0) || !(height > 0)) return nullptr;
  // Both corners are converted separately, so which corner is lower in page space depends on the
  // origin setting.
  const TAnnotRect rect{FromUnitsX(left), FromUnitsY(top), FromUnitsX(left + width), FromUnitsY(top + height)};
  // Huge inputs can overflow to infinity during conversion. They are refused here, before the page
  // is touched.
  for (double v : {rect.X1, rect.Y1, rect.X2, rect.Y2})
    if (!std::isfinite(v)) return nullptr;
  TPDFDictionary* link = AddPageAnnotation(Doc(), pdfkey::kSubtypeLink, rect);
  if (!link) return nullptr;
  link->SetValue(pdfkey::kF, Doc().Parser().NewNumber(kPrintFlag));
  // Option 1 gives a border width of 1 and option 0 gives no border.
  SetAnnotBorder(link, options == 1 ? 1 : 0);
  return link;
}

int32_t TTessoran::CheckPageAnnots() {
  return Changing(0, [&] { return tessoran::CheckPageAnnots(Doc()) ? 1 : 0; });
}

int32_t TTessoran::AddLinkToPage(double left, double top, double width, double height, int32_t page, double position,
                                 int32_t options) {
  return Changing(0, [&]() -> int32_t {
    // A /XYZ destination is laid out as [page /XYZ left top zoom]. The 0 placeholders for left and
    // zoom are replaced with nulls right below, and only the converted top position is kept.
    TPDFObject* dest = NewDestination(page, {0, FromUnitsY(position), 0}, pdfkey::kDestXYZ);
    if (!dest) return 0;
    static_cast<TPDFArray*>(dest)->SetItem(2, Doc().Parser().NewNull());  // keep the left edge
    static_cast<TPDFArray*>(dest)->SetItem(4, Doc().Parser().NewNull());  // and the zoom
    TPDFDictionary* link = NewLink(left, top, width, height, options);
    if (!link) return 0;
    link->SetValue(pdfkey::kDest, dest);
    // Returns the new link's 1-based position in the page's annotation list, or 0 if it cannot be
    // found there.
    return NewestIndex(Doc(), link);
  });
}

int32_t TTessoran::AddLinkToWeb(double left, double top, double width, double height, const std::string& address,
                                int32_t options) {
  // An empty address is refused before Changing runs, so nothing is modified.
  if (address.empty()) return 0;
  return Changing(0, [&]() -> int32_t {
    TPDFDictionary* link = NewLink(left, top, width, height, options);
    if (!link) return 0;
    TPDFStructure& pool = Doc().Parser();
    TPDFDictionary* action = NewAction(pool, pdfkey::kActionURI);
    // The address is stored as given, without the TextToPDF conversion used for other texts.
    action->SetValue(pdfkey::kURI, pool.NewString(address));
    link->SetValue(pdfkey::kA, action);
    return NewestIndex(Doc(), link);
  });
}

int32_t TTessoran::AddLinkToFile(double left, double top, double width, double height, const std::string& fileName,
                                 int32_t page, double position, int32_t newWindow, int32_t options) {
  // These inputs are checked before Changing. NewLink then checks the rectangle.
  if (fileName.empty() || page < 1 || !std::isfinite(position)) return 0;
  return Changing(0, [&]() -> int32_t {
    TPDFDictionary* link = NewLink(left, top, width, height, options);
    if (!link) return 0;
    TPDFStructure& pool = Doc().Parser();
    TPDFDictionary* action = NewAction(pool, pdfkey::kActionGoToR);
    // PDFFileName turns the caller's name into the form stored in the action's file entry.
    action->SetValue(pdfkey::kLaunchFile, pool.NewString(PDFFileName(fileName)));
    // Pages of another file are named by their 0-based number; its page height is unknown here,
    // so the position counts from the top as the viewer's /XYZ top would need it.
    TPDFArray* dest = pool.NewArray();
    dest->Add(pool.NewNumber(page - 1));
    dest->Add(pool.NewName(pdfkey::kDestXYZ));
    dest->Add(pool.NewNull());
    dest->Add(pool.NewNumber(position));
    dest->Add(pool.NewNull());
    action->SetValue(pdfkey::kGoToDest, dest);
    // Any nonzero newWindow gives true.
    action->SetValue(pdfkey::kNewWindow, pool.NewBoolean(newWindow != 0));
    link->SetValue(pdfkey::kA, action);
    return NewestIndex(Doc(), link);
  });
}

int32_t TTessoran::AddLinkToJavaScript(double left, double top, double width, double height, const std::string& script,
                                       int32_t options) {
  return Changing(0, [&]() -> int32_t {
    // The script is converted before the link is created. An unconvertible or empty script returns
    // 0 without adding a link.
    const std::optional<std::string> bytes = TextToPDF(script, Coding());
    if (!bytes || bytes->empty()) return 0;
    TPDFDictionary* link = NewLink(left, top, width, height, options);
    if (!link) return 0;
    // The script action is added as a separate object, and the link holds a reference to it.
    link->SetValue(pdfkey::kA, Doc().AddObjectRef(NewScriptAction(Doc(), *bytes)));
    return NewestIndex(Doc(), link);
  });
}

int32_t TTessoran::AddNoteAnnotation(double left, double top, int32_t icon, double popupWidth, double popupHeight,
                                     const std::string& title, const std::string& contents, double red, double green,
                                     double blue, int32_t open) {
  // The number of named icons. The icon argument is a 0-based index into kTextIcons.
  constexpr int32_t kIcons = static_cast<int32_t>(std::size(pdfkey::kTextIcons));
  if (icon < 0 || icon >= kIcons || !(popupWidth > 0) || !(popupHeight > 0)) return 0;
  // Each colour part must lie in 0..1. NaN fails both comparisons and is refused.
  for (double part : {red, green, blue})
    if (!(part >= 0 && part <= 1)) return 0;
  return Changing(0, [&]() -> int32_t {
    // Both texts are converted before any annotation is added, so a conversion failure leaves the
    // page unchanged.
    const std::optional<std::string> titleBytes = TextToPDF(title, Coding());
    const std::optional<std::string> contentsBytes = TextToPDF(contents, Coding());
    if (!titleBytes || !contentsBytes) return 0;
    const double x = FromUnitsX(left), y = FromUnitsY(top);
    const double w = FromUnits(popupWidth), h = FromUnits(popupHeight);
    for (double v : {x, y, w, h})
      if (!std::isfinite(v)) return 0;
    TPDFDocument& doc = Doc();
    TPDFStructure& pool = doc.Parser();
    // The icon hangs down and right from (x, y). For example, x = 100 and y = 700 give [100 676
    // 124 700].
    TPDFDictionary* note = AddPageAnnotation(doc, pdfkey::kSubtypeText, {x, y - kNoteIconSize, x + kNoteIconSize, y});
    if (!note) return 0;
    note->SetValue(pdfkey::kF, pool.NewNumber(kPrintFlag));
    note->SetValue(pdfkey::kTextIcon, pool.NewName(pdfkey::kTextIcons[icon]));
    note->SetValue(pdfkey::kT, pool.NewString(*titleBytes));
    note->SetValue(pdfkey::kContents, pool.NewString(*contentsBytes));
    // A document-supplied date source takes precedence over the current time.
    note->SetValue(pdfkey::kLastModified, pool.NewString(doc.DateTextSource ? doc.DateTextSource() : PDFDateNow()));
    TPDFArray* color = pool.NewArray();
    for (double part : {red, green, blue}) color->Add(pool.NewNumber(part));
    note->SetValue(pdfkey::kAnnotColor, color);
    note->SetValue(pdfkey::kOpen, pool.NewBoolean(open != 0));
    // Taken before the popup is added, so the returned index is the note's and not the popup's.
    const int32_t index = NewestIndex(doc, note);
    // The popup sits right of the icon with the same top edge. For example, x = 100, y = 700, w =
    // 200 and h = 100 give [124 600 324 700].
    TPDFDictionary* popup =
        AddPageAnnotation(doc, pdfkey::kSubtypePopup, {x + kNoteIconSize, y - h, x + kNoteIconSize + w, y});
    // If the popup cannot be added, the note stays without one and its index is still returned.
    if (popup) {
      // Parent and /Popup point at each other by object and generation number.
      popup->SetValue(pdfkey::kParent, pool.NewReference(note->ObjNum, note->GenNum));
      popup->SetValue(pdfkey::kOpen, pool.NewBoolean(open != 0));
      note->SetValue(pdfkey::kPopup, pool.NewReference(popup->ObjNum, popup->GenNum));
    }
    return index;
  });
}

namespace {

// SVG files larger than this are not drawings of a stamp's size.
constexpr std::streamoff kMaxSvgFileBytes = std::streamoff{16} << 20;

}  // namespace

int32_t TTessoran::AddSVGAnnotationFromFile(double left, double top, double width, double height,
                                            const std::string& fileName) {
  return Changing(0, [&]() -> int32_t {
    // The size is validated after conversion, since converted sizes are what the rectangle and
    // bounding box use.
    const double x = FromUnitsX(left), y = FromUnitsY(top);
    const double w = FromUnits(width), h = FromUnits(height);
    for (double v : {x, y, w, h})
      if (!std::isfinite(v)) return 0;
    if (!(w > 0) || !(h > 0)) return 0;
    // Read and converted before the page changes: a refused file leaves nothing behind.
    std::string svg, content, error;
    // The file is capped at kMaxSvgFileBytes (16 << 20 = 16,777,216 bytes). The converter gets the
    // target size w by h, and its error text is not passed on.
    if (!ReadWholeSmallFile(fileName, kMaxSvgFileBytes, svg) || !SvgToContent(svg, w, h, content, error)) return 0;
    TPDFDocument& doc = Doc();
    TPDFStructure& pool = doc.Parser();
    // Like the note icon, the stamp extends down and right from (x, y).
    TPDFDictionary* stamp = AddPageAnnotation(doc, pdfkey::kSubtypeStamp, {x, y - h, x + w, y});
    if (!stamp) return 0;
    stamp->SetValue(pdfkey::kF, pool.NewNumber(kPrintFlag));
    stamp->SetValue(pdfkey::kLastModified, pool.NewString(doc.DateTextSource ? doc.DateTextSource() : PDFDateNow()));
    // The normal appearance is a form XObject. Its /BBox of 0 0 w h matches the stamp rectangle,
    // so the drawing fills the annotation.
    TPDFStream* appearance = pool.NewStream(TBytes());
    appearance->SetData(content, true);
    appearance->Dict->SetValue(pdfkey::kType, pool.NewName(pdfkey::kXObject));
    appearance->Dict->SetValue(pdfkey::kSubtype, pool.NewName(pdfkey::kSubtypeForm));
    TPDFArray* box = pool.NewArray();
    for (double v : {0.0, 0.0, w, h}) box->Add(pool.NewNumber(v));
    appearance->Dict->SetValue(pdfkey::kBBox, box);
    // The form gets an empty resource dictionary.
    appearance->Dict->SetValue(pdfkey::kResources, pool.NewDictionary());
    TPDFDictionary* ap = pool.NewDictionary();
    // The appearance stream is added as an indirect object and referenced from /AP's normal entry.
    ap->SetValue(pdfkey::kAPNormal, doc.AddObjectRef(appearance));
    stamp->SetValue(pdfkey::kAP, ap);
    return NewestIndex(doc, stamp);
  });
}
