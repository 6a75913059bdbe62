// Incremental saves through the library object: the loaded bytes stay a prefix of the file,
// and signed corpus forms filled so keep every signature their checker found valid.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "CorpusTruth.h"
#include "TTessoran.h"

namespace fs = std::filesystem;

namespace {

// Four objects form a one-page document whose only form field, object 4, is a text widget titled
// Name holding (old). FormFile computes every offset from this text, so objects can be edited here
// without adjusting any numbers by hand.
constexpr char kForm[] =
    "%PDF-1.4\n"
    "1 0 obj\n<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>\nendobj\n"
    "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
    "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] >>\nendobj\n"
    "4 0 obj\n<< /FT /Tx /T (Name) /V (old) /Type /Annot /Subtype /Widget /Rect [10 10 200 30] /P 3 0 R >>\nendobj\n";

// kForm with its table and trailer.
std::string FormFile() {
  std::string bytes = kForm;
  // The table covers objects 0 to 4, and entry 0 is the head of the free list. For each other
  // object, its offset is where "n 0 obj" first appears in the body, padded by %010zu to ten
  // digits so that each entry keeps the fixed 20-byte form with its trailing space and newline.
  std::string table = "xref\n0 5\n0000000000 65535 f \n";
  for (int n = 1; n <= 4; ++n) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", bytes.find(std::to_string(n) + " 0 obj"));
    table += entry;
  }
  // The table starts right after the body, so startxref is bytes.size(). /Size 5 counts objects 0
  // through 4.
  return bytes + table + "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + std::to_string(bytes.size()) + "\n%%EOF\n";
}

fs::path TempDir(const std::string& name) {
  // Adding the process id gives each test process its own directory. create_directories does not
  // fail when the directory already exists.
  const fs::path dir = fs::temp_directory_path() / ("tessoran-" + name + "-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir;
}

TEST(IncrementalSaveTest, OntoTheLoadedFile) {
  const fs::path dir = TempDir("incremental");
  const fs::path file = dir / "form.pdf";
  const std::string source = FormFile();
  testsupport::WriteFileBytes(file, source);
  TTessoran lib;
  ASSERT_EQ(lib.LoadFromFile(file.string()), 1);
  EXPECT_EQ(lib.CanSaveIncrementally(), 1);
  EXPECT_EQ(lib.HasSignature(), 0);
  ASSERT_EQ(lib.SetFormFieldValueByTitle("Name", "new"), 1);
  // Incremental mode is switched on after the edit and before a save to the same path the document
  // was loaded from.
  EXPECT_EQ(lib.SetIncrementalSave(1), 1);
  ASSERT_EQ(lib.SaveToFile(file.string()), 1) << lib.FailureText();
  const std::string saved = testsupport::ReadFileBytes(file);
  // An incremental save only appends, so the whole loaded file must still be the start of the
  // saved one.
  EXPECT_EQ(saved.substr(0, source.size()), source);
  TTessoran again;
  // A fresh object reads the appended section, which must override object 4's old value.
  ASSERT_EQ(again.LoadFromFile(file.string()), 1);
  EXPECT_EQ(again.GetFormFieldValueByTitle("Name"), "new");
  fs::remove_all(dir);
}

TEST(IncrementalSaveTest, RefusedForANewDocument) {
  TTessoran lib;
  // A document that was never loaded has no original bytes to append to, so every request below
  // must fail.
  lib.SetIncrementalSave(1);
  EXPECT_EQ(lib.CanSaveIncrementally(), 0);
  EXPECT_FALSE(lib.FailureText().empty());
  EXPECT_TRUE(lib.SaveToString().empty());
  EXPECT_EQ(lib.LastErrorCode(), TTessoran::kErrorNotIncremental);
  EXPECT_FALSE(lib.FailureText().empty());
  const fs::path dir = TempDir("incremental-refused");
  EXPECT_EQ(lib.SaveToFile((dir / "x.pdf").string()), 0);
  EXPECT_EQ(lib.LastErrorCode(), TTessoran::kErrorNotIncremental);
  EXPECT_TRUE(fs::is_empty(dir)) << "nothing written";
  fs::remove_all(dir);
  // Once the mode is off, a full save works again, which shows that the refusal left the document
  // usable.
  lib.SetIncrementalSave(0);
  EXPECT_FALSE(lib.SaveToString().empty());
}

int ValidSignatures(const fs::path& file) {
  const std::string text = testsupport::CommandOutput("timeout 60 pdfsig '" + file.string() + "' 2>/dev/null");
  int count = 0;
  // The search restarts at p + 1, so each occurrence is counted once. Empty output, for example
  // when pdfsig fails or times out, gives 0.
  for (size_t p = text.find("Signature is Valid"); p != std::string::npos; p = text.find("Signature is Valid", p + 1)) ++count;
  return count;
}

int QpdfCheck(const fs::path& file) {
  // std::system returns a wait status. A run ended by a signal gives -1, and otherwise the result
  // is qpdf's exit code, where 0 means no errors or warnings.
  const int rc = std::system(("timeout 60 qpdf --check '" + file.string() + "' >/dev/null 2>&1").c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// The first text field whose title names no other field, or 0.
int32_t FirstTextField(TTessoran& lib) {
  for (int32_t i = 1; i <= lib.FormFieldCount(); ++i) {
    const std::string title = lib.GetFormFieldTitle(i);
    // Type 1 is taken as a text field. A title that is used more than once is skipped because the
    // test reads the value back by title, which needs exactly one match.
    if (lib.GetFormFieldType(i) != 1 || title.empty()) continue;
    int32_t named = 0;
    for (int32_t j = 1; j <= lib.FormFieldCount(); ++j) named += lib.GetFormFieldTitle(j) == title ? 1 : 0;
    if (named == 1) return i;
  }
  return 0;
}

// Every signed corpus form, one text field filled and saved incrementally: the original bytes
// are a prefix, qpdf finds nothing new to complain about, the value reads back, and pdfsig
// finds valid every signature it found valid before, which a full rewrite breaks.
TEST(IncrementalSaveTest, SignedCorpusFormsKeepTheirSignatures) {
  REQUIRE_CORPUS();
  // Each tool is probed once. A missing tool skips only its own checks, not the whole row.
  const bool havePdfsig = std::system("pdfsig -v >/dev/null 2>&1") == 0;
  const bool haveQpdf = std::system("qpdf --version >/dev/null 2>&1") == 0;
  const fs::path dir = TempDir("incremental-signed");
  int signedForms = 0, validKept = 0;
  for (const testsupport::TCorpusRow& row : testsupport::CorpusManifest()) {
    if (!row.Has("form") || row.MayFail) continue;
    const fs::path source = testsupport::CorpusDir() / row.File;
    TTessoran lib;
    lib.SetUnicodeText(1);
    if (!lib.LoadFromFile(source.string())) continue;
    if (!row.UserPassword().empty()) lib.SetPassword(row.UserPassword());
    // Only signed files that loaded without repair take part.
    if (lib.HasSignature() != 1 || lib.Repaired() == 1) continue;
    SCOPED_TRACE(row.File);
    ++signedForms;
    const int32_t field = FirstTextField(lib);
    const std::string title = field ? lib.GetFormFieldTitle(field) : "";
    // When field is 0, the save still goes ahead with no change, so the prefix and signature
    // checks still run.
    if (field) {
      ASSERT_EQ(lib.SetFormFieldValue(field, "Filled incrementally"), 1);
    }
    const fs::path out = dir / row.File;
    lib.SetIncrementalSave(1);
    ASSERT_EQ(lib.SaveToFile(out.string()), 1) << lib.FailureText();
    const std::string original = testsupport::ReadFileBytes(source);
    const std::string written = testsupport::ReadFileBytes(out);
    // The size must be strictly larger: even an unchanged document gets an appended update
    // section.
    ASSERT_GT(written.size(), original.size());
    EXPECT_EQ(written.compare(0, original.size(), original), 0) << "the signed bytes changed";
    TTessoran again;
    again.SetUnicodeText(1);
    ASSERT_EQ(again.LoadFromFile(out.string()), 1);
    if (!row.UserPassword().empty()) again.SetPassword(row.UserPassword());
    EXPECT_EQ(again.Repaired(), 0);
    if (field) {
      EXPECT_EQ(again.GetFormFieldValueByTitle(title), "Filled incrementally");
    }
    // The output is checked only when the source itself passes, so problems already in a corpus
    // file do not fail this test.
    if (haveQpdf && QpdfCheck(source) == 0) {
      EXPECT_EQ(QpdfCheck(out), 0);
    }
    if (!havePdfsig) continue;
    const int before = ValidSignatures(source);
    EXPECT_EQ(ValidSignatures(out), before);
    if (before == 0) continue;
    ++validKept;
    // This is a control. The same edited document saved in full must lose valid signatures, or
    // else pdfsig's count could not tell the two save modes apart.
    lib.SetIncrementalSave(0);
    const fs::path rewritten = dir / ("full-" + row.File);
    ASSERT_EQ(lib.SaveToFile(rewritten.string()), 1);
    EXPECT_LT(ValidSignatures(rewritten), before) << "a full rewrite keeps the signature valid: the check proves nothing";
  }
  fs::remove_all(dir);
  // These guards keep a corpus with no signed, verifiable forms from letting the test pass with
  // nothing checked.
  EXPECT_GT(signedForms, 0);
  if (havePdfsig) {
    EXPECT_GT(validKept, 0);
  }
}

}  // namespace
