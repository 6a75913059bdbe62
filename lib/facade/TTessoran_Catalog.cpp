// Document actions and scripts, document information and catalog settings, embedded files,
// optional content, and the transparency and separation colours of drawing.
#include <cmath>
#include <optional>

#include "TTessoran.h"
#include "uPDFCatalogSettings.h"
#include "uPDFDocument.h"
#include "uPDFDocumentActions.h"
#include "uPDFEmbeddedFiles.h"
#include "uPDFNames.h"
#include "uPDFOptionalContent.h"
#include "uPDFUnicodeText.h"

using namespace tessoran;

namespace {

// Modes 0..2 are stored as given. SetJavaScriptMode stores 0 for anything outside that range.
constexpr int32_t kMaxScriptMode = 2;
// SetOpenActionDestination's zooms: -1 and -2 select the fit types, 0..1600 percent.
constexpr int32_t kZoomFitPage = -1;
constexpr int32_t kZoomFitWidth = -2;
constexpr int32_t kMaxZoom = 1600;
// The versions SetInformation's key 0 takes.
constexpr std::string_view kSettableVersions[] = {"1.0", "1.1", "1.2", "1.3", "1.4", "1.5"};
// SetInformation and GetInformation keys 1..6.
constexpr std::string_view kInfoKeys[] = {pdfkey::kAuthor,   pdfkey::kTitle,   pdfkey::kSubject,
                                          pdfkey::kKeywords, pdfkey::kCreator, pdfkey::kProducer};
// StoreCustomData refuses these information keys: "/" + key occurring in this text.
constexpr std::string_view kReservedInfoText = "/Author/Title/Subject/Keywords/Creator/Producer/";
// StoreCustomData and RetrieveCustomData accept only these two location codes and do nothing for
// others.
constexpr int32_t kLocationInfo = 1;
constexpr int32_t kLocationCatalog = 2;
// Storage 1 writes a catalog stream and 2 a compressed one. Any other storage value writes catalog
// text.
constexpr int32_t kStorageStream = 1;
constexpr int32_t kStorageCompressed = 2;
// GetDocumentIdentifier returns hex only for format 1.
constexpr int32_t kFormatHex = 1;
// Marks the open action in a destination handle's table entry.
constexpr int32_t kOpenActionMark = -1;

}  // namespace

// ---- scripts and actions ----

int32_t TTessoran::SetJavaScriptMode(int32_t mode) {
  return Guarded(0, [&] {
    // An out-of-range mode is not refused. For example, mode 5 stores 0 and the call still returns
    // 1.
    Doc().JavaScriptMode = mode >= 0 && mode <= kMaxScriptMode ? mode : 0;
    return 1;
  });
}

int32_t TTessoran::SetOpenActionJavaScript(const std::string& script) {
  return Changing(0, [&] {
    // An unconvertible script returns 0 before the open action is replaced.
    const std::optional<std::string> bytes = TextToPDF(script, Coding());
    if (!bytes) return 0;
    SetOpenAction(Doc(), NewScriptAction(Doc(), *bytes));
    return 1;
  });
}

std::string TTessoran::GetOpenActionJavaScript() {
  // The stored script bytes are converted back to the caller's coding.
  return Guarded(std::string(), [&] { return TextFromPDF(OpenActionScript(Doc()), Coding()); });
}

int32_t TTessoran::SetOpenActionMenu(const std::string& menuItem) {
  // An empty menu item is refused before Changing. Otherwise it is stored as the /N name of a
  // named action.
  if (menuItem.empty()) return 0;
  return Changing(0, [&] {
    TPDFStructure& pool = Doc().Parser();
    TPDFDictionary* action = NewAction(pool, pdfkey::kActionNamed);
    action->SetValue(pdfkey::kNamedAction, pool.NewName(menuItem));
    SetOpenAction(Doc(), action);
    return 1;
  });
}

int32_t TTessoran::SetOpenActionDestination(int32_t page, int32_t zoom) {
  // Accepts -2 (fit width), -1 (fit page) and 0..1600 percent. The range is checked before
  // Changing.
  if (zoom < kZoomFitWidth || zoom > kMaxZoom) return 0;
  return Changing(0, [&] {
    // The page is selected because the fit-width and /XYZ destinations take their top from the
    // selected page's height.
    if (page < 1 || page > PageCount() || !SelectPageFor(page)) return 0;
    const double height = Doc().PageTree().PageHeight();
    // Percent becomes a scale factor, so 150 becomes 1.5. For /FitH and /XYZ, the page height is
    // the top, so the view opens at the top edge.
    TPDFObject* dest = zoom == kZoomFitPage    ? NewDestination(page, {}, pdfkey::kDestFit)
                       : zoom == kZoomFitWidth ? NewDestination(page, {height}, pdfkey::kDestFitH)
                                               : NewDestination(page, {0, height, zoom / 100.0}, pdfkey::kDestXYZ);
    if (!dest) return 0;
    TPDFDictionary* action = NewAction(Doc().Parser(), pdfkey::kActionGoTo);
    action->SetValue(pdfkey::kGoToDest, dest);
    SetOpenAction(Doc(), action);
    return 1;
  });
}

int32_t TTessoran::GetOpenActionDestination() {
  // Every call that finds an open-action destination appends a new Dests entry marked
  // kOpenActionMark. For example, with an empty table, the first call returns kDestHandleBase + 1
  // and the next returns kDestHandleBase + 2.
  return Guarded(0, [&]() -> int32_t {
    if (!OpenActionDestination(Doc())) return 0;
    TDocumentEntry& e = Entry();
    e.Dests.emplace_back(kOpenActionMark, 0);
    return kDestHandleBase + static_cast<int32_t>(e.Dests.size());
  });
}

std::string TTessoran::GetOpenActionType() {
  // The action type's name is converted to text in the caller's coding.
  return Guarded(std::string(), [&] { return NameAsText(OpenActionType(Doc()), Coding()); });
}

int32_t TTessoran::DocJavaScriptAction(const std::string& actionType, const std::string& script) {
  // Unknown trigger names are refused before Changing.
  if (!IsDocumentTrigger(actionType)) return 0;
  return Changing(0, [&] {
    const std::optional<std::string> bytes = TextToPDF(script, Coding());
    return bytes && SetDocumentScript(Doc(), actionType, *bytes) ? 1 : 0;
  });
}

std::string TTessoran::GetDocJavaScript(const std::string& actionType) {
  return Guarded(std::string(), [&] { return TextFromPDF(DocumentScript(Doc(), actionType), Coding()); });
}

int32_t TTessoran::PageJavaScriptAction(const std::string& actionType, const std::string& script) {
  // Page triggers are checked the same way as document triggers, before Changing.
  if (!IsPageTrigger(actionType)) return 0;
  return Changing(0, [&] {
    const std::optional<std::string> bytes = TextToPDF(script, Coding());
    return bytes && SetPageScript(Doc(), actionType, *bytes) ? 1 : 0;
  });
}

std::string TTessoran::GetPageJavaScript(const std::string& actionType) {
  return Guarded(std::string(), [&] { return TextFromPDF(PageScript(Doc(), actionType), Coding()); });
}

int32_t TTessoran::SetPageActionMenu(const std::string& menuItem) {
  if (menuItem.empty()) return 0;
  // An empty menu item is refused. Otherwise the result reports whether SetPageMenuAction
  // succeeded.
  return Changing(0, [&] { return SetPageMenuAction(Doc(), menuItem) ? 1 : 0; });
}

int32_t TTessoran::AddGlobalJavaScript(const std::string& packageName, const std::string& script) {
  if (packageName.empty()) return 0;
  return Changing(0, [&] {
    // Both name and script must convert, and the name is stored in its converted form.
    const std::optional<std::string> name = TextToPDF(packageName, Coding());
    const std::optional<std::string> bytes = TextToPDF(script, Coding());
    return name && bytes && AddDocumentLevelScript(Doc(), *name, *bytes) ? 1 : 0;
  });
}

std::string TTessoran::GetGlobalJavaScript(const std::string& packageName) {
  return Guarded(std::string(), [&] {
    // The package name is converted the same way AddGlobalJavaScript stores it, so the lookup
    // matches.
    const std::optional<std::string> name = TextToPDF(packageName, Coding());
    return name ? TextFromPDF(DocumentLevelScript(Doc(), *name), Coding()) : std::string();
  });
}

int32_t TTessoran::GlobalJavaScriptCount() {
  return Guarded(0, [&] { return static_cast<int32_t>(DocumentLevelScriptNames(Doc()).size()); });
}

std::string TTessoran::GlobalJavaScriptPackageName(int32_t index) {
  // The names are read afresh on every call. The index is 1-based, and an index out of range gives
  // an empty string.
  return Guarded(std::string(), [&] {
    const std::vector<std::string> names = DocumentLevelScriptNames(Doc());
    if (index < 1 || index > static_cast<int32_t>(names.size())) return std::string();
    return TextFromPDF(names[static_cast<size_t>(index - 1)], Coding());
  });
}

// ---- document information and catalog ----

int32_t TTessoran::SetInformation(int32_t key, const std::string& value) {
  // Reset first, so a successful call leaves kErrorNone and each failure path sets its own code.
  LastError_ = kErrorNone;
  // An encrypted document is refused with kErrorInfoEncrypted before anything changes.
  if (Guarded(true, [&] { return Doc().SecurityState() != TPDFSecurityState::None; })) {
    LastError_ = kErrorInfoEncrypted;
    return 0;
  }
  // Keys 0..6 are valid. Key 0 is the version, and keys 1..6 map to kInfoKeys[key - 1], so key 2
  // sets the title.
  if (key < 0 || key > static_cast<int32_t>(std::size(kInfoKeys))) {
    LastError_ = kErrorInfoKey;
    return 0;
  }
  return Changing(0, [&] {
    if (key == 0) {
      bool known = false;
      // The version must equal one listed text exactly. For example, "1.4" is accepted and "1.6"
      // returns 0.
      for (std::string_view version : kSettableVersions) known = known || value == version;
      if (!known) return 0;
      Doc().Version = value;
    } else {
      const std::optional<std::string> bytes = TextToPDF(value, Coding());
      if (!bytes || !SetInfoText(Doc(), kInfoKeys[key - 1], *bytes)) return 0;
    }
    // The value is read back after writing. The call returns 1 only if GetInformation gives the
    // same text, so a value that changes on the round trip reports 0.
    return GetInformation(key) == value ? 1 : 0;
  });
}

std::string TTessoran::GetCustomInformation(const std::string& key) {
  // An empty key gives an empty result without a lookup.
  return Guarded(std::string(),
                 [&] { return key.empty() ? std::string() : TextFromPDF(InfoText(Doc(), key), Coding()); });
}

int32_t TTessoran::SetCustomInformation(const std::string& key, const std::string& value) {
  if (key.empty()) return 0;
  return Changing(0, [&] {
    const std::optional<std::string> bytes = TextToPDF(value, Coding());
    return bytes && SetInfoText(Doc(), key, *bytes) ? 1 : 0;
  });
}

int32_t TTessoran::SetCatalogInformation(const std::string& key, const std::string& value) {
  // The value is passed on as given, without the TextToPDF conversion used for information
  // entries.
  return Changing(0, [&] { return SetCatalogText(Doc(), key, value) ? 1 : 0; });
}

std::string TTessoran::GetCatalogInformation(const std::string& key) {
  return Guarded(std::string(), [&] { return CatalogText(Doc(), key); });
}

int32_t TTessoran::StoreCustomData(const std::string& key, const std::string& value, int32_t location,
                                   int32_t storage) {
  if (location == kLocationInfo) {
    // A substring search on the reserved text, so a key is refused if "/" + key occurs anywhere in
    // it. For example, "Author", "Auth" and "Title/Subject" are refused, while "Editor" is
    // accepted.
    if (key.empty() || kReservedInfoText.find("/" + key) != std::string_view::npos) return 0;
    return SetCustomInformation(key, value);
  }
  if (location != kLocationCatalog) return 0;
  return Changing(0, [&] {
    // Only storage 1 and 2 make a stream, and the second argument asks for compression only when
    // storage is 2.
    if (storage == kStorageStream || storage == kStorageCompressed)
      return SetCatalogStream(Doc(), key, value, storage == kStorageCompressed) ? 1 : 0;
    return SetCatalogText(Doc(), key, value) ? 1 : 0;
  });
}

std::string TTessoran::RetrieveCustomData(const std::string& key, int32_t location) {
  // Reads from the same two places StoreCustomData writes to, and any other location gives an
  // empty string.
  if (location == kLocationInfo) return GetCustomInformation(key);
  if (location == kLocationCatalog) return GetCatalogInformation(key);
  return {};
}

int32_t TTessoran::SetDocumentMetadata(const std::string& xml) {
  return Changing(0, [&] { return SetMetadata(Doc(), xml) ? 1 : 0; });
}

std::string TTessoran::GetDocumentMetadata() {
  return Guarded(std::string(), [&] { return Metadata(Doc()); });
}

std::string TTessoran::GetDocumentIdentifier(int32_t part, int32_t format) {
  // Only format 1 asks for hex. Every other value gets the identifier as stored.
  return Guarded(std::string(), [&] { return DocumentIdentifier(Doc(), part, format == kFormatHex); });
}

int32_t TTessoran::SetViewerPreferences(int32_t option, int32_t value) {
  return Changing(0, [&] { return SetViewerPreference(Doc(), option, value) ? 1 : 0; });
}

int32_t TTessoran::SetPageLayout(int32_t layout) {
  // The comma operator drops SetPageLayout's result, so the body returns 1 whenever it completes.
  return Changing(0, [&] { return tessoran::SetPageLayout(Doc(), layout), 1; });
}

int32_t TTessoran::GetPageLayout() {
  return Guarded(0, [&] { return PageLayout(Doc()); });
}

int32_t TTessoran::SetPageMode(int32_t mode) {
  // As in SetPageLayout, the result of the library call is dropped and 1 is returned.
  return Changing(0, [&] { return tessoran::SetPageMode(Doc(), mode), 1; });
}

int32_t TTessoran::GetPageMode() {
  return Guarded(0, [&] { return PageMode(Doc()); });
}

int32_t TTessoran::EmbedFile(const std::string& title, const std::string& fileName, const std::string& mimeType) {
  if (title.empty()) return 0;
  return Changing(0, [&] {
    const std::optional<std::string> bytes = TextToPDF(title, Coding());
    // Only the Embedded result counts as success.
    return bytes && tessoran::EmbedFile(Doc(), *bytes, fileName, mimeType) == TPDFEmbedResult::Embedded ? 1 : 0;
  });
}

int32_t TTessoran::EmbeddedFileCount() {
  return Guarded(0, [&] { return static_cast<int32_t>(EmbeddedFiles(Doc()).size()); });
}

namespace {

// The index-th (from 1) embedded file, or none.
std::optional<TPDFEmbeddedFile> FileAt(TPDFDocument& doc, int32_t index) {
  // The list is rebuilt on every call. The index is 1-based, and 0 or anything past the end gives
  // none.
  std::vector<TPDFEmbeddedFile> files = EmbeddedFiles(doc);
  if (index < 1 || index > static_cast<int32_t>(files.size())) return std::nullopt;
  return std::move(files[static_cast<size_t>(index - 1)]);
}

}  // namespace

std::string TTessoran::EmbeddedFileTitle(int32_t index) {
  return Guarded(std::string(), [&] {
    const std::optional<TPDFEmbeddedFile> file = FileAt(Doc(), index);
    // The file's key, which is the title given to EmbedFile, is converted to the caller's coding.
    return file ? TextFromPDF(file->Key, Coding()) : std::string();
  });
}

std::string TTessoran::EmbeddedFileName(int32_t index) {
  return Guarded(std::string(), [&] {
    const std::optional<TPDFEmbeddedFile> file = FileAt(Doc(), index);
    return file ? TextFromPDF(file->FileName, Coding()) : std::string();
  });
}

std::string TTessoran::GetEmbeddedFileContent(int32_t index) {
  return Guarded(std::string(), [&] {
    const std::optional<TPDFEmbeddedFile> file = FileAt(Doc(), index);
    // A file without a stream gives an empty string. Otherwise the content is returned decoded.
    return file && file->Stream ? file->Stream->DecodedData() : std::string();
  });
}

int32_t TTessoran::PageRotation() {
  return Guarded(0, [&] { return CurrentPageRotation(Doc()); });
}

int32_t TTessoran::RotatePage(int32_t angle) {
  return Changing(0, [&] { return RotateCurrentPage(Doc(), angle) ? 1 : 0; });
}

// ---- optional content ----

int32_t TTessoran::GroupHandle(int32_t num, int32_t gen) {
  // A handle is a 1-based position in Groups, found by linear search. The same object and
  // generation pair always gets the same handle. For example, the first pair gets 1, a repeat of
  // it returns 1, and a new pair gets 2.
  TDocumentEntry& e = Entry();
  for (size_t i = 0; i < e.Groups.size(); ++i)
    if (e.Groups[i] == std::make_pair(num, gen)) return static_cast<int32_t>(i) + 1;
  e.Groups.emplace_back(num, gen);
  return static_cast<int32_t>(e.Groups.size());
}

// num and gen are filled from the table before the group is checked in the document. A handle
// whose group no longer exists returns false, but num and gen are still filled.
bool TTessoran::GroupReference(int32_t groupHandle, int32_t& num, int32_t& gen) {
  TDocumentEntry& e = Entry();
  if (groupHandle < 1 || groupHandle > static_cast<int32_t>(e.Groups.size())) return false;
  std::tie(num, gen) = e.Groups[static_cast<size_t>(groupHandle - 1)];
  return OptionalContentGroup(Doc(), num, gen) != nullptr;
}

int32_t TTessoran::NewOptionalContentGroup(const std::string& name) {
  return Changing(0, [&]() -> int32_t {
    const std::optional<std::string> bytes = TextToPDF(name, Coding());
    int32_t num = 0, gen = 0;
    // The new group's object and generation numbers are turned into a handle.
    if (!bytes || !tessoran::NewOptionalContentGroup(Doc(), *bytes, num, gen)) return 0;
    return GroupHandle(num, gen);
  });
}

int32_t TTessoran::OptionalContentGroupCount() {
  return Guarded(0, [&] { return tessoran::OptionalContentGroupCount(Doc()); });
}

int32_t TTessoran::GetOptionalContentGroupID(int32_t index) {
  return Guarded(0, [&]() -> int32_t {
    int32_t num = 0, gen = 0;
    // The group must still resolve in the document before it is registered as a handle.
    if (!OptionalContentGroupAt(Doc(), index, num, gen) || !OptionalContentGroup(Doc(), num, gen)) return 0;
    return GroupHandle(num, gen);
  });
}

std::string TTessoran::GetOptionalContentGroupName(int32_t groupHandle) {
  return Guarded(std::string(), [&] {
    int32_t num = 0, gen = 0;
    if (!GroupReference(groupHandle, num, gen)) return std::string();
    return TextFromPDF(OptionalContentGroupName(Doc(), num, gen), Coding());
  });
}

// Both the handle lookup and the library call must succeed for the call to return 1.
int32_t TTessoran::SetLayerOptional(int32_t groupHandle) {
  return Changing(0, [&] {
    int32_t num = 0, gen = 0;
    return GroupReference(groupHandle, num, gen) && tessoran::SetLayerOptional(Doc(), num, gen) ? 1 : 0;
  });
}

// ---- transparency and separation colours ----

int32_t TTessoran::SetTransparency(int32_t transparency) {
  // Transparency is given in percent, 0..100. The state looked up is its complement, so 30 asks
  // for the state at 70.
  if (transparency < 0 || transparency > 100) return 0;
  return Changing(0, [&] {
    TPDFDocument& doc = Doc();
    const TPDFDocument::TTransparencyState* state = doc.TransparencyState(100 - transparency);
    // A selected page is required, because the state is added to that page's resources.
    if (!state || !doc.PageTree().CurrentPageDictionary()) return 0;
    // The resource is added to the page before the painter refers to it by name.
    doc.PageTree().AddResource(pdfkey::kExtGState, state->ResourceName, state->ObjNum, state->GenNum);
    doc.PageTree().Painter().ApplyGraphicsState(state->ResourceName);
    return 1;
  });
}

// Shared by the five separation-colour setters. It looks up the named colour and registers its
// colour space on the selected page, then hands the painter and resource name to apply. An unknown
// colour or no selected page returns 0 before any change.
template <class F>
int32_t TTessoran::DrawWithSeparation(const std::string& colorName, F&& apply) {
  return Changing(0, [&] {
    TPDFDocument& doc = Doc();
    const TPDFDocument::TSeparationColor* color = doc.FindSeparationColor(colorName);
    if (!color || !doc.PageTree().CurrentPageDictionary()) return 0;
    doc.PageTree().AddResource(pdfkey::kColorSpace, color->ResourceName, color->ObjNum, color->GenNum);
    apply(doc.PageTree().Painter(), color->ResourceName);
    return 1;
  });
}

int32_t TTessoran::SetFillColorSep(const std::string& colorName, double tint) {
  // Only non-finite tints are refused here, and the tint's range is left to the painter.
  if (!std::isfinite(tint)) return 0;
  return DrawWithSeparation(colorName,
                            [tint](TPDFPainter& p, std::string_view name) { p.SetFillColorSep(name, tint); });
}

int32_t TTessoran::SetLineColorSep(const std::string& colorName, double tint) {
  if (!std::isfinite(tint)) return 0;
  return DrawWithSeparation(colorName,
                            [tint](TPDFPainter& p, std::string_view name) { p.SetLineColorSep(name, tint); });
}

int32_t TTessoran::SetTextColorSep(const std::string& colorName, double tint) {
  if (!std::isfinite(tint)) return 0;
  return DrawWithSeparation(colorName,
                            [tint](TPDFPainter& p, std::string_view name) { p.SetTextColorSep(name, tint); });
}

int32_t TTessoran::SetTextHighlightColorSep(const std::string& colorName, double tint) {
  if (!std::isfinite(tint)) return 0;
  return DrawWithSeparation(colorName,
                            [tint](TPDFPainter& p, std::string_view name) { p.SetTextHighlightColorSep(name, tint); });
}

int32_t TTessoran::SetTextUnderlineColorSep(const std::string& colorName, double tint) {
  if (!std::isfinite(tint)) return 0;
  return DrawWithSeparation(colorName,
                            [tint](TPDFPainter& p, std::string_view name) { p.SetTextUnderlineColorSep(name, tint); });
}
