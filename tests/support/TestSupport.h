// Helpers shared by the test programs.
#pragma once

#include <gtest/gtest.h>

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

}  // namespace testsupport

// Skips the current test when the shared corpus folder is not there.
#define REQUIRE_CORPUS()                                                                   \
  do {                                                                                     \
    if (!testsupport::HaveCorpus())                                                        \
      GTEST_SKIP() << "corpus folder " << testsupport::CorpusDir() << " not found; skipped"; \
  } while (0)
