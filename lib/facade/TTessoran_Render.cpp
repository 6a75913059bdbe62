// Rendering, preview, printing and text: the selected document (or a file, or a direct-access
// file) handed to the renderer as bytes, and what it gives back turned into host results.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "TTessoran.h"
#include "uPDFDirectAccess.h"
#include "uPDFDocument.h"
#include "uPDFGhostscript.h"
#include "uPDFNames.h"
#include "uPDFPageList.h"
#include "uPDFPrint.h"
#include "uPDFRender.h"
#include "uPDFStandardSecurity.h"
#include "uPDFTextUtils.h"
#include "uPDFUnicodeText.h"

using namespace tessoran;

namespace {

// GhostScriptInit loads this shared library when it is given an empty file name.
constexpr char kDefaultGhostscript[] = "libgs.so.10";
// Progress is reported as a share of this value, and the last page written reports exactly this.
constexpr int32_t kProgressDone = 100;

// The password the document was opened with, for the renderer to open what the document
// writes (an encrypted document is written encrypted as it came).
std::string OpeningPassword(TPDFDocument& doc) {
  // Only the standard security handler keeps an accepted password; any other handler gives the
  // empty password.
  auto* standard = dynamic_cast<TPDFStandardSecurity*>(&doc.Security());
  // The stored value has its first character dropped, and a value shorter than two characters
  // gives no password at all.
  if (!standard || standard->AcceptedPassword.size() < 2) return {};
  return standard->AcceptedPassword.substr(1);
}

// What a rendering of the document depends on besides its objects: how it is encrypted and
// with which password it opens.
std::string RenderKey(TPDFDocument& doc) {
  // A cached render source stays valid only while this text is unchanged, so a new revision, an
  // encryption added or removed, or another accepted password makes RenderSource build a fresh
  // one. Example: revision 3, state value 1 and password "abc" give "3/1/abc".
  return std::to_string(doc.Revision()) + "/" + std::to_string(static_cast<int>(doc.SecurityState())) + "/" +
         OpeningPassword(doc);
}

// Opens the file or bytes for the renderer with password, or with that password read as
// Windows-1252 and given as UTF-8: the library takes AES-256 passwords in either form, the
// renderer only as UTF-8.
template <class F>
std::shared_ptr<TPDFRenderSource> OpenWithPassword(const std::string& password, std::string& why, F&& open) {
  // The password is first tried as given. A second attempt is made only when the first fails, the
  // password is not empty and it is not already UTF-8, so a plain ASCII password is never tried
  // twice.
  std::shared_ptr<TPDFRenderSource> source = open(password);
  if (source || password.empty() || IsUtf8(password)) return source;
  return open(Win1252ToUtf8(password));
}

// The lambda holds bytes by reference, so the same bytes serve both attempts in OpenWithPassword.
std::shared_ptr<TPDFRenderSource> SourceOfBytes(std::string bytes, const std::string& password, std::string& why) {
  return OpenWithPassword(password, why,
                          [&](const std::string& pw) { return TPDFRenderSource::FromBytes(bytes, pw, why); });
}

std::shared_ptr<TPDFRenderSource> SourceOfFile(const std::string& path, const std::string& password, std::string& why) {
  return OpenWithPassword(password, why,
                          [&](const std::string& pw) { return TPDFRenderSource::FromFile(path, pw, why); });
}

// Any format other than the two preview constants gives an empty result, which callers treat as
// failure.
std::string Picture(const TPDFRaster& raster, int32_t format) {
  if (format == TTessoran::kPreviewPng) return EncodePng(raster);
  if (format == TTessoran::kPreviewPpm) return EncodePpm(raster);
  return {};
}

// Only the three text option values are accepted; anything else returns false and leaves layout
// untouched.
bool LayoutOf(int32_t options, TPDFTextLayout& layout) {
  switch (options) {
    case TTessoran::kTextReading: layout = TPDFTextLayout::Reading; return true;
    case TTessoran::kTextPhysical: layout = TPDFTextLayout::Physical; return true;
    case TTessoran::kTextRaw: layout = TPDFTextLayout::Raw; return true;
    default: return false;
  }
}

// The renderer gives UTF-8, and hosts not working in UTF-8 get it converted to Windows-1252.
std::string HostText(const std::string& utf8, TTextCoding coding) {
  return coding == TTextCoding::Utf8 ? utf8 : Utf8ToWin1252(utf8);
}

// Writes bytes to fileName; a file left half written is removed.
bool WriteWhole(const std::string& fileName, const std::string& bytes, std::string& why) {
  // Each step runs only while the stream is still good, so a failed open, a failed write or a
  // failed closing flush all reach the failure path.
  std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
  if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (out) out.close();
  if (out) return true;
  why = "cannot write " + fileName;
  std::error_code ec;
  // A removal error is caught in ec and ignored, since the failure is already reported through
  // why.
  std::filesystem::remove(fileName, ec);
  return false;
}

// A new empty file in folder named "tessoran-XXXXXX" + suffix; "" when none can be made.
std::string TemporaryFile(const std::string& folder, const std::string& suffix) {
  // mkstemps replaces the six X characters and keeps the suffix, whose length it is told. folder
  // must already end in a separator because none is added.
  std::string name = folder + "tessoran-XXXXXX" + suffix;
  const int fd = mkstemps(name.data(), static_cast<int>(suffix.size()));
  if (fd < 0) return {};
  // Only the name is needed; the empty file stays behind, holding the name until the caller writes
  // it.
  close(fd);
  return name;
}

}  // namespace

int32_t TTessoran::RenderingAvailable() { return RenderingBuiltIn() ? 1 : 0; }

std::shared_ptr<TPDFRenderSource> TTessoran::RenderSource() {
  TDocumentEntry& entry = Entry();
  TPDFDocument& doc = *entry.Document;
  // The cached source is reused only when its stored key matches the document's key. Otherwise the
  // old source is dropped before a new one is tried, so a failure leaves no stale source cached.
  if (entry.Render && entry.RenderKey == RenderKey(doc)) return entry.Render;
  entry.Render.reset();
  // Unchanged, the document is the file it was loaded from, read as every other reader reads
  // it; changed, it is written as a save writes it, without the ModDate stamp a save through
  // this object adds.
  const bool written = doc.Modified() || doc.Source().empty();
  // SaveToString is used for changed documents and for documents with no loaded source bytes;
  // otherwise the original bytes go to the renderer unchanged.
  std::string bytes = written ? doc.SaveToString() : std::string(doc.Source());
  if (bytes.empty()) {
    // When the document gives no reason, a general message is used instead.
    FailureText_ = doc.FailureReason().empty() ? "the document could not be written" : doc.FailureReason();
    return nullptr;
  }
  std::string why;
  std::shared_ptr<TPDFRenderSource> source = SourceOfBytes(std::move(bytes), OpeningPassword(doc), why);
  // A file the renderer cannot read may still be one this library repaired: draw what it writes.
  if (!source && !written) {
    // This runs only for unchanged documents, since a changed document was already written by the
    // library.
    std::string repaired = doc.SaveToString();
    if (!repaired.empty()) source = SourceOfBytes(std::move(repaired), OpeningPassword(doc), why);
  }
  if (!source) {
    FailureText_ = why;
    return nullptr;
  }
  entry.Render = source;
  // The key is computed again after a successful open, so the next call can reuse this source.
  entry.RenderKey = RenderKey(doc);
  return source;
}

// The page passed to the renderer is the page tree's current page.
int32_t TTessoran::RenderPage() { return Doc().PageTree().CurrentPage(); }

std::string TTessoran::GetPagePreview(double resolution, int32_t format) {
  LastError_ = kErrorNone;
  return Guarded(std::string(), [&]() -> std::string {
    // The format is checked before RenderSource, so an unknown format never causes the document to
    // be written.
    if (format != kPreviewPng && format != kPreviewPpm) return {};
    const std::shared_ptr<TPDFRenderSource> source = RenderSource();
    TPDFRaster raster;
    if (!source || !source->Render(RenderPage(), resolution, raster)) return {};
    return Picture(raster, format);
  });
}

std::string TTessoran::GetPagePreviewOfPage(int32_t page, double resolution, int32_t format) {
  LastError_ = kErrorNone;
  return Guarded(std::string(), [&]() -> std::string {
    // Page numbers below 1 are refused here; numbers past the end are left to Render to reject.
    if ((format != kPreviewPng && format != kPreviewPpm) || page < 1) return {};
    const std::shared_ptr<TPDFRenderSource> source = RenderSource();
    TPDFRaster raster;
    if (!source || !source->Render(page, resolution, raster)) return {};
    return Picture(raster, format);
  });
}

// The file is always PNG. The method returns 1 on success and 0 on any failure, and FailureText_
// is set only when encoding or writing fails.
int32_t TTessoran::SavePagePreview(const std::string& fileName, double resolution) {
  return Guarded(0, [&] {
    const std::shared_ptr<TPDFRenderSource> source = RenderSource();
    TPDFRaster raster;
    if (!source || !source->Render(RenderPage(), resolution, raster)) return 0;
    const std::string png = EncodePng(raster);
    std::string why;
    if (png.empty() || !WriteWhole(fileName, png, why)) {
      FailureText_ = why;
      return 0;
    }
    return 1;
  });
}

int32_t TTessoran::RenderDocumentToFile(double resolution, const std::string& pageList, const std::string& pattern) {
  return Guarded(0, [&] {
    const int32_t count = PageCount();
    std::vector<int32_t> pages;
    if (pageList.empty()) {
      // An empty page list means every page from 1 to the page count.
      for (int32_t n = 1; n <= count; ++n) pages.push_back(n);
    } else {
      pages = PageListNumbers(pageList, count);
    }
    // The pattern is tested by building the name for page 1 before anything is rendered, so a
    // pattern that yields no name fails before any file is written.
    if (pages.empty() || PageFileName(pattern, 1).empty()) return 0;
    const std::shared_ptr<TPDFRenderSource> source = RenderSource();
    if (!source) return 0;
    LastProgress_ = -1;
    int32_t written = 0;
    for (const int32_t n : pages) {
      TPDFRaster raster;
      // One page that cannot be drawn stops the run, and files already written for earlier pages
      // stay on disk.
      if (!source->Render(n, resolution, raster)) {
        FailureText_ = "page " + std::to_string(n) + " cannot be drawn";
        return 0;
      }
      const std::string png = EncodePng(raster);
      std::string why;
      if (png.empty() || !WriteWhole(PageFileName(pattern, n), png, why)) {
        FailureText_ = why;
        return 0;
      }
      ++written;
      // The count is widened to 64 bits before multiplying, so large page counts cannot overflow.
      // Example: three pages report 33, then 66, then 100.
      ReportProgress(
          static_cast<int32_t>(static_cast<int64_t>(written) * kProgressDone / static_cast<int64_t>(pages.size())));
    }
    // On success this equals the number of pages asked for.
    return written;
  });
}

std::string TTessoran::GetPageText(int32_t options) {
  LastError_ = kErrorNone;
  return Guarded(std::string(), [&]() -> std::string {
    TPDFTextLayout layout;
    if (!LayoutOf(options, layout)) return {};
    const std::shared_ptr<TPDFRenderSource> source = RenderSource();
    return source ? HostText(source->Text(RenderPage(), layout), Coding()) : std::string();
  });
}

std::string TTessoran::ExtractFilePageText(const std::string& input, const std::string& password, int32_t pageNumber,
                                           int32_t options) {
  LastError_ = kErrorNone;
  return Guarded(std::string(), [&]() -> std::string {
    TPDFTextLayout layout;
    if (!LayoutOf(options, layout)) return {};
    {
      // Read first for the codes the file-level operations give.
      TPDFDocument doc;
      // A temporary document is loaded first, so a bad file, a wrong password or a page out of
      // range gives the same error codes as the other file operations. It is destroyed at the
      // closing brace, before the renderer opens the file itself.
      doc.SetDecodeLimit(DecodeLimit_);
      if (!LoadInput(doc, input, password)) return {};
      // The page must lie between 1 and the loaded page count.
      if (pageNumber < 1 || pageNumber > doc.PageTree().Count()) return {};
    }
    std::string why;
    const std::shared_ptr<TPDFRenderSource> source = SourceOfFile(input, password, why);
    if (!source) {
      FailureText_ = why;
      return {};
    }
    return HostText(source->Text(pageNumber, layout), Coding());
  });
}

namespace {

// The direct-access file as the renderer sees it: the file itself while nothing changed,
// else the file as DASaveAsFile would write it.
std::shared_ptr<TPDFRenderSource> DirectSource(TPDFDirectAccess& access, std::string& why) {
  TPDFDocument& doc = access.Document();
  // An unchanged file is opened by its path, so nothing is written into memory.
  if (!doc.Modified()) return SourceOfFile(access.Path(), OpeningPassword(doc), why);
  std::string bytes = doc.SaveToString();
  if (bytes.empty()) {
    why = doc.FailureReason();
    return nullptr;
  }
  return SourceOfBytes(std::move(bytes), OpeningPassword(doc), why);
}

}  // namespace

std::string TTessoran::DAExtractPageText(int32_t handle, int32_t page, int32_t options) {
  return Guarded(std::string(), [&]() -> std::string {
    TPDFDirectAccess* access = FindDirect(handle);
    TPDFTextLayout layout;
    if (!access || !LayoutOf(options, layout)) return {};
    // The handle's page index is mapped to a page number, and a result below 1 means there is no
    // such page.
    const int32_t number = access->PageNumberOf(page);
    if (number < 1) return {};
    std::string why;
    const std::shared_ptr<TPDFRenderSource> source = DirectSource(*access, why);
    // FailureText_ is set only when the source cannot be opened; a failed text extraction leaves
    // it as it was.
    if (!source) FailureText_ = why;
    return source ? HostText(source->Text(number, layout), Coding()) : std::string();
  });
}

std::string TTessoran::DARenderPageToString(int32_t handle, int32_t page, double resolution, int32_t format) {
  return Guarded(std::string(), [&]() -> std::string {
    TPDFDirectAccess* access = FindDirect(handle);
    if (!access || (format != kPreviewPng && format != kPreviewPpm)) return {};
    const int32_t number = access->PageNumberOf(page);
    if (number < 1) return {};
    std::string why;
    const std::shared_ptr<TPDFRenderSource> source = DirectSource(*access, why);
    TPDFRaster raster;
    if (!source) FailureText_ = why;
    if (!source || !source->Render(number, resolution, raster)) return {};
    return Picture(raster, format);
  });
}

int32_t TTessoran::PrintOptions(int32_t pageScaling, int32_t autoRotateCenter, const std::string& title) {
  // Scaling must be 0, 1 or 2; any other value returns 0 and nothing is stored.
  if (pageScaling < 0 || pageScaling > 2) return 0;
  PrintSettings_.push_back({pageScaling, autoRotateCenter != 0, title});
  // The return value is the 1-based index of this setting, which PrintDocument takes as its
  // options argument.
  return static_cast<int32_t>(PrintSettings_.size());
}

int32_t TTessoran::PrintDocument(const std::string& printerName, int32_t startPage, int32_t endPage, int32_t options) {
  return Guarded(0, [&] {
    // Options 0 means the default settings; any positive value must be an index returned by
    // PrintOptions.
    if (options < 0 || options > static_cast<int32_t>(PrintSettings_.size())) return 0;
    TPDFDocument& doc = Doc();
    const int32_t count = doc.PageTree().Count();
    // Both bounds at zero print the whole document; otherwise the range must lie between 1 and the
    // page count, with start not after end.
    const bool every = startPage == 0 && endPage == 0;
    if (!every && (startPage < 1 || endPage < startPage || endPage > count)) return 0;
    // The printing filters cannot ask for a password.
    if (doc.SecurityState() != TPDFSecurityState::None && !doc.Security().CheckUserPassword(doc, "")) {
      FailureText_ = "a document that needs a password to open cannot be printed";
      return 0;
    }
    // The printer receives the document as a save would write it, changes included.
    std::string bytes = doc.SaveToString();
    if (bytes.empty()) {
      FailureText_ = doc.FailureReason();
      return 0;
    }
    TPDFPrintJob job;
    job.Printer = printerName;
    if (!every) {
      job.FirstPage = startPage;
      job.LastPage = endPage;
    }
    if (options > 0) {
      // The setting index is options minus one, because PrintOptions returned the list size after
      // pushing.
      const TPrintSettings& settings = PrintSettings_[static_cast<size_t>(options - 1)];
      job.Title = settings.Title;
      job.Scaling = static_cast<TPDFPrintScaling>(settings.Scaling);
      job.AutoRotate = settings.AutoRotate;
    }
    // The scheduler takes names as UTF-8.
    if (job.Title.empty()) job.Title = GetInformation(2);
    // The title is treated as Windows-1252 unless UnicodeText_ is set, so it is converted before
    // it reaches the scheduler.
    if (!UnicodeText_) job.Title = Win1252ToUtf8(job.Title);
    std::string why;
    // A zero job id signals failure, and the reason is copied into FailureText_.
    const int32_t id = PrintPdf(bytes, job, why);
    if (!id) FailureText_ = why;
    return id;
  });
}

int32_t TTessoran::GhostScriptInit(const std::string& fileName) {
  return Guarded(0, [&] {
    // An empty name loads the default shared library.
    const std::string name = fileName.empty() ? std::string(kDefaultGhostscript) : fileName;
    std::string why;
    std::unique_ptr<TPDFGhostscript> gs = TPDFGhostscript::Load(name, why);
    if (!gs) {
      FailureText_ = why;
      return 0;
    }
    // The previous Ghostscript object is replaced only after the new one has loaded, so a failed
    // load keeps the old one.
    Ghostscript_ = std::move(gs);
    GhostscriptName_ = name;
    return 1;
  });
}

std::string TTessoran::GhostScriptGetPagePreview(double resolution) {
  return Guarded(std::string(), [&]() -> std::string {
    if (!Ghostscript_) return {};
    TPDFDocument& doc = Doc();
    const std::string bytes = doc.SaveToString();
    if (bytes.empty()) return {};
    // The image name is the reserved .pdf name with ".png" appended, so both files share the
    // unique stem.
    const std::string pdf = TemporaryFile(TempPath_, ".pdf");
    if (pdf.empty()) return {};
    const std::string png = pdf + ".png";
    std::string why;
    std::string result;
    if (WriteWhole(pdf, bytes, why) &&
        Ghostscript_->RenderPage(pdf, RenderPage(), resolution, OpeningPassword(doc), png, why)) {
      std::ifstream in(png, std::ios::binary);
      result.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // An empty why means no step gave a reason, and then FailureText_ keeps its previous value.
    if (!why.empty()) FailureText_ = why;
    std::error_code ec;
    // Both temporary files are removed on every path, whether or not rendering succeeded.
    std::filesystem::remove(pdf, ec);
    std::filesystem::remove(png, ec);
    return result;
  });
}

int32_t TTessoran::SetGDIPlusFileName(const std::string& fileName) {
  std::error_code ec;
  // Only an existing regular file is accepted, and a filesystem error counts as not found.
  if (fileName.empty() || !std::filesystem::is_regular_file(fileName, ec)) return 0;
  GDIPlusName_ = fileName;
  return 1;
}

std::string TTessoran::ClosePageList(const std::string& pageList, int32_t pageCount) {
  return CloseOpenRanges(pageList, pageCount);
}

std::vector<int32_t> TTessoran::PageListNumbers(const std::string& pageList, int32_t pageCount) {
  std::vector<int32_t> pages;
  // A page count below 1 gives an empty list whatever the text says.
  if (pageCount < 1) return pages;
  // Open ranges are closed against pageCount before parsing, so a range without an end runs to the
  // last page.
  for (const TPDFPageRange& range : ParsePageList(CloseOpenRanges(pageList, pageCount), pageCount))
    for (int32_t n = range.First; n <= range.Last; ++n) pages.push_back(n);
  return pages;
}
