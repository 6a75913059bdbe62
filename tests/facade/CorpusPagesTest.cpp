// Every corpus file that loads reports qpdf's page count, and every one of its pages can be
// selected, whatever its page tree looks like.
//
// Every count is compared, except a count of 0 for a file that is damaged (the manifest says
// "load may fail": qpdf repairs cross-reference data that the library by design takes as it
// is, so the catalog or the page tree root reads as null here) or encrypted (its page tree
// sits in encrypted object streams, readable only once a password opens the document).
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
    if (!lib.LoadFromFile((testsupport::CorpusDir() / row.File).string())) {
      EXPECT_TRUE(row.MayFail) << "must load";
      continue;
    }
    ++loaded;
    const int32_t count = lib.PageCount();
    const bool unreadable = count == 0 && (row.MayFail || row.Has("encrypted"));
    auto it = truth.find(row.File);
    if (!unreadable && it != truth.end()) {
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
