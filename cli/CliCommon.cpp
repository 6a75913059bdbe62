#include <filesystem>
#include <iostream>

#include "CliCommand.h"

int Fail(const std::string& message) {
  std::cerr << "tessoran: " << message << "\n";
  return kExitFile;
}

bool OpenDocument(TTessoran& lib, const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    Fail("cannot open " + path + ": no such file");
    return false;
  }
  if (!std::filesystem::is_regular_file(path, ec)) {
    Fail("cannot open " + path + ": not a regular file");
    return false;
  }
  if (!lib.LoadFromFile(path)) {
    Fail("cannot read " + path + ": not a PDF file, or damaged beyond what can be read");
    return false;
  }
  return true;
}
