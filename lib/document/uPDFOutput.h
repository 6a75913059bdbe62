// Outputs for the document writer: a memory string, a caller's stream, and a file written
// through a temporary file that replaces the target only once it is complete.
#pragma once

#include <ostream>
#include <string>

#include "uPDFDocument.h"

class TPDFStringOutput final : public TPDFOutput {
 public:
  explicit TPDFStringOutput(TBytes& target) : Target_(target) {}
  void Write(std::string_view bytes) override;

 private:
  TBytes& Target_;
};

class TPDFStreamOutput final : public TPDFOutput {
 public:
  explicit TPDFStreamOutput(std::ostream& target) : Target_(target) {}
  void Write(std::string_view bytes) override;

 private:
  std::ostream& Target_;
};

// Writes into a new temporary file beside the target. Commit flushes, closes and renames it
// over the target; an output destroyed without a successful Commit removes the temporary file
// and leaves the target as it was.
class TPDFSafeFileOutput final : public TPDFOutput {
 public:
  explicit TPDFSafeFileOutput(const std::string& target);
  ~TPDFSafeFileOutput() override;
  TPDFSafeFileOutput(const TPDFSafeFileOutput&) = delete;
  TPDFSafeFileOutput& operator=(const TPDFSafeFileOutput&) = delete;

  // False when the target cannot be written (no temporary file could be made, or an existing
  // target is not writable).
  bool IsOpen() const { return Fd_ >= 0; }
  void Write(std::string_view bytes) override;
  bool Commit();

 private:
  void FlushBuffer();
  void Discard();

  static constexpr size_t kBufferSize = 1 << 20;
  std::string Target_;
  std::string TempName_;
  int Fd_ = -1;
  std::string Buffer_;
};
