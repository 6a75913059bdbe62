// The /Contents of signature dictionaries in encrypted documents: never encrypted (ISO
// 32000-1, 7.6.1), so it reads as stored and is written back as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "PdfFixture.h"
#include "TestSupport.h"
#include "uPDFDocument.h"
#include "uPDFSignatureDict.h"
#include "uPDFStandardSecurity.h"

using namespace tessoran;

namespace fs = std::filesystem;

namespace {

// Bounds how deep CollectSignatures follows /Kids, so a field tree whose kids lead back to an
// ancestor ends the walk instead of recursing without end; top-level fields enter at depth 0, so
// at most 33 levels are visited.
constexpr int kMaxFieldDepth = 32;

// Field title -> the /Contents of its signature value, for every signature field of the form.
void CollectSignatures(TPDFDictionary* field, const std::string& parent, int depth, std::map<std::string, TBytes>& out) {
  if (!field || depth > kMaxFieldDepth) return;
  // Builds the dotted full name: a kid titled "b" under "a" becomes "a.b", while a top-level "a"
  // stays "a".
  const std::string title = parent + (parent.empty() ? "" : ".") + field->GetText("T");
  TPDFDictionary* value = field->GetDictionary("V");
  // Only a value dictionary that carries /ByteRange is taken as a signature, so a field without
  // /V, or with an unsigned value, adds nothing to the map.
  TPDFObject* contents = value && value->Contains("ByteRange") ? value->GetValue("Contents", true) : nullptr;
  // A /Contents that is not a string is skipped; if two fields share a full name, the later one's
  // bytes remain.
  if (contents && contents->Kind() == TPDFKind::String) out[title] = static_cast<TPDFString*>(contents)->Value;
  if (TPDFArray* kids = field->GetArray("Kids")) {
    for (int i = 0; i < kids->Count(); ++i) {
      TPDFObject* kid = kids->ItemResolved(i);
      CollectSignatures(kid ? kid->AsDictionary() : nullptr, title, depth + 1, out);
    }
  }
}

// Collects from the catalog's /AcroForm /Fields; a document with no form or no Fields array gives
// an empty map.
std::map<std::string, TBytes> Signatures(TPDFDocument& doc) {
  std::map<std::string, TBytes> out;
  TPDFDictionary* form = doc.GetCatalog()->GetDictionary("AcroForm");
  TPDFArray* fields = form ? form->GetArray("Fields") : nullptr;
  for (int i = 0; fields && i < fields->Count(); ++i) {
    TPDFObject* f = fields->ItemResolved(i);
    CollectSignatures(f ? f->AsDictionary() : nullptr, "", 0, out);
  }
  return out;
}

// The text the library writes for these bytes as a string object, so searching the saved output
// matches the writer's own spelling.
std::string HexText(TPDFStructure& pool, const TBytes& bytes) { return pool.NewString(bytes, true)->ToText(); }

TEST(SignatureTest, SignatureDictionaries) {
  TPDFStructure pool;
  struct TCase {
    const char* text;
    bool signature;
  };
  // The first three count through /Type /Sig, /Type /DocTimeStamp or a direct /ByteRange array;
  // the others stay plain: an /Annot with /ByteRange, a field's /FT /Sig, and a /ByteRange given
  // by reference.
  const TCase cases[] = {
      {"<< /Type /Sig /Contents <00> >>", true},
      {"<< /Type /DocTimeStamp /Contents <00> >>", true},
      {"<< /ByteRange [0 1 2 3] /Contents <00> >>", true},
      {"<< /Type /Annot /ByteRange [0 1 2 3] /Contents (text) >>", false},
      {"<< /FT /Sig /Contents (a widget's text) >>", false},
      {"<< /ByteRange 5 0 R /Contents <00> >>", false},
  };
  for (const TCase& c : cases) EXPECT_EQ(IsSignatureDictionary(*pool.Parse(c.text)->AsDictionary()), c.signature) << c.text;
}

// Encrypted here: the signature bytes are stored as they were, every other string is
// encrypted, and reading and saving again give the same bytes.
TEST(SignatureTest, EncryptedHereKeepsTheSignatureBytes) {
  // Built with an explicit length because the bytes contain zeros; they equal object 5's hex
  // /Contents.
  const TBytes signature("\x30\x82\xDE\xAD\xBE\xEF\x00\x00", 8);
  const TBytes timestamp("\xAB\xCD\xEF", 3);
  // Signature1's value is the indirect object 5 and Signature2's is a direct dictionary; widget 4
  // has a /Contents of its own that is no signature and must be encrypted like any other string.
  fixture::TBuilt b = fixture::Classic({
      {1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 6 0 R] /SigFlags 3 >> >>"},
      {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
      {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] >>"},
      {4, "<< /FT /Sig /T (Signature1) /V 5 0 R /Type /Annot /Subtype /Widget /Rect [0 0 0 0] /P 3 0 R /Contents (widget text) >>"},
      {5, "<< /Type /Sig /Filter /Adobe.PPKLite /ByteRange [0 100 200 300] /Contents <3082DEADBEEF0000> /Name (Signer) >>"},
      {6, "<< /FT /Sig /T (Signature2) /V << /ByteRange [0 1 2 3] /Contents <ABCDEF> /Reason (Because) >> >>"},
  });
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromString(b.Bytes));
  // The empty user password lets the saved file be opened again without one.
  ASSERT_TRUE(doc.Security().SetupEncryption(doc, "owner", "", 15, 15, false));
  const std::string encrypted = doc.SaveToString();
  TPDFStructure pool;
  for (const std::string& text : {HexText(pool, signature), HexText(pool, timestamp)})
    EXPECT_NE(encrypted.find(text), std::string::npos) << text << " stored as it was";
  // Other strings of the signature dictionaries, of the widget and a field title are all absent,
  // so only /Contents of a signature dictionary is left as it was.
  for (const char* text : {"(Signer)", "(Because)", "(widget text)", "(Signature1)"})
    EXPECT_EQ(encrypted.find(text), std::string::npos) << text << " encrypted";

  TPDFDocument reread;
  ASSERT_TRUE(reread.LoadFromString(encrypted));
  ASSERT_EQ(reread.SecurityState(), TPDFSecurityState::Handled);
  ASSERT_TRUE(reread.PasswordAccepted());
  const std::map<std::string, TBytes> expected = {{"Signature1", signature}, {"Signature2", timestamp}};
  // Equal bytes show the reader left /Contents undecrypted, for the indirect and the direct value
  // alike.
  EXPECT_EQ(Signatures(reread), expected);
  EXPECT_EQ(reread.LookupIndirect(5, 0)->AsDictionary()->GetText("Name"), "Signer");
  EXPECT_EQ(reread.LookupIndirect(4, 0)->AsDictionary()->GetText("Contents"), "widget text");
  // A second save and a third load must give the same map, so the exemption holds over repeated
  // round trips.
  const std::string again = reread.SaveToString();
  EXPECT_NE(again.find(HexText(pool, signature)), std::string::npos);
  TPDFDocument third;
  ASSERT_TRUE(third.LoadFromString(again));
  EXPECT_EQ(Signatures(third), expected);
}

// Signed forms of the corpus, encrypted by qpdf with RC4 and AES: the signature fields list
// the /Contents bytes of the plain original, and a save keeps them.
TEST(SignatureTest, SignedFormsEncryptedByQpdf) {
  REQUIRE_CORPUS();
  if (std::system("qpdf --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "qpdf missing; skipped";
  // The process id keeps concurrent runs out of each other's directory.
  const fs::path dir = fs::temp_directory_path() / ("tessoran-sig-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  int compared = 0;
  for (const char* name : {"pdfjs-signed_verified.pdf", "pdfium-two_signatures.pdf", "qpdf-digitally-signed.pdf",
                           "pdfcpu-signatures-adbe.pkcs7.detached-sample2.pdf"}) {
    SCOPED_TRACE(name);
    const fs::path input = testsupport::CorpusDir() / name;
    if (!fs::exists(input)) continue;
    // RC4 of 40 and 128 bits, AES-128 and AES-256.
    for (const char* bits : {"40", "128 --use-aes=n", "128 --use-aes=y", "256"}) {
      const fs::path out = dir / (std::to_string(compared) + "-" + name);
      // Empty user password and owner password "owner"; timeout stops each qpdf run after 60
      // seconds.
      const std::string command = std::string("timeout 60 qpdf --allow-weak-crypto --encrypt '' owner ") + bits + " -- '" +
                                  input.string() + "' '" + out.string() + "' >/dev/null 2>&1";
      const int rc = std::system(command.c_str());
      // qpdf exits with 3 when it succeeds with warnings; any other failure skips this variant.
      if (rc != 0 && WEXITSTATUS(rc) != 3) continue;
      TPDFDocument plain, encrypted;
      ASSERT_TRUE(plain.LoadFromFile(input.string()));
      ASSERT_TRUE(encrypted.LoadFromFile(out.string()));
      ASSERT_EQ(encrypted.SecurityState(), TPDFSecurityState::Handled) << bits;
      const std::map<std::string, TBytes> expected = Signatures(plain);
      // The plain file must list at least one signature, or the comparison would prove nothing.
      ASSERT_FALSE(expected.empty());
      EXPECT_EQ(Signatures(encrypted), expected) << bits;
      TPDFDocument saved;
      ASSERT_TRUE(saved.LoadFromString(encrypted.SaveToString()));
      EXPECT_EQ(Signatures(saved), expected) << bits;
      ++compared;
    }
  }
  fs::remove_all(dir);
  // At least one file and variant must have been compared, so a corpus without these files fails
  // instead of passing empty.
  EXPECT_GT(compared, 0);
}

}  // namespace
