/*
 * Derives and checks keys of the standard security handler up to revision 4 with MD5 and RC4,
 * hands revisions 5 and above to FileKeyR6, and encodes a scrambled text fingerprint of an
 * encryption record. TPDFStandardKeys carries the state between steps: DecodePermissions and
 * SetFromRecord run first, then ComputeKeys fills WorkO if it is empty, derives the file key from
 * the user password, WorkO, PermValue and the ID, and leaves the computed U in WorkU. Password
 * checks compare that U with the record's stored U. PDFObjectKey and PDFObjectKeyAES turn the file
 * key into per-object keys.
 */
#include "uPDFStandardCrypt.h"

#include <algorithm>
#include <cstdio>

#include "uPDFMD5.h"
#include "uPDFObjectCrypt.h"
#include "uPDFRC4.h"

using namespace tessoran;

const unsigned char kPDFPasswordPadding[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                                               0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                                               0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

namespace {

// Revision 3 hashes the key material this many more times (Algorithms 2 and 3).
constexpr int kRevision3HashRounds = 50;
// Revision 3 runs RC4 over O and U again with the key XOR 1 .. 19 (Algorithms 3 and 5).
constexpr int kRevision3CipherRounds = 19;

// The plain fingerprint text starts with this marker; decoding rejects any text whose descrambled
// bytes do not.
constexpr std::string_view kFingerprintMarker = "KavoFingerprint";
// The fixed key the fingerprint text is scrambled with.
constexpr std::string_view kFingerprintKey = "Pz3wQe7Ns";

std::string_view PaddingView() {
  return std::string_view(reinterpret_cast<const char*>(kPDFPasswordPadding), kPDFPasswordLength);
}

// Each byte is XORed with i, so byte 0x10 with i = 3 becomes 0x13, and i = 0 returns the key
// unchanged.
TBytes XorKey(std::string_view key, int i) {
  TBytes k(key);
  for (char& c : k) c = static_cast<char>(static_cast<unsigned char>(c) ^ i);
  return k;
}

// Least significant byte first: v = 0x0102 with bytes = 2 appends 0x02 then 0x01; bytes above the
// requested count are dropped.
void AppendLE(TBytes& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Eight uppercase hex digits of the two's-complement value, so -1 becomes FFFFFFFF and
// TFingerprintReader::Int reads it back as -1.
void PutHex32(std::string& out, int32_t v) {
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(static_cast<uint32_t>(v)));
  out.append(buf, 8);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads the fingerprint's fields in order from a plain text.
class TFingerprintReader {
 public:
  explicit TFingerprintReader(std::string_view text) : Text_(text) {}
  bool Int(int32_t& v) {
    if (Text_.size() - Pos_ < 8) return false;
    uint32_t u = 0;
    for (size_t i = 0; i < 8; ++i) {
      const int h = HexValue(Text_[Pos_ + i]);
      if (h < 0) return false;
      u = (u << 4) | static_cast<uint32_t>(h);
    }
    Pos_ += 8;
    v = static_cast<int32_t>(u);
    return true;
  }
  bool Bytes(TBytes& out) {
    int32_t n = 0;
    // The length must be non-negative and fit in what remains, so a corrupt length cannot read
    // past the text.
    if (!Int(n) || n < 0 || static_cast<size_t>(n) > Text_.size() - Pos_) return false;
    out = TBytes(Text_.substr(Pos_, static_cast<size_t>(n)));
    Pos_ += static_cast<size_t>(n);
    return true;
  }

 private:
  std::string_view Text_;
  size_t Pos_ = kFingerprintMarker.size();
};

}  // namespace

TBytes tessoran::PadPassword(std::string_view password) {
  // Passwords are cut to kPDFPasswordLength bytes and filled from the start of the padding, so an
  // empty password yields the padding itself and "abc" is followed by all but the last three
  // padding bytes.
  TBytes padded(password.substr(0, kPDFPasswordLength));
  padded.append(PaddingView().substr(0, kPDFPasswordLength - padded.size()));
  return padded;
}

// ---- crypt filters ----

TPDFCryptMethod TPDFCryptFilters::ByName(std::string_view name) const {
  for (const auto& [filterName, method] : Named)
    if (filterName == name) return method;
  return TPDFCryptMethod::None;
}

bool TPDFCryptFilters::UsesAES() const {
  auto aes = [](TPDFCryptMethod m) { return m == TPDFCryptMethod::AESV2 || m == TPDFCryptMethod::AESV3; };
  if (aes(Strings) || aes(Streams)) return true;
  for (const auto& named : Named)
    if (aes(named.second)) return true;
  return false;
}

// ---- TPDFStandardKeys ----

void TPDFStandardKeys::SetStrength(bool use128) { SetKind(use128 ? TPDFEncryptionKind::RC4_128 : TPDFEncryptionKind::RC4_40); }

void TPDFStandardKeys::SetKind(TPDFEncryptionKind kind) {
  // Only RC4_40 stays at revision 2 with 40-bit keys; every other kind uses revision 3 and the
  // longest key, and the AES kinds also set Revision4.
  Use128 = kind != TPDFEncryptionKind::RC4_40;
  Revision3 = Use128;
  Revision4 = kind == TPDFEncryptionKind::AES128 || kind == TPDFEncryptionKind::AES256;
  EncryptMetadata = true;
  KeyLength = Use128 ? kKeyBytesMax : kKeyBytes40;
}

void TPDFStandardKeys::SetFromRecord(const TPDFEncryption& record) {
  Use128 = record.KeyBits != 40;
  Revision3 = record.Revision >= 3;
  Revision4 = record.Revision >= 4;
  EncryptMetadata = record.Filters.EncryptMetadata;
  // Revision 2 keys are always 40 bits; later revisions' keys have the length /Length gives.
  KeyLength = Revision3 ? std::clamp(record.KeyBits / 8, kKeyBytes40, kKeyBytesMax) : kKeyBytes40;
}

void TPDFStandardKeys::DecodePermissions(int32_t p) {
  PermValue = p;
  // ShortP holds when P read as unsigned is below 65536, that is non-negative with no bits above
  // 15; ComputeKeys then masks PermValue to 16 bits.
  ShortP = static_cast<uint32_t>(p) < 65536u;
  PermBasic = 0;
  if (p & kPermBitPrint) PermBasic |= kPermBasicPrint;
  if (p & kPermBitModify) PermBasic |= kPermBasicModify;
  if (p & kPermBitCopy) PermBasic |= kPermBasicCopy;
  if (p & kPermBitAnnotate) PermBasic |= kPermBasicAnnotate;
  PermExtended = 0;
  if (p & kPermBitFillForms) PermExtended |= kPermExtFillForms;
  if (p & kPermBitExtract) PermExtended |= kPermExtExtract;
  if (p & kPermBitAssemble) PermExtended |= kPermExtAssemble;
  if (p & kPermBitPrintHigh) PermExtended |= kPermExtPrintHigh;
}

void TPDFStandardKeys::PermissionsFromFlags() {
  // Starts from every permission and clears the bit of each flag that is off; with 40-bit keys the
  // extended bits stay as kPermAll has them.
  int32_t p = kPermAll;
  if (!(PermBasic & kPermBasicPrint)) p &= ~kPermBitPrint;
  if (!(PermBasic & kPermBasicModify)) p &= ~kPermBitModify;
  if (!(PermBasic & kPermBasicCopy)) p &= ~kPermBitCopy;
  if (!(PermBasic & kPermBasicAnnotate)) p &= ~kPermBitAnnotate;
  if (Use128) {
    if (!(PermExtended & kPermExtFillForms)) p &= ~kPermBitFillForms;
    if (!(PermExtended & kPermExtExtract)) p &= ~kPermBitExtract;
    if (!(PermExtended & kPermExtAssemble)) p &= ~kPermBitAssemble;
    if (!(PermExtended & kPermExtPrintHigh)) p &= ~kPermBitPrintHigh;
  }
  PermValue = p;
}

TBytes TPDFStandardKeys::OwnerKey(std::string_view password, bool shortRounds) const {
  TBytes digest = MD5Digest(PadPassword(password));
  // With shortRounds each revision 3 round hashes only KeyLength bytes of the previous digest
  // instead of all of it; the two results differ only when KeyLength is shorter than the digest.
  const size_t n = shortRounds ? static_cast<size_t>(KeyLength) : digest.size();
  if (Revision3)
    for (int i = 0; i < kRevision3HashRounds; ++i) digest = MD5Digest(std::string_view(digest).substr(0, n));
  return digest.substr(0, static_cast<size_t>(KeyLength));
}

TBytes TPDFStandardKeys::FileKey(std::string_view id) const {
  // The material order is fixed: padded user password, the first kPDFPasswordLength bytes of
  // WorkO, P as four little-endian bytes, then the ID.
  TBytes material = PadPassword(UserPassword);
  material.append(std::string_view(WorkO).substr(0, kPDFPasswordLength));
  AppendLE(material, static_cast<uint32_t>(PermValue), 4);
  material.append(id);
  // Revision 4 with unencrypted metadata (ISO 32000-1, 7.6.3.3, Algorithm 2 step f).
  if (Revision4 && !EncryptMetadata) AppendLE(material, 0xFFFFFFFFu, 4);
  TBytes digest = MD5Digest(material);
  const size_t n = static_cast<size_t>(KeyLength);
  if (Revision3)
    for (int i = 0; i < kRevision3HashRounds; ++i) digest = MD5Digest(std::string_view(digest).substr(0, n));
  return digest.substr(0, n);
}

TBytes TPDFStandardKeys::ComputeU(std::string_view fileKey, std::string_view id) const {
  if (!Revision3) return RC4(fileKey, PaddingView());
  TBytes u = RC4(fileKey, MD5Digest(TBytes(PaddingView()) + TBytes(id)));
  for (int i = 1; i <= kRevision3CipherRounds; ++i) u = RC4(XorKey(fileKey, i), u);
  // Sixteen zero bytes bring the 16-byte result to the full U length; UMatches ignores them.
  u.append(16, '\0');
  return u;
}

void TPDFStandardKeys::ComputeKeys(std::string_view id) {
  ComputedKey.clear();
  // An empty WorkO means O is made here by encrypting the padded WorkU, which is set to the user
  // password when empty; a non-empty WorkU instead makes ComputedKey the owner key.
  if (WorkO.empty()) {
    const TBytes key = OwnerKey(OwnerPassword.empty() ? UserPassword : OwnerPassword);
    if (WorkU.empty())
      WorkU = UserPassword;
    else
      ComputedKey = key;  // owner-check mode
    WorkO = RC4(key, PadPassword(WorkU));
    if (Revision3)
      for (int i = 1; i <= kRevision3CipherRounds; ++i) WorkO = RC4(XorKey(key, i), WorkO);
  }
  // WorkO is final before this point because FileKey hashes it together with PermValue.
  if (ShortP) PermValue &= 0xFFFF;
  const TBytes fileKey = FileKey(id);
  if (ComputedKey.empty()) ComputedKey = fileKey;
  WorkU = ComputeU(fileKey, id);
}

namespace {

// Revision 3 and later define only the first 16 bytes of U; the rest is arbitrary padding.
bool UMatches(bool revision3, const TBytes& computed, const TBytes& stored) {
  if (!revision3) return computed == stored;
  return stored.size() >= 16 && computed.compare(0, 16, stored, 0, 16) == 0;
}

}  // namespace

bool TPDFStandardKeys::CheckUserPassword(const TPDFEncryption& record, std::string_view id, std::string_view password) {
  // PermValue is decoded before ComputeKeys, which hashes it into the file key.
  DecodePermissions(record.P);
  SetFromRecord(record);
  if (record.Revision >= 5) {
    ComputedKey.clear();
    return FileKeyR6(record, password, false, ComputedKey);
  }
  UserPassword = TBytes(password);
  OwnerPassword.clear();
  // Taking O from the record makes ComputeKeys skip building O and only derive the file key and U.
  WorkO = record.O;
  WorkU.clear();
  ComputeKeys(id);
  return UMatches(Revision3, WorkU, record.U);
}

bool TPDFStandardKeys::CheckOwnerWithKey(const TPDFEncryption& record, std::string_view id, std::string_view password,
                                         const TBytes& ownerKey) {
  // The key that protects O unlocks the padded user password stored in it.
  TBytes user = record.O.substr(0, kPDFPasswordLength);
  if (!Revision3) {
    user = RC4(ownerKey, user);
  } else {
    // Undoes the 20 RC4 passes in reverse order: key XOR 19 first, down to XOR 0, which is the key
    // itself.
    for (int i = kRevision3CipherRounds; i >= 0; --i) user = RC4(XorKey(ownerKey, i), user);
  }
  OwnerPassword = TBytes(password);
  UserPassword = user;
  WorkO = record.O;
  WorkU.clear();
  ComputeKeys(id);
  return UMatches(Revision3, WorkU, record.U);
}

bool TPDFStandardKeys::CheckOwnerPassword(const TPDFEncryption& record, std::string_view id, std::string_view password) {
  DecodePermissions(record.P);
  SetFromRecord(record);
  if (record.Revision >= 5) {
    ComputedKey.clear();
    return FileKeyR6(record, password, true, ComputedKey);
  }
  if (CheckOwnerWithKey(record, id, password, OwnerKey(password))) return true;
  // Writers that hash only the key's bytes in each round make another O for short keys.
  if (!Revision3 || KeyLength >= kKeyBytesMax) return false;
  // Restores PermValue and the permission flags from the record before the second derivation.
  DecodePermissions(record.P);
  return CheckOwnerWithKey(record, id, password, OwnerKey(password, true));
}

// ---- objects ----

TBytes tessoran::PDFObjectKey(std::string_view fileKey, int32_t num, int32_t gen) {
  TBytes material(fileKey);
  // Only the low three bytes of num and the low two of gen enter the hash; the key length is the
  // file key's plus five, capped at kKeyBytesMax.
  AppendLE(material, static_cast<uint32_t>(num), 3);
  AppendLE(material, static_cast<uint32_t>(gen), 2);
  const size_t n = std::min<size_t>(fileKey.size() + 5, kKeyBytesMax);
  return MD5Digest(material).substr(0, n);
}

TBytes tessoran::PDFObjectKeyAES(std::string_view fileKey, int32_t num, int32_t gen) {
  TBytes material(fileKey);
  AppendLE(material, static_cast<uint32_t>(num), 3);
  AppendLE(material, static_cast<uint32_t>(gen), 2);
  // Same as PDFObjectKey with four fixed bytes appended before hashing, so AES and RC4 objects get
  // different keys from one file key.
  material += "sAlT";
  const size_t n = std::min<size_t>(fileKey.size() + 5, kKeyBytesMax);
  return MD5Digest(material).substr(0, n);
}

void tessoran::CryptObject(std::string_view key, TPDFObject* obj) { TPDFObjectCrypt(key).Decrypt(obj); }

// ---- fingerprint ----

std::string tessoran::EncodeFingerprint(const TPDFFingerprint& f) {
  // Byte strings go out as an eight-digit hex length followed by the raw bytes, integers as eight
  // hex digits; DecodeFingerprint reads the fields in this same order.
  std::string plain(kFingerprintMarker);
  auto bytes = [&plain](const TBytes& b) {
    PutHex32(plain, static_cast<int32_t>(b.size()));
    plain += b;
  };
  bytes(f.O);
  bytes(f.U);
  PutHex32(plain, f.KeyBits);
  PutHex32(plain, f.P);
  PutHex32(plain, f.Version);
  PutHex32(plain, f.Revision);
  bytes(f.IDText);
  bytes(f.Key);
  // The scrambled bytes are then written as two uppercase hex digits each.
  const TBytes scrambled = RC4(kFingerprintKey, plain);
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(scrambled.size() * 2);
  for (unsigned char c : scrambled) {
    text.push_back(kDigits[c >> 4]);
    text.push_back(kDigits[c & 15]);
  }
  return text;
}

bool tessoran::DecodeFingerprint(std::string_view text, TPDFFingerprint& result) {
  TBytes bytes;
  int high = -1;
  for (char c : text) {
    const int h = HexValue(c);
    // Spaces and line breaks may thus split the text anywhere, and an odd final digit is dropped.
    if (h < 0) continue;  // only the hexadecimal digits count
    if (high < 0) {
      high = h;
    } else {
      bytes.push_back(static_cast<char>((high << 4) | h));
      high = -1;
    }
  }
  const TBytes plain = RC4(kFingerprintKey, bytes);
  if (!std::string_view(plain).starts_with(kFingerprintMarker)) return false;
  TFingerprintReader reader(plain);
  TPDFFingerprint f;
  if (!reader.Bytes(f.O) || !reader.Bytes(f.U) || !reader.Int(f.KeyBits) || !reader.Int(f.P) ||
      !reader.Int(f.Version) || !reader.Int(f.Revision) || !reader.Bytes(f.IDText) || !reader.Bytes(f.Key))
    return false;
  // result is assigned only after every field has been read, so a failed decode leaves it as it
  // was.
  result = std::move(f);
  return true;
}
