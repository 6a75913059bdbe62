// The bytes of a loaded file, kept for the document's whole life: either a byte string handed
// over by the caller, or the file itself. A large file is mapped read-only rather than read,
// so that memory goes to the parts that are parsed, not to the whole file; a small one is read
// whole, which costs less than a mapping. A mapped file that another program cuts short while
// it is open cannot be read behind its new end: the operating system ends the process there,
// as with any mapped file. Saving over it is safe: saves replace the file by rename, and the
// mapping keeps the old bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class TPDFSourceBytes {
 public:
  TPDFSourceBytes() = default;
  ~TPDFSourceBytes() { Unmap(); }
  TPDFSourceBytes(const TPDFSourceBytes&) = delete;
  TPDFSourceBytes& operator=(const TPDFSourceBytes&) = delete;

  std::string_view View() const { return Map_ ? std::string_view(Map_, MapSize_) : std::string_view(Text_); }
  size_t size() const { return View().size(); }
  bool Mapped() const { return Map_ != nullptr; }
  // The open file behind a mapping (-1 otherwise), for copying its bytes without reading them
  // into this process.
  int MappedFd() const { return MapFd_; }
  void Clear();
  void Assign(std::string&& bytes);
  // Takes other's bytes (and mapping); other is left empty.
  void TakeFrom(TPDFSourceBytes& other);
  // Up to count bytes from offset into buffer, as a view of them. A mapped file is read with
  // pread, so that a look at many places of it does not bring their pages into the process.
  std::string_view Peek(size_t offset, size_t count, std::string& buffer) const;
  // Reads (or maps) the whole regular file at path; false (and empty, errno set) when that
  // fails or the file is larger than maxSize.
  bool ReadFile(const std::string& path, size_t maxSize);
  // The first (up to) count bytes of the regular file at path and its size; false, with errno
  // set, when it cannot be read.
  static bool ReadHead(const std::string& path, size_t count, std::string& head, size_t& fileSize);

 private:
  void Unmap();
  std::string Text_;
  const char* Map_ = nullptr;
  size_t MapSize_ = 0;
  int MapFd_ = -1;
};
