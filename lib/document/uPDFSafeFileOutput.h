// Writing a file so that the target is either the old file or the complete new one, whatever
// happens on the way (a full disk, a killed process, a power cut).
//
// The bytes go to a hidden temporary file beside the target, ".NAME.tessoran-XXXXXX" (NAME
// cut so that the whole name fits the file system). Commit flushes and fsyncs it, renames it
// over the target and fsyncs the folder. Until then:
// - any failure, and an output destroyed without Commit, removes the temporary file;
// - SIGINT, SIGTERM and SIGHUP remove it before the signal takes its course (the handlers are
//   installed only while a save runs, and only for signals the process does not ignore);
// - a process killed outright leaves it behind, locked while it lived (flock): the next save
//   to the same target removes every such file whose lock is free.
// The new file takes the old one's permissions and, where the process may, its owner and
// group. A symbolic link, also one whose target does not exist yet, is followed: the file it
// names is written and the link stays.
#pragma once

#include <string>

#include "uPDFDocument.h"

class TPDFSafeFileOutput final : public TPDFOutput {
 public:
  explicit TPDFSafeFileOutput(const std::string& target);
  ~TPDFSafeFileOutput() override;
  TPDFSafeFileOutput(const TPDFSafeFileOutput&) = delete;
  TPDFSafeFileOutput& operator=(const TPDFSafeFileOutput&) = delete;

  // False when the target cannot be written (Error says why).
  bool IsOpen() const { return Fd_ >= 0; }
  // Throws (with Error set) when the bytes cannot be written.
  void Write(std::string_view bytes) override;
  void WriteFileBytes(int fd, std::string_view bytes) override;
  bool Commit();
  // Why opening, writing or committing failed, as the system says it ("No space left on
  // device"); empty while nothing failed.
  const std::string& Error() const { return Error_; }

  // The temporary-file name for a target file name in its folder, and whether a folder entry
  // is such a name (for any target).
  static std::string TemporaryPrefix(const std::string& targetName);
  static bool IsTemporaryName(const std::string& entry, const std::string& prefix);

 private:
  bool Open(const std::string& target);
  void Fail(int error);
  void FlushBuffer();
  void Discard();

  static constexpr size_t kBufferSize = 1 << 20;
  std::string Target_;
  std::string Folder_;
  std::string TempName_;
  int Fd_ = -1;
  std::string Buffer_;
  std::string Error_;
};
