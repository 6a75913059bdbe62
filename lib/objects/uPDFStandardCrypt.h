// The arithmetic of the PDF standard security handler (ISO 32000-1, 7.6.3, revisions 2 and 3,
// RC4 with MD5): password padding, the O, U and file-key algorithms, per-object keys, RC4 over
// the strings and stream data of an object, and the encryption fingerprint text. Everything
// here works on bytes and object values only; the document decides when to call it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

// The /Encrypt entries a document's security record holds.
struct TPDFEncryption {
  bool HasEncryptDict = false;  // the trailer has /Encrypt
  bool Loaded = false;          // the record reflects the current trailer
  int32_t KeyBits = 0;          // 40, or /Length for version 2; 0 when not handled
  int32_t Revision = 0;         // /R when handled
  int32_t Version = 0;          // /V when handled; 0 otherwise
  TBytes O;
  TBytes U;
  int32_t P = 0;
};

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

  // The algorithm variant: revision-3 steps, and the key length in bytes (5 to 16).
  bool Revision3 = false;
  int KeyLength = kKeyBytes40;

  // Selects the variant the handler writes: 40-bit revision 2, or 128-bit revision 3.
  void SetStrength(bool use128);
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
  bool CheckUserPassword(const TPDFEncryption& record, std::string_view id, std::string_view password);
  bool CheckOwnerPassword(const TPDFEncryption& record, std::string_view id, std::string_view password);

 private:
  TBytes OwnerKey(std::string_view password) const;
  TBytes FileKey(std::string_view id) const;
  TBytes ComputeU(std::string_view fileKey, std::string_view id) const;
};

// The password cut to 32 bytes and filled up with the padding to 32 bytes.
TBytes PadPassword(std::string_view password);
// The RC4 key of one indirect object: MD5 of the file key, the three low bytes of the object
// number and the two low bytes of the generation; its first min(key length + 5, 16) bytes.
TBytes PDFObjectKey(std::string_view fileKey, int32_t num, int32_t gen);
// RC4 over every string and all stream data of obj and of the direct objects it holds, in
// place (references are left alone: they name objects with keys of their own; the /Contents
// of a signature dictionary stays as it is). The same call encrypts and decrypts.
void CryptObject(std::string_view key, TPDFObject* obj);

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

// The fingerprint as upper-case hexadecimal text.
std::string EncodeFingerprint(const TPDFFingerprint& fingerprint);
// Reads a fingerprint text; false when it is not one (nothing is then changed in result).
bool DecodeFingerprint(std::string_view text, TPDFFingerprint& result);
