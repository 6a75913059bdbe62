// The arithmetic of the PDF standard security handler (ISO 32000-1, 7.6.3, revisions 2 to 4,
// RC4 and AES-128 keys made with MD5; ISO 32000-2, 7.6.4.3, revisions 5 and 6, AES-256 keys
// made with SHA-2): password padding, the O, U and file-key algorithms, per-object keys, RC4
// over the strings and stream data of an object, and the encryption fingerprint text.
// Everything here works on bytes and object values only; the document decides when to call it.
//
// Revisions and what they use: 2 and 3 (/V 1 or 2) RC4 with a 40- to 128-bit key; 4 (/V 4)
// crypt filters (/CF) naming RC4 (/V2) or AES-128 (/AESV2) for strings and streams apart; 5
// (an Adobe extension, deprecated) and 6 (/V 5) AES-256 (/AESV3) with a random file key kept
// encrypted in /UE and /OE.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "uPDFStructure.h"

// The 32 bytes that passwords are padded with (ISO 32000-1, 7.6.3.3, Algorithm 2 step a).
extern const unsigned char kPDFPasswordPadding[32];
constexpr size_t kPDFPasswordLength = 32;

// Bits of the permission value P (ISO 32000-1, Table 22; bit n has the value 2^(n-1)).
constexpr int32_t kPermBitPrint = 1 << 2;       // bit 3
constexpr int32_t kPermBitModify = 1 << 3;      // bit 4
constexpr int32_t kPermBitCopy = 1 << 4;        // bit 5
constexpr int32_t kPermBitAnnotate = 1 << 5;    // bit 6
constexpr int32_t kPermBitFillForms = 1 << 8;   // bit 9
constexpr int32_t kPermBitExtract = 1 << 9;     // bit 10
constexpr int32_t kPermBitAssemble = 1 << 10;   // bit 11
constexpr int32_t kPermBitPrintHigh = 1 << 11;  // bit 12
// P with every permission granted: all bits set except the two lowest, which must be 0.
constexpr int32_t kPermAll = -4;

// The basic permission flags.
constexpr uint8_t kPermBasicPrint = 1;
constexpr uint8_t kPermBasicCopy = 2;
constexpr uint8_t kPermBasicModify = 4;
constexpr uint8_t kPermBasicAnnotate = 8;
// The extended permission flags (they count for 128-bit encryption only).
constexpr uint8_t kPermExtFillForms = 1;
constexpr uint8_t kPermExtExtract = 2;
constexpr uint8_t kPermExtAssemble = 4;
constexpr uint8_t kPermExtPrintHigh = 8;

// Key lengths in bytes: 40 bits, and the longest RC4 key the standard handler uses.
constexpr int kKeyBytes40 = 5;
constexpr int kKeyBytesMax = 16;

// Revisions 5 and 6: lengths of the hash in /O and /U, of their two salts, of /O and /U in
// all, of the encrypted file key in /OE and /UE, and of /Perms (ISO 32000-2, 7.6.4.4).
constexpr size_t kHashBytesR6 = 32;
constexpr size_t kSaltBytesR6 = 8;
constexpr size_t kOUBytesR6 = 48;
constexpr size_t kKeyBytesR6 = 32;
constexpr size_t kPermsBytesR6 = 16;
// Revisions 5 and 6 use at most this many bytes of the UTF-8 password.
constexpr size_t kMaxPasswordBytesR6 = 127;

// How strings or streams are encrypted: the crypt filter methods of ISO 32000-1, Table 25
// (/CFM /None, /V2, /AESV2; /AESV3 of ISO 32000-2), which versions 1 and 2 fix to RC4.
enum class TPDFCryptMethod : uint8_t { None, RC4, AESV2, AESV3 };

// The crypt filters of a record: the method of strings (/StrF), of streams (/StmF), and the
// named filters of /CF that a stream may choose for itself (a /Crypt filter, 7.4.10).
struct TPDFCryptFilters {
  TPDFCryptMethod Strings = TPDFCryptMethod::RC4;
  TPDFCryptMethod Streams = TPDFCryptMethod::RC4;
  // Versions 4 and 5: streams may name their own filter, and with /EncryptMetadata false the
  // metadata streams are not encrypted. Versions 1 and 2 crypt every stream alike.
  bool PerStream = false;
  bool EncryptMetadata = true;
  std::vector<std::pair<std::string, TPDFCryptMethod>> Named;  // from /CF

  // The method of a named filter: /Identity and names /CF lacks give None.
  TPDFCryptMethod ByName(std::string_view name) const;
  bool UsesAES() const;
};

// The /Encrypt entries a document's security record holds.
struct TPDFEncryption {
  bool HasEncryptDict = false;  // the trailer has /Encrypt
  bool Loaded = false;          // the record reflects the current trailer
  int32_t KeyBits = 0;          // 40, /Length for versions 2 and 4, 256 for 5; 0 when not handled
  int32_t Revision = 0;         // /R when handled
  int32_t Version = 0;          // /V when handled; 0 otherwise
  TBytes O;
  TBytes U;
  int32_t P = 0;
  // Versions 4 and 5.
  TPDFCryptFilters Filters;
  // Revisions 5 and 6: the file key encrypted with the owner's and the user's key, and the
  // permissions encrypted with the file key.
  TBytes OE;
  TBytes UE;
  TBytes Perms;
  // /Filter whether handled or not, so that a refusal can say which handler the file wants.
  std::string FilterName;
};

// The encryptions the handler writes: the library object's Encrypt strengths 0 to 3.
enum class TPDFEncryptionKind { RC4_40, RC4_128, AES128, AES256 };

// The working values of the key algorithms. Their inputs and outputs are fields, so that a
// check can leave its results (the permission value, the last key computed) for later queries.
class TPDFStandardKeys {
 public:
  TBytes OwnerPassword;
  TBytes UserPassword;
  // An empty WorkO is computed by ComputeKeys, a given one is used as it is. WorkU is always
  // recomputed; a non-empty WorkU on entry selects the owner-check mode, in which ComputedKey
  // receives the key that protects O instead of the file key.
  TBytes WorkO;
  TBytes WorkU;
  TBytes ComputedKey;
  int32_t PermValue = kPermAll;
  uint8_t PermBasic = 0;
  uint8_t PermExtended = 0;
  bool Use128 = false;  // 128-bit encryption: revision-3 steps and a 16-byte key
  bool ShortP = false;  // the stored P, read unsigned, is below 65536

  // The algorithm variant: revision-3 steps, revision-4 steps (with unencrypted metadata the
  // file key hashes four more bytes), and the key length in bytes (5 to 16).
  bool Revision3 = false;
  bool Revision4 = false;
  bool EncryptMetadata = true;
  int KeyLength = kKeyBytes40;

  // Selects the variant the handler writes: 40-bit revision 2, or 128-bit revision 3.
  void SetStrength(bool use128);
  // Selects the variant of one of the kinds the handler writes (AES-256 has no O and U of
  // these algorithms: see MakeRecordR6).
  void SetKind(TPDFEncryptionKind kind);
  // Selects the variant a stored record needs: its revision's steps and its key length.
  void SetFromRecord(const TPDFEncryption& record);
  // PermValue, ShortP and both flag sets from a stored P.
  void DecodePermissions(int32_t p);
  // PermValue from the two flag sets (the extended ones count only with Use128).
  void PermissionsFromFlags();
  // Computes WorkO (when empty), ComputedKey and WorkU for the document identifier id (the
  // first item of the trailer's /ID).
  void ComputeKeys(std::string_view id);

  // The password checks against a stored record; on success ComputedKey is the file key.
  // Revisions 5 and 6 take the password as PreparePasswordR6 makes it and leave the permission
  // fields as the stored P gives them.
  bool CheckUserPassword(const TPDFEncryption& record, std::string_view id, std::string_view password);
  bool CheckOwnerPassword(const TPDFEncryption& record, std::string_view id, std::string_view password);

 private:
  // The RC4 key that protects O. The standard hashes the whole previous digest in each of the
  // 50 rounds of revision 3; some writers hash only its first KeyLength bytes, which differs
  // for keys shorter than 16 bytes (shortRounds).
  TBytes OwnerKey(std::string_view password, bool shortRounds = false) const;
  bool CheckOwnerWithKey(const TPDFEncryption& record, std::string_view id, std::string_view password,
                         const TBytes& ownerKey);
  TBytes FileKey(std::string_view id) const;
  TBytes ComputeU(std::string_view fileKey, std::string_view id) const;
};

namespace tessoran {

// The password cut to 32 bytes and filled up with the padding to 32 bytes.
TBytes PadPassword(std::string_view password);
// The RC4 key of one indirect object: MD5 of the file key, the three low bytes of the object
// number and the two low bytes of the generation; its first min(key length + 5, 16) bytes.
TBytes PDFObjectKey(std::string_view fileKey, int32_t num, int32_t gen);
// The AES-128 key of one indirect object: as PDFObjectKey with the bytes "sAlT" hashed last
// (ISO 32000-1, 7.6.2, Algorithm 1 step b).
TBytes PDFObjectKeyAES(std::string_view fileKey, int32_t num, int32_t gen);

// ---- revisions 5 and 6 (uPDFStandardCrypt_AES256.cpp) ----

// The password bytes revisions 5 and 6 hash: text that is valid UTF-8 is taken as UTF-8, other
// bytes as Windows-1252 (the library's host text); non-ASCII spaces become spaces and the
// characters SASLprep maps to nothing are dropped (RFC 4013, 2.1; no normalisation); then it
// is cut to 127 bytes.
TBytes PreparePasswordR6(std::string_view password);
// The hash of ISO 32000-2, Algorithm 2.B (revision 6), or plain SHA-256 (revision 5), of a
// prepared password, an 8-byte salt and udata (the 48 bytes of /U for the owner, else empty);
// 32 bytes.
TBytes PasswordHashR6(int32_t revision, std::string_view password, std::string_view salt, std::string_view udata);
// The file key the password opens, as the owner or as the user (Algorithm 2.A); false when it
// opens nothing or the record's strings are too short.
bool FileKeyR6(const TPDFEncryption& record, std::string_view password, bool owner, TBytes& fileKey);
// Whether /Perms, decrypted with the file key, confirms the stored P (Algorithm 13).
bool PermsMatchR6(const TPDFEncryption& record, std::string_view fileKey);
// Fills O, U, OE, UE and Perms of a revision-6 record for the file key, the passwords (as
// PreparePasswordR6 takes them), P and the metadata choice (Algorithms 8 to 10); salts and the
// free bytes of /Perms are random.
void MakeRecordR6(std::string_view fileKey, std::string_view user, std::string_view owner, int32_t p,
                  bool encryptMetadata, TPDFEncryption& record);
// RC4 over every string and all stream data of obj and of the direct objects it holds, in
// place (references are left alone: they name objects with keys of their own; the /Contents
// of a signature dictionary stays as it is). The same call encrypts and decrypts.
void CryptObject(std::string_view key, TPDFObject* obj);

}  // namespace tessoran

// An encryption fingerprint: the encryption parameters and file key of one document, to be
// given to another so that it opens with the same passwords.
struct TPDFFingerprint {
  TBytes O;
  TBytes U;
  int32_t KeyBits = 0;
  int32_t P = 0;
  int32_t Version = 0;
  int32_t Revision = 0;
  TBytes IDText;  // the /ID array as PDF text
  TBytes Key;     // the file key
};

namespace tessoran {

// The fingerprint as upper-case hexadecimal text.
std::string EncodeFingerprint(const TPDFFingerprint& fingerprint);
// Reads a fingerprint text; false when it is not one (nothing is then changed in result).
bool DecodeFingerprint(std::string_view text, TPDFFingerprint& result);

}  // namespace tessoran
