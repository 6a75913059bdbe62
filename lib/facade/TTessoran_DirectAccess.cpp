// Direct-access files: handles of TPDFDirectAccess objects, checked on every call.
#include "TTessoran.h"
#include "uPDFDirectAccess.h"
#include "uPDFUnicodeText.h"

using namespace tessoran;

// Gives null for an unknown handle. The object stays owned by DirectAccess_, so the pointer lasts
// only until its handle is erased.
TPDFDirectAccess* TTessoran::FindDirect(int32_t handle) {
  const auto it = DirectAccess_.find(handle);
  return it == DirectAccess_.end() ? nullptr : it->second.get();
}

int32_t TTessoran::DAOpenFile(const std::string& fileName, const std::string& password) {
  return Guarded(0, [&] {
    std::string why;
    // Open reports its reason in why, and a null result means the file was not opened.
    std::unique_ptr<TPDFDirectAccess> access = TPDFDirectAccess::Open(fileName, password, why);
    if (!access) {
      FailureText_ = why;
      return 0;
    }
    // The failure text is cleared on success, so it describes only the latest open.
    FailureText_.clear();
    // Post-increment, so handles are never reused, even after a file is closed.
    const int32_t handle = NextDirectHandle_++;
    DirectAccess_[handle] = std::move(access);
    return handle;
  });
}

// erase returns how many entries it removed, so an unknown handle gives 0.
int32_t TTessoran::DACloseFile(int32_t handle) { return DirectAccess_.erase(handle) ? 1 : 0; }

int32_t TTessoran::DAAppendFile(int32_t handle) {
  TPDFDirectAccess* access = FindDirect(handle);
  if (!access) return 0;
  const bool done = Guarded(false, [&] {
    std::string why;
    // On failure, the handle stays open and FailureText_ holds the reason.
    if (access->Append(why)) return true;
    FailureText_ = why;
    return false;
  });
  if (!done) return 0;
  // A successful append closes the handle.
  DirectAccess_.erase(handle);
  return 1;
}

int32_t TTessoran::DASaveAsFile(int32_t handle, const std::string& fileName) {
  LastError_ = kErrorNone;
  TPDFDirectAccess* access = FindDirect(handle);
  if (!access) {
    LastError_ = kErrorDirectHandle;
    return 0;
  }
  // The document is written to fileName through WriteOutput.
  const bool done = Guarded(false, [&] { return WriteOutput(access->Document(), fileName); });
  if (!done) {
    // Keeps an error code already set during the failed write. Otherwise it reports the general
    // output error.
    if (LastError_ == kErrorNone) LastError_ = kErrorOutputWrite;
    return 0;
  }
  // As with appending, the handle is closed only after a successful save.
  DirectAccess_.erase(handle);
  return 1;
}

namespace {

// Runs body on the handle's object; fallback for an unknown handle or anything raised.
template <class R, class F>
R OnDirect(TPDFDirectAccess* access, R fallback, F&& body) noexcept {
  // Being noexcept and catching everything, it turns both an unknown handle and any exception into
  // fallback.
  if (!access) return fallback;
  try {
    return body(*access);
  } catch (...) {
    return fallback;
  }
}

}  // namespace

int32_t TTessoran::DAGetPageCount(int32_t handle) {
  return OnDirect(FindDirect(handle), 0, [](TPDFDirectAccess& a) { return a.PageCount(); });
}

int32_t TTessoran::DAFindPage(int32_t handle, int32_t pageNumber) {
  return OnDirect(FindDirect(handle), 0, [&](TPDFDirectAccess& a) { return a.FindPage(pageNumber); });
}

double TTessoran::DAGetPageWidth(int32_t handle, int32_t page) {
  return OnDirect(FindDirect(handle), 0.0, [&](TPDFDirectAccess& a) { return a.PageWidth(page); });
}

double TTessoran::DAGetPageHeight(int32_t handle, int32_t page) {
  return OnDirect(FindDirect(handle), 0.0, [&](TPDFDirectAccess& a) { return a.PageHeight(page); });
}

int32_t TTessoran::DASetPageSize(int32_t handle, int32_t page, double width, double height) {
  return OnDirect(FindDirect(handle), 0, [&](TPDFDirectAccess& a) { return a.SetPageSize(page, width, height) ? 1 : 0; });
}

int32_t TTessoran::DANewPage(int32_t handle) {
  return OnDirect(FindDirect(handle), 0, [](TPDFDirectAccess& a) { return a.NewPage(); });
}

int32_t TTessoran::DANewPages(int32_t handle, int32_t count) {
  return OnDirect(FindDirect(handle), 0, [&](TPDFDirectAccess& a) { return a.NewPages(count); });
}

int32_t TTessoran::DAHidePage(int32_t handle, int32_t page) {
  return OnDirect(FindDirect(handle), 0, [&](TPDFDirectAccess& a) { return a.HidePage(page) ? 1 : 0; });
}

int32_t TTessoran::DAMovePage(int32_t handle, int32_t page, int32_t position) {
  return OnDirect(FindDirect(handle), 0, [&](TPDFDirectAccess& a) { return a.MovePage(page, position) ? 1 : 0; });
}

int32_t TTessoran::DAPageRotation(int32_t handle, int32_t page) {
  return OnDirect(FindDirect(handle), 0, [&](TPDFDirectAccess& a) { return a.PageRotation(page); });
}

int32_t TTessoran::DARotatePage(int32_t handle, int32_t page, int32_t angle, int32_t relative) {
  return OnDirect(FindDirect(handle), 0, [&](TPDFDirectAccess& a) { return a.RotatePage(page, angle, relative != 0) ? 1 : 0; });
}

// Equivalent to DACapturePageEx with boxMode 0.
int32_t TTessoran::DACapturePage(int32_t handle, int32_t page) { return DACapturePageEx(handle, page, 0); }

int32_t TTessoran::DACapturePageEx(int32_t handle, int32_t page, int32_t boxMode) {
  // Only boxMode 1 sets the flag. Every other value acts like 0.
  return OnDirect(FindDirect(handle), 0, [&](TPDFDirectAccess& a) { return a.CapturePage(page, boxMode == 1); });
}

int32_t TTessoran::DADrawCapturedPage(int32_t handle, int32_t captured, double left, double top, double width,
                                      double height, int32_t page) {
  return OnDirect(FindDirect(handle), 0, [&](TPDFDirectAccess& a) {
    return a.DrawCapturedPage(captured, left, top, width, height, page) ? 1 : 0;
  });
}

std::string TTessoran::DAGetPageContent(int32_t handle, int32_t page) {
  return OnDirect(FindDirect(handle), std::string(), [&](TPDFDirectAccess& a) { return a.PageContent(page); });
}

std::string TTessoran::DAGetInformation(int32_t handle, const std::string& key) {
  // The stored information text is converted to the caller's coding.
  return OnDirect(FindDirect(handle), std::string(), [&](TPDFDirectAccess& a) { return TextFromPDF(a.Information(key), Coding()); });
}

int32_t TTessoran::DASetInformation(int32_t handle, const std::string& key, const std::string& value) {
  return OnDirect(FindDirect(handle), 0, [&](TPDFDirectAccess& a) {
    // A text that cannot be stored is refused, never written as "?".
    const std::optional<std::string> text = TextToPDF(value, Coding());
    return text && a.SetInformation(key, *text) ? 1 : 0;
  });
}
