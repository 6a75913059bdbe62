// The documents list, loading and saving, and what the document itself reports.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <istream>
#include <ostream>

#include "TTessoran.h"
#include "uPDFDocument.h"
#include "uPDFImages.h"
#include "uPDFNames.h"
#include "uPDFTextUtils.h"
#include "uPDFUnicodeText.h"

using namespace tessoran;

namespace fs = std::filesystem;

namespace {

// Information entries by GetInformation key (0 is the version text).
constexpr std::string_view kInfoKeys[] = {{},
                                          pdfkey::kAuthor,
                                          pdfkey::kTitle,
                                          pdfkey::kSubject,
                                          pdfkey::kKeywords,
                                          pdfkey::kCreator,
                                          pdfkey::kProducer,
                                          pdfkey::kCreationDate,
                                          pdfkey::kModDate};

}  // namespace

// Positions are 1-based over Documents_, so index 1 gives the handle of Documents_[0]; an index
// below 1 or above DocumentCount() gives 0.
int32_t TTessoran::DocumentID(int32_t index) const {
  if (index < 1 || index > DocumentCount()) return 0;
  return Documents_[static_cast<size_t>(index - 1)].Handle;
}

// An unknown handle changes nothing and returns 0. Otherwise the document becomes the selected
// one, its font at position 0 becomes the selected font, and its selected image is reset and then
// set to the ID of the first live image, if there is one.
int32_t TTessoran::SelectDocument(int32_t handle) {
  TDocumentEntry* entry = FindEntry(handle);
  if (!entry) return 0;
  Selected_ = handle;
  SelectedFont_ = entry->Document->FontAt(0);
  entry->SelectedImage = 0;
  if (entry->Images) {
    // Listing the images runs under Guarded with an empty list as the fallback, so if the listing
    // fails the selected image simply stays 0.
    const auto images =
        Guarded(std::vector<const TPDFImageEntry*>(), [&] { return entry->Images->Live(*entry->Document); });
    if (!images.empty()) entry->SelectedImage = images.front()->ID;
  }
  return 1;
}

// Refuses an unknown handle and refuses to remove the last document, so the list never becomes
// empty and a selection always remains possible.
int32_t TTessoran::RemoveDocument(int32_t handle) {
  if (!FindEntry(handle) || Documents_.size() < 2) return 0;
  size_t at = 0;
  while (Documents_[at].Handle != handle) ++at;
  // A selected document hands the selection to the entry before it, or to the second entry when it
  // is first. This runs before the erase, while both indexes still name the right entries.
  if (handle == Selected_) SelectDocument(Documents_[at == 0 ? 1 : at - 1].Handle);
  Documents_.erase(Documents_.begin() + static_cast<std::ptrdiff_t>(at));
  return 1;
}

// MakeNewDocument may produce nothing, in which case this returns 0. Otherwise the new document is
// appended, selected and put on page 1, and its handle is returned.
int32_t TTessoran::NewDocument() {
  LastError_ = kErrorNone;
  std::unique_ptr<TPDFDocument> doc = MakeNewDocument();
  if (!doc) return 0;
  const int32_t handle = Append(std::move(doc));
  SelectDocument(handle);
  SelectPage(1);
  return handle;
}

// Shared by the three loaders: load is run on a fresh document inside Guarded, with 0 as the
// fallback. A failed load drops the document and keeps its failure reason in FailureText_. A
// successful one is appended and selected, and the result is 1, not the handle.
template <class F>
int32_t TTessoran::LoadWith(F&& load) {
  LastError_ = kErrorNone;
  FailureText_.clear();
  return Guarded(0, [&] {
    std::unique_ptr<TPDFDocument> doc = MakeDocument();
    if (!load(*doc)) {
      FailureText_ = doc->FailureReason();
      return 0;
    }
    SelectDocument(Append(std::move(doc)));
    return 1;
  });
}

int32_t TTessoran::LoadFromString(const std::string& bytes) {
  return LoadWith([&](TPDFDocument& doc) { return doc.LoadFromString(bytes); });
}

int32_t TTessoran::LoadFromStream(std::istream& in) {
  return LoadWith([&](TPDFDocument& doc) { return doc.LoadFromStream(in); });
}

int32_t TTessoran::LoadFromFile(const std::string& fileName) {
  std::error_code ec;
  // A missing file is reported with the system's text for ENOENT, without creating a document.
  if (!fs::exists(fileName, ec)) {
    FailureText_ = std::strerror(ENOENT);
    return 0;
  }
  // Only plain files: a pipe or a device would never end.
  if (!fs::is_regular_file(fileName, ec)) {
    LastError_ = kErrorNone;
    FailureText_ = "not a regular file";
    return 0;
  }
  return LoadWith([&](TPDFDocument& doc) { return doc.LoadFromFile(fileName); });
}

// SaveAllowed gates the save. The modification date is stamped before writing, and Incremental_
// chooses between an appended update and a full rewrite.
int32_t TTessoran::SaveToFile(const std::string& fileName) {
  LastError_ = kErrorNone;
  FailureText_.clear();
  if (!SaveAllowed()) return 0;
  const int32_t saved = Guarded(0, [&] {
    TPDFDocument& doc = Doc();
    doc.StampModDate();
    if (Incremental_ ? doc.SaveIncrementalToFile(fileName) : doc.SaveToFile(fileName)) return 1;
    FailureText_ = doc.FailureReason();
    return 0;
  });
  // Covers failures that left no reason, such as Guarded returning its fallback of 0.
  if (!saved && FailureText_.empty()) FailureText_ = "the document could not be written";
  return saved;
}

// An empty string is the only failure signal, and it sets kErrorSaveEmpty whatever the cause: a
// refusal by SaveAllowed, a writer failure or the Guarded fallback.
std::string TTessoran::SaveToString() {
  LastError_ = kErrorNone;
  FailureText_.clear();
  if (!SaveAllowed()) return {};
  std::string bytes = Guarded(std::string(), [&] {
    TPDFDocument& doc = Doc();
    doc.StampModDate();
    std::string written = Incremental_ ? doc.SaveIncrementalToString() : doc.SaveToString();
    if (written.empty()) FailureText_ = doc.FailureReason();
    return written;
  });
  if (bytes.empty()) LastError_ = kErrorSaveEmpty;
  return bytes;
}

int32_t TTessoran::SetIncrementalSave(int32_t on) {
  // Any nonzero value turns incremental saving on.
  Incremental_ = on != 0;
  return 1;
}

// FailureText_ receives the refusal reason, and an empty reason means yes. A general save refusal
// is checked before the incremental-only reason. If examining the document fails, the fallback
// text makes the answer 0.
int32_t TTessoran::CanSaveIncrementally() {
  FailureText_ = Guarded(std::string("the document could not be examined"), [&] {
    TPDFDocument& doc = Doc();
    const TPDFSaveRefusal refusal = doc.SaveRefusal();
    return refusal != TPDFSaveRefusal::None ? doc.SaveRefusalText(refusal) : doc.IncrementalRefusal();
  });
  return FailureText_.empty() ? 1 : 0;
}

int32_t TTessoran::HasSignature() {
  return Guarded(0, [&] { return Doc().HoldsSignature() ? 1 : 0; });
}

int32_t TTessoran::Repaired() {
  return Guarded(0, [&] { return Doc().Repaired() ? 1 : 0; });
}

int32_t TTessoran::SaveToStream(std::ostream& out) {
  // Going through SaveToString applies the same gate, date stamp and save mode, and an empty
  // result ends here with 0.
  const std::string bytes = SaveToString();
  if (bytes.empty()) return 0;
  return Guarded(0, [&] {
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Gives 1 only if the stream is still good after the write.
    return out ? 1 : 0;
  });
}

int32_t TTessoran::SetTempFile(const std::string& fileName) {
  return Guarded(0, [&] { return Doc().SetSwapFile(fileName) ? 1 : 0; });
}

// Reads the flag directly, outside Guarded.
int32_t TTessoran::Linearized() {
  LastError_ = kErrorNone;
  return Doc().Linearized ? 1 : 0;
}

// Parses every object; 1 means the parse finished without Guarded falling back to 0.
int32_t TTessoran::CheckObjects() {
  return Guarded(0, [&] {
    Doc().ParseAll();
    return 1;
  });
}

// Key 0 gives the version text. Keys 1 to 8 index kInfoKeys, so for example key 2 reads the title
// entry. Any other key, a missing entry or a missing dictionary gives an empty string.
std::string TTessoran::GetInformation(int32_t key) {
  LastError_ = kErrorNone;
  return Guarded(std::string(), [&]() -> std::string {
    TPDFDocument& doc = Doc();
    if (key == 0) return doc.Version;
    if (key < 1 || key >= static_cast<int32_t>(std::size(kInfoKeys))) return {};
    // Reading must not create an information dictionary, so the trailer is read directly.
    TPDFObject* info = doc.Trailer()->GetValue(pdfkey::kInfo, false);
    // The entry may be an indirect reference; it is resolved to its object, which is decrypted
    // before its value is read.
    if (info && info->Kind() == TPDFKind::IndRef) {
      auto* ref = static_cast<TPDFIndRef*>(info);
      TPDFIndObj* slot = doc.FindObject(ref->RefNum, ref->RefGen);
      if (!slot) return {};
      slot->EnsureDecrypted();
      info = slot->GetValue();
    }
    TPDFDictionary* dict = info ? info->AsDictionary() : nullptr;
    // The text is converted with the facade's coding.
    return dict ? TextFromPDF(dict->GetText(kInfoKeys[key]), Coding()) : std::string();
  });
}
