#include "uPDFSafeFileOutput.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace {

constexpr int kMaxLinkHops = 40;  // as many as the kernel follows before ELOOP
constexpr std::string_view kTempMarker = ".tessoran-";
constexpr size_t kTempRandomChars = 6;  // mkstemp's XXXXXX
constexpr int kCreateAttempts = 4;      // a cleanup by another save may take a new file away
constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr size_t kSignalCount = std::size(kCleanupSignals);

// ---- removal of the temporary file on signals ----
// A signal handler can only reach static storage. One save writes at a time (the library is
// single-threaded); a second output open at the same time is not guarded.
char gPendingName[PATH_MAX + 1];
volatile sig_atomic_t gPending = 0;
struct sigaction gPrevious[kSignalCount];
bool gInstalled[kSignalCount];
bool gGuarding = false;

void OnCleanupSignal(int sig) {
  if (gPending) {
    ::unlink(gPendingName);
    gPending = 0;
  }
  // The signal then takes the course it would have taken without the save.
  for (size_t i = 0; i < kSignalCount; ++i) {
    if (kCleanupSignals[i] != sig || !gInstalled[i]) continue;
    ::sigaction(sig, &gPrevious[i], nullptr);
    gInstalled[i] = false;
  }
  ::raise(sig);
}

sigset_t CleanupSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kCleanupSignals) sigaddset(&set, sig);
  return set;
}

// Holds the cleanup signals back while the pending name changes with the file system.
class TSignalsHeld {
 public:
  TSignalsHeld() {
    const sigset_t set = CleanupSignalSet();
    ::sigprocmask(SIG_BLOCK, &set, &Old_);
  }
  ~TSignalsHeld() { ::sigprocmask(SIG_SETMASK, &Old_, nullptr); }

 private:
  sigset_t Old_;
};

// Names the temporary file for the handlers and installs them; false when another output is
// guarded already or the name does not fit.
bool StartGuard(const std::string& name) {
  if (gGuarding || name.size() > PATH_MAX) return false;
  std::memcpy(gPendingName, name.c_str(), name.size() + 1);
  gPending = 1;
  gGuarding = true;
  struct sigaction action {};
  action.sa_handler = OnCleanupSignal;
  action.sa_mask = CleanupSignalSet();
  for (size_t i = 0; i < kSignalCount; ++i) {
    gInstalled[i] = false;
    if (::sigaction(kCleanupSignals[i], nullptr, &gPrevious[i]) != 0) continue;
    // A signal the process ignores does not end it: nothing to clean up for.
    if (!(gPrevious[i].sa_flags & SA_SIGINFO) && gPrevious[i].sa_handler == SIG_IGN) continue;
    gInstalled[i] = ::sigaction(kCleanupSignals[i], &action, nullptr) == 0;
  }
  return true;
}

void EndGuard() {
  gPending = 0;
  for (size_t i = 0; i < kSignalCount; ++i) {
    if (gInstalled[i]) ::sigaction(kCleanupSignals[i], &gPrevious[i], nullptr);
    gInstalled[i] = false;
  }
  gGuarding = false;
}

// ---- paths ----

// The file path names: symbolic links followed, also when the last one names nothing yet.
bool ResolveLinks(std::string path, std::string& resolved, int& error) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) {
        error = errno;
        return false;
      }
      resolved = path;
      return true;
    }
    if (!S_ISLNK(st.st_mode)) {
      resolved = path;
      return true;
    }
    std::vector<char> buf(PATH_MAX + 1);
    const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
    if (n < 0 || static_cast<size_t>(n) >= buf.size()) {
      error = n < 0 ? errno : ENAMETOOLONG;
      return false;
    }
    const std::string link(buf.data(), static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    path = link.starts_with('/') || slash == std::string::npos ? link : path.substr(0, slash + 1) + link;
  }
  error = ELOOP;
  return false;
}

// Removes the temporary files a killed save left for this target: those whose lock is free.
void RemoveStaleTemporaries(const std::string& folder, const std::string& prefix) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(dir))
    if (TPDFSafeFileOutput::IsTemporaryName(entry->d_name, prefix)) stale.emplace_back(entry->d_name);
  ::closedir(dir);
  for (const std::string& name : stale) {
    const std::string path = folder + "/" + name;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(path.c_str());
    ::close(fd);
  }
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::system_error(errno, std::generic_category());
    if (n == 0) throw std::system_error(EIO, std::generic_category());
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

std::string TPDFSafeFileOutput::TemporaryPrefix(const std::string& targetName) {
  const size_t room = size_t{NAME_MAX} - 1 - kTempMarker.size() - kTempRandomChars;
  return "." + targetName.substr(0, room) + std::string(kTempMarker);
}

bool TPDFSafeFileOutput::IsTemporaryName(const std::string& entry, const std::string& prefix) {
  return entry.size() == prefix.size() + kTempRandomChars && entry.starts_with(prefix);
}

TPDFSafeFileOutput::TPDFSafeFileOutput(const std::string& target) {
  if (!Open(target)) Discard();
}

TPDFSafeFileOutput::~TPDFSafeFileOutput() { Discard(); }

void TPDFSafeFileOutput::Fail(int error) {
  if (Error_.empty()) Error_ = std::strerror(error);
}

bool TPDFSafeFileOutput::Open(const std::string& target) {
  int error = 0;
  std::string path;
  if (target.empty()) {
    Fail(ENOENT);
    return false;
  }
  if (!ResolveLinks(target, path, error)) {
    Fail(error);
    return false;
  }
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  Folder_ = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  if (name.empty() || name == "." || name == "..") {
    Fail(EISDIR);
    return false;
  }
  const long nameMax = ::pathconf(Folder_.c_str(), _PC_NAME_MAX);
  if (name.size() > static_cast<size_t>(nameMax > 0 ? nameMax : NAME_MAX)) {
    Fail(ENAMETOOLONG);
    return false;
  }
  struct stat existing {};
  const bool exists = ::stat(path.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) {
    Fail(EISDIR);
    return false;
  }
  if (exists && !S_ISREG(existing.st_mode)) {
    Error_ = "not a regular file";
    return false;
  }
  if (exists && ::access(path.c_str(), W_OK) != 0) {
    Fail(errno);
    return false;
  }
  Target_ = path;
  const std::string prefix = TemporaryPrefix(name);
  RemoveStaleTemporaries(Folder_, prefix);

  for (int attempt = 0; attempt < kCreateAttempts && Fd_ < 0; ++attempt) {
    std::string pattern = Folder_ + "/" + prefix + std::string(kTempRandomChars, 'X');
    TSignalsHeld held;
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
      Fail(errno);
      return false;
    }
    // Locked for as long as this process lives; a cleanup that unlinked the file before the
    // lock was taken shows as a name that no longer leads to it.
    struct stat mine {}, named {};
    ::flock(fd, LOCK_EX);
    if (::fstat(fd, &mine) != 0 || ::stat(pattern.c_str(), &named) != 0 || mine.st_ino != named.st_ino ||
        mine.st_dev != named.st_dev) {
      ::close(fd);
      continue;
    }
    Fd_ = fd;
    TempName_ = pattern;
    StartGuard(TempName_);
  }
  if (Fd_ < 0) {
    Fail(EEXIST);
    return false;
  }
  mode_t mode;
  if (exists) {
    // Root writing another user's file keeps it theirs; a user may at least keep the group.
    if (::fchown(Fd_, existing.st_uid, existing.st_gid) != 0) (void)::fchown(Fd_, static_cast<uid_t>(-1), existing.st_gid);
    mode = existing.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(Fd_, mode);
  Buffer_.reserve(kBufferSize);
  return true;
}

void TPDFSafeFileOutput::Discard() {
  TSignalsHeld held;
  if (Fd_ >= 0) ::close(Fd_);
  Fd_ = -1;
  if (!TempName_.empty()) {
    ::unlink(TempName_.c_str());
    EndGuard();
  }
  TempName_.clear();
}

void TPDFSafeFileOutput::FlushBuffer() {
  if (Buffer_.empty()) return;
  WriteAll(Fd_, Buffer_);
  Buffer_.clear();
}

void TPDFSafeFileOutput::Write(std::string_view bytes) {
  if (Fd_ < 0) throw std::runtime_error(Error_.empty() ? "file not open" : Error_);
  try {
    if (bytes.size() >= kBufferSize / 2) {
      FlushBuffer();
      WriteAll(Fd_, bytes);  // large stream data goes straight through
    } else {
      if (Buffer_.size() + bytes.size() > kBufferSize) FlushBuffer();
      Buffer_.append(bytes);
    }
  } catch (const std::system_error& e) {
    Fail(e.code().value());
    throw std::runtime_error(Error_);
  }
  Written_ += static_cast<int64_t>(bytes.size());
}

void TPDFSafeFileOutput::WriteFileBytes(int fd, std::string_view bytes) {
  if (Fd_ < 0 || fd < 0) return Write(bytes);
  try {
    FlushBuffer();
  } catch (const std::system_error& e) {
    Fail(e.code().value());
    throw std::runtime_error(Error_);
  }
  loff_t from = 0;
  const loff_t size = static_cast<loff_t>(bytes.size());
  while (from < size) {
    const ssize_t n = ::copy_file_range(fd, &from, Fd_, nullptr, static_cast<size_t>(size - from), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n > 0) {
      Written_ += n;
      continue;
    }
    if (n < 0 && errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) {
      Fail(errno);
      throw std::runtime_error(Error_);
    }
    break;  // no kernel copy between these files (or the file got shorter): the rest by hand
  }
  if (from < size) Write(bytes.substr(static_cast<size_t>(from)));
}

bool TPDFSafeFileOutput::Commit() {
  if (Fd_ < 0) return false;
  try {
    FlushBuffer();
  } catch (const std::system_error& e) {
    Fail(e.code().value());
    Discard();
    return false;
  }
  // On the disk before it replaces the old file, so a power cut leaves one of the two.
  if (::fsync(Fd_) != 0 && errno != EINVAL) {
    Fail(errno);
    Discard();
    return false;
  }
  const int fd = Fd_;
  Fd_ = -1;
  if (::close(fd) != 0) {
    Fail(errno);
    Discard();
    return false;
  }
  {
    TSignalsHeld held;
    if (::rename(TempName_.c_str(), Target_.c_str()) != 0) {
      Fail(errno);
      Discard();
      return false;
    }
    EndGuard();
    TempName_.clear();
  }
  const int folder = ::open(Folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return true;
}
