// Encrypted documents: files encrypted by qpdf (RC4, AES-128, AES-256) and the encrypted files
// of the corpus open with their passwords and read like their plain originals; changed files
// still open in the peers with the same method; encryption set up here, removed here and
// carried by a fingerprint gives files the peers open and render; unsupported encryption is
// reported and refuses changes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CorpusTruth.h"
#include "TestSupport.h"
#include "uPDFDocument.h"
#include "uPDFStandardSecurity.h"
#include "uPDFTextUtils.h"

using namespace tessoran;

namespace fs = std::filesystem;

namespace {

// ---- peers ----

std::string Quote(const std::string& s) {
  // Wraps the text in single quotes for a POSIX shell. Each embedded quote closes the quoted run,
  // adds an escaped quote and reopens it, so it's becomes 'it'\''s' and the shell passes it back
  // unchanged.
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// pclose gives a wait status rather than an exit code. A peer killed by a signal maps to -1, which
// no caller accepts as success. The timeout utility exits with 124 when the limit runs out.
int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// Runs a peer with a time limit; stdout comes back, the exit code goes to code.
std::string RunPeer(const std::string& command, int* code = nullptr) {
  std::string out;
  // Standard error is thrown away, so a failing peer shows only through its exit code and missing
  // output. The 60-second limit keeps a hung peer from blocking the whole suite.
  FILE* pipe = ::popen(("timeout 60 " + command + " 2>/dev/null").c_str(), "r");
  // When popen fails, the code is never written, so callers start it at -1 and treat that as
  // failure.
  if (!pipe) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  // Only after the whole output has been read does pclose wait for the child, so a peer that
  // writes a lot cannot block on a full pipe.
  const int status = ::pclose(pipe);
  if (code) *code = ExitCode(status);
  return out;
}

// The static local runs the four probes once per process; the && chain stops at the first missing
// tool.
bool HavePeers() {
  // pypdf reads AES with PyCryptodome.
  static const bool have = std::system("qpdf --version >/dev/null 2>&1") == 0 &&
                           std::system("/usr/bin/python3 -c 'import pypdf, Cryptodome' >/dev/null 2>&1") == 0 &&
                           std::system("pdftoppm -v >/dev/null 2>&1") == 0 &&
                           std::system("mutool -v >/dev/null 2>&1") == 0;
  return have;
}

// The do/while(0) makes the macro a single statement. GTEST_SKIP returns from the enclosing
// function, so the macro only skips when used directly in a test body.
#define REQUIRE_PEERS()                                                   \
  do {                                                                    \
    REQUIRE_CORPUS();                                                     \
    if (!HavePeers()) GTEST_SKIP() << "qpdf, pypdf with PyCryptodome, poppler or MuPDF missing; skipped"; \
  } while (0)

// Builds the full path of a corpus file by name.
std::string Corpus(const std::string& name) { return (testsupport::CorpusDir() / name).string(); }

// qpdf --check: 0 clean, 3 warnings; 2 means errors.
bool QpdfChecks(const std::string& path, const std::string& password) {
  // Starting at -1 makes a peer that could not be started count as a failed check.
  int code = -1;
  RunPeer("qpdf --password=" + Quote(password) + " --check " + Quote(path) + " >/dev/null", &code);
  // Exit code 3 (warnings only) still counts as a readable file; 2 and the -1 of a failed start do
  // not.
  return code == 0 || code == 3;
}

// ---- reading documents ----

// Walks two documents side by side from a pair of objects, following references in both, and
// records the first difference. Stream data is compared decoded; the entries that describe
// only the encoding of a stream may differ.
class TGraphCompare {
 public:
  // Only the first failure message is kept. Seen_ lives as long as the object, so a second call on
  // the same comparer skips any reference pairs the first call already walked.
  std::string Difference(TPDFObject* a, TPDFObject* b) {
    Same(a, b, "", 0);
    return First_;
  }

 private:
  // Paths deeper than this are treated as equal, which bounds the recursion even through chains of
  // direct objects that Seen_ does not record.
  static constexpr int kMaxDepth = 200;

  // Returns false so callers can write return Fail(...). Later failures never overwrite the first
  // message.
  bool Fail(const std::string& path, const std::string& what) {
    if (First_.empty()) First_ = path + ": " + what;
    return false;
  }

  // Keys from both sides are merged, so a key present in only one dictionary compares a value with
  // null and fails as "missing on one side".
  bool SameDict(const TPDFDictionary* a, const TPDFDictionary* b, const std::string& path, int depth, bool stream) {
    std::set<std::string> keys;
    // For streams, Length, Filter and DecodeParms are skipped, because Same compares the decoded
    // bytes instead. An encrypted or recompressed copy may legitimately change these three
    // entries.
    auto counts = [stream](const std::string& k) { return !stream || (k != "Length" && k != "Filter" && k != "DecodeParms"); };
    for (const auto& e : a->Entries()) keys.insert(e.first->Value);
    for (const auto& e : b->Entries()) keys.insert(e.first->Value);
    for (const std::string& k : keys) {
      if (!counts(k)) continue;
      // Encrypting with AES-256 declares Adobe's extension level 8 in the catalog.
      if (path.empty() && k == "Extensions") continue;
      // Paths grow as /Key and [i], for example /AcroForm/Fields[0]/T, so the failure message
      // locates the difference.
      if (!Same(a->GetValue(k), b->GetValue(k), path + "/" + k, depth + 1)) return false;
    }
    return true;
  }

  bool Same(TPDFObject* a, TPDFObject* b, const std::string& path, int depth) {
    // Reaching the depth limit counts as equal rather than as a failure.
    if (depth > kMaxDepth) return true;
    // Whether each side was a reference must be recorded before resolving, because only pairs
    // reached by reference on both sides are remembered.
    const bool aRef = a && a->Kind() == TPDFKind::IndRef;
    const bool bRef = b && b->Kind() == TPDFKind::IndRef;
    a = ResolveObject(a);
    b = ResolveObject(b);
    // Remembering each reference pair cuts cycles such as a page's /Parent leading back to its
    // tree. A pair already seen answers true, since it is either equal or has already failed.
    if (aRef && bRef && !Seen_.insert({a, b}).second) return true;
    // Two nulls are equal, so a key absent from both dictionaries passes.
    if (!a || !b) return (!a && !b) ? true : Fail(path, "missing on one side");
    if (a->Kind() != b->Kind()) return Fail(path, "kinds differ");
    switch (a->Kind()) {
      // Values within 2e-4 count as equal. For example, 0.33333 against 0.3333 differs by 3.3e-5
      // and passes, while 0.3333 against 0.3336 fails.
      case TPDFKind::Numeric:
        // Written numbers keep four decimals.
        return std::fabs(static_cast<TPDFNumeric*>(a)->Value - static_cast<TPDFNumeric*>(b)->Value) < 2e-4
                   ? true
                   : Fail(path, "numbers differ");
      case TPDFKind::Boolean:
        return static_cast<TPDFBoolean*>(a)->Value == static_cast<TPDFBoolean*>(b)->Value ? true : Fail(path, "booleans differ");
      case TPDFKind::String:
        // Strings are compared after decryption, so an encrypted copy must produce the same bytes
        // as the plain original. ToText puts both values into the message.
        return static_cast<TPDFString*>(a)->Value == static_cast<TPDFString*>(b)->Value
                   ? true
                   : Fail(path, "strings differ: " + a->ToText() + " / " + b->ToText());
      case TPDFKind::Name:
        return static_cast<TPDFName*>(a)->Value == static_cast<TPDFName*>(b)->Value ? true : Fail(path, "names differ");
      case TPDFKind::Array: {
        auto* x = static_cast<TPDFArray*>(a);
        auto* y = static_cast<TPDFArray*>(b);
        // When lengths differ, the comparison fails before any items are compared.
        if (x->Count() != y->Count()) return Fail(path, "array lengths differ");
        for (int i = 0; i < x->Count(); ++i)
          if (!Same(x->ItemAt(i), y->ItemAt(i), path + "[" + std::to_string(i) + "]", depth + 1)) return false;
        return true;
      }
      case TPDFKind::Dictionary:
        return SameDict(static_cast<TPDFDictionary*>(a), static_cast<TPDFDictionary*>(b), path, depth, false);
      case TPDFKind::Stream: {
        auto* x = static_cast<TPDFStream*>(a);
        auto* y = static_cast<TPDFStream*>(b);
        // Comparing decoded data lets two streams with different filters or encryption still match
        // when their content is the same.
        if (x->DecodedData() != y->DecodedData()) return Fail(path, "stream data differ");
        return SameDict(x->Dict, y->Dict, path, depth, true);
      }
      // Every other kind, such as null, counts as equal without further checks.
      default:
        return true;
    }
  }

  // Holds pairs of resolved objects, keyed by pointer, for the lifetime of the comparer.
  std::set<std::pair<TPDFObject*, TPDFObject*>> Seen_;
  std::string First_;
};

// The difference between two documents' catalogs and information dictionaries, or "".
std::string DocumentDifference(TPDFDocument& a, TPDFDocument& b) {
  // A single comparer serves both walks, so objects reachable from both Root and Info are compared
  // only once.
  TGraphCompare compare;
  std::string diff = compare.Difference(a.Trailer()->GetValue("Root"), b.Trailer()->GetValue("Root"));
  // Info is walked only when the catalogs match, so the result names the first difference found,
  // checking Root before Info.
  if (diff.empty()) diff = compare.Difference(a.Trailer()->GetValue("Info"), b.Trailer()->GetValue("Info"));
  return diff;
}

TPDFDictionary* FirstPage(TPDFDocument& doc) {
  TPDFDictionary* node = doc.GetPagesRoot();
  // Follows the first kid at each level. The 64-level cap stops a cyclic tree from looping
  // forever, and a missing or empty Kids array ends the descent with nullptr.
  for (int depth = 0; node && depth < 64; ++depth) {
    if (node->GetType() == "Page") return node;
    TPDFArray* kids = node->GetArray("Kids");
    // ItemResolved follows a reference in Kids, so kids given either directly or by reference both
    // work.
    TPDFObject* first = kids && kids->Count() > 0 ? kids->ItemResolved(0) : nullptr;
    node = first ? first->AsDictionary() : nullptr;
  }
  return nullptr;
}

TPDFDictionary* LastPage(TPDFDocument& doc) {
  TPDFDictionary* node = doc.GetPagesRoot();
  // Mirrors FirstPage but takes the last kid at each level, reaching the last page of a balanced
  // or unbalanced tree.
  for (int depth = 0; node && depth < 64; ++depth) {
    if (node->GetType() == "Page") return node;
    TPDFArray* kids = node->GetArray("Kids");
    // For example, Kids with 3 entries gives index 2.
    TPDFObject* last = kids && kids->Count() > 0 ? kids->ItemResolved(kids->Count() - 1) : nullptr;
    node = last ? last->AsDictionary() : nullptr;
  }
  return nullptr;
}

TBytes FirstPageContent(TPDFDocument& doc) {
  TPDFDictionary* page = FirstPage(doc);
  if (!page) return {};
  TBytes content;
  // Contents may be a single stream or an array of streams. Anything else, or a missing entry,
  // leaves the result empty.
  TPDFObject* contents = page->GetValue("Contents", true);
  if (TPDFStream* s = contents ? contents->AsStream() : nullptr) return s->DecodedData();
  // Array parts are joined in order, and items that are not streams are skipped.
  if (TPDFArray* a = contents ? contents->AsArray() : nullptr)
    for (int i = 0; i < a->Count(); ++i)
      if (TPDFObject* item = a->ItemResolved(i); item && item->AsStream()) content += item->AsStream()->DecodedData();
  return content;
}

// The /T of every node of the field tree, depth first (Windows-1252 text).
std::vector<std::string> FieldTitles(TPDFDocument& doc) {
  std::vector<std::string> titles;
  TPDFDictionary* form = doc.GetCatalog()->GetDictionary("AcroForm");
  TPDFArray* fields = form ? form->GetArray("Fields") : nullptr;
  // The seen set stops a node that is listed twice, or reached again through Kids, from being read
  // twice.
  std::set<TPDFObject*> seen;
  std::function<void(TPDFArray*, int)> walk = [&](TPDFArray* kids, int depth) {
    // The depth limit of 32 bounds the recursion on a malformed or cyclic field tree.
    if (!kids || depth > 32) return;
    for (int i = 0; i < kids->Count(); ++i) {
      TPDFObject* item = kids->ItemResolved(i);
      TPDFDictionary* node = item ? item->AsDictionary() : nullptr;
      // A node already visited is skipped whole, children included.
      if (!node || !seen.insert(node).second) continue;
      // The title is pushed before the node's kids are walked, so the list is in pre-order. A /T
      // that is not a string adds nothing.
      if (TPDFObject* t = node->GetValue("T", true); t && t->Kind() == TPDFKind::String)
        titles.push_back(DecodePDFDocText(static_cast<TPDFString*>(t)->Value));
      walk(node->GetArray("Kids"), depth + 1);
    }
  };
  walk(fields, 0);
  return titles;
}

std::vector<std::string> Lines(const std::string& text) {
  // getline drops each newline, and a trailing newline adds no empty entry: "a\nb\n" gives
  // {"a","b"}, and "a\nb" gives the same.
  std::vector<std::string> lines;
  std::stringstream ss(text);
  std::string line;
  while (std::getline(ss, line)) lines.push_back(line);
  return lines;
}

// Page 1 rendered at 30 dpi as image bytes (poppler's PPM, MuPDF's PNM); empty when the
// renderer fails.
std::string RenderPoppler(const std::string& path, const std::string& password) {
  // With -singlefile, pdftoppm writes root plus ".ppm" with no page number, so the name is known
  // in advance.
  const std::string root = path + "-poppler";
  int code = -1;
  RunPeer("pdftoppm -upw " + Quote(password) + " -r 30 -f 1 -l 1 -singlefile " + Quote(path) + " " + Quote(root), &code);
  // A nonzero exit, including a wrong password, yields an empty string. Callers use that to tell a
  // refused file from a rendered one.
  const std::string page = code == 0 ? testsupport::ReadFileBytes(root + ".ppm") : std::string();
  // Removing the image means a later call that fails cannot pick up a stale file and report it as
  // a success.
  fs::remove(root + ".ppm");
  return page;
}

std::string RenderMupdf(const std::string& path, const std::string& password) {
  // MuPDF is given the full output name, and as with poppler the image is read and then deleted.
  const std::string image = path + "-mupdf.pnm";
  int code = -1;
  RunPeer("mutool draw -p " + Quote(password) + " -r 30 -o " + Quote(image) + " " + Quote(path) + " 1 >/dev/null", &code);
  const std::string page = code == 0 ? testsupport::ReadFileBytes(image) : std::string();
  fs::remove(image);
  return page;
}

// The revision and the methods qpdf --show-encryption reports.
std::string EncryptionMethod(const std::string& path, const std::string& password) {
  std::string method;
  // Only the revision line and the method lines are kept, so comparing two results compares
  // revision and methods but ignores permissions.
  for (const std::string& line : Lines(RunPeer("qpdf --show-encryption --password=" + Quote(password) + " " + Quote(path))))
    if (line.starts_with("R = ") || line.find("encryption method") != std::string::npos) method += line + "\n";
  return method;
}

// ---- the corpus ----

struct TEncryptedRow {
  // The file name within the corpus directory.
  std::string File;
  // The manifest's feature text, searched for "encrypt=V", "/AESV", "pages=" and "object-streams".
  std::string Features;
  std::string User, Owner;  // Windows-1252; owner "" when the manifest gives none
  bool Handled;             // the standard handler: a known version, or passwords known
  // True when the features name an AESV method.
  bool AES;
  int Pages;                // from the features, -1 when not given
};

std::vector<TEncryptedRow> EncryptedRows() {
  std::vector<TEncryptedRow> rows;
  for (const testsupport::TCorpusRow& m : testsupport::CorpusManifest()) {
    // Only rows whose category contains "encrypted" are kept.
    if (m.Category.find("encrypted") == std::string::npos) continue;
    TEncryptedRow row;
    row.File = m.File;
    row.Features = m.Features;
    // Only certificate security is left unhandled; its row has neither a version nor passwords.
    row.Handled = m.Features.find("encrypt=V") != std::string::npos || !m.Passwords.empty();
    row.AES = m.Features.find("/AESV") != std::string::npos;
    // Passwords read as "user=...;owner=...". For "user=a;owner=b", u is 0 and o is 6, so the user
    // is substr(5, 1) = "a" and the owner is substr(13) = "b". Without both markers, both
    // passwords stay empty.
    const size_t u = m.Passwords.find("user="), o = m.Passwords.find(";owner=");
    if (u != std::string::npos && o != std::string::npos) {
      row.User = Utf8ToWin1252(m.Passwords.substr(u + 5, o - u - 5));
      row.Owner = Utf8ToWin1252(m.Passwords.substr(o + 7));
    }
    const size_t p = m.Features.find("pages=");
    // atoi reads the digits after "pages=", so "pages=3;object-streams" gives 3.
    row.Pages = p == std::string::npos ? -1 : std::atoi(m.Features.c_str() + p + 6);
    rows.push_back(row);
  }
  return rows;
}

// ---- files encrypted by qpdf ----

struct TQpdfFile {
  // Name of the plain corpus file that qpdf encrypted.
  std::string Input;  // corpus file
  // Key length passed to qpdf: 40, 128 or 256.
  int Bits;
  // Where qpdf wrote the encrypted copy inside the suite's directory.
  std::string Path;
  bool ObjectStreams = false;  // the written file has object streams
  bool PlainMetadata = false;  // --cleartext-metadata
};

// Passwords given to qpdf for every generated file. Tests open the files with them, in their
// Windows-1252 form as well, since both are plain ASCII.
constexpr char kUser[] = "user-pw";
constexpr char kOwner[] = "owner-pw";

// One input with object streams, a cross-reference stream and metadata, one with a classic table.
constexpr char kWithObjectStreams[] = "pdfbox-AcroFormsBasicFields.pdf";
// The form with a field hierarchy and a classic cross-reference table.
constexpr char kClassic[] = "itext-PdfFormFieldsHierarchyTest-formWithKids.pdf";

// What qpdf is asked to make: the RC4 files first (the fingerprint test takes the second),
// then AES-128 and AES-256 with and without object streams and with plain metadata.
struct TQpdfRecipe {
  const char* Input;
  int Bits;
  const char* Options;  // after the key length, before "--"
  const char* After;    // after "--"
  bool ObjectStreams, PlainMetadata;
};

// The order matters. Files_ follows this array, and the fingerprint test takes Files_[1], the
// 128-bit RC4 file. ObjectStreams describes the output, not the input: generate turns it on for
// the classic input, and disable turns it off.
const TQpdfRecipe kRecipes[] = {
    {kWithObjectStreams, 40, "", "", true, false},
    {kWithObjectStreams, 128, " --use-aes=n", "", true, false},
    {kClassic, 40, "", "", false, false},
    {kClassic, 128, " --use-aes=n", "", false, false},
    {kWithObjectStreams, 128, " --use-aes=y", "", true, false},
    {kClassic, 128, " --use-aes=y", "", false, false},
    {kWithObjectStreams, 128, " --use-aes=y --cleartext-metadata", " --object-streams=disable", false, true},
    {kWithObjectStreams, 256, "", "", true, false},
    {kClassic, 256, "", " --object-streams=generate", true, false},
    {kWithObjectStreams, 256, " --cleartext-metadata", " --object-streams=disable", false, true},
};

class SecurityFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The directory is named after the process id, so concurrent runs of the suite get separate
    // directories.
    Dir_ = fs::temp_directory_path() / ("tessoran-security-" + std::to_string(::getpid()));
    // Leftovers from an earlier run with the same id are cleared first.
    fs::remove_all(Dir_);
    fs::create_directories(Dir_);
    // The directory is still created when the peers are missing; the tests then skip themselves.
    if (!testsupport::HaveCorpus() || !HavePeers()) return;
    int n = 0;
    for (const TQpdfRecipe& r : kRecipes) {
      // The leading counter keeps names distinct when two recipes share an input and a key length,
      // for example the two AES-128 runs on the form with object streams.
      const std::string out = (Dir_ / (std::to_string(n++) + "-" + std::to_string(r.Bits) + "-" + r.Input)).string();
      // --allow-weak-crypto is needed because qpdf refuses to write RC4 or 40-bit keys without it.
      const std::string command = "qpdf --allow-weak-crypto --encrypt " + std::string(kUser) + " " + kOwner + " " +
                                  std::to_string(r.Bits) + r.Options + " --" + r.After + " " + Quote(Corpus(r.Input)) +
                                  " " + Quote(out);
      int code = -1;
      RunPeer(command, &code);
      // Warnings (3) still produce a usable file. A failed run is left out, and SetUp catches the
      // shortfall.
      if (code == 0 || code == 3) Files_.push_back({r.Input, r.Bits, out, r.ObjectStreams, r.PlainMetadata});
    }
  }
  // Removes every generated and saved file once all the tests have run.
  static void TearDownTestSuite() { fs::remove_all(Dir_); }

  void SetUp() override {
    if (testsupport::HaveCorpus() && HavePeers()) {
      // Every recipe must have produced a file; otherwise tests that index Files_ by recipe
      // position would read the wrong entry.
      ASSERT_EQ(Files_.size(), std::size(kRecipes)) << "qpdf did not make the encrypted inputs";
    }
  }

  static std::string Out(const std::string& name) { return (Dir_ / name).string(); }

  // Changes a catalog string and adds a stream referred to from the catalog.
  static void Change(TPDFDocument& doc, const std::string& text) {
    // Changing needs an accepted password. A locked document makes the assertion fail and returns
    // from Change before anything is edited.
    ASSERT_TRUE(doc.BeginChange());
    TPDFStructure& pool = doc.Parser();
    TPDFDictionary* catalog = doc.GetCatalog();
    // The string is stored in the catalog directly, so it is encrypted as a string when the file
    // is saved.
    catalog->SetValue("TessoranCheck", pool.NewString(text));
    // The stream becomes an indirect object referred to from the catalog, so saving encrypts
    // stream data as well as strings.
    catalog->SetValue("TessoranData", doc.AddObjectRef(pool.NewStream("stream " + text)));
  }

  static void ExpectPeersRead(const std::string& path, const std::string& password, const std::string& text) {
    EXPECT_TRUE(QpdfChecks(path, password)) << path;
    int code = -1;
    // TESSORAN_SECURITY_PEER must expand to a string literal, since it joins the adjacent
    // literals.
    const std::vector<std::string> lines = Lines(RunPeer("/usr/bin/python3 " TESSORAN_SECURITY_PEER " read " + Quote(path) + " " + Quote(password), &code));
    EXPECT_EQ(code, 0) << path;
    // The peer script prints two lines: the catalog string and the stream's data.
    ASSERT_EQ(lines.size(), 2u) << path;
    EXPECT_EQ(lines[0], text);
    EXPECT_EQ(lines[1], "stream " + text);
  }

  // Both statics are shared by every test of the suite. They are filled once in SetUpTestSuite and
  // read, never changed, by the tests.
  static inline fs::path Dir_;
  static inline std::vector<TQpdfFile> Files_;
};

TEST_F(SecurityFiles, QpdfFilesOpenWithEitherPasswordAndReadLikeTheOriginal) {
  REQUIRE_PEERS();
  for (const TQpdfFile& f : Files_) {
    SCOPED_TRACE(f.Path);
    TPDFDocument original;
    // The unencrypted corpus file serves as the reference for what decryption must produce.
    ASSERT_TRUE(original.LoadFromFile(Corpus(f.Input)));

    TPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromFile(f.Path));
    EXPECT_EQ(doc.SecurityState(), TPDFSecurityState::Handled);
    EXPECT_FALSE(doc.PasswordAccepted()) << "the empty password is not the user password";
    EXPECT_EQ(doc.ChangeBlock(), TPDFChangeBlock::PasswordRequired);
    EXPECT_EQ(doc.SetPassword("wrong"), TPDFPasswordResult::Wrong);
    EXPECT_FALSE(doc.PasswordAccepted());
    EXPECT_EQ(doc.SetPassword(kUser), TPDFPasswordResult::User);
    EXPECT_TRUE(doc.PasswordAccepted());
    EXPECT_EQ(doc.ChangeBlock(), TPDFChangeBlock::None);
    // The key length the handler reports must match the length qpdf was asked for.
    EXPECT_EQ(doc.Security().KeyBits(doc), f.Bits);
    EXPECT_EQ(doc.PageTree().Count(), original.PageTree().Count());
    // After the user password, strings and decoded streams read the same as in the unencrypted
    // original.
    EXPECT_EQ(DocumentDifference(doc, original), "");
    EXPECT_EQ(FieldTitles(doc), FieldTitles(original));
    EXPECT_FALSE(FieldTitles(doc).empty());
    if (f.PlainMetadata) {
      // Searches the raw file bytes for the start of the XMP packet, which can only be seen there
      // if qpdf left the metadata stream unencrypted.
      EXPECT_NE(testsupport::ReadFileBytes(f.Path).find("<x:xmpmeta"), std::string::npos) << "metadata left plain by qpdf";
    }

    TPDFDocument byOwner;
    // The second argument is the password tried while loading.
    ASSERT_TRUE(byOwner.LoadFromFile(f.Path, kOwner));
    EXPECT_TRUE(byOwner.PasswordAccepted()) << "a password given to the load opens at once";
    // Setting the same owner password again reports Owner, not User.
    EXPECT_EQ(byOwner.SetPassword(kOwner), TPDFPasswordResult::Owner);
    EXPECT_EQ(DocumentDifference(byOwner, original), "");
    // What the owner's key decrypted is written back as the user's key would.
    EXPECT_EQ(byOwner.SaveToString(), doc.SaveToString());
  }
}

TEST_F(SecurityFiles, CorpusEncryptedFilesOpenWithTheirPasswords) {
  REQUIRE_CORPUS();
  int handled = 0, aes = 0;
  for (const TEncryptedRow& row : EncryptedRows()) {
    // Only rows the standard handler covers are checked here. Certificate-encrypted rows are
    // tested further down.
    if (!row.Handled) continue;
    SCOPED_TRACE(row.File);
    ++handled;
    // The bool adds 1 for each AES row.
    aes += row.AES;
    TPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromFile(Corpus(row.File)));
    EXPECT_EQ(doc.SecurityState(), TPDFSecurityState::Handled);
    // A file whose user password is empty opens at once. Any other file waits for SetPassword.
    EXPECT_EQ(doc.PasswordAccepted(), row.User.empty());
    if (!row.User.empty()) {
      EXPECT_EQ(doc.SetPassword("not the password"), TPDFPasswordResult::Wrong);
      EXPECT_EQ(doc.ChangeBlock(), TPDFChangeBlock::PasswordRequired);
    }
    // The row's user password may be empty. Then the empty password is tried explicitly and must
    // still count as the user's.
    const TPDFPasswordResult user = doc.SetPassword(row.User);
    EXPECT_TRUE(user == TPDFPasswordResult::User || user == TPDFPasswordResult::Both);
    // An empty owner entry in the manifest may mean "not known".
    if (!row.Owner.empty()) {
      // When both passwords are the same, the result is Both. When they differ, it must be User
      // alone.
      EXPECT_EQ(user == TPDFPasswordResult::Both, row.User == row.Owner);
    }
    // The owner path is tested only when a distinct owner password is known.
    if (!row.Owner.empty() && row.Owner != row.User) {
      TPDFDocument byOwner;
      ASSERT_TRUE(byOwner.LoadFromFile(Corpus(row.File)));
      // A fresh document is used, so the owner password is the only one ever set.
      EXPECT_EQ(byOwner.SetPassword(row.Owner), TPDFPasswordResult::Owner);
      EXPECT_EQ(DocumentDifference(byOwner, doc), "");
    }
    if (row.Pages >= 0) {
      // A row with no page count in the features (-1) is not checked.
      EXPECT_EQ(doc.PageTree().Count(), row.Pages);
    }
    // Content streams decrypt to data that inflates. (The one page of pdfjs-secHandler.pdf has
    // an AES stream of the IV alone: no data, which peers read as empty too.)
    TPDFDictionary* page = FirstPage(doc);
    ASSERT_TRUE(page);
    // pdfjs-secHandler.pdf is excepted because its only content stream decrypts to no data.
    if (page->Contains("Contents") && row.File != "pdfjs-secHandler.pdf") {
      EXPECT_FALSE(FirstPageContent(doc).empty());
    }
    // The peer lists field titles of the corpus file, one per line, in the same form FieldTitles
    // returns.
    const std::vector<std::string> truth =
        Lines(RunPeer("/usr/bin/python3 " TESSORAN_SECURITY_PEER " titles " + Quote(testsupport::CorpusDir().string()) + " " + Quote(row.File)));
    EXPECT_EQ(FieldTitles(doc), truth);
  }
  // The lower bounds stop the loop from passing vacuously if the manifest filter stops matching
  // rows.
  EXPECT_GE(handled, 30);
  EXPECT_GE(aes, 9);

  // The qpdf-encrypted copy reads like the file it was made from.
  TPDFDocument derived, source;
  // This corpus copy is opened with "user" given while loading, and compared with its source.
  ASSERT_TRUE(derived.LoadFromFile(Corpus("derived-qpdfenc-rc4-128-AcroFormsBasicFields.pdf"), "user"));
  ASSERT_TRUE(source.LoadFromFile(Corpus("pdfbox-AcroFormsBasicFields.pdf")));
  EXPECT_EQ(DocumentDifference(derived, source), "");
}

TEST_F(SecurityFiles, ChangedFilesStillOpenInThePeersWithTheSamePasswords) {
  REQUIRE_PEERS();
  struct TCase {
    std::string Path, User, Owner;
  };
  std::vector<TCase> cases;
  // The generated files come first, all with the fixed passwords.
  for (const TQpdfFile& f : Files_) cases.push_back({f.Path, kUser, kOwner});
  // Corpus files are looked up by name in the manifest for their passwords. The list mixes
  // revisions, methods and cross-reference layouts.
  const char* const names[] = {"qpdf-c-r3.pdf", "qpdf-c-r2.pdf", "pdfium-encrypted_hello_world_r2.pdf",
                               "qpdf-encrypted-40-bit-R3.pdf", "pypdf-r2-owner-password.pdf", "itext-withPassword-standard40.pdf",
                               "qpdf-invalid-id-xref.pdf",
                               // AES-128 with object streams, RC4 through crypt filters, short /O and /U,
                               // AES-256 of revisions 5 (a UTF-8 password) and 6.
                               "pdfium-encrypted.pdf", "pypdf-r4-user-password.pdf", "qpdf-short-O-U.pdf",
                               "pdfjs-issue21579.pdf", "qpdf-enc-XI-R6_V5_U-view_O-master.pdf",
                               "itext-PdfEncryptionTest-encryptedWithPasswordWithDefaultKeyLength.pdf"};
  for (const char* name : names) {
    // A missing owner falls back to the user password, so the owner check below is skipped for
    // that row.
    for (const TEncryptedRow& row : EncryptedRows())
      if (row.File == name) cases.push_back({Corpus(name), row.User, row.Owner.empty() ? row.User : row.Owner});
  }
  // Fails when a listed name is missing from the manifest or appears in it more than once.
  ASSERT_EQ(cases.size(), Files_.size() + std::size(names));
  int n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    TPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromFile(c.Path));
    ASSERT_NE(doc.SetPassword(c.User), TPDFPasswordResult::Wrong);
    // Each case writes its own text, so a peer cannot match a value left over from another file.
    const std::string text = "changed value " + std::to_string(n);
    Change(doc, text);
    const std::string out = Out("changed-" + std::to_string(n++) + ".pdf");
    ASSERT_TRUE(doc.SaveToFile(out));
    // Peers need the password as bytes of the file's own encoding: pass UTF-8 for Latin-1.
    const std::string peerPassword = Win1252ToUtf8(c.User);
    // pdfjs-issue21579.pdf is checked through qpdf's JSON dump instead of the pypdf script.
    if (c.Path.ends_with("pdfjs-issue21579.pdf")) {
      // pypdf 3.4 opens no revision-5 file (the original neither): qpdf reads the value.
      EXPECT_TRUE(QpdfChecks(out, peerPassword));
      const std::string objects = RunPeer("qpdf --json --json-key=qpdf --password=" + Quote(peerPassword) + " " + Quote(out));
      // The new text must appear somewhere in qpdf's decrypted JSON of the objects.
      EXPECT_NE(objects.find(text), std::string::npos);
    } else {
      ExpectPeersRead(out, peerPassword, text);
    }
    // The owner password is checked separately only when it differs from the user password.
    if (c.Owner != c.User) {
      EXPECT_TRUE(QpdfChecks(out, Win1252ToUtf8(c.Owner)));
    }
    // Saving must keep the revision and methods that qpdf reports for the source file.
    EXPECT_EQ(EncryptionMethod(out, peerPassword), EncryptionMethod(c.Path, peerPassword)) << "saved with the same method";

    TPDFDocument again;
    // The saved file also reopens here, and the change survives the round trip.
    ASSERT_TRUE(again.LoadFromFile(out));
    EXPECT_NE(again.SetPassword(c.User), TPDFPasswordResult::Wrong);
    EXPECT_EQ(again.GetCatalog()->GetText("TessoranCheck"), text);
  }
}

// The corpus's certificate-encrypted file; other unsupported dictionaries are hand-written in
// AESSecurityTest.cpp.
TEST_F(SecurityFiles, UnsupportedEncryptionIsReportedAndRefusesChanges) {
  REQUIRE_CORPUS();
  int unhandled = 0;
  for (const TEncryptedRow& row : EncryptedRows()) {
    if (row.Handled) continue;
    SCOPED_TRACE(row.File);
    ++unhandled;
    TPDFDocument doc;
    // Loading succeeds even though the security cannot be handled; only reading, not changing, is
    // expected.
    ASSERT_TRUE(doc.LoadFromFile(Corpus(row.File), row.User));
    EXPECT_EQ(doc.SecurityState(), TPDFSecurityState::Unhandled);
    EXPECT_FALSE(doc.PasswordAccepted());
    EXPECT_EQ(doc.SetPassword(row.User), TPDFPasswordResult::Unsupported);
    EXPECT_EQ(doc.ChangeBlock(), TPDFChangeBlock::CertificateEncryption);
    EXPECT_FALSE(doc.BeginChange());
    EXPECT_NE(std::string(TPDFDocument::ChangeBlockMessage(doc.ChangeBlock())), "");
    TPDFSecurityHandler& security = doc.Security();
    // Every query from 0 to 11 answers 9 for such a file.
    for (int query = 0; query <= 11; ++query) EXPECT_EQ(security.SecurityInfo(doc, query), 9) << query;
    EXPECT_EQ(security.KeyBits(doc), 0);
    // Setting up, removing and fingerprinting are all refused while the existing security is
    // unhandled.
    EXPECT_FALSE(security.SetupEncryption(doc, "o", "u", 15, 15, true));
    EXPECT_FALSE(security.RemoveEncryption(doc));
    EXPECT_EQ(security.GetFingerprint(doc), "");
    // Reading everything, and asking for what pages reach, does no harm.
    doc.ParseAll();
    // DecryptReachable is called for every parsed object's number and generation; the test needs
    // only that this returns.
    for (int i = 0; i < doc.ObjectCount(); ++i) doc.DecryptReachable(doc.ObjectAt(i)->ObjNum, doc.ObjectAt(i)->GenNum);
    EXPECT_EQ(doc.ObjectAt(0)->Decrypted, doc.ObjectAt(0)->Compressed);

    // The features say whether the file stores objects inside object streams.
    const bool members = row.Features.find("object-streams") != std::string::npos;
    const std::string saved = doc.SaveToString();
    // An unchanged save works only when no object sits inside an encrypted object stream.
    EXPECT_EQ(saved.empty(), members) << "members of encrypted object streams cannot be written out";
    // Once marked modified, the document may not be saved at all.
    doc.MarkModified();
    EXPECT_TRUE(doc.SaveBlocked());
    EXPECT_EQ(doc.SaveToString(), "") << "a changed document is not saved";
  }
  // The corpus must contain at least one unhandled file, or the loop above checks nothing.
  EXPECT_GE(unhandled, 1);
}

TEST_F(SecurityFiles, LockedDocumentsRefuseChangesAndDamagingSaves) {
  REQUIRE_PEERS();
  for (const TQpdfFile& f : Files_) {
    SCOPED_TRACE(f.Path);
    TPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromFile(f.Path));
    // Without a password the document cannot be changed.
    EXPECT_FALSE(doc.BeginChange());
    EXPECT_NE(std::string(TPDFDocument::ChangeBlockMessage(TPDFChangeBlock::PasswordRequired)), "");
    // Whether the unchanged save can succeed depends on object streams in the qpdf output, which
    // the recipe records.
    const bool members = f.ObjectStreams;
    const std::string saved = doc.SaveToString();
    EXPECT_EQ(saved.empty(), members);
    if (!members) {
      // Unchanged, it is written with its objects as they are.
      const std::string path = Out("locked-" + fs::path(f.Path).filename().string());
      // The unchanged save is copied byte for byte. qpdf must still open it with the user
      // password, so the objects were written in their encrypted form.
      testsupport::WriteFileBytes(path, saved);
      EXPECT_TRUE(QpdfChecks(path, kUser));
    }
    // Once the password is accepted, changes and saving work for every file, object streams
    // included.
    EXPECT_TRUE(doc.SetPassword(kUser) == TPDFPasswordResult::User);
    EXPECT_TRUE(doc.BeginChange());
    EXPECT_FALSE(doc.SaveToString().empty());
  }
}

TEST_F(SecurityFiles, EncryptionSetUpHereOpensInThePeers) {
  REQUIRE_PEERS();
  // Each case sets up encryption on the same plain form with its own method, permissions and user
  // password. It then checks the saved file against qpdf, pypdf, pdfinfo and both renderers.
  const struct {
    const char* label;
    TPDFEncryptionKind kind;
    const char* user;
    uint8_t basic, extended;
    bool swap;
    // Each piece must be found followed by a newline, so it matches the end of a reported line.
    const char* qpdfLines;  // what qpdf --show-encryption must report, lines separated by |
    const char* algorithm;  // how pdfinfo names the method
  } cases[] = {
      {"128-bit", TPDFEncryptionKind::RC4_128, "u1", kPermBasicPrint | kPermBasicCopy, kPermExtFillForms | kPermExtExtract, false,
       "R = 3|P = -3116|print low resolution: allowed|print high resolution: not allowed|modify forms: allowed|modify annotations: not allowed|extract for any purpose: allowed|modify document assembly: not allowed",
       "RC4"},
      {"40-bit", TPDFEncryptionKind::RC4_40, "u1", kPermBasicModify | kPermBasicAnnotate, 0, false,
       "R = 2|P = -24|print low resolution: not allowed|modify other: allowed|modify annotations: allowed|extract for any purpose: not allowed",
       "RC4"},
      {"empty user password", TPDFEncryptionKind::RC4_128, "", 15, 15, false, "R = 3|P = -4|modify anything: allowed", "RC4"},
      {"through the swap file", TPDFEncryptionKind::RC4_128, "u1", 15, 15, true, "R = 3|P = -4", "RC4"},
      {"AES-128", TPDFEncryptionKind::AES128, "u1", kPermBasicPrint | kPermBasicCopy, kPermExtFillForms | kPermExtExtract, false,
       "R = 4|P = -3116|print high resolution: not allowed|modify forms: allowed|stream encryption method: AESv2|string encryption method: AESv2",
       "AES)"},
      {"AES-256", TPDFEncryptionKind::AES256, "u1", kPermBasicPrint | kPermBasicCopy, kPermExtFillForms | kPermExtExtract, false,
       "R = 6|P = -3116|print high resolution: not allowed|modify forms: allowed|stream encryption method: AESv3|string encryption method: AESv3",
       "AES-256"},
      {"AES-256, empty user password", TPDFEncryptionKind::AES256, "", 15, 15, false, "R = 6|P = -4|file encryption method: AESv3",
       "AES-256"},
      {"AES-256 through the swap file", TPDFEncryptionKind::AES256, "u1", 15, 15, true, "R = 6|P = -4", "AES-256"},
  };
  // Every case encrypts the same plain input.
  const std::string input = Corpus("pdfbox-AcroFormsBasicFields.pdf");
  // The plain original is rendered once; each encrypted result must reproduce these bytes exactly.
  const std::string popplerPage = RenderPoppler(input, "");
  const std::string mupdfPage = RenderMupdf(input, "");
  ASSERT_FALSE(popplerPage.empty());
  ASSERT_FALSE(mupdfPage.empty());
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TPDFDocument original;
    ASSERT_TRUE(original.LoadFromFile(input));
    TPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromFile(input));
    // The swap cases route the document through a swap file before encrypting.
    if (c.swap) {
      ASSERT_TRUE(doc.SetSwapFile(Out("swap.dat")));
    }
    TPDFSecurityHandler& security = doc.Security();
    // The owner password is always "o1", and the permission bytes go to the handler unchanged.
    ASSERT_TRUE(security.SetupEncryption(doc, "o1", c.user, c.basic, c.extended, c.kind));
    // A second setup on a document that is already encrypted is refused.
    EXPECT_FALSE(security.SetupEncryption(doc, "o1", c.user, c.basic, c.extended, c.kind)) << "already encrypted";
    EXPECT_EQ(doc.SecurityState(), TPDFSecurityState::Handled);
    // In memory the document stays readable and changeable.
    EXPECT_EQ(DocumentDifference(doc, original), "");
    // After this reload, a swap file set earlier must be gone, and the document is read back under
    // its new encryption.
    ASSERT_TRUE(doc.ReloadThroughMemory(true));
    if (c.swap) {
      EXPECT_FALSE(fs::exists(Out("swap.dat")));
    }
    // A document with an empty user password is open right after the reload; any other waits for a
    // password.
    EXPECT_EQ(doc.PasswordAccepted(), std::string(c.user).empty());
    // User or Both are accepted; only Wrong fails.
    EXPECT_NE(doc.SetPassword(c.user), TPDFPasswordResult::Wrong);
    EXPECT_EQ(doc.SetPassword("o1"), TPDFPasswordResult::Owner);
    EXPECT_EQ(DocumentDifference(doc, original), "");
    // Maps the method to its key length: RC4_40 gives 40, AES256 gives 256, and the other kinds
    // give 128.
    const int bits = c.kind == TPDFEncryptionKind::RC4_40 ? 40 : c.kind == TPDFEncryptionKind::AES256 ? 256 : 128;
    EXPECT_EQ(security.KeyBits(doc), bits);

    const std::string out = Out("setup-" + std::to_string(n++) + ".pdf");
    ASSERT_TRUE(doc.SaveToFile(out));
    EXPECT_TRUE(QpdfChecks(out, c.user));
    // qpdf is given the owner password so it reports the permissions and methods in full.
    const std::string shown = RunPeer("qpdf --show-encryption --password=o1 " + Quote(out));
    // The expected lines are split on '|'.
    std::stringstream want(c.qpdfLines);
    std::string line;
    while (std::getline(want, line, '|')) EXPECT_NE(shown.find(line + "\n"), std::string::npos) << line << "\n" << shown;
    int code = -1;
    // The pypdf script must exit 0 when reading the file with the user password.
    RunPeer("/usr/bin/python3 " TESSORAN_SECURITY_PEER " read " + Quote(out) + " " + Quote(c.user), &code);
    EXPECT_EQ(code, 0) << "pypdf opens it with the user password";
    // pdfinfo reports the method after "algorithm:", and the case's name must follow directly.
    const std::string info = RunPeer("pdfinfo -upw " + Quote(c.user) + " " + Quote(out), &code);
    EXPECT_EQ(code, 0);
    // The check matches the pdfinfo output exactly as written in the case table.
    EXPECT_NE(info.find(std::string("algorithm:") + c.algorithm), std::string::npos) << info;
    // The pages render in poppler and MuPDF as the plain original's do.
    EXPECT_EQ(RenderPoppler(out, c.user), popplerPage);
    EXPECT_EQ(RenderMupdf(out, c.user), mupdfPage);
    if (!std::string(c.user).empty()) {
      // MuPDF must fail with a wrong password and so return no image; this check is skipped when
      // the user password is empty.
      EXPECT_EQ(RenderMupdf(out, "wrong"), "") << "not without the password";
    }
  }
}

TEST_F(SecurityFiles, RemovingTheEncryptionGivesThePlainDocument) {
  REQUIRE_PEERS();
  int n = 0;
  for (const TQpdfFile& f : Files_) {
    SCOPED_TRACE(f.Path);
    TPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromFile(f.Path));
    // Removing the encryption is refused until a password has been accepted.
    EXPECT_FALSE(doc.Security().RemoveEncryption(doc)) << "not without the password";
    ASSERT_EQ(doc.SetPassword(kOwner), TPDFPasswordResult::Owner);
    // After removal, the state is None and the trailer has no Encrypt entry.
    ASSERT_TRUE(doc.Security().RemoveEncryption(doc));
    EXPECT_EQ(doc.SecurityState(), TPDFSecurityState::None);
    EXPECT_FALSE(doc.Trailer()->Contains("Encrypt"));
    const std::string out = Out("plain-" + std::to_string(n++) + ".pdf");
    ASSERT_TRUE(doc.SaveToFile(out));

    TPDFDocument plain, original;
    ASSERT_TRUE(plain.LoadFromFile(out));
    // The file saved without encryption must read the same as the corpus input qpdf started from.
    ASSERT_TRUE(original.LoadFromFile(Corpus(f.Input)));
    EXPECT_EQ(plain.SecurityState(), TPDFSecurityState::None);
    EXPECT_EQ(DocumentDifference(plain, original), "");
    // qpdf must see no encryption, and --check must pass with an empty password.
    EXPECT_NE(RunPeer("qpdf --show-encryption " + Quote(out)).find("File is not encrypted"), std::string::npos);
    EXPECT_TRUE(QpdfChecks(out, ""));
  }

  // Encrypted here, then freed again after the password: the strings are those of before.
  TPDFDocument doc, original;
  ASSERT_TRUE(original.LoadFromFile(Corpus("itext-PdfFormFieldsHierarchyTest-formWithKids.pdf")));
  ASSERT_TRUE(doc.LoadFromFile(Corpus("itext-PdfFormFieldsHierarchyTest-formWithKids.pdf")));
  // Encrypts in memory with owner "o", user "u", and both permission bytes set to 15.
  ASSERT_TRUE(doc.Security().SetupEncryption(doc, "o", "u", 15, 15, false));
  // The reload reads the document back encrypted, so the password and removal below act on data
  // that was really encrypted.
  ASSERT_TRUE(doc.ReloadThroughMemory(true));
  ASSERT_EQ(doc.SetPassword("u"), TPDFPasswordResult::User);
  ASSERT_TRUE(doc.Security().RemoveEncryption(doc));
  TPDFDocument reread;
  // Saving and reloading from a string shows the removal carried into the written bytes.
  ASSERT_TRUE(reread.LoadFromString(doc.SaveToString()));
  EXPECT_EQ(reread.SecurityState(), TPDFSecurityState::None);
  EXPECT_EQ(DocumentDifference(reread, original), "");
}

TEST_F(SecurityFiles, AFingerprintCarriesThePasswordsToAnotherDocument) {
  REQUIRE_PEERS();
  // The second qpdf file is the 128-bit RC4 one; the assertion below checks that.
  const TQpdfFile& from = Files_[1];  // 128 bits
  ASSERT_EQ(from.Bits, 128);
  TPDFDocument a;
  ASSERT_TRUE(a.LoadFromFile(from.Path));
  // Without a password, no fingerprint is given.
  EXPECT_EQ(a.Security().GetFingerprint(a), "") << "no fingerprint without the password";
  ASSERT_EQ(a.SetPassword(kOwner), TPDFPasswordResult::Owner);
  // Later password checks do not change what the fingerprint carries.
  EXPECT_EQ(a.Security().SecurityInfo(a, 1), 3);
  EXPECT_EQ(a.Security().SecurityInfo(a, 2), 2);
  const std::string fingerprint = a.Security().GetFingerprint(a);
  ASSERT_FALSE(fingerprint.empty());
  // A fingerprint cannot be applied to a document that is already encrypted.
  EXPECT_FALSE(a.Security().ApplyFingerprint(a, fingerprint)) << "already encrypted";

  const std::string input = Corpus("pdfbox-SimpleForm2Fields.pdf");
  TPDFDocument b, original;
  ASSERT_TRUE(b.LoadFromFile(input));
  ASSERT_TRUE(original.LoadFromFile(input));
  // A string that is not a fingerprint is rejected, and the document stays unencrypted.
  EXPECT_FALSE(b.Security().ApplyFingerprint(b, "0123456789ABCDEF"));
  EXPECT_EQ(b.SecurityState(), TPDFSecurityState::None);
  // Applying a real fingerprint encrypts the second document with the first one's passwords.
  ASSERT_TRUE(b.Security().ApplyFingerprint(b, fingerprint));
  EXPECT_EQ(b.SecurityState(), TPDFSecurityState::Handled);
  EXPECT_EQ(DocumentDifference(b, original), "") << "still readable in memory";
  const std::string out = Out("fingerprinted.pdf");
  // The saved file must open in qpdf with both passwords of the first document.
  ASSERT_TRUE(b.SaveToFile(out));
  EXPECT_TRUE(QpdfChecks(out, kUser));
  EXPECT_TRUE(QpdfChecks(out, kOwner));

  TPDFDocument c;
  ASSERT_TRUE(c.LoadFromFile(out));
  EXPECT_EQ(c.SetPassword(kUser), TPDFPasswordResult::User);
  EXPECT_EQ(c.SetPassword(kOwner), TPDFPasswordResult::Owner);
  EXPECT_EQ(DocumentDifference(c, original), "");
  // Standard security revisions 2 to 4 mix the first ID item into the key, so the passwords carry
  // over only because c shares a's first item.
  TPDFArray* idA = a.Trailer()->GetArray("ID");
  TPDFArray* idC = c.Trailer()->GetArray("ID");
  ASSERT_TRUE(idA && idC && idA->Count() == 2 && idC->Count() == 2);
  EXPECT_EQ(idA->ItemAt(0)->ToText(), idC->ItemAt(0)->ToText());
  EXPECT_NE(idA->ItemAt(1)->ToText(), idC->ItemAt(1)->ToText()) << "the second item names the new document";
}

TEST_F(SecurityFiles, SecurityInfoCodes) {
  REQUIRE_PEERS();
  // 0 handled; 1, 2 passwords needed; 3 low-resolution print; 4 to 6 denied; 7 to 9 allowed;
  // 10 the method; 11 unknown.
  const struct {
    const char* options;
    int strength;
  } methods[] = {{"128 --use-aes=n", 8}, {"128 --use-aes=y", 12}, {"256", 13}};
  for (const auto& m : methods) {
    SCOPED_TRACE(m.options);
    const std::string restricted = Out("restricted.pdf");
    int code = -1;
    // The restrictions allow low-resolution printing and form filling, and forbid extraction.
    RunPeer(std::string("qpdf --allow-weak-crypto --encrypt u o ") + m.options + " --print=low --modify=form --extract=n -- " +
                Quote(Corpus("pdfbox-SimpleForm2Fields.pdf")) + " " + Quote(restricted),
            &code);
    ASSERT_EQ(code, 0);
    TPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromFile(restricted, "u"));
    TPDFSecurityHandler& s = doc.Security();
    // Index q holds the expected answer to query q after loading with user password "u".
    const int handled[] = {1, 3, 3, 10, 5, 5, 5, 6, 6, 6, m.strength, 11};
    // All twelve queries are checked for each method.
    for (int q = 0; q < 12; ++q) EXPECT_EQ(s.SecurityInfo(doc, q), handled[q]) << q;
    EXPECT_EQ(doc.SetPassword("o"), TPDFPasswordResult::Owner);
    // After the owner password, query 2 changes from 3 to 2.
    EXPECT_EQ(s.SecurityInfo(doc, 2), 2) << "the accepted password is the owner's";
  }

  TPDFDocument open40;  // 40 bits, empty user password, everything allowed
  ASSERT_TRUE(open40.LoadFromFile(Corpus("derived-qpdfenc-rc4-40-field-types.pdf")));
  // The expected answers for the corpus file that qpdf encrypted with 40 bits.
  const int open[] = {1, 2, 3, 4, 6, 6, 6, 5, 5, 5, 7, 11};
  for (int q = 0; q < 12; ++q) EXPECT_EQ(open40.Security().SecurityInfo(open40, q), open[q]) << q;

  TPDFDocument plain;
  ASSERT_TRUE(plain.LoadFromFile(Corpus("pdfbox-SimpleForm2Fields.pdf")));
  // The expected answers for an unencrypted file.
  const int none[] = {0, 2, 2, 4, 6, 6, 6, 6, 6, 6, 11, 11};
  for (int q = 0; q < 12; ++q) EXPECT_EQ(plain.Security().SecurityInfo(plain, q), none[q]) << q;
  // Setting a password on an unencrypted file reports NotEncrypted rather than Wrong.
  EXPECT_EQ(plain.SetPassword(""), TPDFPasswordResult::NotEncrypted);
}

TEST_F(SecurityFiles, DecryptionWaitsUntilObjectsAreUsed) {
  REQUIRE_CORPUS();
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromFile(Corpus("qpdf-20-pages.pdf"), "user"));
  // Counts objects whose Decrypted flag is set; the bool adds as 0 or 1.
  auto decrypted = [&doc] {
    int n = 0;
    for (int i = 0; i < doc.ObjectCount(); ++i) n += doc.ObjectAt(i)->Decrypted;
    return n;
  };
  // Loading reads the catalog, the page tree root and the first page; the other pages and
  // their content stay as they are.
  EXPECT_LE(decrypted(), doc.ObjectCount() / 4) << "of " << doc.ObjectCount();
  TPDFDictionary* page = LastPage(doc);
  ASSERT_TRUE(page);
  // Contents is read without resolving, so the reference numbers can locate the content's own
  // object.
  TPDFIndRef* contents = page->GetValue("Contents") ? page->GetValue("Contents")->AsIndRef() : nullptr;
  ASSERT_TRUE(contents);
  // The content object of the last page is found by its reference numbers.
  TPDFIndObj* content = doc.FindObject(contents->RefNum, contents->RefGen);
  EXPECT_FALSE(content->Decrypted);
  // Decrypting from the last page reaches its content stream through the reference.
  doc.DecryptReachable(page->ObjNum, page->GenNum);
  EXPECT_TRUE(content->Decrypted);
  const TPDFStream* stream = content->Value->AsStream();
  ASSERT_TRUE(stream);
  // The decoded content contains the BT text operator, which would not show in still-encrypted
  // bytes.
  EXPECT_NE(stream->DecodedData().find("BT"), std::string::npos);
  // Saving writes what was decrypted encrypted again, and leaves it plain in memory; a second
  // save gives the same file.
  const TBytes plain = stream->Data;
  const std::string first = doc.SaveToString();
  EXPECT_TRUE(content->Decrypted);
  EXPECT_EQ(stream->Data, plain);
  // None of the decrypted bytes appear in the output.
  EXPECT_EQ(first.find(plain), std::string::npos);
  // A second save produces identical bytes, so the first save left no state behind that changes
  // output.
  EXPECT_EQ(doc.SaveToString(), first);
  TPDFDocument reread;
  // The saved string is read back with the user password given while loading.
  ASSERT_TRUE(reread.LoadFromString(first, "user"));
  TPDFObject* rereadContent = reread.LookupIndirect(contents->RefNum, contents->RefGen);
  ASSERT_TRUE(rereadContent && rereadContent->AsStream());
  // Decrypting the reread content must give what was decrypted before saving.
  EXPECT_EQ(rereadContent->AsStream()->DecodedData(), stream->DecodedData());
}

}  // namespace
