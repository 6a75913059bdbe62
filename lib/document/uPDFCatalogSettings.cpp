/*
 * Maps the viewer's integer codes to catalog names and back, keeps free catalog entries away from
 * the catalog's own keys, and reads or writes the information dictionary, XML metadata, /ID and
 * /Rotate. Each code-to-name mapping is a fixed array whose index is the code. Setters of free
 * keys go through TextKeyFree, which joins the reserved-key test with the rule that the document
 * is unencrypted. Readers go through ExistingCatalog or the trailer and give empty or 0 when an
 * object is missing. New values come from the document's parser, and new streams and a new
 * information dictionary are added as indirect objects through AddObjectRef.
 */
#include "uPDFCatalogSettings.h"

#include <iterator>

#include "uPDFDocument.h"
#include "uPDFDocumentActions.h"
#include "uPDFNames.h"

using namespace tessoran;

namespace {

// The index into each of these arrays is the code that the setters take and the getters return.
constexpr std::string_view kPageLayouts[] = {pdfkey::kSinglePage, pdfkey::kOneColumn, pdfkey::kTwoColumnLeft,
                                             pdfkey::kTwoColumnRight};
constexpr std::string_view kPageModes[] = {pdfkey::kUseNone, pdfkey::kUseOutlines, pdfkey::kUseThumbs,
                                           pdfkey::kFullScreen};
// Viewer preference options 1..6 (booleans); option 7 takes one of the first three page modes.
constexpr std::string_view kViewerFlags[] = {pdfkey::kHideToolbar, pdfkey::kHideMenubar,  pdfkey::kHideWindowUI,
                                             pdfkey::kFitWindow,   pdfkey::kCenterWindow, pdfkey::kDisplayDocTitle};
constexpr int32_t kOptionNonFullScreen = 7;
// NonFullScreenPageMode may only take kPageModes[0..2]; a count of 3 keeps FullScreen out.
constexpr int32_t kNonFullScreenModes = 3;
// Used only to check that an angle is a whole number of quarter turns.
constexpr int32_t kQuarterTurn = 90;

// The catalog's own keys (7.7.2, Table 28, as the first versions of the library listed them);
// a key is refused when "/" + key occurs anywhere in the text they make, "/Type/Version/...".
constexpr std::string_view kCatalogKeys[] = {pdfkey::kType,
                                             pdfkey::kVersion,
                                             pdfkey::kPages,
                                             pdfkey::kPageLabels,
                                             pdfkey::kNames,
                                             pdfkey::kDests,
                                             pdfkey::kViewerPreferences,
                                             pdfkey::kPageLayout,
                                             pdfkey::kPageMode,
                                             pdfkey::kOutlines,
                                             pdfkey::kThreads,
                                             pdfkey::kOpenAction,
                                             pdfkey::kAA,
                                             pdfkey::kCatalogURI,
                                             pdfkey::kAcroForm,
                                             pdfkey::kMetadata,
                                             pdfkey::kStructTreeRoot,
                                             pdfkey::kMarkInfo,
                                             pdfkey::kLang,
                                             pdfkey::kSpiderInfo,
                                             pdfkey::kOutputIntents,
                                             pdfkey::kPieceInfo,
                                             pdfkey::kOCProperties,
                                             pdfkey::kPermissions,
                                             pdfkey::kLegal};

// Built on first use as one string, so the reserved-key test is a single substring search. The
// function-local static is initialized once, even with concurrent callers.
const std::string& ReservedCatalogText() {
  static const std::string text = [] {
    std::string t;
    for (std::string_view key : kCatalogKeys) t += "/" + std::string(key);
    return t;
  }();
  return text;
}
// Keys later versions gave the catalog.
constexpr std::string_view kLaterCatalogKeys[] = {
    pdfkey::kExtensions, pdfkey::kCollection,   pdfkey::kAF, pdfkey::kNeedsRendering,
    pdfkey::kDPartRoot,  pdfkey::kRequirements, pdfkey::kDSS};

// The entry is overwritten with a new name object, whatever it held before.
void SetCatalogName(TPDFDocument& doc, std::string_view key, std::string_view value) {
  doc.GetCatalog()->SetValue(key, doc.Parser().NewName(value));
}

template <size_t N>
int32_t CodeOfName(TPDFDocument& doc, std::string_view key, const std::string_view (&names)[N]) {
  // A missing catalog, a missing entry or a value that is not a name gives code 0, and so does a
  // name not in the table.
  TPDFDictionary* catalog = ExistingCatalog(doc);
  TPDFObject* value = catalog ? catalog->GetValue(key, true) : nullptr;
  TPDFName* name = value ? value->AsName() : nullptr;
  if (!name) return 0;
  for (size_t i = 0; i < N; ++i)
    if (name->Value == names[i]) return static_cast<int32_t>(i);
  return 0;
}

template <size_t N>
std::string_view NameOfCode(int32_t code, const std::string_view (&names)[N]) {
  // Codes out of range fall back to the first name. SetPageLayout(doc, 5) writes /SinglePage, and
  // SetPageMode(doc, -1) writes /UseNone.
  return code >= 0 && code < static_cast<int32_t>(N) ? names[static_cast<size_t>(code)] : names[0];
}

// Whether key may be given a text value: free, and holding text or nothing yet.
bool TextKeyFree(TPDFDocument& doc, std::string_view key) {
  // Only an unencrypted document qualifies. A Handled document opened with a password is still
  // refused, although CatalogReadable accepts it for reading.
  if (CatalogKeyReserved(key) || doc.SecurityState() != TPDFSecurityState::None) return false;
  TPDFObject* present = doc.GetCatalog()->GetValue(key, true);
  // A present dictionary, array, name or number is left alone, because the key then holds
  // structure rather than free text.
  return !present || present->Is(TPDFKind::String) || present->Is(TPDFKind::Stream);
}

}  // namespace

void tessoran::SetPageLayout(TPDFDocument& doc, int32_t layout) {
  SetCatalogName(doc, pdfkey::kPageLayout, NameOfCode(layout, kPageLayouts));
}

int32_t tessoran::PageLayout(TPDFDocument& doc) { return CodeOfName(doc, pdfkey::kPageLayout, kPageLayouts); }

void tessoran::SetPageMode(TPDFDocument& doc, int32_t mode) {
  SetCatalogName(doc, pdfkey::kPageMode, NameOfCode(mode, kPageModes));
}

int32_t tessoran::PageMode(TPDFDocument& doc) { return CodeOfName(doc, pdfkey::kPageMode, kPageModes); }

bool tessoran::SetViewerPreference(TPDFDocument& doc, int32_t option, int32_t value) {
  const int32_t flags = static_cast<int32_t>(std::size(kViewerFlags));
  // std::size gives 6 here, so options 1..6 are flags and option 7 can only take the mode branch.
  const bool flag = option >= 1 && option <= flags && (value == 0 || value == 1);
  const bool mode = option == kOptionNonFullScreen && value >= 0 && value < kNonFullScreenModes;
  if (!flag && !mode) return false;
  TPDFStructure& pool = doc.Parser();
  TPDFDictionary* catalog = doc.GetCatalog();
  // A new direct dictionary is made only when none is found, so an existing one keeps its entries.
  TPDFDictionary* prefs = catalog->GetDictionary(pdfkey::kViewerPreferences);
  if (!prefs) {
    prefs = pool.NewDictionary();
    catalog->SetValue(pdfkey::kViewerPreferences, prefs);
  }
  if (flag)
    prefs->SetValue(kViewerFlags[option - 1], pool.NewBoolean(value == 1));
  else
    prefs->SetValue(pdfkey::kNonFullScreenPageMode, pool.NewName(kPageModes[value]));
  return true;
}

bool tessoran::CatalogKeyReserved(std::string_view key) {
  if (key.empty()) return true;
  // The match must start at a slash but may end inside a listed key. "Page" is refused because
  // "/Page" occurs in "/Pages", while "Pagez" is allowed.
  if (ReservedCatalogText().find("/" + std::string(key)) != std::string::npos) return true;
  for (std::string_view later : kLaterCatalogKeys)
    if (key == later) return true;
  return false;
}

bool tessoran::CatalogReadable(TPDFDocument& doc) {
  const TPDFSecurityState state = doc.SecurityState();
  // A Handled document counts as readable only after its password was accepted; every other state
  // refuses.
  return state == TPDFSecurityState::None || (state == TPDFSecurityState::Handled && doc.PasswordAccepted());
}

bool tessoran::SetCatalogText(TPDFDocument& doc, std::string_view key, std::string_view value) {
  if (!TextKeyFree(doc, key)) return false;
  // The new string replaces whatever text or stream was there before.
  doc.GetCatalog()->SetValue(key, doc.Parser().NewString(value));
  return true;
}

bool tessoran::SetCatalogStream(TPDFDocument& doc, std::string_view key, std::string_view value, bool compress) {
  if (!TextKeyFree(doc, key)) return false;
  // The bytes go into a new stream made an indirect object, and the catalog entry becomes a
  // reference to it; compress chooses Flate.
  TPDFStream* stream = doc.Parser().NewStream({});
  stream->SetData(TBytes(value), compress);
  doc.GetCatalog()->SetValue(key, doc.AddObjectRef(stream));
  return true;
}

std::string tessoran::CatalogText(TPDFDocument& doc, std::string_view key) {
  if (CatalogKeyReserved(key) || !CatalogReadable(doc)) return {};
  TPDFDictionary* catalog = ExistingCatalog(doc);
  TPDFObject* value = catalog ? catalog->GetValue(key, true) : nullptr;
  if (!value) return {};
  // A string's bytes come back as stored; a stream's bytes are decoded through its filters.
  if (value->Is(TPDFKind::String)) return static_cast<TPDFString*>(value)->Value;
  if (TPDFStream* stream = value->AsStream()) return stream->DecodedData();
  return {};
}

std::string tessoran::InfoText(TPDFDocument& doc, std::string_view key) {
  // Each step tolerates absence. No trailer, no /Info, an /Info that is not a dictionary, or a
  // value that is not a string all give an empty string.
  TPDFObject* info = doc.Trailer() ? doc.Trailer()->GetValue(pdfkey::kInfo, true) : nullptr;
  TPDFDictionary* dict = info ? info->AsDictionary() : nullptr;
  TPDFObject* value = dict ? dict->GetValue(key, true) : nullptr;
  return value && value->Is(TPDFKind::String) ? static_cast<TPDFString*>(value)->Value : std::string();
}

bool tessoran::SetInfoText(TPDFDocument& doc, std::string_view key, std::string_view value) {
  if (doc.SecurityState() != TPDFSecurityState::None || key.empty()) return false;
  // Looked up without resolving, so that a reference can be told from a direct object.
  TPDFObject* ref = doc.Trailer()->GetValue(pdfkey::kInfo, false);
  TPDFDictionary* info = nullptr;
  // When /Info is missing or is not an indirect reference, a new indirect dictionary is made and
  // the trailer points at it.
  if (!ref || !ref->AsIndRef()) {
    info = doc.Parser().NewDictionary();
    doc.Trailer()->SetValue(pdfkey::kInfo, doc.AddObjectRef(info));
  } else {
    // A reference that resolves to something other than a dictionary makes the call refuse rather
    // than replace it.
    TPDFObject* resolved = ResolveObject(ref);
    info = resolved ? resolved->AsDictionary() : nullptr;
    if (!info) return false;
  }
  info->SetValue(key, doc.Parser().NewString(value));
  return true;
}

bool tessoran::SetMetadata(TPDFDocument& doc, std::string_view xml) {
  if (doc.SecurityState() != TPDFSecurityState::None) return false;
  TPDFStructure& pool = doc.Parser();
  TPDFDictionary* catalog = doc.GetCatalog();
  // An existing metadata stream is reused; otherwise a new one is added as an indirect object.
  TPDFStream* stream = catalog->GetStream(pdfkey::kMetadata);
  if (!stream) {
    stream = pool.NewStream({});
    catalog->SetValue(pdfkey::kMetadata, doc.AddObjectRef(stream));
  }
  stream->Dict->SetValue(pdfkey::kType, pool.NewName(pdfkey::kMetadata));
  stream->Dict->SetValue(pdfkey::kSubtype, pool.NewName(pdfkey::kMetadataXML));
  // /DecodeParms is removed and the XML is written with compress false.
  stream->Dict->DeleteKey(pdfkey::kDecodeParms);
  stream->SetData(TBytes(xml), false);
  return true;
}

std::string tessoran::Metadata(TPDFDocument& doc) {
  TPDFDictionary* catalog = ExistingCatalog(doc);
  TPDFStream* stream = catalog ? catalog->GetStream(pdfkey::kMetadata) : nullptr;
  return stream ? stream->DecodedData() : std::string();
}

std::string tessoran::DocumentIdentifier(TPDFDocument& doc, int32_t part, bool hex) {
  TPDFArray* id = doc.Trailer() ? doc.Trailer()->GetArray(pdfkey::kID) : nullptr;
  // part must index an existing /ID element. A missing /ID, or a part that is negative or past the
  // end, gives an empty string.
  if (!id || part < 0 || part >= id->Count()) return {};
  TPDFObject* item = id->ItemResolved(part);
  if (!item || !item->Is(TPDFKind::String)) return {};
  const TBytes& bytes = static_cast<TPDFString*>(item)->Value;
  if (!hex) return bytes;
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size() * 2);
  // Each byte becomes its high nibble then its low nibble. 0xA7 gives "A7", and a 16-byte
  // identifier gives 32 characters.
  for (unsigned char c : bytes) {
    text += kDigits[c >> 4];
    text += kDigits[c & 15];
  }
  return text;
}

bool tessoran::RotateCurrentPage(TPDFDocument& doc, int32_t angle) {
  TPDFDictionary* page = doc.PageTree().CurrentPageDictionary();
  // C++ % keeps the sign of the dividend, so -90 % 90 is 0 and negative multiples pass. The value
  // is stored as given: 450 stays 450.
  if (!page || angle % kQuarterTurn != 0) return false;
  page->SetValue(pdfkey::kRotate, doc.Parser().NewNumber(angle));
  return true;
}

int32_t tessoran::CurrentPageRotation(TPDFDocument& doc) { return doc.PageTree().Rotation(); }
