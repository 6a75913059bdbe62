// Documents encrypted with crypt filters, from small hand-written files whose strings and
// streams are encrypted here: AES-128 and RC4 of revision 4, AES-256 of revision 6, identity
// filters, streams that choose their own filter, plain metadata; damaged data; dictionaries the
// handler refuses; changed documents saved with the same method; encryption set up here.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PdfFixture.h"
#include "uPDFCipher.h"
#include "uPDFDocument.h"
#include "uPDFRC4.h"
#include "uPDFStandardCrypt.h"
#include "uPDFStandardSecurity.h"

using namespace tessoran;

namespace {

// Sixteen bytes used as both elements of the trailer /ID, written there as hex through kIDText,
// and also passed to ComputeKeys, so the file key of the revision 4 setups depends on it.
const std::string kID(16, '\x5A');
const std::string kIDText = fixture::HexString(kID);
constexpr char kUser[] = "user";
constexpr char kOwner[] = "owner";
constexpr char kTitle[] = "Plain title";
constexpr char kContent[] = "BT /F1 12 Tf (Hello) Tj ET";
constexpr char kMetadata[] = "<x:xmpmeta>plain metadata</x:xmpmeta>";
constexpr char kOwnData[] = "data of a stream with its own filter";

// How a fixture is encrypted: the method of strings and streams, the /Encrypt entries that
// name them, and the file key the passwords give.
struct THandlerSetup {
  const char* Label;
  TPDFCryptMethod Strings, Streams;
  // When false, Build writes object 6 without encryption and the constructor appends
  // /EncryptMetadata false to the dictionary.
  bool EncryptMetadata = true;
  std::string Dict;  // the crypt-filter entries of /Encrypt
  // Version and Revision default to 4; only the AES-256 setups pass 5 and 6, and Revision 6 alone
  // selects the fixed 32-byte key, /Length 256 and the /OE, /UE and /Perms entries.
  int Version = 4, Revision = 4;
};

// The constructor fixes the file key and the /Encrypt text, Crypted encrypts one object's bytes
// with that key, and Build assembles the eight-object document from both. A fixture is built per
// load so every document gets its own copy of the same setup.
class TFixture {
 public:
  explicit TFixture(const THandlerSetup& setup) : Setup_(setup) {
    TPDFEncryption record;
    // Revision 6 does not derive the key from the passwords: a fixed 32-byte key is chosen and
    // MakeRecordR6 fills the record's entries from it, both passwords, -4 and the metadata flag.
    if (setup.Revision == 6) {
      Key_ = std::string(32, '\x33');
      MakeRecordR6(Key_, kUser, kOwner, -4, setup.EncryptMetadata, record);
    } else {
      // Every setup below revision 6, the RC4 one included, derives its key here through the
      // AES-128 kind; the RC4 setup then uses that same 16-byte key with RC4.
      TPDFStandardKeys keys;
      keys.SetKind(TPDFEncryptionKind::AES128);
      keys.EncryptMetadata = setup.EncryptMetadata;
      keys.OwnerPassword = kOwner;
      keys.UserPassword = kUser;
      // The permission value is set before ComputeKeys, because the standard handler of revisions
      // 2 to 4 mixes /P into the file key and the /O and /U values.
      keys.PermBasic = keys.PermExtended = 15;
      keys.PermissionsFromFlags();
      keys.ComputeKeys(kID);
      Key_ = keys.ComputedKey;
      record.O = keys.WorkO;
      record.U = keys.WorkU;
      record.P = keys.PermValue;
    }
    // The crypt-filter entries of the setup sit between /Length and /O; /Length is 256 for
    // revision 6 and 128 otherwise.
    EncryptDict_ = "<< /Filter /Standard /V " + std::to_string(setup.Version) + " /R " + std::to_string(setup.Revision) +
                   " /Length " + std::to_string(setup.Revision == 6 ? 256 : 128) + " " + setup.Dict + " /O " + fixture::HexString(record.O) +
                   " /U " + fixture::HexString(record.U) + " /P " + std::to_string(record.P);
    // Only a revision 6 record has /OE, /UE and /Perms, so older setups leave these entries out.
    if (setup.Revision == 6) EncryptDict_ += " /OE " + fixture::HexString(record.OE) + " /UE " + fixture::HexString(record.UE) + " /Perms " + fixture::HexString(record.Perms);
    if (!setup.EncryptMetadata) EncryptDict_ += " /EncryptMetadata false";
    EncryptDict_ += " >>";
  }

  // RC4 and AESV2 use a per-object key made from the file key, the object number and generation 0,
  // while AESV3 encrypts with the file key itself. The IV is always sixteen 'v' bytes, so the same
  // setup gives the same ciphertext; any other method, None included, leaves the bytes as they
  // are.
  std::string Crypted(TPDFCryptMethod method, int num, const std::string& plain) const {
    switch (method) {
      case TPDFCryptMethod::RC4: return RC4(PDFObjectKey(Key_, num, 0), plain);
      case TPDFCryptMethod::AESV2: return PDFAESEncryptCBC(PDFObjectKeyAES(Key_, num, 0), std::string(16, 'v'), plain);
      case TPDFCryptMethod::AESV3: return PDFAESEncryptCBC(Key_, std::string(16, 'v'), plain);
      default: return plain;
    }
  }

  // /Length counts the encrypted bytes, so for AES it includes the IV and the padding; an empty
  // dict gives "<<  /Length n >>", which still parses.
  std::string StreamObject(TPDFCryptMethod method, int num, const std::string& dict, const std::string& plain) const {
    const std::string data = Crypted(method, num, plain);
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
  }

  // The title string of object 5 may be replaced, to damage it.
  std::string Build(const std::function<std::string(const std::string&)>& title = {}) const {
    // The title is encrypted with the key of object 5, the Info dictionary that holds it, and is
    // written as hex unless a damage function replaces it.
    const std::string encryptedTitle = Crypted(Setup_.Strings, 5, kTitle);
    // With EncryptMetadata false the metadata stream is written in the clear, matching the
    // /EncryptMetadata false entry the reader sees.
    const TPDFCryptMethod metadata = Setup_.EncryptMetadata ? Setup_.Streams : TPDFCryptMethod::None;
    return fixture::Classic(
               {{1, "<< /Type /Catalog /Pages 2 0 R /Metadata 6 0 R /Own 8 0 R >>"},
                {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>"},
                {4, StreamObject(Setup_.Streams, 4, "", kContent)},
                {5, "<< /Title " + (title ? title(encryptedTitle) : fixture::HexString(encryptedTitle)) + " >>"},
                {6, StreamObject(metadata, 6, "/Type /Metadata /Subtype /XML", kMetadata)},
                {7, EncryptDict_},
                {8, StreamObject(TPDFCryptMethod::None, 8, "/Filter /Crypt /DecodeParms << /Name /Identity >>", kOwnData)}},
               "/Root 1 0 R /Info 5 0 R /Encrypt 7 0 R /ID [" + kIDText + " " + kIDText + "]")
        .Bytes;
  }

 private:
  // The setup is copied, so a fixture does not depend on the lifetime of the caller's setup.
  THandlerSetup Setup_;
  // The file key: 32 bytes for revision 6, the computed key otherwise; Crypted derives every
  // object's key from it.
  std::string Key_;
  // Complete "<< ... >>" text written as object 7; it is never encrypted itself.
  std::string EncryptDict_;
};

// The /Length of a crypt filter is in bytes: 16 for AES-128 here and 32 for AES-256 on the next
// line.
const std::string kStdCF128 = "/CF << /StdCF << /CFM /AESV2 /AuthEvent /DocOpen /Length 16 >> >>";
const std::string kStdCF256 = "/CF << /StdCF << /CFM /AESV3 /AuthEvent /DocOpen /Length 32 >> >>";

// The order matters: DamagedStringsReadAsEmpty takes entry 4 as the AES-256 setup. The RC4 setup
// names its filter with /CFM /V2, and the setup without /StrF leaves strings to the identity
// filter, so its Strings method is None.
const std::vector<THandlerSetup>& Setups() {
  static const std::vector<THandlerSetup> setups = {
      {"AES-128", TPDFCryptMethod::AESV2, TPDFCryptMethod::AESV2, true, kStdCF128 + " /StmF /StdCF /StrF /StdCF"},
      {"AES-128, plain metadata", TPDFCryptMethod::AESV2, TPDFCryptMethod::AESV2, false,
       kStdCF128 + " /StmF /StdCF /StrF /StdCF"},
      {"RC4 crypt filter", TPDFCryptMethod::RC4, TPDFCryptMethod::RC4, true,
       "/CF << /Std << /CFM /V2 /Length 16 >> >> /StmF /Std /StrF /Std"},
      {"AES-128 streams, plain strings", TPDFCryptMethod::None, TPDFCryptMethod::AESV2, true, kStdCF128 + " /StmF /StdCF"},
      {"AES-256", TPDFCryptMethod::AESV3, TPDFCryptMethod::AESV3, true, kStdCF256 + " /StmF /StdCF /StrF /StdCF", 5, 6},
      {"AES-256, plain metadata", TPDFCryptMethod::AESV3, TPDFCryptMethod::AESV3, false,
       kStdCF256 + " /StmF /StdCF /StrF /StdCF", 5, 6},
  };
  return setups;
}

// An empty result stands both for a missing Info dictionary and for a title that cannot be read.
std::string Title(TPDFDocument& doc) {
  TPDFDictionary* info = doc.GetInfoDictionary();
  return info ? info->GetText("Title") : std::string();
}

// Returns the decoded data, after decryption and filters, or empty bytes when the object is
// missing or is not a stream.
TBytes StreamData(TPDFDocument& doc, int num) {
  TPDFObject* v = doc.LookupIndirect(num, 0);
  return v && v->AsStream() ? v->AsStream()->DecodedData() : TBytes();
}

// Without a password the handler is in place but nothing is accepted; a wrong password is rejected
// and leaves the document waiting, and after the user password every string and stream reads as
// plain text. The second document is given the owner password at load time instead.
TEST(AESDocuments, OpenWithEitherPasswordAndReadPlainText) {
  for (const THandlerSetup& setup : Setups()) {
    SCOPED_TRACE(setup.Label);
    TPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromString(TFixture(setup).Build()));
    EXPECT_EQ(doc.SecurityState(), TPDFSecurityState::Handled);
    EXPECT_FALSE(doc.PasswordAccepted());
    EXPECT_EQ(doc.SetPassword("wrong"), TPDFPasswordResult::Wrong);
    EXPECT_EQ(doc.SetPassword(kUser), TPDFPasswordResult::User);
    EXPECT_EQ(Title(doc), kTitle);
    EXPECT_EQ(StreamData(doc, 4), kContent);
    EXPECT_EQ(StreamData(doc, 6), kMetadata);
    EXPECT_EQ(StreamData(doc, 8), kOwnData) << "an identity /Crypt filter leaves the stream as it is";
    // The key size comes from the security handler: 256 bits for revision 6, 128 bits for every
    // revision 4 setup including RC4.
    EXPECT_EQ(doc.Security().KeyBits(doc), setup.Revision == 6 ? 256 : 128);

    TPDFDocument byOwner;
    ASSERT_TRUE(byOwner.LoadFromString(TFixture(setup).Build(), kOwner));
    EXPECT_TRUE(byOwner.PasswordAccepted());
    EXPECT_EQ(Title(byOwner), kTitle);
    EXPECT_EQ(StreamData(byOwner, 4), kContent);
  }
}

// Each damaged title must leave the document loadable, with the password accepted, the title
// empty, other objects unharmed and saving still possible. The damage functions receive the
// encrypted title, which starts with the 16-byte IV.
TEST(AESDocuments, DamagedStringsReadAsEmpty) {
  const THandlerSetup& setup = Setups()[4];  // AES-256
  const struct {
    const char* label;
    std::function<std::string(const std::string&)> damage;
  } cases[] = {
      {"truncated block", [](const std::string& s) { return fixture::HexString(s.substr(0, s.size() - 3)); }},
      {"IV only", [](const std::string& s) { return fixture::HexString(s.substr(0, 16)); }},
      {"wrong padding", [](const std::string& s) { return fixture::HexString(s.substr(0, s.size() - 1) + std::string(1, s.back() ^ 1)); }},
      {"empty", [](const std::string&) { return std::string("()"); }},
      {"not a string", [](const std::string&) { return std::string("42"); }},
  };
  for (const auto& c : cases) {
    TPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromString(TFixture(setup).Build(c.damage), kUser)) << c.label;
    EXPECT_TRUE(doc.PasswordAccepted()) << c.label;
    EXPECT_EQ(Title(doc), "") << c.label;
    EXPECT_EQ(StreamData(doc, 4), kContent) << c.label << ": the rest reads as before";
    EXPECT_FALSE(doc.SaveToString().empty()) << c.label;
  }
}

TEST(AESDocuments, DictionariesTheHandlerRefuses) {
  // Each case gets 48-byte /O and /U values and /P -4, so any refusal comes from the other entries
  // and not from missing or short password data.
  const std::string o = " /O " + fixture::HexString(std::string(48, 'o')) + " /U " + fixture::HexString(std::string(48, 'u')) + " /P -4";
  const struct {
    const char* label;
    std::string dict;
    // Marks the one case that must report certificate encryption rather than unsupported
    // encryption.
    bool publicKey;
  } cases[] = {
      {"version 3", "/Filter /Standard /V 3 /R 3 /Length 128" + o, false},
      {"revision 5 under version 4", "/Filter /Standard /V 4 /R 5 " + kStdCF128 + " /StmF /StdCF /StrF /StdCF" + o, false},
      {"unknown method", "/Filter /Standard /V 4 /R 4 /CF << /StdCF << /CFM /ChaCha >> >> /StmF /StdCF /StrF /StdCF" + o, false},
      {"filter missing from /CF", "/Filter /Standard /V 4 /R 4 " + kStdCF128 + " /StmF /Other /StrF /StdCF" + o, false},
      {"AES-256 under version 4", "/Filter /Standard /V 4 /R 4 " + kStdCF256 + " /StmF /StdCF /StrF /StdCF" + o, false},
      {"AES-128 under version 5", "/Filter /Standard /V 5 /R 6 " + kStdCF128 + " /StmF /StdCF /StrF /StdCF" + o, false},
      {"another handler", "/Filter /FooSecurity /V 2 /R 3" + o, false},
      {"certificates", "/Filter /Adobe.PubSec /SubFilter /adbe.pkcs7.s5 /V 4 /R 4 " + kStdCF128 + " /StmF /StdCF /StrF /StdCF",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TPDFDocument doc;
    // A catalog with an empty page tree and the dictionary under test as object 3, so loading
    // itself must succeed.
    ASSERT_TRUE(doc.LoadFromString(fixture::Classic({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                                                     {2, "<< /Type /Pages /Kids [] /Count 0 >>"},
                                                     {3, "<< " + c.dict + " >>"}},
                                                    "/Root 1 0 R /Encrypt 3 0 R /ID [" + kIDText + " " + kIDText + "]")
                                       .Bytes));
    // Each refused dictionary leaves the document loaded but unhandled: passwords are unsupported,
    // changes are blocked with a message, the key size reads 0 and encryption cannot be set up
    // over it.
    EXPECT_EQ(doc.SecurityState(), TPDFSecurityState::Unhandled);
    EXPECT_EQ(doc.SetPassword(kUser), TPDFPasswordResult::Unsupported);
    EXPECT_EQ(doc.ChangeBlock(),
              c.publicKey ? TPDFChangeBlock::CertificateEncryption : TPDFChangeBlock::UnsupportedEncryption);
    EXPECT_NE(std::string(TPDFDocument::ChangeBlockMessage(doc.ChangeBlock())), "");
    EXPECT_EQ(doc.Security().KeyBits(doc), 0);
    EXPECT_FALSE(doc.Security().SetupEncryption(doc, "o", "u", 15, 15, TPDFEncryptionKind::AES256));
  }
}

// BeginChange must succeed before the Info dictionary and the content stream are edited.
// Afterwards the saved bytes are checked for plain text, the save is repeated, and the file is
// reread with the owner password to compare values, /Encrypt records and keys.
TEST(AESDocuments, ChangedDocumentsSaveWithTheSameMethod) {
  for (const THandlerSetup& setup : Setups()) {
    SCOPED_TRACE(setup.Label);
    const std::string source = TFixture(setup).Build();
    TPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromString(source, kUser));
    ASSERT_TRUE(doc.BeginChange());
    doc.GetInfoDictionary()->SetValue("Subject", doc.Parser().NewString("A new subject"));
    TPDFObject* content = doc.LookupIndirect(4, 0);
    ASSERT_TRUE(content && content->AsStream());
    content->AsStream()->SetData("BT (New content) Tj ET", false);
    const std::string saved = doc.SaveToString();
    ASSERT_FALSE(saved.empty());
    // The new subject appears in plain text exactly when strings use the identity filter, as in
    // the "AES-128 streams, plain strings" setup.
    EXPECT_EQ(saved.find("A new subject") == std::string::npos, setup.Strings != TPDFCryptMethod::None)
        << "strings are written encrypted, unless their filter is the identity";
    EXPECT_EQ(saved.find("New content"), std::string::npos) << "streams are written encrypted";
    // Plain metadata text appears in the file only for the setups that keep metadata unencrypted.
    EXPECT_EQ(saved.find(kMetadata) != std::string::npos, !setup.EncryptMetadata) << "metadata stays as it was";
    EXPECT_EQ(doc.SaveToString(), saved) << "a second save gives the same file";
    EXPECT_EQ(Title(doc), kTitle) << "values stay plain in memory";

    TPDFDocument reread;
    ASSERT_TRUE(reread.LoadFromString(saved, kOwner));
    EXPECT_TRUE(reread.PasswordAccepted());
    EXPECT_EQ(Title(reread), kTitle);
    EXPECT_EQ(reread.GetInfoDictionary()->GetText("Subject"), "A new subject");
    EXPECT_EQ(StreamData(reread, 4), "BT (New content) Tj ET");
    EXPECT_EQ(StreamData(reread, 6), kMetadata);
    EXPECT_EQ(StreamData(reread, 8), kOwnData);
    // The same /Encrypt, so the same passwords and key.
    const TPDFEncryption& was = static_cast<TPDFStandardSecurity&>(doc.Security()).Record;
    const TPDFEncryption& is = static_cast<TPDFStandardSecurity&>(reread.Security()).Record;
    EXPECT_EQ(is.O + is.U + is.OE + is.UE + is.Perms, was.O + was.U + was.OE + was.UE + was.Perms);
    EXPECT_EQ(static_cast<TPDFStandardSecurity&>(reread.Security()).KeyInUse,
              static_cast<TPDFStandardSecurity&>(doc.Security()).KeyInUse);
  }
}

// Each kind is set up on an unencrypted one-page file, reloaded, checked for version, revision,
// key size and header, then unlocked with both passwords and finally decrypted again. The
// passwords contain the Latin-1 byte for é.
TEST(AESDocuments, EncryptionOfEachKindSetUpHere) {
  const struct {
    const char* label;
    TPDFEncryptionKind kind;
    int32_t version, revision, bits;
    const char* header;
  } cases[] = {
      {"RC4 40-bit", TPDFEncryptionKind::RC4_40, 1, 2, 40, "1.4"},
      {"RC4 128-bit", TPDFEncryptionKind::RC4_128, 2, 3, 128, "1.4"},
      {"AES-128", TPDFEncryptionKind::AES128, 4, 4, 128, "1.6"},
      {"AES-256", TPDFEncryptionKind::AES256, 5, 6, 256, "1.7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromString(fixture::Classic(fixture::OnePage(), "/Root 1 0 R /Info 5 0 R").Bytes));
    ASSERT_TRUE(doc.Security().SetupEncryption(doc, "own\xE9r", "us\xE9r", 15, 15, c.kind));
    // Setting up encryption does not change the values held in memory.
    EXPECT_EQ(Title(doc), "Old title") << "readable in memory";
    // After this reload the document reads as an encrypted file: no password is accepted until
    // SetPassword is called.
    ASSERT_TRUE(doc.ReloadThroughMemory(true));
    EXPECT_EQ(doc.Version, c.header);
    // Only AES-256 adds /Extensions to the catalog.
    EXPECT_EQ(doc.GetCatalog()->Contains("Extensions"), c.kind == TPDFEncryptionKind::AES256);
    EXPECT_FALSE(doc.PasswordAccepted());
    EXPECT_EQ(doc.SetPassword("us\xE9r"), TPDFPasswordResult::User);
    EXPECT_EQ(doc.SetPassword("own\xE9r"), TPDFPasswordResult::Owner);
    EXPECT_EQ(Title(doc), "Old title");
    EXPECT_EQ(StreamData(doc, 4), "BT ET q");
    auto& security = static_cast<TPDFStandardSecurity&>(doc.Security());
    EXPECT_EQ(security.Record.Version, c.version);
    EXPECT_EQ(security.Record.Revision, c.revision);
    EXPECT_EQ(security.KeyBits(doc), c.bits);
    if (c.kind == TPDFEncryptionKind::AES256) {
      // For revision 6 the /Perms entry must agree with the key in use.
      EXPECT_TRUE(PermsMatchR6(security.Record, security.KeyInUse));
      // The same é as a two-byte UTF-8 sequence must also unlock an AES-256 file.
      EXPECT_EQ(doc.SetPassword("us\xC3\xA9r"), TPDFPasswordResult::User) << "the same password typed as UTF-8";
    }
    const std::string saved = doc.SaveToString();
    EXPECT_EQ(saved.find("Old title"), std::string::npos);
    // Removing the encryption must give a file that loads with no security at all and shows the
    // title in plain text.
    EXPECT_TRUE(security.RemoveEncryption(doc));
    TPDFDocument plain;
    ASSERT_TRUE(plain.LoadFromString(doc.SaveToString()));
    EXPECT_EQ(plain.SecurityState(), TPDFSecurityState::None);
    EXPECT_EQ(Title(plain), "Old title");
  }
}

}  // namespace
