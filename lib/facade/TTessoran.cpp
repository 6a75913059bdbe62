// The library object's life cycle, the document list's housekeeping, and its settings:
// version, temporary folder, JPEG quality, progress.
#include "TTessoran.h"

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "uPDFDirectAccess.h"
#include "uPDFDocument.h"
#include "uPDFRandom.h"
#include "uPDFTextUtils.h"
#include "uPDFUnicodeText.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kLibraryVersion = "4.29";
constexpr const char* kProducerText = "Tessoran 4.29 (https://tessoran.example.org)";
constexpr const char* kTempTestFile = "test.dat";
constexpr char kTempTestByte = 123;
constexpr int32_t kMinJPEGQuality = 1;
constexpr int32_t kMaxJPEGQuality = 100;

// Appends '/' only when the folder lacks one, so an empty folder becomes "/" and "a/" stays "a/".
std::string WithSeparator(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder.push_back('/');
  return folder;
}

// Falls back to "/tmp" when the system cannot name a temporary directory; the result always ends
// with '/'.
std::string SystemTempFolder() {
  std::error_code ec;
  fs::path p = fs::temp_directory_path(ec);
  return WithSeparator(ec ? std::string("/tmp") : p.string());
}

}  // namespace

TTessoran::TTessoran() : TTessoran(TClock{}) {}

// TempPath_ is set before the first document is made. Guarded turns any failure inside
// MakeNewDocument into a null result, and that throws here. So the object never exists with an
// empty list, which Entry() relies on.
TTessoran::TTessoran(TClock clock) : Clock_(std::move(clock)) {
  TempPath_ = SystemTempFolder();
  std::unique_ptr<TPDFDocument> first = MakeNewDocument();
  if (!first) throw std::runtime_error("cannot create the first document");
  SelectDocument(Append(std::move(first)));
  SelectPage(1);
}

TTessoran::~TTessoran() = default;

// ---- documents list ----

std::unique_ptr<TPDFDocument> TTessoran::MakeDocument() {
  // Copies only the clock members that are set, so a document keeps its own date sources for the
  // empty ones.
  auto doc = std::make_unique<TPDFDocument>();
  if (Clock_.DateText) doc->DateTextSource = Clock_.DateText;
  if (Clock_.DayNumber) doc->DayClock = Clock_.DayNumber;
  return doc;
}

std::string TTessoran::ProducerText() const { return kProducerText; }

std::unique_ptr<TPDFDocument> TTessoran::MakeNewDocument() {
  return Guarded(std::unique_ptr<TPDFDocument>(), [this] {
    std::unique_ptr<TPDFDocument> doc = MakeDocument();
    doc->InitNewDocument();
    // One date text serves both CreationDate and ModDate, so the two entries of a new document are
    // equal.
    const std::string now = doc->DateTextSource ? doc->DateTextSource() : PDFDateNow();
    doc->SetInfoString("Producer", ProducerText());
    doc->SetInfoString("Creator", ProducerText());
    doc->SetInfoString("CreationDate", now);
    doc->SetInfoString("ModDate", now);
    return doc;
  });
}

// The loop skips handles still in the list. Example: NextHandle_ is 1 and handle 1 is taken, so 2
// is given and NextHandle_ becomes 3. At INT32_MAX the next handle wraps to 1.
int32_t TTessoran::Append(std::unique_ptr<TPDFDocument> document) {
  // Handles count up from 1 and are never 0; one still in the list is never given again.
  auto advance = [this] { NextHandle_ = NextHandle_ >= INT32_MAX || NextHandle_ < 1 ? 1 : NextHandle_ + 1; };
  while (NextHandle_ < 1 || FindEntry(NextHandle_)) advance();
  TDocumentEntry entry;
  entry.Handle = NextHandle_;
  advance();
  entry.Document = std::move(document);
  Documents_.push_back(std::move(entry));
  return Documents_.back().Handle;
}

// Linear search; handle 0 never matches, so an unselected state finds nothing.
TTessoran::TDocumentEntry* TTessoran::FindEntry(int32_t handle) {
  if (handle == 0) return nullptr;
  for (TDocumentEntry& e : Documents_)
    if (e.Handle == handle) return &e;
  return nullptr;
}

// When Selected_ names no entry, the first document stands in. The list is never empty: the
// constructor adds one document and RemoveDocument keeps the last.
TTessoran::TDocumentEntry& TTessoran::Entry() {
  TDocumentEntry* e = FindEntry(Selected_);
  return e ? *e : Documents_.front();
}

TPDFDocument& TTessoran::Doc() { return *Entry().Document; }

// ---- settings ----

std::string TTessoran::LibraryVersion() {
  // Clears the last error, as the other setters here do not.
  LastError_ = kErrorNone;
  return kLibraryVersion;
}

// A leftover test file is removed first, one byte is written, and the file must exist and be
// removed again without error for 1.
int32_t TTessoran::TestTempPath() {
  return Guarded(0, [this] {
    std::error_code ec;
    if (!fs::is_directory(TempPath_, ec)) return 0;
    const fs::path test = fs::path(TempPath_) / kTempTestFile;
    if (fs::exists(test, ec)) fs::remove(test, ec);
    {
      std::ofstream out(test, std::ios::binary | std::ios::trunc);
      if (!out) return 0;
      out.put(kTempTestByte);
      if (!out) return 0;
    }
    if (!fs::exists(test, ec)) return 0;
    return fs::remove(test, ec) && !ec ? 1 : 0;
  });
}

// TempPath_ is changed first because TestTempPath works on the member; on failure the old folder
// is put back.
int32_t TTessoran::SetTempPath(const std::string& folder) {
  const std::string old = TempPath_;
  TempPath_ = WithSeparator(folder);
  std::error_code ec;
  if (fs::is_directory(TempPath_, ec) && TestTempPath() == 1) return 1;
  TempPath_ = old;
  return 0;
}

int32_t TTessoran::SetJPEGQuality(int32_t quality) {
  // Clamped, for example 0 to 1 and 150 to 100.
  JPEGQuality_ = quality < kMinJPEGQuality ? kMinJPEGQuality : quality > kMaxJPEGQuality ? kMaxJPEGQuality : quality;
  return 1;
}

int32_t TTessoran::SetUnicodeText(int32_t on) {
  UnicodeText_ = on != 0;
  return 1;
}

TTextCoding TTessoran::Coding() const { return UnicodeText_ ? TTextCoding::Utf8 : TTextCoding::Windows1252; }

std::string TTessoran::Win1252ToUtf8(const std::string& text) { return ::Win1252ToUtf8(text); }

std::string TTessoran::Utf8ToWin1252(const std::string& text) { return ::Utf8ToWin1252(text); }

int32_t TTessoran::RandomNumber(int32_t range) {
  if (range < 1) return 0;
  return static_cast<int32_t>(PDFRandom(static_cast<uint32_t>(range)));
}

void TTessoran::ReportProgress(int32_t p) {
  // No callback, or a file count below 1, reports nothing; the count check also keeps the division
  // below from dividing by zero.
  if (!Progress_ || ProgressFileCount_ < 1) return;
  // Example: p 50, scale 1, offset 0, file 2 of 4 gives step 50, then lround(12.5) = 13 plus 1 *
  // 100 / 4 = 25, so 38. The callback runs only when the value differs from the last one, and
  // anything it throws is swallowed.
  const double step = std::round(p * ProgressScale_ + ProgressOffset_);
  const int32_t overall = static_cast<int32_t>(std::lround(step / ProgressFileCount_)) +
                          (ProgressFileNumber_ - 1) * 100 / ProgressFileCount_;
  if (overall == LastProgress_) return;
  LastProgress_ = overall;
  Guarded(0, [&] {
    Progress_(overall);
    return 0;
  });
}
