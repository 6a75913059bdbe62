// Merging files and extracting pages of a file: the inputs are read one at a time into a
// private document, copied into a new one and freed, and the result is written to the output.
#include <filesystem>
#include <istream>
#include <ostream>
#include <sstream>

#include "TTessoran.h"
#include "uPDFDocument.h"
#include "uPDFNames.h"
#include "uPDFPageCopy.h"
#include "uPDFPageList.h"

using namespace tessoran;

namespace {

// Each input's share of its progress: loading (LoadInput reports 0 and 50), then copying.
constexpr int32_t kProgressCopyStart = 50;
constexpr int32_t kProgressCopyEnd = 95;
constexpr int32_t kProgressDone = 100;

// The progress counters of the library object for one multi-file run, restored afterwards.
struct TProgressFiles {
  // The counters are held by reference. The destructor sets both back to 1 on every exit from the
  // run, including early returns and exceptions.
  int32_t& Number;
  int32_t& Count;
  ~TProgressFiles() {
    Number = 1;
    Count = 1;
  }
};

}  // namespace

// Each input is loaded with LoadInput, copied into the new document and freed when its pointer
// leaves the loop. The first failure stops the merge, with the input's name put in front of the
// reason.
bool TTessoran::MergeInto(const std::vector<std::string>& inputs, const std::string& output,
                          const std::string& password) {
  std::unique_ptr<TPDFDocument> merged = MakeNewDocument();
  if (!merged) {
    LastError_ = kErrorOutputWrite;
    return false;
  }
  TProgressFiles files{ProgressFileNumber_, ProgressFileCount_};
  ProgressFileCount_ = static_cast<int32_t>(inputs.size());
  for (size_t i = 0; i < inputs.size(); ++i) {
    ProgressFileNumber_ = static_cast<int32_t>(i) + 1;
    std::unique_ptr<TPDFDocument> input = MakeDocument();
    if (!LoadInput(*input, inputs[i], password)) {
      FailureText_ = inputs[i] + ": " + FailureText_;
      return false;
    }
    TPDFPageCopy copy(*merged, *input);
    copy.SourceIsDiscarded = true;
    // Copy progress is mapped into 50 to 95 with integer arithmetic; for example, 1 done of 2
    // gives 50 + 45/2 = 72. Clamping total to at least 1 prevents a division by zero.
    copy.Progress = [this](int64_t done, int64_t total) {
      ReportProgress(kProgressCopyStart + static_cast<int32_t>((kProgressCopyEnd - kProgressCopyStart) * done /
                                                               std::max<int64_t>(total, 1)));
    };
    if (!copy.CopyAll()) {
      LastError_ = kErrorInputNotPDF;
      FailureText_ = inputs[i] + ": " + copy.Error();
      return false;
    }
  }
  DropStarterPage(*merged);
  // The file number is moved to the last input, so the progress reports made while writing name
  // the final file.
  ProgressFileNumber_ = ProgressFileCount_;
  return WriteOutput(*merged, output);
}

int32_t TTessoran::MergeFiles(const std::string& first, const std::string& second, const std::string& output) {
  LastError_ = kErrorNone;
  FailureText_.clear();
  // Exactly two files are merged, and no password is given.
  return Guarded(0, [&] { return MergeInto({first, second}, output, {}) ? 1 : 0; });
}

// Stream inputs skip LoadInput and its progress reports. Instead, any input whose security state
// is not None is refused outright.
int32_t TTessoran::MergeStreams(std::istream& first, std::istream& second, std::ostream& out) {
  LastError_ = kErrorNone;
  FailureText_.clear();
  return Guarded(0, [&] {
    std::unique_ptr<TPDFDocument> merged = MakeNewDocument();
    if (!merged) return 0;
    for (std::istream* in : {&first, &second}) {
      std::unique_ptr<TPDFDocument> input = MakeDocument();
      if (!input->LoadFromStream(*in)) {
        LastError_ = kErrorInputNotPDF;
        FailureText_ = input->FailureReason();
        return 0;
      }
      if (input->SecurityState() != TPDFSecurityState::None) {
        LastError_ = kErrorInputLocked;
        FailureText_ = "an input is encrypted";
        return 0;
      }
      TPDFPageCopy copy(*merged, *input);
      copy.SourceIsDiscarded = true;
      if (!copy.CopyAll()) {
        LastError_ = kErrorInputNotPDF;
        FailureText_ = copy.Error();
        return 0;
      }
    }
    DropStarterPage(*merged);
    merged->StampModDate();
    if (!merged->SaveToStream(out)) {
      LastError_ = kErrorOutputWrite;
      FailureText_ = merged->FailureReason();
      return 0;
    }
    return 1;
  });
}

int32_t TTessoran::AddToFileList(const std::string& listName, const std::string& fileName) {
  // The first use of a name creates an empty list. Duplicate file names are kept, and the result
  // is the list's new length.
  std::vector<std::string>& list = FileLists_[listName];
  list.push_back(fileName);
  return static_cast<int32_t>(list.size());
}

// Returns 0 when no list has that name.
int32_t TTessoran::ClearFileList(const std::string& listName) { return FileLists_.erase(listName) ? 1 : 0; }

int32_t TTessoran::FileListCount(const std::string& listName) {
  const auto it = FileLists_.find(listName);
  return it == FileLists_.end() ? 0 : static_cast<int32_t>(it->second.size());
}

// The index is 1-based; an unknown list or an out-of-range index gives an empty string.
std::string TTessoran::FileListItem(const std::string& listName, int32_t index) {
  const auto it = FileLists_.find(listName);
  if (it == FileLists_.end() || index < 1 || static_cast<size_t>(index) > it->second.size()) return {};
  return it->second[static_cast<size_t>(index) - 1];
}

int32_t TTessoran::MergeFileList(const std::string& listName, const std::string& output, const std::string& password) {
  LastError_ = kErrorNone;
  FailureText_.clear();
  const auto it = FileLists_.find(listName);
  // An unknown or empty list returns 0 without setting an error code.
  if (it == FileLists_.end() || it->second.empty()) return 0;
  // The merge works on a snapshot of the list.
  const std::vector<std::string> inputs = it->second;
  return Guarded(0, [&] { return MergeInto(inputs, output, password) ? 1 : 0; });
}

int32_t TTessoran::MergeFileListFast(const std::string& listName, const std::string& output) {
  // Calls MergeFileList without a password argument.
  return MergeFileList(listName, output);
}

int32_t TTessoran::ExtractFilePages(const std::string& input, const std::string& password, const std::string& output,
                                    const std::string& pageList) {
  LastError_ = kErrorNone;
  FailureText_.clear();
  return Guarded(0, [&] {
    std::unique_ptr<TPDFDocument> source = MakeDocument();
    if (!LoadInput(*source, input, password)) return 0;
    std::unique_ptr<TPDFDocument> extract = MakeNewDocument();
    if (!extract) return 0;
    TPDFPageCopy copy(*extract, *source);
    // Progress is reported on the same 50 to 95 scale as the merge.
    copy.Progress = [this](int64_t done, int64_t total) {
      ReportProgress(kProgressCopyStart + static_cast<int32_t>((kProgressCopyEnd - kProgressCopyStart) * done /
                                                               std::max<int64_t>(total, 1)));
    };
    // The page list text is read against the source's page count, and the pages it names are
    // copied.
    if (!copy.Copy(ParsePageList(pageList, source->PageTree().Count()))) {
      FailureText_ = copy.Error();
      return 0;
    }
    DropStarterPage(*extract);
    extract->StampModDate();
    return WriteOutput(*extract, output) ? 1 : 0;
  });
}
