// The swap file keeps the text of large unloaded objects out of memory while a whole document
// is rewritten. Records: object number (int32 LE), length (int32 LE), text.
#include <climits>
#include <filesystem>

#include "uPDFDocument.h"

namespace {

// Each record starts with two 4-byte little-endian integers, the object number and then the text
// length, so a record of 10 bytes of text takes 18.
constexpr int64_t kRecordHeader = 8;

// Lowest byte first; negatives keep their bit pattern through uint32_t: 258 gives 02 01 00 00.
void PutInt32(std::string& out, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(u >> (8 * i)));
}

int32_t GetInt32(const char* p) {
  uint32_t u = 0;
  // Each byte goes through unsigned char so that bytes above 7F are not sign-extended; 02 01 00 00
  // gives 258.
  for (int i = 0; i < 4; ++i) u |= uint32_t{static_cast<unsigned char>(p[i])} << (8 * i);
  return static_cast<int32_t>(u);
}

}  // namespace

// The old stream is closed and the name forgotten first, so a failure leaves no swap file in use.
// An existing file is deleted, and the call fails when it cannot be removed. The name is kept only
// once an empty file was created and closed.
bool TPDFDocument::SetSwapFile(const std::string& fileName) {
  CloseSwapStream();
  SwapFileName_.clear();
  std::error_code ec;
  if (std::filesystem::exists(fileName, ec)) {
    std::filesystem::remove(fileName, ec);
    if (ec || std::filesystem::exists(fileName, ec)) return false;
  }
  std::ofstream create(fileName, std::ios::binary | std::ios::trunc);
  if (!create) return false;
  create.close();
  if (!create) return false;
  SwapFileName_ = fileName;
  return true;
}

// Needs a name from SetSwapFile. A stream already open is kept as it is; when the file is missing,
// it is created and the open is tried again.
bool TPDFDocument::OpenSwapStream() {
  if (SwapFileName_.empty()) return false;
  if (Swap_.is_open()) return true;
  Swap_.open(SwapFileName_, std::ios::in | std::ios::out | std::ios::binary);
  if (!Swap_.is_open()) {
    std::ofstream create(SwapFileName_, std::ios::binary);
    create.close();
    Swap_.open(SwapFileName_, std::ios::in | std::ios::out | std::ios::binary);
  }
  SwapReadPos_ = 0;
  return Swap_.is_open();
}

void TPDFDocument::CloseSwapStream() {
  if (Swap_.is_open()) Swap_.close();
  // Clears the error flags so that a later open starts without them.
  Swap_.clear();
  SwapReadPos_ = 0;
}

bool TPDFDocument::AppendSwapRecord(int32_t num, const TBytes& text) {
  // The length field is an int32, so longer text is refused, and empty text is refused too.
  if (!Swap_.is_open() || text.empty() || text.size() > static_cast<size_t>(INT32_MAX)) return false;
  Swap_.clear();
  // Reads move the position, so every record is appended at the current end.
  Swap_.seekp(0, std::ios::end);
  std::string header;
  PutInt32(header, num);
  PutInt32(header, static_cast<int32_t>(text.size()));
  Swap_.write(header.data(), kRecordHeader);
  Swap_.write(text.data(), static_cast<std::streamsize>(text.size()));
  Swap_.flush();
  return static_cast<bool>(Swap_);
}

// Returns empty when the stream is closed, the file is empty, no record matches or the read fails.
TBytes TPDFDocument::ReadSwapRecord(int32_t num) {
  if (!Swap_.is_open()) return {};
  Swap_.clear();
  Swap_.seekg(0, std::ios::end);
  const int64_t size = static_cast<int64_t>(Swap_.tellg());
  if (size <= 0) return {};
  int32_t found = -1;
  // Finds the record of num from pos on; leaves the stream at its text.
  auto search = [&](int64_t pos) -> bool {
    char header[kRecordHeader];
    while (size - pos >= kRecordHeader) {
      Swap_.clear();
      Swap_.seekg(pos);
      if (!Swap_.read(header, kRecordHeader)) return false;
      const int32_t recordNum = GetInt32(header);
      const int32_t length = GetInt32(header + 4);
      if (length < 0 || length > size - pos - kRecordHeader) return false;
      // The first match after pos wins; SwapReadPos_ moves past it, so records read in the order
      // they were written are found without scanning from the start.
      if (recordNum == num) {
        found = length;
        SwapReadPos_ = pos + kRecordHeader + length;
        return true;
      }
      pos += kRecordHeader + length;
    }
    return false;
  };
  const int64_t from = SwapReadPos_ <= size ? SwapReadPos_ : 0;
  // A miss from the last position is retried from the start, but not twice when the search already
  // began there.
  if (!search(from) && (from == 0 || !search(0))) return {};
  TBytes text(static_cast<size_t>(found), '\0');
  Swap_.read(text.data(), found);
  if (!Swap_) return {};
  return text;
}

// Without a swap file and without always, nothing is done and the result is true. The document is
// saved to memory with the swap stream open, so unloaded objects can be read from it. A failed
// save returns false before anything is cleared; otherwise the swap file is removed and the
// document is reset and loaded from the saved bytes.
bool TPDFDocument::ReloadThroughMemory(bool always) {
  if (SwapFileName_.empty() && !always) return true;
  if (!SwapFileName_.empty()) OpenSwapStream();
  TBytes bytes = SaveToString();
  CloseSwapStream();
  // A failed write must not cost the document.
  if (bytes.empty()) return false;
  if (!SwapFileName_.empty()) {
    std::error_code ec;
    std::filesystem::remove(SwapFileName_, ec);
  }
  Init();
  Clear();
  const bool loaded = LoadFromString(std::move(bytes));
  // The source no longer holds the loaded file's bytes: no update can be appended to them.
  SourceRewritten_ = true;
  return loaded;
}
