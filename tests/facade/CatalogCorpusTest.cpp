// The readers of document actions, scripts, catalog settings, embedded files and optional
// content over corpus files: they answer without failing, and a document saved after reading
// them is the one saved without reading.
//
// The default run takes a sample (every eighth file, and every file whose bytes name an open
// action, scripts, embedded files or optional content); with TESSORAN_CORPUS_SWEEP=full in the
// environment, as the other sweeps, it takes every file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "CorpusTruth.h"
#include "TTessoran.h"

namespace {

constexpr size_t kSampleStep = 8;
constexpr const char* kTellingNames[] = {"/OpenAction", "/JavaScript", "/EmbeddedFiles", "/OCProperties", "/AA"};

TTessoran::TClock FixedClock() {
  return {[] { return std::string("D:20240102030405+01'00'"); }, [] { return 45000.5; }};
}

bool Sampled(size_t index, const std::string& bytes) {
  if (const char* all = std::getenv("TESSORAN_CORPUS_SWEEP"); all && std::string(all) == "full") return true;
  if (index % kSampleStep == 0) return true;
  for (const char* name : kTellingNames)
    if (bytes.find(name) != std::string::npos) return true;
  return false;
}

// Calls every reader; returns how many answers were not empty.
int ReadEverything(TTessoran& lib) {
  int answers = 0;
  auto count = [&](const std::string& s) { answers += s.empty() ? 0 : 1; };
  count(lib.GetOpenActionJavaScript());
  count(lib.GetOpenActionType());
  if (int32_t dest = lib.GetOpenActionDestination()) answers += lib.GetDestPage(dest) > 0;
  for (const char* key : {"DC", "WS", "DS", "WP", "DP"}) count(lib.GetDocJavaScript(key));
  const int32_t scripts = lib.GlobalJavaScriptCount();
  for (int32_t i = 1; i <= scripts; ++i) count(lib.GetGlobalJavaScript(lib.GlobalJavaScriptPackageName(i)));
  answers += lib.GetPageLayout() + lib.GetPageMode();
  count(lib.GetDocumentIdentifier(0, 1));
  count(lib.GetDocumentIdentifier(1, 0));
  count(lib.GetCatalogInformation("PieceInfo"));
  count(lib.GetCatalogInformation("MyData"));
  count(lib.RetrieveCustomData("Custom", 1));
  count(lib.GetDocumentMetadata());
  const int32_t groups = lib.OptionalContentGroupCount();
  for (int32_t i = 1; i <= groups; ++i) count(lib.GetOptionalContentGroupName(lib.GetOptionalContentGroupID(i)));
  const int32_t files = lib.EmbeddedFileCount();
  for (int32_t i = 1; i <= files; ++i) count(lib.EmbeddedFileName(i) + lib.GetEmbeddedFileContent(i));
  const int32_t pages = lib.PageCount();
  for (int32_t p = 1; p <= pages && p <= 3; ++p) {
    lib.SelectPage(p);
    answers += lib.PageRotation() > 0;
    count(lib.GetPageJavaScript("O"));
    count(lib.GetPageJavaScript("C"));
  }
  return answers;
}

// The file saved again without its encryption; empty when that cannot be done.
std::string Decrypted(const std::string& bytes, const std::string& password) {
  TTessoran lib(FixedClock());
  if (!lib.LoadFromString(bytes)) return {};
  if (lib.Encrypted() == 1 && lib.SetPassword(password) == 0) return {};
  if (!lib.Unencrypt()) return {};
  lib.CheckObjects();
  return lib.SaveToString();
}

TEST(CatalogCorpusTest, ReadersAnswerAndChangeNothing) {
  REQUIRE_CORPUS();
  int compared = 0, answers = 0;
  const std::vector<testsupport::TCorpusRow> rows = testsupport::CorpusManifest();
  for (size_t i = 0; i < rows.size(); ++i) {
    const testsupport::TCorpusRow& row = rows[i];
    const std::string bytes = testsupport::ReadFileBytes(testsupport::CorpusDir() / row.File);
    if (!Sampled(i, bytes)) continue;
    SCOPED_TRACE(row.File);
    TTessoran plain(FixedClock()), read(FixedClock());
    if (!plain.LoadFromString(bytes) || !read.LoadFromString(bytes)) continue;
    answers += ReadEverything(read);
    // The readers selected pages; so does the plain document, in the same order, since a
    // selection prepares the page (parses its objects).
    for (int32_t p = 1; p <= plain.PageCount() && p <= 3; ++p) plain.SelectPage(p);
    // Parsed objects are written anew: both parse everything first.
    read.CheckObjects();
    plain.CheckObjects();
    std::string a = read.SaveToString(), b = plain.SaveToString();
    // An object a reader decrypted is written encrypted anew (with another initialisation
    // vector under AES), the same object left alone as it came: encrypted files are compared
    // decrypted.
    if (plain.Encrypted() != 0) {
      a = Decrypted(a, row.UserPassword());
      b = Decrypted(b, row.UserPassword());
    }
    EXPECT_TRUE(a == b) << "reading changed the saved file (" << a.size() << " and " << b.size() << " bytes)";
    ++compared;
  }
  EXPECT_GT(compared, 30);
  EXPECT_GT(answers, 30);
  std::cout << "[          ] " << compared << " files compared, " << answers << " answers\n";
}

}  // namespace
