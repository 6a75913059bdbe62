/*
 * Holds a file's bytes either in a string or, from kMapThreshold bytes on, as a private read-only
 * mapping with a duplicated descriptor kept beside it. Peek reads through that descriptor with
 * pread. Clear and TakeFrom release or move the mapping and the descriptor together. ReadHead only
 * samples a file's start and keeps nothing in the object.
 */
#include "uPDFSourceBytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace {
// Below this a file is read: a mapping's page faults cost more than one read of a small file.
constexpr size_t kMapThreshold = size_t(4) << 20;

// Loops because read may return fewer bytes than asked or be interrupted. got reports how many
// arrived, so a file that shrank between fstat and the read ends short rather than failing.
bool ReadAll(int fd, char* into, size_t size, size_t& got) {
  got = 0;
  while (got < size) {
    ssize_t r = ::read(fd, into + got, size - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return false;
    if (r == 0) break;  // a file that shrank meanwhile is taken as it is now
    got += static_cast<size_t>(r);
  }
  return true;
}
}  // namespace

void TPDFSourceBytes::Unmap() {
  if (Map_) ::munmap(const_cast<char*>(Map_), MapSize_);
  if (MapFd_ >= 0) ::close(MapFd_);
  Map_ = nullptr;
  MapSize_ = 0;
  MapFd_ = -1;
}

void TPDFSourceBytes::Clear() {
  Unmap();
  std::string().swap(Text_);
}

void TPDFSourceBytes::Assign(std::string&& bytes) {
  Clear();
  Text_ = std::move(bytes);
}

void TPDFSourceBytes::TakeFrom(TPDFSourceBytes& other) {
  if (&other == this) return;
  Clear();
  Text_.swap(other.Text_);
  std::swap(Map_, other.Map_);
  std::swap(MapSize_, other.MapSize_);
  std::swap(MapFd_, other.MapFd_);
}

std::string_view TPDFSourceBytes::Peek(size_t offset, size_t count, std::string& buffer) const {
  const std::string_view all = View();
  if (offset >= all.size()) return {};
  count = std::min(count, all.size() - offset);
  // Only a mapped file has MapFd_; a file held in Text_ is served straight from memory, and buffer
  // is left untouched.
  if (MapFd_ < 0) return all.substr(offset, count);
  buffer.resize(count);
  const ssize_t n = ::pread(MapFd_, buffer.data(), count, static_cast<off_t>(offset));
  // When pread fails or comes back short, the bytes are taken from the mapping itself, which
  // faults its pages in.
  if (n != static_cast<ssize_t>(count)) return all.substr(offset, count);
  return buffer;
}

bool TPDFSourceBytes::ReadFile(const std::string& path, size_t maxSize) {
  Clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
            static_cast<size_t>(st.st_size) <= maxSize;
  const size_t size = ok ? static_cast<size_t>(st.st_size) : 0;
  if (ok && size >= kMapThreshold) {
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (map != MAP_FAILED) {
      Map_ = static_cast<const char*>(map);
      MapSize_ = size;
      MapFd_ = ::dup(fd);  // O_CLOEXEC is not inherited by dup
      if (MapFd_ >= 0) ::fcntl(MapFd_, F_SETFD, FD_CLOEXEC);
    }
  }
  // This is also the path when mmap failed: a large file is then read whole into Text_. An empty
  // file needs no read.
  if (ok && size > 0 && !Map_) {
    Text_.resize(size);
    size_t got = 0;
    ok = ReadAll(fd, Text_.data(), size, got);
    Text_.resize(got);
  }
  // errno is saved before close, which may change it, and before Clear, which calls munmap and
  // close.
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
    ok = ReadAll(fd, head.data(), count, got);
    head.resize(got);
  }
  const int error = errno;
  ::close(fd);
  errno = error;
  return ok;
}
