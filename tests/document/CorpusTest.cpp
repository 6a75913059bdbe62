// The real-PDF corpus: every file qpdf opens loads (damaged ones through the repair), and every
// file that loads saves to a file the peer tools accept with the input's pages and fields.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CorpusTruth.h"
#include "TestSupport.h"
#include "uPDFDocument.h"

namespace fs = std::filesystem;

namespace {

bool HaveTool(const char* command) { return std::system(command) == 0; }

TEST(CorpusTest, LoadAndSaveEveryFile) {
  REQUIRE_CORPUS();
  const fs::path outDir = fs::temp_directory_path() / ("tessoran-corpus-" + std::to_string(::getpid()));
  fs::remove_all(outDir);
  fs::create_directories(outDir);
  std::ofstream listing(outDir / "list.tsv");
  int loaded = 0;
  const std::map<std::string, int> qpdfOpens = testsupport::CorpusPageCounts();
  for (const testsupport::TCorpusRow& row : testsupport::CorpusManifest()) {
    SCOPED_TRACE(row.File);
    const std::string path = (testsupport::CorpusDir() / row.File).string();
    TPDFDocument doc;
    doc.DateTextSource = [] { return std::string("D:20240101000000Z"); };
    const bool ok = doc.LoadFromFile(path);
    const bool sound = qpdfOpens.count(row.File) > 0;
    if (!row.MayFail || sound) {
      EXPECT_TRUE(ok) << "must load: " << doc.FailureReason();
    }
    if (!ok) {
      EXPECT_EQ(doc.ObjectCount(), 0);
      EXPECT_NE(doc.FailureReason(), "");
      continue;
    }
    ++loaded;
    if (const TPDFSaveRefusal refusal = doc.SaveRefusal(); refusal != TPDFSaveRefusal::None) {
      // Encrypted object streams that cannot be decrypted cannot be written out; a catalog
      // that cannot be read even after repair is a file qpdf does not open either.
      if (refusal == TPDFSaveRefusal::Encrypted) {
        EXPECT_NE(doc.ChangeBlock(), TPDFChangeBlock::None);
      } else {
        EXPECT_FALSE(sound) << "refused: " << doc.SaveRefusalText(refusal);
      }
      EXPECT_EQ(doc.SaveToString(), "");
      continue;
    }
    const std::string first = doc.SaveToString();
    ASSERT_FALSE(first.empty());
    // Untouched objects keep their source bytes, at the offsets the table gives.
    for (int i = 0; i < doc.ObjectCount(); ++i) {
      const TPDFIndObj* slot = doc.ObjectAt(i);
      if (slot->Parsed || slot->Compressed || slot->ObjNum >= static_cast<int>(doc.XRefItems().size())) continue;
      const std::string_view span = doc.Source().substr(slot->SourceOffset, slot->SourceLength);
      const size_t at = static_cast<size_t>(doc.XRefItems()[static_cast<size_t>(slot->ObjNum)].Offset);
      EXPECT_EQ(first.compare(at, span.size(), span.data(), span.size()), 0) << "object " << slot->ObjNum;
    }
    if (doc.SecurityState() != TPDFSecurityState::None) {
      EXPECT_EQ(doc.SaveToString(), first) << "encrypted documents save identically";
      continue;
    }
    // A second load and save with another clock differs only in the ModDate text.
    doc.StampModDate();
    const std::string a = doc.SaveToString();
    TPDFDocument again;
    again.DateTextSource = [] { return std::string("D:20250606060606Z"); };
    ASSERT_TRUE(again.LoadFromFile(path));
    again.StampModDate();
    const std::string b = again.SaveToString();
    ASSERT_EQ(a.size(), b.size());
    size_t lo = 0, hi = a.size();
    while (lo < a.size() && a[lo] == b[lo]) ++lo;
    while (hi > lo && a[hi - 1] == b[hi - 1]) --hi;
    EXPECT_LE(hi - lo, 14u) << "outputs differ beyond the date";

    const fs::path out = outDir / row.File;
    ASSERT_TRUE(again.SaveToFile(out.string()));
    listing << row.File << '\t' << out.string() << '\t' << (sound ? "sound" : "broken") << '\n';
  }
  listing.close();
  EXPECT_GT(loaded, 200);

  if (!HaveTool("qpdf --version >/dev/null 2>&1") || !HaveTool("/usr/bin/python3 -c 'import pypdf' >/dev/null 2>&1")) {
    fs::remove_all(outDir);
    GTEST_SKIP() << "qpdf or pypdf missing: outputs not checked by peers";
  }
  const std::string command = "timeout 1200 /usr/bin/python3 " TESSORAN_CHECK_SAVED " '" +
                              testsupport::CorpusDir().string() + "' '" + (outDir / "list.tsv").string() + "' > '" +
                              (outDir / "report.txt").string() + "' 2>&1";
  const int rc = std::system(command.c_str());
  const std::string report = testsupport::ReadFileBytes(outDir / "report.txt");
  EXPECT_EQ(rc, 0) << report;
  fs::remove_all(outDir);
}

}  // namespace
