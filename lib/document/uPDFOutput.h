// Outputs for the document writer: a memory string and a caller's stream. Files are written
// through TPDFSafeFileOutput (uPDFSafeFileOutput.h).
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
