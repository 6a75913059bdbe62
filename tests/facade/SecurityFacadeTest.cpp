// The security family of the library object: permission values, encrypting with its error
// codes, passwords, removing the encryption, fingerprints, and the refusal of changes and
// saves for documents that cannot be decrypted.
#include <gtest/gtest.h>

#include <string>

#include "../document/PdfFixture.h"
#include "TTessoran.h"
#include "TestSupport.h"

namespace {

// Checks how the library object encrypts documents, unlocks them with passwords, removes
// encryption, hands encryption on to another document by fingerprint, and refuses changes while a
// document cannot be decrypted. Each test uses its own TTessoran, mostly loaded from TwoPages,
// whose first page carries an annotation with the text Secret note, so a find on the saved bytes
// tells whether strings were written encrypted. kAll grants every permission: the low byte of
// granted bits and, in the high half, that byte xor 0xCD, 0x3200FF in all. The corpus tests open
// or patch real files and are skipped without the corpus.
constexpr int32_t kAll = 0xFF | ((0xFF ^ 0xCD) << 16);

// The trailer carries a /ID pair, and the annotation's /Contents is the string the tests look for
// in saved bytes.
std::string TwoPages() {
  return fixture::Classic({
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 600 800] >>"},
      {3, "<< /Type /Page /Parent 2 0 R /Annots [5 0 R] >>"},
      {4, "<< /Type /Page /Parent 2 0 R >>"},
      {5, "<< /Type /Annot /Subtype /Text /Rect [10 10 50 50] /T (Alice) /Contents (Secret note) >>"},
  }, "/Root 1 0 R /ID [<00112233445566778899AABBCCDDEEFF> <00112233445566778899AABBCCDDEEFF>]").Bytes;
}

TEST(SecurityFacadeTest, PermissionValues) {
  // Eight flags, each granted only by the value 1, set bits of the low byte; the high half is that
  // byte xor 0xCD.
  EXPECT_EQ(TTessoran::Permissions(1, 1, 1, 1, 1, 1, 1, 1), kAll);
  EXPECT_EQ(TTessoran::Permissions(0, 0, 0, 0, 0, 0, 0, 0), 0xCD << 16);
  // Flags one, three and eight set bits 0, 2 and 7, giving 0x85; 0x85 ^ 0xCD = 0x48 goes in the
  // high half, 0x480085 in all.
  EXPECT_EQ(TTessoran::Permissions(1, 0, 1, 0, 0, 0, 0, 1), 0x85 | ((0x85 ^ 0xCD) << 16));
  // 2 and -1 grant nothing, so the result equals all flags off, 0xCD0000.
  EXPECT_EQ(TTessoran::Permissions(2, -1, 0, 0, 0, 0, 0, 0), 0xCD << 16) << "only 1 grants";
}

TEST(SecurityFacadeTest, EncryptRefusals) {
  TTessoran lib;
  ASSERT_EQ(lib.LoadFromString(TwoPages()), 1);
  const struct {
    int32_t permissions, strength, error;
  } cases[] = {{kAll, 4, 101}, {kAll, -1, 101}, {0xFF, 1, 102}, {kAll ^ (1 << 16), 0, 102}, {kAll ^ (1 << 16), 3, 102}};
  for (const auto& c : cases) {
    EXPECT_EQ(lib.Encrypt("o", "u", c.permissions, c.strength), 0);
    EXPECT_EQ(lib.LastErrorCode(), c.error);
    EXPECT_EQ(lib.Encrypted(), 0);
  }
  // An empty user password is accepted.
  ASSERT_EQ(lib.Encrypt("o", "", kAll, 0), 1);
  EXPECT_EQ(lib.LastErrorCode(), 0);
  // An already encrypted document refuses a second Encrypt, and EncryptWithFingerprint, with 103.
  EXPECT_EQ(lib.Encrypt("o", "", kAll, 0), 0);
  EXPECT_EQ(lib.LastErrorCode(), 103);
  EXPECT_EQ(lib.EncryptWithFingerprint("00"), 0);
  EXPECT_EQ(lib.LastErrorCode(), 103);
}

TEST(SecurityFacadeTest, EncryptedDocumentNeedsItsPassword) {
  TTessoran lib;
  ASSERT_EQ(lib.LoadFromString(TwoPages()), 1);
  // On an unencrypted document SetPassword returns 3 even for an empty password, and SecurityInfo
  // and EncryptionStrength give 0.
  EXPECT_EQ(lib.SetPassword(""), 3);
  EXPECT_EQ(lib.SecurityInfo(0), 0);
  EXPECT_EQ(lib.EncryptionStrength(), 0);
  // Strength 1 gives 128 bits.
  ASSERT_EQ(lib.Encrypt("owner", "user", TTessoran::Permissions(1, 0, 0, 0, 1, 0, 0, 0), 1), 1);
  EXPECT_EQ(lib.Encrypted(), 1);
  EXPECT_EQ(lib.EncryptionStrength(), 128);
  // The page tree stays readable while locked, so PageCount still works.
  EXPECT_EQ(lib.PageCount(), 2);
  EXPECT_EQ(lib.SecurityInfo(1), 3) << "the user password is not empty";
  EXPECT_EQ(lib.SecurityInfo(4), 5) << "modify denied";
  EXPECT_EQ(lib.SecurityInfo(7), 6) << "fill forms allowed";

  // Locked: changes and damaging saves are refused, with the reason.
  EXPECT_EQ(lib.GetEncryptionFingerprint(), "");
  // Until a password is given the key is unknown: no fingerprint, a refusal text, and NewPage and
  // AddStandardFont return 0 with kErrorEncryptedUnchangeable.
  EXPECT_NE(lib.ChangeRefusalText(), "");
  EXPECT_EQ(lib.NewPage(), 0);
  EXPECT_EQ(lib.LastErrorCode(), TTessoran::kErrorEncryptedUnchangeable);
  EXPECT_EQ(lib.AddStandardFont(0), 0);
  EXPECT_EQ(lib.PageCount(), 2);
  EXPECT_FALSE(lib.SaveToString().empty()) << "unchanged, it is written as it is";
  // Unencrypt needs the key too and returns 0.
  EXPECT_EQ(lib.Unencrypt(), 0);

  // A wrong password returns 0, the owner one 2 and the user one 1; the owner password already
  // clears the refusal text.
  EXPECT_EQ(lib.SetPassword("wrong"), 0);
  EXPECT_EQ(lib.SetPassword("owner"), 2);
  EXPECT_EQ(lib.SecurityInfo(2), 2);
  EXPECT_EQ(lib.ChangeRefusalText(), "");
  EXPECT_EQ(lib.SetPassword("user"), 1);
  EXPECT_EQ(lib.AnnotationCount(), 1);
  // Property 102 reads the annotation's text, decrypted once unlocked.
  EXPECT_EQ(lib.GetAnnotStrProperty(1, 102), "Secret note");
  EXPECT_EQ(lib.NewPage(), 3);

  const std::string saved = lib.SaveToString();
  ASSERT_FALSE(saved.empty());
  // The find on the saved bytes fails because strings stay encrypted, while a second library given
  // the user password reads them and the new page.
  EXPECT_EQ(saved.find("Secret note"), std::string::npos) << "strings are written encrypted";
  TTessoran other;
  ASSERT_EQ(other.LoadFromString(saved), 1);
  EXPECT_EQ(other.SetPassword("user"), 1);
  EXPECT_EQ(other.PageCount(), 3);
  EXPECT_EQ(other.GetAnnotStrProperty(1, 102), "Secret note");

  // Removing the encryption.
  ASSERT_EQ(lib.Unencrypt(), 1);
  // After Unencrypt, which works once unlocked, the saved file has plain strings and no /Encrypt
  // entry.
  EXPECT_EQ(lib.Encrypted(), 0);
  const std::string plain = lib.SaveToString();
  EXPECT_NE(plain.find("Secret note"), std::string::npos);
  EXPECT_EQ(plain.find("/Encrypt"), std::string::npos);
}

TEST(SecurityFacadeTest, BothPasswordsTheSame) {
  TTessoran lib;
  ASSERT_EQ(lib.LoadFromString(TwoPages()), 1);
  // Strength 0 gives 40 bits, and SecurityInfo(10) reports 7 for it.
  ASSERT_EQ(lib.Encrypt("same", "same", kAll, 0), 1);
  EXPECT_EQ(lib.EncryptionStrength(), 40);
  EXPECT_EQ(lib.SecurityInfo(10), 7);
  // When both passwords are the same, SetPassword returns 5.
  EXPECT_EQ(lib.SetPassword("same"), 5);
}

TEST(SecurityFacadeTest, FingerprintGivesAnotherDocumentThePasswords) {
  TTessoran lib;
  ASSERT_EQ(lib.LoadFromString(TwoPages()), 1);
  // Held so the document NewDocument creates can be told apart from it.
  const int32_t first = lib.SelectedDocument();
  ASSERT_EQ(lib.Encrypt("owner", "user", kAll, 1), 1);
  ASSERT_EQ(lib.SetPassword("user"), 1);
  // The fingerprint can be taken only once the key is known, here after the user password.
  const std::string fingerprint = lib.GetEncryptionFingerprint();
  ASSERT_FALSE(fingerprint.empty());

  // NewDocument adds a second document and selects it, so EncryptWithFingerprint acts on it.
  const int32_t second = lib.NewDocument();
  ASSERT_NE(second, first);
  // Text that is not a fingerprint returns 0 and leaves LastErrorCode at 0.
  EXPECT_EQ(lib.EncryptWithFingerprint("not a fingerprint"), 0);
  EXPECT_EQ(lib.LastErrorCode(), 0);
  // The fingerprint carries the key, so the new document is encrypted at 128 bits, still takes
  // changes, and its save opens with the first document's owner password.
  ASSERT_EQ(lib.EncryptWithFingerprint(fingerprint), 1);
  EXPECT_EQ(lib.Encrypted(), 1);
  EXPECT_EQ(lib.EncryptionStrength(), 128);
  EXPECT_EQ(lib.NewPage(), 2) << "the key is known: the document takes changes";
  const std::string saved = lib.SaveToString();

  TTessoran other;
  ASSERT_EQ(other.LoadFromString(saved), 1);
  EXPECT_EQ(other.SetPassword("owner"), 2);
  EXPECT_EQ(other.PageCount(), 2);
  // The information string is read back through decryption, so it was encrypted with the same key.
  EXPECT_EQ(other.GetInformation(6).rfind("Tessoran 4.29", 0), 0u) << "information strings decrypt";
}

TEST(SecurityFacadeTest, UnsupportedEncryptionRefusesChangesAndSaves) {
  REQUIRE_CORPUS();
  // An AES-128 file with object streams whose crypt filter names a method nobody has (the
  // bytes patched in memory, so every offset stays).
  std::string bytes = testsupport::ReadFileBytes(testsupport::CorpusDir() / "pdflib-encrypted_new.pdf");
  // Ten bytes are replaced by ten, so no offset shifts.
  const size_t cfm = bytes.find("/CFM/AESV2");
  ASSERT_NE(cfm, std::string::npos);
  bytes.replace(cfm, 10, "/CFM/AESV9");
  TTessoran lib;
  ASSERT_EQ(lib.LoadFromString(bytes), 1);
  // Encrypted returns 2 for encryption the library cannot decrypt; SetPassword then gives 4, and
  // every SecurityInfo query from 0 to 11 gives 9.
  EXPECT_EQ(lib.Encrypted(), 2);
  EXPECT_EQ(lib.SetPassword("1234"), 4);
  for (int32_t q = 0; q <= 11; ++q) EXPECT_EQ(lib.SecurityInfo(q), 9) << q;
  // No strength, fingerprint or Unencrypt is available, and Encrypt is refused as already
  // encrypted, with 103.
  EXPECT_EQ(lib.EncryptionStrength(), 0);
  EXPECT_EQ(lib.GetEncryptionFingerprint(), "");
  EXPECT_EQ(lib.Unencrypt(), 0);
  EXPECT_EQ(lib.Encrypt("o", "u", kAll, 1), 0);
  EXPECT_EQ(lib.LastErrorCode(), 103);
  EXPECT_NE(lib.ChangeRefusalText(), "");
  EXPECT_EQ(lib.NewPages(2), 0);
  EXPECT_EQ(lib.LastErrorCode(), TTessoran::kErrorEncryptedUnchangeable);
  // Its object streams cannot be decrypted to be written out: saving would lose them.
  EXPECT_EQ(lib.SaveToString(), "");
  EXPECT_EQ(lib.LastErrorCode(), TTessoran::kErrorEncryptedUnchangeable);
}

TEST(SecurityFacadeTest, EncryptWithAES) {
  const struct {
    int32_t strength, bits, method;
  } cases[] = {{2, 128, 12}, {3, 256, 13}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.strength);
    TTessoran lib;
    ASSERT_EQ(lib.LoadFromString(TwoPages()), 1);
    ASSERT_EQ(lib.Encrypt("owner", "user", TTessoran::Permissions(1, 0, 0, 0, 1, 0, 0, 0), c.strength), 1);
    EXPECT_EQ(lib.LastErrorCode(), 0);
    EXPECT_EQ(lib.Encrypted(), 1);
    EXPECT_EQ(lib.EncryptionStrength(), c.bits);
    EXPECT_EQ(lib.SecurityInfo(10), c.method);
    EXPECT_EQ(lib.SecurityInfo(1), 3) << "the user password is not empty";
    EXPECT_EQ(lib.SecurityInfo(4), 5) << "modify denied";
    EXPECT_EQ(lib.SecurityInfo(7), 6) << "fill forms allowed";
    // As with strength 1, fresh encryption locks the document until a password is given.
    EXPECT_EQ(lib.NewPage(), 0) << "locked until a password is given";
    EXPECT_EQ(lib.SetPassword("owner"), 2);
    EXPECT_EQ(lib.SetPassword("user"), 1);
    EXPECT_EQ(lib.GetAnnotStrProperty(1, 102), "Secret note");
    EXPECT_EQ(lib.GetEncryptionFingerprint(), "") << "a fingerprint cannot carry crypt filters";
    EXPECT_EQ(lib.NewPage(), 3);

    const std::string saved = lib.SaveToString();
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved.find("Secret note"), std::string::npos);
    // The crypt filter name in the saved file shows which AES version was written.
    EXPECT_NE(saved.find(c.strength == 2 ? "/AESV2" : "/AESV3"), std::string::npos);
    TTessoran other;
    ASSERT_EQ(other.LoadFromString(saved), 1);
    EXPECT_EQ(other.SetPassword("user"), 1);
    EXPECT_EQ(other.PageCount(), 3);
    EXPECT_EQ(other.GetAnnotStrProperty(1, 102), "Secret note");

    ASSERT_EQ(lib.Unencrypt(), 1);
    EXPECT_EQ(lib.Encrypted(), 0);
    EXPECT_NE(lib.SaveToString().find("Secret note"), std::string::npos);
  }
}

TEST(SecurityFacadeTest, AESFilesOfOtherWritersTakeChanges) {
  REQUIRE_CORPUS();
  // AES-128 with object streams, user and owner password 1234; until it is given, nothing
  // changes.
  TTessoran lib;
  // The file's user and owner passwords are both 1234, so SetPassword returns 5, as for equal
  // passwords.
  ASSERT_EQ(lib.LoadFromFile((testsupport::CorpusDir() / "pdflib-encrypted_new.pdf").string()), 1);
  EXPECT_EQ(lib.Encrypted(), 1);
  EXPECT_EQ(lib.EncryptionStrength(), 128);
  // Before the password, NewPages returns 0 and saving gives an empty string.
  EXPECT_EQ(lib.NewPages(1), 0);
  EXPECT_EQ(lib.SaveToString(), "") << "its object streams cannot be read out without the key";
  EXPECT_EQ(lib.SetPassword("1234"), 5);
  EXPECT_EQ(lib.ChangeRefusalText(), "");
  const int32_t pages = lib.PageCount();
  // Once unlocked the file takes a new page and saves; the copy keeps AES-128, SecurityInfo(10)
  // giving 12.
  ASSERT_NE(lib.NewPages(1), 0);
  const std::string saved = lib.SaveToString();
  ASSERT_FALSE(saved.empty());
  TTessoran other;
  ASSERT_EQ(other.LoadFromString(saved), 1);
  EXPECT_EQ(other.SetPassword("1234"), 5);
  EXPECT_EQ(other.PageCount(), pages + 1);
  EXPECT_EQ(other.SecurityInfo(10), 12);

  // Certificate security: refused with its own reason; unchanged, the file is written as it is.
  TTessoran cert;
  // This file is encrypted for a certificate: Encrypted gives 2, an empty password gives 4, and
  // the refusal text names the certificate.
  ASSERT_EQ(cert.LoadFromFile((testsupport::CorpusDir() / "itext-PdfEncryptionTest-encryptedWithCertificateAes128.pdf").string()), 1);
  EXPECT_EQ(cert.Encrypted(), 2);
  EXPECT_EQ(cert.SetPassword(""), 4);
  EXPECT_NE(cert.ChangeRefusalText().find("certificate"), std::string::npos);
  EXPECT_EQ(cert.NewPages(1), 0);
  EXPECT_EQ(cert.LastErrorCode(), TTessoran::kErrorEncryptedUnchangeable);
}

}  // namespace
