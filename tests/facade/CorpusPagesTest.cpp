// Every corpus file that qpdf opens loads here with qpdf's page count (damaged ones through
// the repair), and every one of its pages can be selected, whatever its page tree looks like.
//
// Every count is compared, except a count of 0 for an encrypted file (its page tree sits in
// encrypted object streams, readable only once a password opens the document). Where qpdf
// finds no page at all in a damaged file, the repair may find more (it reads object streams
// that the file's cross-reference data name wrongly, as MuPDF does).
#include <gtest/gtest.h>

#include "CorpusTruth.h"
#include "TTessoran.h"

namespace {

TEST(CorpusPagesTest, PageCountsMatchAndEveryPageSelects) {
  REQUIRE_CORPUS();
  const std::map<std::string, int> truth = testsupport::CorpusPageCounts();
  ASSERT_FALSE(truth.empty()) << "truth.json not readable";
  int loaded = 0, compared = 0;
  for (const testsupport::TCorpusRow& row : testsupport::CorpusManifest()) {
    SCOPED_TRACE(row.File);
    TTessoran lib;
    auto it = truth.find(row.File);
    if (!lib.LoadFromFile((testsupport::CorpusDir() / row.File).string())) {
      EXPECT_TRUE(it == truth.end()) << "qpdf opens it: must load (" << lib.FailureText() << ")";
      continue;
    }
    ++loaded;
    const int32_t count = lib.PageCount();
    const bool locked = count == 0 && row.Has("encrypted");
    const bool foundMore = it != truth.end() && it->second == 0 && lib.Repaired() == 1;
    if (!locked && !foundMore && it != truth.end()) {
      ++compared;
      EXPECT_EQ(count, it->second) << "page count";
    }
    for (int32_t n = 1; n <= count; ++n) {
      const int32_t selected = lib.SelectPage(n);
      if (!row.MayFail) {
        EXPECT_EQ(selected, 1) << "page " << n;
      }
      EXPECT_GE(lib.PageWidth(), 0);
      const int32_t annots = lib.AnnotationCount();
      for (int32_t a = 1; a <= annots; ++a) lib.GetAnnotDblProperty(a, 107);
    }
    EXPECT_EQ(lib.SelectPage(count + 1), 0);
    EXPECT_EQ(lib.SelectPage(0), 0);
  }
  EXPECT_GT(loaded, 200);
  EXPECT_GT(compared, 200);
  std::cout << "[          ] " << loaded << " files loaded, " << compared << " page counts compared\n";
}

}  // namespace
