// File-level operations: whole files read and written without joining the documents list.
#include <filesystem>

#include "TTessoran.h"
#include "uPDFDocument.h"
#include "uPDFForm.h"
#include "uPDFNames.h"
#include "uPDFUnicodeText.h"

using namespace tessoran;

namespace {

// Progress reports for a single input: 0 before loading, 50 once loaded and 100 when finished.
constexpr int32_t kProgressStart = 0;
constexpr int32_t kProgressLoaded = 50;
constexpr int32_t kProgressDone = 100;

// Information entries reported by GetAnalysisInfo keys 6 to 13.
constexpr std::string_view kAnalysedEntries[] = {pdfkey::kAuthor,       pdfkey::kTitle,   pdfkey::kSubject,
                                                 pdfkey::kKeywords,     pdfkey::kCreator, pdfkey::kProducer,
                                                 pdfkey::kCreationDate, pdfkey::kModDate};

}  // namespace

// Only a regular file is opened. After a load, a document with any change block is refused with
// the password error and the change block's message.
bool TTessoran::LoadInput(TPDFDocument& doc, const std::string& input, const std::string& password) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(input, ec)) {
    LastError_ = kErrorInputOpen;
    FailureText_ = "no such file";
    return false;
  }
  ReportProgress(kProgressStart);
  if (!doc.LoadFromFile(input, password)) {
    FailureText_ = doc.FailureReason();
    // The loader says "not a PDF file" or "damaged beyond repair" for what it read; anything
    // else is the system's reason for not reading it.
    const bool read = FailureText_.find("PDF") != std::string::npos || FailureText_.find("damaged") != std::string::npos ||
                      FailureText_.find("too large") != std::string::npos;
    // For example, "damaged beyond repair" gives kErrorInputNotPDF, while a reason containing none
    // of the three phrases gives kErrorInputOpen.
    LastError_ = read ? kErrorInputNotPDF : kErrorInputOpen;
    return false;
  }
  if (doc.ChangeBlock() != TPDFChangeBlock::None) {
    LastError_ = kErrorInputPassword;
    FailureText_ = TPDFDocument::ChangeBlockMessage(doc.ChangeBlock());
    return false;
  }
  ReportProgress(kProgressLoaded);
  return true;
}

bool TTessoran::WriteOutput(TPDFDocument& doc, const std::string& output) {
  std::error_code ec;
  // The writer replaces a file by renaming over it; a folder or a file in a folder that cannot
  // be written is no output.
  if (std::filesystem::is_directory(output, ec)) {
    LastError_ = kErrorOutputDelete;
    FailureText_ = "the output is a folder";
    return false;
  }
  // A failed write reports the document's failure reason; the 100% progress report comes only
  // after a successful write.
  if (!doc.SaveToFile(output)) {
    LastError_ = kErrorOutputWrite;
    FailureText_ = doc.FailureReason();
    return false;
  }
  ReportProgress(kProgressDone);
  return true;
}

// Returns the decoded content streams of one page, joined in order. A stream that fails to decode
// is skipped. A line break is added after each part that lacks one, so the operators of two
// streams never run together; for example, "q" and "Q" give "q\nQ\n".
std::string TTessoran::ExtractFilePageContent(const std::string& input, const std::string& password, int32_t page) {
  LastError_ = kErrorNone;
  return Guarded(std::string(), [&]() -> std::string {
    std::unique_ptr<TPDFDocument> doc = MakeDocument();
    if (!LoadInput(*doc, input, password)) return {};
    TPDFPageTree& tree = doc->PageTree();
    // Pages are 1-based, and any page outside 1 to the page count gives an empty string.
    if (page < 1 || page > tree.Count()) return {};
    tree.SelectPage(page);
    std::string text;
    for (TPDFStream* s : tree.ContentStreams()) {
      std::string data;
      if (!s->DecodeData(data)) continue;
      text += data;
      if (text.empty() || text.back() != '\n') text.push_back('\n');
    }
    ReportProgress(kProgressDone);
    return text;
  });
}

// The facts are stored by position: 0 the input name, 1 the version, 2 the page count, 3 encrypted
// (1 or 0), 4 linearized, 5 the field count, 6 to 13 the information entries, 14 repaired and 15
// signed. The result is the ID of the stored analysis.
int32_t TTessoran::AnalyseFile(const std::string& input, const std::string& password) {
  LastError_ = kErrorNone;
  return Guarded(0, [&] {
    std::unique_ptr<TPDFDocument> doc = MakeDocument();
    if (!LoadInput(*doc, input, password)) return 0;
    std::vector<std::string> facts;
    facts.push_back(input);
    facts.push_back(doc->Version);
    facts.push_back(std::to_string(doc->PageTree().Count()));
    facts.push_back(doc->SecurityState() == TPDFSecurityState::None ? "0" : "1");
    facts.push_back(doc->Linearized ? "1" : "0");
    // The field count is 0 when the form cannot be loaded or there is none.
    const int32_t fields = doc->LoadForm() && doc->Form() ? doc->Form()->Count() : 0;
    // Information entries, read without creating a dictionary.
    TPDFObject* info = doc->Trailer()->GetValue(pdfkey::kInfo, false);
    TPDFDictionary* dict = nullptr;
    if (info && info->Kind() == TPDFKind::IndRef) {
      auto* ref = static_cast<TPDFIndRef*>(info);
      if (TPDFIndObj* slot = doc->FindObject(ref->RefNum, ref->RefGen)) {
        slot->EnsureDecrypted();
        TPDFObject* value = slot->GetValue();
        dict = value ? value->AsDictionary() : nullptr;
      }
    }
    // Pushed here, after the other facts were read, it still takes position 5.
    facts.push_back(std::to_string(fields));
    for (const std::string_view key : kAnalysedEntries)
      facts.push_back(dict ? TextFromPDF(dict->GetText(key), Coding()) : std::string());
    facts.push_back(doc->Repaired() ? "1" : "0");
    facts.push_back(doc->HoldsSignature() ? "1" : "0");
    const int32_t id = NextAnalysis_++;
    Analyses_[id] = std::move(facts);
    ReportProgress(kProgressDone);
    return id;
  });
}

std::string TTessoran::GetAnalysisInfo(int32_t analysisID, int32_t key) {
  const auto it = Analyses_.find(analysisID);
  // Valid keys run from 0 to one less than the number of stored facts; any other key, or an
  // unknown ID, gives an empty string.
  if (it == Analyses_.end() || key < 0 || static_cast<size_t>(key) >= it->second.size()) return {};
  return it->second[static_cast<size_t>(key)];
}

// Returns 1 only when an analysis with that ID existed and was deleted.
int32_t TTessoran::DeleteAnalysis(int32_t analysisID) { return Analyses_.erase(analysisID) ? 1 : 0; }
