#include "uPDFSourceBytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {
constexpr size_t kHugePage = size_t(2) << 20;
}  // namespace

void TPDFSourceBytes::FreeBlock() {
  std::free(Block_);
  Block_ = nullptr;
  BlockSize_ = 0;
}

void TPDFSourceBytes::Clear() {
  FreeBlock();
  std::string().swap(Text_);
}

void TPDFSourceBytes::Assign(std::string&& bytes) {
  Clear();
  Text_ = std::move(bytes);
}

bool TPDFSourceBytes::ReadFile(const std::string& path, size_t maxSize) {
  Clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
            static_cast<size_t>(st.st_size) <= maxSize;
  const size_t size = ok ? static_cast<size_t>(st.st_size) : 0;
  if (ok && size > 0) {
    const size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
    Block_ = static_cast<char*>(size >= kHugePage ? std::aligned_alloc(kHugePage, rounded) : std::malloc(size));
    ok = Block_ != nullptr;
    if (ok && size >= kHugePage) ::madvise(Block_, rounded, MADV_HUGEPAGE);
    size_t got = 0;
    while (ok && got < size) {
      ssize_t r = ::read(fd, Block_ + got, size - got);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) ok = false;
      if (r <= 0) break;  // a file that shrank meanwhile is taken as it is now
      got += static_cast<size_t>(r);
    }
    BlockSize_ = got;
  }
  const int error = errno;
  ::close(fd);
  if (!ok) Clear();
  errno = error;  // for the caller's message
  return ok;
}

bool TPDFSourceBytes::ReadHead(const std::string& path, size_t count, std::string& head, size_t& fileSize) {
  head.clear();
  fileSize = 0;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  if (ok && !S_ISREG(st.st_mode)) {
    errno = EISDIR;  // not a plain file: nothing to read as a document
    ok = false;
  }
  if (ok) {
    fileSize = static_cast<size_t>(st.st_size);
    head.resize(count);
    size_t got = 0;
    while (got < count) {
      ssize_t r = ::read(fd, head.data() + got, count - got);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) ok = false;
      if (r <= 0) break;
      got += static_cast<size_t>(r);
    }
    head.resize(got);
  }
  const int error = errno;
  ::close(fd);
  errno = error;
  return ok;
}
