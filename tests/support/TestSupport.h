// Helpers shared by the test programs.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace testsupport {

inline std::filesystem::path CorpusDir() { return TESSORAN_CORPUS_DIR; }

inline bool HaveCorpus() { return std::filesystem::exists(CorpusDir() / "manifest.tsv"); }

inline std::string ReadFileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// What a shell command writes to its standard output (empty when it cannot be started). The
// command must bound its own run time (timeout).
inline std::string CommandOutput(const std::string& command) {
  std::string text;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return text;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) text.append(buf, n);
  pclose(pipe);
  return text;
}

}  // namespace testsupport

// Skips the current test when the shared corpus folder is not there.
#define REQUIRE_CORPUS()                                                                   \
  do {                                                                                     \
    if (!testsupport::HaveCorpus())                                                        \
      GTEST_SKIP() << "corpus folder " << testsupport::CorpusDir() << " not found; skipped"; \
  } while (0)
