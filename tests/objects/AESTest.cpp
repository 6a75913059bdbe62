// AES and SHA-2 against published vectors, the key algorithms of revisions 4 to 6 against
// records qpdf wrote, the password preparation of revisions 5 and 6, and AES over the strings
// and streams of one object.
#include <gtest/gtest.h>

#include <string>

#include "uPDFCipher.h"
#include "uPDFObjectCrypt.h"
#include "uPDFStandardCrypt.h"
#include "uPDFStructure.h"

using namespace tessoran;

namespace {

// Turns each byte into two lowercase hex digits, high nibble first; for example byte 0xA5 becomes
// "a5". This matches the lowercase vectors below.
std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 15]);
  }
  return out;
}

// Reads pairs of hex digits with std::stoi in base 16, which throws if a pair has no hex digit. An
// odd trailing digit is dropped, and empty text gives an empty string, as the revision 4 records
// rely on.
std::string Unhex(std::string_view hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

// ---- primitives ----

TEST(Cipher, Sha2AndHmacVectors) {
  // FIPS 180-2 appendix examples ("abc") and RFC 4231 test case 2.
  EXPECT_EQ(Hex(PDFSHA256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // SHA-384 and SHA-512 are checked on the same "abc" input as SHA-256.
  EXPECT_EQ(Hex(PDFSHA384("abc")),
            "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7");
  EXPECT_EQ(Hex(PDFSHA512("abc")),
            "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f");
  EXPECT_EQ(Hex(PDFHMACSHA256("Jefe", "what do ya want for nothing?")),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

// The same IV and 64-byte plaintext, four whole blocks, are used with a 128-bit and a 256-bit key.
TEST(Cipher, AesCbcVectors) {
  // NIST SP 800-38A, F.2.1 (CBC-AES128) and F.2.5 (CBC-AES256).
  const std::string iv = Unhex("000102030405060708090a0b0c0d0e0f");
  const std::string plain = Unhex(
      "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e5130c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
  const struct {
    const char* label;
    const char* key;
    const char* cipher;
  } cases[] = {
      {"AES-128", "2b7e151628aed2a6abf7158809cf4f3c",
       "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b273bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
      {"AES-256", "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
       "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string key = Unhex(c.key);
    // The Raw calls neither prepend the IV nor pad, so the output is exactly the four-block
    // vector.
    EXPECT_EQ(Hex(PDFAESEncryptCBCRaw(key, iv, plain)), c.cipher);
    EXPECT_EQ(PDFAESDecryptCBCRaw(key, iv, Unhex(c.cipher)), plain);
    // As PDF stores it: the IV first, then the blocks and one block of padding.
    const std::string stored = PDFAESEncryptCBC(key, iv, plain);
    // The plaintext is already a whole number of blocks, yet a full 16-byte padding block is still
    // added: 16 bytes of IV plus 64 plus 16 makes 96.
    ASSERT_EQ(stored.size(), 16 + plain.size() + 16);
    EXPECT_EQ(Hex(stored.substr(0, 16 + plain.size())), Hex(iv) + c.cipher);
    std::string back;
    EXPECT_TRUE(PDFAESDecryptCBC(key, stored, back));
    EXPECT_EQ(back, plain);
  }
  // FIPS 197, C.1: one block in ECB.
  EXPECT_EQ(Hex(PDFAESEncryptECB(Unhex("000102030405060708090a0b0c0d0e0f"), Unhex("00112233445566778899aabbccddeeff"))),
            "69c4e0d86a7b0430d8cdb78070b4c55a");
}

// Each damaged input makes PDFAESDecryptCBC return false and empty its output argument, even when
// that argument already held text. Nothing is thrown.
TEST(Cipher, DamagedAesDataIsBadInputNotAnError) {
  const std::string key(16, 'k');
  // The 22-byte text pads to two blocks, and with the 16-byte IV that makes 48 bytes.
  const std::string stored = PDFAESEncryptCBC(key, std::string(16, 'i'), "some longer plain text");
  ASSERT_EQ(stored.size(), 48u);
  std::string tampered = stored;
  tampered.back() ^= 0x5A;  // the padding block decrypts to garbage
  const struct {
    const char* label;
    std::string data;
  } cases[] = {
      {"empty", ""},
      {"IV only", stored.substr(0, 16)},
      {"partial block", stored.substr(0, 40)},
      {"wrong padding", tampered},
      {"wrong key", PDFAESEncryptCBC(std::string(16, 'x'), std::string(16, 'i'), "some longer plain text")},
  };
  for (const auto& c : cases) {
    std::string plain = "left over";
    EXPECT_FALSE(PDFAESDecryptCBC(key, c.data, plain)) << c.label;
    EXPECT_EQ(plain, "") << c.label;
  }
  // A 10-byte key is not a valid AES length and throws, unlike damaged ciphertext.
  EXPECT_THROW(PDFAESEncryptCBC(std::string(10, 'k'), std::string(16, 'i'), "x"), std::invalid_argument);
  EXPECT_EQ(PDFSecureRandom(32).size(), 32u);
  // Two random draws are expected to differ; at 16 bytes a chance collision is negligible.
  EXPECT_NE(PDFSecureRandom(16), PDFSecureRandom(16));
}

// ---- records written by qpdf 11 ----

// Records of a small file encrypted by qpdf 11 (--static-id, the /ID below), with the file key
// qpdf --show-encryption-key reports for them.
struct TQpdfRecord {
  // Label shown by SCOPED_TRACE for each record.
  const char* label;
  // The values of /R, /V, /Length and /P. P is signed, as PDF stores it.
  int32_t revision, version, keyBits, p;
  // Read into Filters.EncryptMetadata. In the revision 4 records it is the only change besides U,
  // which differs while O stays the same.
  bool encryptMetadata;
  // Hex of the record's strings. Revision 4 has 32-byte O and U and no OE, UE or Perms, so those
  // are empty. Revisions 5 and 6 have 48-byte O and U, 32-byte OE and UE and a 16-byte Perms.
  const char *o, *u, *oe, *ue, *perms;
  const char *user, *owner;  // UTF-8
  // Hex of the file key each password must give: 16 bytes for 128-bit records, 32 for 256-bit
  // ones.
  const char* key;
};

// The file identifier in hex. Only revision 4 key computation depends on it.
constexpr const char* kQpdfID = "3c671fda08b5e9eccae30650da1e0abf";

// Index order matters to the tests below: [2] is plain revision 6, [3] the non-ASCII passwords and
// [5] revision 5.
const TQpdfRecord kRecords[] = {
    {"AES-128", 4, 4, 128, -4, true, "0ba3835f88f90388e74e54584125ce142be0de24c6b0d37746e075b891756671",
     "3466f83a1f1e563dc763362de2c9f5880122456a91bae5134273a6db134c87c4", "", "", "", "user", "owner",
     "2cae05740542c486580c16bcaefbcfb1"},
    {"AES-128, cleartext metadata", 4, 4, 128, -4, false, "0ba3835f88f90388e74e54584125ce142be0de24c6b0d37746e075b891756671",
     "5ad9cb4ff3acccb6170ae246c771dd230122456a91bae5134273a6db134c87c4", "", "", "", "user", "owner",
     "a999728941ba07cbcd95698633b167db"},
    {"AES-256 revision 6", 6, 5, 256, -4, true,
     "e232912ef4945f4b3c9d7257d280a32437c1e2d6c82fbf403cdc0fabac140ded7b934797ba78b170c4914d62a0201e0f",
     "75a7e49581814f0d648c0715e7b2ac786f64a23eb8a9015e7f4fb13dea5d1391343ebcea693916dd98d7de423803a0e6",
     "9840fc0df9440c6d8905719a94d985170e6bde920664707cc24dac1194a0527f",
     "ec83b7606175e1e95faee218a6ea6dbc3e293c07eea7b5b10aad2be225998929", "10cae8028165447037bf24cb918f90c0", "user",
     "owner", "09e0abc5dece2b853ecbc58590e81ce6d067d31189fc60763cfa5ee66d017177"},
    {"AES-256 revision 6, non-ASCII passwords", 6, 5, 256, -4, true,
     "baff216ce1d61ab190151ab6abdfeead8ad9bb3bd13338d23e172db2c402f98b6e4a075643840e432824ae2f27b61531",
     "fc470c3d337731bdd4e8c566c3776c644d7a23ca0d2a49744b9452c12013b63acbbf381fb5795cb12661c480e64eb9b6",
     "f6fd3cfdc6b7881475c98db3f017aa32e3aa227919c52375c3df3d6c34c831f0",
     "18c072853d380aa07c1e0992c76b3a51d09d3e6d0dd598afbea2c1c584abd733", "eb703b5f4b510f8477046b7e615d2370",
     "p\xC3\xA4ssw\xC3\xB6rt", "\xC3\x96wner \xE2\x82\xACuro",
     "ecef84e37e563fd8470d859618f3db4d25686c0128a30022d75f39d97a6c9efb"},
    {"AES-256 revision 6, empty user password", 6, 5, 256, -4, true,
     "edf4743d44f9971127f87ed8a9b4cd7d7930e3292617650226119e964c9131983bb2cf31d19779ac2337bf3a4e6f6330",
     "69489b0280829fa33b9079aea552c838d29853f96e97b3dfc2338c0d546b9a923d15a7c946c90aa754098f9b38a6515a",
     "44fb746077950f168cca248cb1f5b58c97366804396d7b9ad7b4f18a6123f996",
     "d56175ed0f44796d8f3653b118ca0eb0c9d93fdab30fcec13ed1b4cf7933e136", "f2d766dec8f06246405466391f4fb5e8", "",
     "owner", "0b6367f5e77f16642deae90af6ff3626d2d394c7ef4368c21a83c2a83178943e"},
    {"AES-256 revision 5", 5, 5, 256, -4, true,
     "9dbcd70a9a78ce9e522d83f52e208aa15b548c9d30c878d49234dfbfd34fb96542a3a0342303696763e01fc5fdf72b62",
     "ea918be92cb03d8f27d75e62780148f8dbdb5633aae73cc39ddaf0c701e27c0d768e8abf639a5802d4028fa4a64892ee",
     "ed1b8bcd55c1afa24dc48ff3cb484cc6864fd4fbb52bf8fe4561d4cdc525131a",
     "1ef547e6e482787ab0474ac09a8cf8c46ac2b0323eee002f80f3bcffb687cc69", "201cefd27c6e7ab47d5882c36ff965a1", "user",
     "owner", "7cb10dab45ab20000390c0e74d7a3b1a361bd96e5829cf95f7bd4cd7246e1f24"},
};

// Builds a TPDFEncryption as if read from an /Encrypt dictionary. Empty hex fields become empty
// strings. PerStream is set so the crypt filters follow the record's version rather than the
// single-method path.
TPDFEncryption RecordOf(const TQpdfRecord& k) {
  TPDFEncryption r;
  r.HasEncryptDict = r.Loaded = true;
  r.Revision = k.revision;
  r.Version = k.version;
  r.KeyBits = k.keyBits;
  r.P = k.p;
  r.O = Unhex(k.o);
  r.U = Unhex(k.u);
  r.OE = Unhex(k.oe);
  r.UE = Unhex(k.ue);
  r.Perms = Unhex(k.perms);
  r.Filters.PerStream = true;
  r.Filters.EncryptMetadata = k.encryptMetadata;
  return r;
}

// Each record must open with its user password, giving the file key and P, and with its owner
// password, giving the same key. Wrong text fails either check, and the user password never passes
// as the owner's.
TEST(StandardKeysAES, FileKeysOfRecordsQpdfWrote) {
  const std::string id = Unhex(kQpdfID);
  for (const TQpdfRecord& k : kRecords) {
    SCOPED_TRACE(k.label);
    const TPDFEncryption record = RecordOf(k);
    TPDFStandardKeys keys;
    EXPECT_TRUE(keys.CheckUserPassword(record, id, k.user));
    EXPECT_EQ(Hex(keys.ComputedKey), k.key);
    EXPECT_EQ(keys.PermValue, k.p);
    // Clearing the key makes the owner check produce the key itself rather than pass on the user
    // check's leftover.
    keys.ComputedKey.clear();
    EXPECT_TRUE(keys.CheckOwnerPassword(record, id, k.owner));
    EXPECT_EQ(Hex(keys.ComputedKey), k.key) << "the owner password gives the same file key";
    EXPECT_FALSE(keys.CheckUserPassword(record, id, "wrong"));
    EXPECT_FALSE(keys.CheckOwnerPassword(record, id, "wrong"));
    EXPECT_FALSE(keys.CheckOwnerPassword(record, id, k.user)) << "the user password is not the owner's";
    if (k.revision >= 5) {
      EXPECT_TRUE(PermsMatchR6(record, Unhex(k.key)));
      // For revisions 5 and 6 a different identifier still opens the file, so the empty
      // identifiers in later tests are harmless.
      EXPECT_TRUE(keys.CheckUserPassword(record, "any other id", k.user)) << "the identifier does not count";
    }
  }
}

// Passwords given as Windows-1252 bytes must open the record created from the UTF-8 forms, because
// preparation converts them first.
TEST(StandardKeysAES, RevisionSixPasswordsFromHostText) {
  // The non-ASCII record's passwords as Windows-1252 bytes, as the library object takes text.
  const TPDFEncryption record = RecordOf(kRecords[3]);
  TPDFStandardKeys keys;
  EXPECT_TRUE(keys.CheckUserPassword(record, "", "p\xE4ssw\xF6rt"));
  EXPECT_EQ(Hex(keys.ComputedKey), kRecords[3].key);
  EXPECT_TRUE(keys.CheckOwnerPassword(record, "", "\xD6wner \x80uro"));
  EXPECT_FALSE(keys.CheckUserPassword(record, "", "passwort"));
}

// Starts from the plain revision 6 record. A short O or U blocks both checks. A short UE blocks
// only the user path, and a missing OE only the owner path. A short Perms blocks neither check,
// but PermsMatchR6 then fails.
TEST(StandardKeysAES, ShortEntriesOpenNothingTheyAreNeededFor) {
  const TPDFEncryption good = RecordOf(kRecords[2]);
  const struct {
    const char* label;
    void (*damage)(TPDFEncryption&);
    bool user, owner;
  } cases[] = {
      {"short O", [](TPDFEncryption& r) { r.O.resize(40); }, false, false},
      {"short U", [](TPDFEncryption& r) { r.U.resize(47); }, false, false},
      {"short UE", [](TPDFEncryption& r) { r.UE.resize(31); }, false, true},
      {"no OE", [](TPDFEncryption& r) { r.OE.clear(); }, true, false},
      {"short Perms", [](TPDFEncryption& r) { r.Perms.resize(8); }, true, true},
  };
  for (const auto& c : cases) {
    TPDFEncryption r = good;
    c.damage(r);
    TPDFStandardKeys keys;
    EXPECT_EQ(keys.CheckUserPassword(r, "", "user"), c.user) << c.label;
    EXPECT_EQ(keys.CheckOwnerPassword(r, "", "owner"), c.owner) << c.label;
  }
  const std::string key = Unhex(kRecords[2].key);
  TPDFEncryption r = good;
  r.Perms.resize(8);
  EXPECT_FALSE(PermsMatchR6(r, key));
  r = good;
  // Only P is changed, from -4 to -8, so the decrypted /Perms no longer confirms it.
  r.P = -8;
  EXPECT_FALSE(PermsMatchR6(r, key)) << "/Perms that does not confirm P";
}

TEST(StandardKeysAES, RecordsMadeHereOpenWithTheirPasswords) {
  const std::string fileKey = PDFSecureRandom(32);
  TPDFEncryption record;
  // The user password is Windows-1252 text, the metadata is left plain, and P is -3904.
  MakeRecordR6(fileKey, "u\xE4", "owner", -3904, false, record);
  EXPECT_EQ(record.O.size(), 48u);
  EXPECT_EQ(record.U.size(), 48u);
  EXPECT_EQ(record.OE.size(), 32u);
  EXPECT_EQ(record.UE.size(), 32u);
  EXPECT_EQ(record.Perms.size(), 16u);
  EXPECT_TRUE(PermsMatchR6(record, fileKey));
  // Decrypting /Perms as one ECB block with the file key exposes the metadata flag at byte 8.
  const std::string perms = PDFAESDecryptECB(fileKey, record.Perms);
  EXPECT_EQ(perms[8], 'F') << "metadata left plain";
  TBytes key;
  // The last argument chooses the owner path when true. The owner password on the user path fails.
  EXPECT_TRUE(FileKeyR6(record, "u\xC3\xA4", false, key)) << "the same password typed as UTF-8";
  EXPECT_EQ(key, fileKey);
  key.clear();
  EXPECT_TRUE(FileKeyR6(record, "owner", true, key));
  EXPECT_EQ(key, fileKey);
  EXPECT_FALSE(FileKeyR6(record, "owner", false, key));
}

// Valid UTF-8 passes through, and other input is read as Windows-1252 and converted. Listed spaces
// become an ordinary space, listed invisible characters are removed, and the result is cut to 127
// bytes.
TEST(StandardKeysAES, PasswordPreparation) {
  const struct {
    const char* label;
    std::string in, out;
  } cases[] = {
      {"ASCII", "secret", "secret"},
      {"UTF-8 stays", "p\xC3\xA4ss \xE2\x82\xAC", "p\xC3\xA4ss \xE2\x82\xAC"},
      {"Windows-1252 becomes UTF-8", "p\xE4ss \x80", "p\xC3\xA4ss \xE2\x82\xAC"},
      {"no-break space becomes a space", "a\xC2\xA0" "b", "a b"},
      {"ideographic space becomes a space", "a\xE3\x80\x80" "b", "a b"},
      {"soft hyphen and zero-width joiner vanish", "a\xC2\xAD" "b\xE2\x80\x8D" "c", "abc"},
      {"cut to 127 bytes", std::string(200, 'x'), std::string(127, 'x')},
      {"empty", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PreparePasswordR6(c.in), c.out) << c.label;
}

TEST(StandardKeysAES, ObjectKeys) {
  const std::string key = Unhex("2cae05740542c486580c16bcaefbcfb1");
  // A 16-byte file key gives a 16-byte object key.
  EXPECT_EQ(PDFObjectKeyAES(key, 1, 0).size(), 16u);
  EXPECT_NE(PDFObjectKeyAES(key, 1, 0), PDFObjectKey(key, 1, 0)) << "AES keys hash sAlT as well";
  // Only the low three bytes of the object number and the low two bytes of the generation count,
  // so 0x01000005 and 0x10002 give the same key as 5 and 2.
  EXPECT_EQ(PDFObjectKeyAES(key, 0x01000005, 0x10002), PDFObjectKeyAES(key, 5, 2));
}

// ---- objects ----

TPDFCryptFilters Filters(TPDFCryptMethod strings, TPDFCryptMethod streams, bool encryptMetadata = true) {
  // PerStream lets streams choose a named filter through /Crypt. StdCF and Plain are the names
  // StreamsThatChooseTheirOwnFilter refers to.
  TPDFCryptFilters f;
  f.Strings = strings;
  f.Streams = streams;
  f.PerStream = true;
  f.EncryptMetadata = encryptMetadata;
  f.Named = {{"StdCF", TPDFCryptMethod::AESV2}, {"Plain", TPDFCryptMethod::None}};
  return f;
}

// AESV2 runs with a 16-byte key and AESV3 with a 32-byte key. Strings anywhere in the object,
// including the empty one and those in a stream's dictionary, are encrypted. Integers, names and
// references are not.
TEST(ObjectCrypt, AesStringsAndStreamsRoundTrip) {
  const std::string key128 = Unhex("2cae05740542c486580c16bcaefbcfb1");
  const std::string key256(32, 'K');
  for (TPDFCryptMethod method : {TPDFCryptMethod::AESV2, TPDFCryptMethod::AESV3}) {
    SCOPED_TRACE(static_cast<int>(method));
    const std::string& fileKey = method == TPDFCryptMethod::AESV2 ? key128 : key256;
    const TPDFCryptFilters filters = Filters(method, method);
    TPDFStructure pool;
    TPDFObject* obj = pool.Parse("<< /T (Name) /K [ (a) () 12 /N 3 0 R ] >>");
    TPDFStream* stream = pool.NewStream("stream data of 25 bytes..");
    stream->Dict->SetValue("S", pool.NewString("dict string"));
    const std::string objText = obj->ToText();
    const std::string streamText = stream->ToText();

    TPDFObjectCrypt(filters, fileKey, 7, 0).Encrypt(obj);
    TPDFObjectCrypt(filters, fileKey, 8, 0).Encrypt(stream);
    const std::string title = obj->AsDictionary()->GetText("T");
    // The 4-byte title pads to one block, after the 16-byte IV.
    EXPECT_EQ(title.size(), 32u) << "IV and one block";
    // The 25 stream bytes pad to 32, and the IV makes 48.
    EXPECT_EQ(stream->Data.size(), 48u);
    EXPECT_EQ(stream->Dict->GetInteger("Length", 0), 48) << "/Length follows the data";
    EXPECT_NE(obj->ToText().find("12 /N 3 0 R"), std::string::npos);

    // The same plain object encrypts to the same bytes; another object or value does not.
    TPDFObject* again = pool.Parse(objText);
    TPDFObjectCrypt(filters, fileKey, 7, 0).Encrypt(again);
    // The output depends only on the plain text, key and object number, so repeating the
    // encryption gives identical bytes.
    EXPECT_EQ(again->ToText(), obj->ToText());
    TPDFObject* other = pool.Parse(objText);
    TPDFObjectCrypt(filters, fileKey, 9, 0).Encrypt(other);
    EXPECT_NE(other->AsDictionary()->GetText("T"), title);

    TPDFObjectCrypt(filters, fileKey, 7, 0).Decrypt(obj);
    TPDFObjectCrypt(filters, fileKey, 8, 0).Decrypt(stream);
    // Decrypting with the same object numbers restores the exact text of both the object and the
    // stream.
    EXPECT_EQ(obj->ToText(), objText);
    EXPECT_EQ(stream->ToText(), streamText);
  }
}

// Damaged ciphertext is read as empty rather than kept or reported. "abc" is shorter than an IV,
// and the 32-byte string fails its padding. The 33-byte stream is no whole number of blocks, so
// its data and /Length both become empty.
TEST(ObjectCrypt, DamagedValuesReadAsEmpty) {
  const std::string key(32, 'K');
  const TPDFCryptFilters filters = Filters(TPDFCryptMethod::AESV3, TPDFCryptMethod::AESV3);
  TPDFStructure pool;
  TPDFObject* obj = pool.Parse("<< /Short (abc) /Blocks <00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF> >>");
  TPDFStream* stream = pool.NewStream(std::string(33, 'x'));
  TPDFObjectCrypt(filters, key, 1, 0).Decrypt(obj);
  TPDFObjectCrypt(filters, key, 1, 0).Decrypt(stream);
  EXPECT_EQ(obj->AsDictionary()->GetText("Short"), "");
  EXPECT_EQ(obj->AsDictionary()->GetText("Blocks"), "") << "wrong padding";
  EXPECT_EQ(stream->Data, "");
  EXPECT_EQ(stream->Dict->GetInteger("Length", -1), 0);
}

TEST(ObjectCrypt, StreamsThatChooseTheirOwnFilter) {
  const std::string key = Unhex("2cae05740542c486580c16bcaefbcfb1");
  const struct {
    const char* label;
    const char* dict;
    bool encryptMetadata;
    TPDFCryptMethod want;
  } cases[] = {
      {"ordinary", "<< /Length 0 >>", true, TPDFCryptMethod::AESV2},
      {"metadata, encrypted", "<< /Type /Metadata /Subtype /XML >>", true, TPDFCryptMethod::AESV2},
      {"metadata, left plain", "<< /Type /Metadata /Subtype /XML >>", false, TPDFCryptMethod::None},
      {"other streams with plain metadata", "<< /Type /XObject >>", false, TPDFCryptMethod::AESV2},
      {"Crypt without parameters is Identity", "<< /Filter /Crypt >>", true, TPDFCryptMethod::None},
      {"Crypt naming a filter", "<< /Filter [/Crypt /FlateDecode] /DecodeParms [<< /Name /StdCF >> null] >>", true,
       TPDFCryptMethod::AESV2},
      {"Crypt naming Identity", "<< /Filter /Crypt /DecodeParms << /Name /Identity >> >>", true, TPDFCryptMethod::None},
      {"Crypt naming an unknown filter", "<< /Filter /Crypt /DecodeParms << /Name /Nope >> >>", true, TPDFCryptMethod::None},
      {"Crypt not first", "<< /Filter [/FlateDecode /Crypt] >>", true, TPDFCryptMethod::AESV2},
  };
  // StreamMethod is checked first. Then encrypting must change the data exactly when the method is
  // not None.
  for (const auto& c : cases) {
    const TPDFCryptFilters filters = Filters(TPDFCryptMethod::AESV2, TPDFCryptMethod::AESV2, c.encryptMetadata);
    TPDFStructure pool;
    TPDFStream* stream = pool.NewStream("data");
    stream->SetDictionary(pool.Parse(c.dict)->AsDictionary());
    EXPECT_EQ(TPDFObjectCrypt(filters, key, 1, 0).StreamMethod(*stream), c.want) << c.label;
    TPDFObjectCrypt(filters, key, 1, 0).Encrypt(stream);
    EXPECT_EQ(stream->Data == "data", c.want == TPDFCryptMethod::None) << c.label;
  }
  // Versions 1 and 2 crypt every stream with RC4, whatever it says.
  TPDFCryptFilters rc4;
  TPDFStructure pool;
  TPDFStream* stream = pool.NewStream("data");
  stream->SetDictionary(pool.Parse("<< /Type /Metadata /Filter /Crypt >>")->AsDictionary());
  rc4.EncryptMetadata = false;
  EXPECT_EQ(TPDFObjectCrypt(rc4, key, 1, 0).StreamMethod(*stream), TPDFCryptMethod::RC4);
}

}  // namespace
