// Revisions 5 and 6 of the standard security handler (ISO 32000-2, 7.6.4.3 and 7.6.4.4): the
// password hash, the file key kept in /UE and /OE, and /Perms.
#include "uPDFCipher.h"
#include "uPDFStandardCrypt.h"
#include "uPDFTextUtils.h"
#include "uPDFUnicodeText.h"

using namespace tessoran;

namespace {

// Algorithm 2.B runs at least this many rounds, then until the last byte of E is at most the
// round number - 32 (so at most 256 + 32 rounds in all).
constexpr int kMinHashRounds = 64;
constexpr int kRoundSlack = 32;
constexpr int kK1Repeats = 64;
constexpr std::string_view kPermsMarker = "adb";
constexpr size_t kPermsMarkerAt = 9;

const std::string_view kZeroIV("\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", kAESBlock);

// RFC 3454, table C.1.2: non-ASCII spaces, which SASLprep maps to a space.
bool IsNonAsciiSpace(char32_t cp) {
  return cp == 0x00A0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200B) || cp == 0x202F || cp == 0x205F ||
         cp == 0x3000;
}

// RFC 3454, table B.1: characters SASLprep maps to nothing.
bool IsMappedToNothing(char32_t cp) {
  return cp == 0x00AD || cp == 0x034F || cp == 0x1806 || (cp >= 0x180B && cp <= 0x180D) ||
         (cp >= 0x200C && cp <= 0x200D) || cp == 0x2060 || (cp >= 0xFE00 && cp <= 0xFE0F) || cp == 0xFEFF;
}

uint32_t ReadLE32(std::string_view bytes) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[static_cast<size_t>(i)]);
  return v;
}

void AppendLE32(TBytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The validation hash, validation salt and key salt of /O or /U.
struct TPasswordEntry {
  std::string_view Hash, ValidationSalt, KeySalt;
};

TPasswordEntry Split(std::string_view entry) {
  return {entry.substr(0, kHashBytesR6), entry.substr(kHashBytesR6, kSaltBytesR6),
          entry.substr(kHashBytesR6 + kSaltBytesR6, kSaltBytesR6)};
}

// The two salts of a new /O or /U.
TPasswordEntry Salts(std::string_view salts) {
  return {{}, salts.substr(0, kSaltBytesR6), salts.substr(kSaltBytesR6, kSaltBytesR6)};
}

}  // namespace

TBytes tessoran::PreparePasswordR6(std::string_view password) {
  std::u32string chars;
  if (!DecodeUtf8(password, chars)) {
    chars.clear();
    for (const char c : password) chars.push_back(Win1252ToUnicode(static_cast<unsigned char>(c)));
  }
  TBytes out;
  for (char32_t cp : chars) {
    if (IsNonAsciiSpace(cp)) cp = U' ';
    if (IsMappedToNothing(cp)) continue;
    AppendUtf8(out, cp);
  }
  if (out.size() > kMaxPasswordBytesR6) out.resize(kMaxPasswordBytesR6);
  return out;
}

TBytes tessoran::PasswordHashR6(int32_t revision, std::string_view password, std::string_view salt,
                                std::string_view udata) {
  TBytes k = PDFSHA256(TBytes(password) + TBytes(salt) + TBytes(udata));
  if (revision < 6) return k;
  TBytes k1;
  for (int round = 1;; ++round) {
    const TBytes sequence = TBytes(password) + k + TBytes(udata);
    k1.clear();
    k1.reserve(sequence.size() * kK1Repeats);
    for (int i = 0; i < kK1Repeats; ++i) k1 += sequence;
    const std::string_view kView(k);
    const TBytes e = PDFAESEncryptCBCRaw(kView.substr(0, 16), kView.substr(16, 16), k1);
    // The first 16 bytes of E as a big-endian number, modulo 3: as 256 = 1 (mod 3), the sum of
    // the bytes gives the same remainder.
    unsigned sum = 0;
    for (size_t i = 0; i < 16; ++i) sum += static_cast<unsigned char>(e[i]);
    switch (sum % 3) {
      case 0: k = PDFSHA256(e); break;
      case 1: k = PDFSHA384(e); break;
      default: k = PDFSHA512(e); break;
    }
    if (round >= kMinHashRounds && static_cast<unsigned char>(e.back()) <= round - kRoundSlack) break;
  }
  return k.substr(0, kHashBytesR6);
}

bool tessoran::FileKeyR6(const TPDFEncryption& record, std::string_view password, bool owner, TBytes& fileKey) {
  if (record.O.size() < kOUBytesR6 || record.U.size() < kOUBytesR6) return false;
  const TBytes prepared = PreparePasswordR6(password);
  const std::string_view u = std::string_view(record.U).substr(0, kOUBytesR6);
  const std::string_view udata = owner ? u : std::string_view();
  const TPasswordEntry entry = Split(owner ? std::string_view(record.O) : u);
  const std::string_view encryptedKey = owner ? record.OE : record.UE;
  if (PasswordHashR6(record.Revision, prepared, entry.ValidationSalt, udata) != entry.Hash) return false;
  if (encryptedKey.size() < kKeyBytesR6) return false;
  const TBytes intermediate = PasswordHashR6(record.Revision, prepared, entry.KeySalt, udata);
  fileKey = PDFAESDecryptCBCRaw(intermediate, kZeroIV, encryptedKey.substr(0, kKeyBytesR6));
  return true;
}

bool tessoran::PermsMatchR6(const TPDFEncryption& record, std::string_view fileKey) {
  if (record.Perms.size() < kPermsBytesR6 || fileKey.size() != kKeyBytesR6) return false;
  const TBytes perms = PDFAESDecryptECB(fileKey, std::string_view(record.Perms).substr(0, kPermsBytesR6));
  return perms.compare(kPermsMarkerAt, kPermsMarker.size(), kPermsMarker) == 0 &&
         ReadLE32(perms) == static_cast<uint32_t>(record.P);
}

void tessoran::MakeRecordR6(std::string_view fileKey, std::string_view userPassword, std::string_view ownerPassword,
                            int32_t p, bool encryptMetadata, TPDFEncryption& record) {
  const TBytes user = PreparePasswordR6(userPassword);
  const TBytes owner = PreparePasswordR6(ownerPassword);
  const TBytes userSalts = PDFSecureRandom(2 * kSaltBytesR6);
  const TPasswordEntry u = Salts(userSalts);
  record.U = PasswordHashR6(6, user, u.ValidationSalt, {}) + userSalts;
  record.UE = PDFAESEncryptCBCRaw(PasswordHashR6(6, user, u.KeySalt, {}), kZeroIV, fileKey);

  const TBytes ownerSalts = PDFSecureRandom(2 * kSaltBytesR6);
  const TPasswordEntry o = Salts(ownerSalts);
  record.O = PasswordHashR6(6, owner, o.ValidationSalt, record.U) + ownerSalts;
  record.OE = PDFAESEncryptCBCRaw(PasswordHashR6(6, owner, o.KeySalt, record.U), kZeroIV, fileKey);

  // P, four bytes 0xFF, T or F for the metadata, "adb", four free bytes (Algorithm 10).
  TBytes perms;
  AppendLE32(perms, static_cast<uint32_t>(p));
  AppendLE32(perms, 0xFFFFFFFFu);
  perms.push_back(encryptMetadata ? 'T' : 'F');
  perms += kPermsMarker;
  perms += PDFSecureRandom(kPermsBytesR6 - perms.size());
  record.Perms = PDFAESEncryptECB(fileKey, perms);
  record.P = p;
  record.Revision = 6;
  record.Version = 5;
  record.KeyBits = 256;
}
