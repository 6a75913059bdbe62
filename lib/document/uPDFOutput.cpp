#include "uPDFOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

void TPDFStringOutput::Write(std::string_view bytes) {
  Target_.append(bytes);
  Written_ += static_cast<int64_t>(bytes.size());
}

void TPDFStreamOutput::Write(std::string_view bytes) {
  Target_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!Target_) throw std::runtime_error("stream write failed");
  Written_ += static_cast<int64_t>(bytes.size());
}

namespace {

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("file write failed");
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

TPDFSafeFileOutput::TPDFSafeFileOutput(const std::string& target) {
  std::error_code ec;
  fs::path path = target;
  // Saving through a symbolic link replaces the file it names, not the link.
  if (fs::is_symlink(fs::symlink_status(path, ec))) {
    path = fs::weakly_canonical(path, ec);
    if (ec) return;
  }
  if (path.empty() || !path.has_filename()) return;
  struct stat existing {};
  const bool exists = ::stat(path.c_str(), &existing) == 0;
  if (exists && (!S_ISREG(existing.st_mode) || ::access(path.c_str(), W_OK) != 0)) return;
  Target_ = path.string();
  fs::path folder = path.parent_path();
  std::string pattern = (folder.empty() ? std::string(".") : folder.string()) + "/." + path.filename().string() + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  Fd_ = ::mkstemp(name.data());
  if (Fd_ < 0) return;
  TempName_ = name.data();
  mode_t mode;
  if (exists) {
    mode = existing.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(Fd_, mode);
  Buffer_.reserve(kBufferSize);
}

TPDFSafeFileOutput::~TPDFSafeFileOutput() { Discard(); }

void TPDFSafeFileOutput::Discard() {
  if (Fd_ >= 0) ::close(Fd_);
  Fd_ = -1;
  if (!TempName_.empty()) ::unlink(TempName_.c_str());
  TempName_.clear();
}

void TPDFSafeFileOutput::FlushBuffer() {
  if (Buffer_.empty()) return;
  WriteAll(Fd_, Buffer_);
  Buffer_.clear();
}

void TPDFSafeFileOutput::Write(std::string_view bytes) {
  if (Fd_ < 0) throw std::runtime_error("file not open");
  if (bytes.size() >= kBufferSize / 2) {
    FlushBuffer();
    WriteAll(Fd_, bytes);  // large stream data goes straight through
  } else {
    if (Buffer_.size() + bytes.size() > kBufferSize) FlushBuffer();
    Buffer_.append(bytes);
  }
  Written_ += static_cast<int64_t>(bytes.size());
}

bool TPDFSafeFileOutput::Commit() {
  if (Fd_ < 0) return false;
  try {
    FlushBuffer();
  } catch (...) {
    Discard();
    return false;
  }
  const int fd = Fd_;
  Fd_ = -1;
  if (::close(fd) != 0 || ::rename(TempName_.c_str(), Target_.c_str()) != 0) {
    ::unlink(TempName_.c_str());
    TempName_.clear();
    return false;
  }
  TempName_.clear();
  return true;
}
