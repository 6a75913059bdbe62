// The bytes of a loaded file, kept for the document's whole life: either a byte string handed
// over by the caller, or a block read straight from a file. Large blocks ask for huge pages,
// which halves the cost of reading a big file into memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class TPDFSourceBytes {
 public:
  TPDFSourceBytes() = default;
  ~TPDFSourceBytes() { FreeBlock(); }
  TPDFSourceBytes(const TPDFSourceBytes&) = delete;
  TPDFSourceBytes& operator=(const TPDFSourceBytes&) = delete;

  std::string_view View() const { return Block_ ? std::string_view(Block_, BlockSize_) : std::string_view(Text_); }
  size_t size() const { return View().size(); }
  void Clear();
  void Assign(std::string&& bytes);
  // Reads the whole regular file at path; false (and empty, errno set) when that fails or the
  // file is larger than maxSize.
  bool ReadFile(const std::string& path, size_t maxSize);
  // The first (up to) count bytes of the regular file at path and its size; false, with errno
  // set, when it cannot be read.
  static bool ReadHead(const std::string& path, size_t count, std::string& head, size_t& fileSize);

 private:
  void FreeBlock();
  std::string Text_;
  char* Block_ = nullptr;
  size_t BlockSize_ = 0;
};
