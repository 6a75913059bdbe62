// RC4, the standard security handler's key algorithms, per-object crypting and the
// encryption fingerprint text.
#include <gtest/gtest.h>

#include <string>

#include "uPDFRC4.h"
#include "uPDFStandardCrypt.h"
#include "uPDFStructure.h"

using namespace tessoran;

namespace {

// Lowercase hex with the high nibble first, so each byte becomes two digits: a byte 0xAB gives
// "ab". The binary keys and cipher text are compared as this text against the literals below.
std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 15]);
  }
  return out;
}

// Reads digit pairs only, so a last odd digit is ignored because the loop needs i + 1 inside the
// string. std::stoi throws on a pair with no hex digit, so every literal passed here is
// well-formed hex.
std::string Unhex(std::string_view hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

TEST(RC4, PublishedVectors) {
  const struct {
    std::string key, plain, cipherHex;
  } cases[] = {
      {"Key", "Plaintext", "bbf316e8d940af0ad3"},
      {"Wiki", "pedia", "1021bf0420"},
      {"Secret", "Attack at dawn", "4543cb48deea40ac797757fb1333"},
      // RFC 6229: key stream of a 40-bit and a 128-bit key from offset 0.
      {Unhex("0102030405"), std::string(32, '\0'), "b2396305f03dc027ccc3524a0a1118a86982944f18fc82d589c403a47a0d0919"},
      {Unhex("0102030405060708090a0b0c0d0e0f10"), std::string(16, '\0'), "9ac7cc9a609d1ef7b2932899cde41b97"},
  };
  // Each vector is also run twice with the same key, and that must give the plain text back, since
  // the key stream is XORed in.
  for (const auto& c : cases) {
    EXPECT_EQ(Hex(RC4(c.key, c.plain)), c.cipherHex) << c.key;
    EXPECT_EQ(RC4(c.key, RC4(c.key, c.plain)), c.plain) << "its own inverse";
  }
  // RFC 6229, 40-bit key at offset 4096, reached through calls of uneven length.
  TPDFRC4 cipher(Unhex("0102030405"));
  // 4112 bytes go through in 1000-byte calls: four full calls and then one of 112. The cipher
  // object must carry its key stream position across Apply calls, or the bytes past 4096 will not
  // match.
  std::string stream(4096 + 16, '\0');
  for (size_t p = 0; p < stream.size(); p += 1000) cipher.Apply(stream.data() + p, std::min<size_t>(1000, stream.size() - p));
  EXPECT_EQ(Hex(stream.substr(4096)), "ff25b58995996707e51fbdf08b34d875");
  EXPECT_EQ(RC4("", "plain"), "plain");  // no key stream without a key
}

TEST(StandardKeys, PasswordPadding) {
  // An empty password is the pad alone, all 32 bytes; a short one is followed by the start of the
  // pad, and one longer than 32 bytes is cut to 32.
  EXPECT_EQ(Hex(PadPassword("")), "28bf7f20dcef9844d386e1df6054b3f17c49251d70ecaeea260402c5bb9e582a");
  EXPECT_EQ(PadPassword("user").substr(0, 6), std::string("user\x28\xBF", 6));
  EXPECT_EQ(PadPassword(std::string(40, 'x')), std::string(32, 'x'));
}

// Records written by qpdf 11 (--static-id) for a small file of ours, with the file key qpdf
// reports for them.
struct TKnownRecord {
  // label only names the case in SCOPED_TRACE. keyBits, revision, version and p are the encryption
  // dictionary values, o and u are the hex of O and U, user and owner are the passwords, and key
  // is the hex of the file key the record yields.
  const char* label;
  int keyBits, revision, version, p;
  const char* o;
  const char* u;
  const char* user;
  const char* owner;
  const char* key;
};

// Hex of the file identifier the records were made with. It takes part in the key computation, so
// the records check only against it.
constexpr const char* kQpdfID = "4d1031e58067a44ddc9017d3346b2502";

const TKnownRecord kKnown[] = {
    {"40-bit", 40, 2, 1, -4, "94e8094419662a774442fb072e3d9f19e9d130ec09a4d0061e78fe920f7ab62f",
     "a2c537efc8d1ee59a18e62a232b5829ba426209b5c0a0a3c807af2275aa8611f", "user", "owner", "e5cf909c87"},
    {"128-bit", 128, 3, 2, -4, "0ba3835f88f90388e74e54584125ce142be0de24c6b0d37746e075b891756671",
     "f27eb1569ac6d5703c819d6140b54ce60122456a91bae5134273a6db134c87c4", "user", "owner",
     "1cbb446d5a06da74b5cddccc6e14a274"},
    {"40-bit empty user", 40, 2, 1, -4, "c92422687facee686e373f10b5c7d04738053152f7e2ee30e11c69ec442576ab",
     "9cc5957e17b64868e62e246cf0f8f723498cc7f3262126ce98c8b5846600ed1e", "", "owner", "9dfc0cf854"},
    {"128-bit restricted", 128, 3, 2, -2108, "ce69e44fd4717582076b810914829e577152c3110ee581d65e53c64a4e8f578d",
     "363d14aafb67d74830fe91db1ff57af60122456a91bae5134273a6db134c87c4", "user", "user",
     "8091b07e30c1909b01ed1ff62978848b"},
};

// Builds a loaded record from one table row, with O and U put in as raw bytes. The identifier is
// passed separately to the key checks.
TPDFEncryption RecordOf(const TKnownRecord& k) {
  TPDFEncryption r;
  r.HasEncryptDict = r.Loaded = true;
  r.KeyBits = k.keyBits;
  r.Revision = k.revision;
  r.Version = k.version;
  r.P = k.p;
  r.O = Unhex(k.o);
  r.U = Unhex(k.u);
  return r;
}

TEST(StandardKeys, PasswordsOfRecordsWrittenByAnotherProgram) {
  const std::string id = Unhex(kQpdfID);
  for (const TKnownRecord& k : kKnown) {
    SCOPED_TRACE(k.label);
    const TPDFEncryption record = RecordOf(k);
    TPDFStandardKeys keys;
    // A passing user check leaves the file key in ComputedKey and P in PermValue.
    EXPECT_TRUE(keys.CheckUserPassword(record, id, k.user));
    EXPECT_EQ(Hex(keys.ComputedKey), k.key);
    EXPECT_EQ(keys.PermValue, k.p);
    // Cleared so that the next comparison proves the owner check computed the key itself and did
    // not just keep the user check's key.
    keys.ComputedKey.clear();
    EXPECT_TRUE(keys.CheckOwnerPassword(record, id, k.owner));
    EXPECT_EQ(Hex(keys.ComputedKey), k.key) << "the owner password gives the same file key";
    // The owner check decrypts O to get the user password, which comes back padded to 32 bytes.
    EXPECT_EQ(keys.UserPassword, PadPassword(k.user)) << "the user password recovered from O";
    EXPECT_FALSE(keys.CheckUserPassword(record, id, "wrong"));
    EXPECT_FALSE(keys.CheckOwnerPassword(record, id, "wrong"));
    // The same password with another identifier fails the check, so the identifier takes part in
    // the key.
    EXPECT_FALSE(keys.CheckUserPassword(record, Unhex("00112233445566778899aabbccddeeff"), k.user)) << "the identifier counts";
  }
}

TEST(StandardKeys, KeysMadeHereMatchTheRecordsOfAnotherProgram) {
  const std::string id = Unhex(kQpdfID);
  for (const TKnownRecord& k : kKnown) {
    SCOPED_TRACE(k.label);
    TPDFStandardKeys keys;
    // Strength and permission flags are set first, so that PermissionsFromFlags rebuilds PermValue
    // from the decoded flags. Both passwords come next, then ComputeKeys, which fills WorkO, WorkU
    // and ComputedKey.
    keys.SetStrength(k.keyBits == 128);
    keys.DecodePermissions(k.p);
    keys.PermissionsFromFlags();
    EXPECT_EQ(keys.PermValue, k.p);
    keys.OwnerPassword = k.owner;
    keys.UserPassword = k.user;
    keys.ComputeKeys(id);
    EXPECT_EQ(Hex(keys.WorkO), k.o);
    EXPECT_EQ(Hex(keys.ComputedKey), k.key);
    // Revision 3 defines only the first 16 bytes of U.
    EXPECT_EQ(Hex(keys.WorkU).substr(0, 32), std::string(k.u).substr(0, 32));
  }
}

TEST(StandardKeys, OwnerOfARevision3RecordWithA40BitKey) {
  // Written by iText (a corpus file; qpdf opens it with both passwords): its O was made with
  // 50 rounds over the first 5 bytes of each digest, not the whole digest.
  TPDFEncryption record;
  record.HasEncryptDict = record.Loaded = true;
  record.KeyBits = 40;
  record.Revision = 3;
  record.Version = 1;
  record.P = -1852;
  record.O = Unhex("cf2662e6fb01997cc7651e17056d4dfad2c78dd5f3f4109bdffb50433bb04670");
  // Only the first 16 bytes of U carry data; the rest is zero filler.
  record.U = Unhex("d5cfa7c22d29b83254bb696b2f82d3c500000000000000000000000000000000");
  // This identifier is 64 bytes long, longer than the 16 bytes of the other records, and the key
  // checks take it as given.
  const std::string id = Unhex(
      "aa7fe07b094d390828e102f084c07d88f7520c80b9aaa1de7ff1a3aea824940870384394237caf4a8a3330ac46c35d240ca644c93dccfa3b3101b323ae427754");
  TPDFStandardKeys keys;
  EXPECT_TRUE(keys.CheckUserPassword(record, id, "user"));
  EXPECT_EQ(Hex(keys.ComputedKey), "7ff678fca3");
  keys.ComputedKey.clear();
  EXPECT_TRUE(keys.CheckOwnerPassword(record, id, "owner"));
  EXPECT_EQ(Hex(keys.ComputedKey), "7ff678fca3");
  EXPECT_EQ(keys.PermValue, -1852);
  // The user password fails the owner check, so O here depends on the owner password.
  EXPECT_FALSE(keys.CheckOwnerPassword(record, id, "user"));
  EXPECT_FALSE(keys.CheckOwnerPassword(record, id, "wrong"));
}

TEST(StandardKeys, PermissionFlags) {
  const struct {
    int32_t p;
    uint8_t basic, extended;
  } cases[] = {
      {-4, 15, 15},
      {-64, 0, 15},     // bits 3 to 6 clear: the "nothing allowed" of 40-bit writers
      {-3904, 0, 0},    // bits 3 to 6 and 9 to 12 clear
      {-2108, kPermBasicPrint, kPermExtFillForms | kPermExtExtract | kPermExtAssemble},
      {0xF0C4, kPermBasicPrint, 0},  // P stored as a short positive number
  };
  for (const auto& c : cases) {
    TPDFStandardKeys keys;
    keys.DecodePermissions(c.p);
    EXPECT_EQ(keys.PermValue, c.p);
    EXPECT_EQ(keys.PermBasic, c.basic) << c.p;
    EXPECT_EQ(keys.PermExtended, c.extended) << c.p;
    // ShortP is set only for P values from 0 to 65535, so -4 gives false and 0xF0C4 gives true.
    EXPECT_EQ(keys.ShortP, c.p >= 0 && c.p < 65536) << c.p;
  }
  TPDFStandardKeys keys;
  keys.DecodePermissions(-2108);
  // The flags decoded from -2108 are turned back into P, starting from -4. At 40 bits only the
  // basic flags clear bits; at 128 bits the extended ones also clear kPermBitPrintHigh.
  keys.SetStrength(false);
  keys.PermissionsFromFlags();
  EXPECT_EQ(keys.PermValue, -4 & ~kPermBitModify & ~kPermBitCopy & ~kPermBitAnnotate) << "extended flags count for 128 bits only";
  keys.SetStrength(true);
  keys.PermissionsFromFlags();
  EXPECT_EQ(keys.PermValue, -4 & ~kPermBitModify & ~kPermBitCopy & ~kPermBitAnnotate & ~kPermBitPrintHigh);
}

TEST(StandardKeys, RoundTripsOfVariantsOtherWritersUse) {
  // Revision 3 with a 40-bit key, a 64-bit key, and P stored as a short positive number.
  const struct {
    const char* label;
    int keyBits, revision;
    int32_t p;
  } cases[] = {{"R3 40-bit", 40, 3, -1852}, {"R3 64-bit", 64, 3, -4}, {"short P", 128, 3, 0xF0C4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TPDFEncryption record;
    record.KeyBits = c.keyBits;
    record.Revision = c.revision;
    record.Version = 2;
    record.P = c.p;
    TPDFStandardKeys writer;
    // SetFromRecord takes the key size and revision from the record. DecodePermissions is still
    // called so that the flags are set from P.
    writer.SetFromRecord(record);
    writer.DecodePermissions(c.p);
    writer.OwnerPassword = "own";
    writer.UserPassword = "use";
    // A two-byte identifier is enough here; writer and reader only need to use the same one.
    writer.ComputeKeys("id");
    // 40 bits give 5 bytes, 64 give 8 and 128 give 16, and the max keeps 5 bytes as the floor.
    EXPECT_EQ(writer.ComputedKey.size(), static_cast<size_t>(std::max(5, c.keyBits / 8)));
    // The writer's O and U become the record that the reader checks against, which closes the
    // round trip.
    record.O = writer.WorkO;
    record.U = writer.WorkU;
    TPDFStandardKeys reader;
    EXPECT_TRUE(reader.CheckUserPassword(record, "id", "use"));
    EXPECT_EQ(reader.ComputedKey, writer.ComputedKey);
    EXPECT_TRUE(reader.CheckOwnerPassword(record, "id", "own"));
    EXPECT_EQ(reader.ComputedKey, writer.ComputedKey);
    // The owner password is refused as a user password, so the two entries stay distinct.
    EXPECT_FALSE(reader.CheckUserPassword(record, "id", "own"));
  }
}

TEST(StandardKeys, ObjectKeys) {
  const std::string key40 = Unhex("e5cf909c87");
  // The object key is as long as the file key plus 5, capped at 16. A 5-byte key gives 5 + 5 = 10,
  // while 16 + 5 is capped at 16.
  EXPECT_EQ(PDFObjectKey(key40, 1, 0).size(), 10u);
  EXPECT_EQ(PDFObjectKey(Unhex("1cbb446d5a06da74b5cddccc6e14a274"), 1, 0).size(), 16u);
  EXPECT_NE(PDFObjectKey(key40, 1, 0), PDFObjectKey(key40, 2, 0));
  EXPECT_NE(PDFObjectKey(key40, 1, 0), PDFObjectKey(key40, 1, 1));
  // Only the three low bytes of the number and the two low bytes of the generation count.
  EXPECT_EQ(PDFObjectKey(key40, 0x01000005, 0x10002), PDFObjectKey(key40, 5, 2));
}

TEST(CryptObject, StringsAndStreamDataOnly) {
  TPDFStructure pool;
  TPDFObject* obj = pool.Parse("<< /T (Name) /K [ (a) 12 /N 3 0 R << /V <00FF> >> ] /B true >>");
  ASSERT_TRUE(obj);
  const std::string before = obj->ToText();
  // CryptObject applies RC4 with the given key directly, with no per-object key. Strings are
  // changed wherever they sit, inside arrays and nested dictionaries, and hex strings too.
  CryptObject("k3y", obj);
  const std::string crypted = obj->ToText();
  auto* dict = obj->AsDictionary();
  EXPECT_EQ(dict->GetText("T"), RC4("k3y", "Name"));
  EXPECT_NE(crypted.find("12 /N 3 0 R"), std::string::npos) << "numbers, names and references stay";
  EXPECT_NE(crypted.find("/B true"), std::string::npos);
  // A second pass with the same key restores the text exactly, because RC4 is its own inverse.
  CryptObject("k3y", obj);
  EXPECT_EQ(obj->ToText(), before);

  TPDFStream* stream = pool.NewStream("stream data");
  stream->Dict->SetValue("S", pool.NewString("dict string"));
  // For a stream, both its data and the strings in its dictionary are crypted.
  CryptObject("k3y", stream);
  EXPECT_EQ(stream->Data, RC4("k3y", "stream data"));
  // Length stays 11 because RC4 keeps the byte count.
  EXPECT_EQ(stream->Dict->GetInteger("Length", 0), 11);
  EXPECT_EQ(stream->Dict->GetText("S"), RC4("k3y", "dict string"));
}

TEST(Fingerprint, RoundTripAndDamage) {
  TPDFFingerprint f;
  f.O = std::string(32, '\x01');
  f.U = std::string("\x00\xFF", 2);
  f.KeyBits = 128;
  f.P = -3904;
  f.Version = 2;
  f.Revision = 3;
  f.IDText = "[<0011> <2233>]";
  f.Key = Unhex("1cbb446d5a06da74b5cddccc6e14a274");
  const std::string text = EncodeFingerprint(f);
  // The encoded text is made of upper-case hex digits only.
  EXPECT_EQ(text.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  TPDFFingerprint back;
  // Version and Revision are not compared after decoding; only O, U, P, KeyBits, IDText and Key
  // are checked.
  ASSERT_TRUE(DecodeFingerprint(text, back));
  EXPECT_EQ(back.O, f.O);
  EXPECT_EQ(back.U, f.U);
  EXPECT_EQ(back.P, -3904);
  EXPECT_EQ(back.KeyBits, 128);
  EXPECT_EQ(back.IDText, f.IDText);
  EXPECT_EQ(back.Key, f.Key);

  // Lower case, line breaks and other separators are read past; a last odd digit is dropped.
  std::string spaced;
  for (size_t i = 0; i < text.size(); ++i) {
    spaced.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(text[i]))));
    // After every 16 digits a space, a line break and a dash are put in, and the decoder must skip
    // all of them.
    if (i % 16 == 15) spaced += " \r\n-";
  }
  EXPECT_TRUE(DecodeFingerprint(spaced + "F", back));
  TPDFFingerprint untouched;
  // Two extra leading digits shift every byte, so the decode fails.
  EXPECT_FALSE(DecodeFingerprint("00" + text, untouched));
  EXPECT_FALSE(DecodeFingerprint(text.substr(0, text.size() - 2), untouched)) << "truncated";
  EXPECT_FALSE(DecodeFingerprint("", untouched));
  // The three failed decodes did not fill in a key, so Key is still empty.
  EXPECT_TRUE(untouched.Key.empty());
}

}  // namespace
