// The standard security handler (ISO 32000-1, 7.6.3; ISO 32000-2, 7.6.4): password-based
// encryption with RC4 (revisions 2 and 3, /V 1 or 2; revision 4 with crypt filters, /V 4),
// AES-128 (revision 4, /CFM /AESV2) and AES-256 (revisions 5 and 6, /V 5, /CFM /AESV3). It reads
// the trailer's /Encrypt, checks passwords, derives the file key and the per-object keys,
// decrypts objects when they are first used and encrypts them again for writing, encrypts a
// whole document or frees it of its encryption, and exports and applies encryption
// fingerprints (of RC4 documents of versions 1 and 2 only: the fingerprint text has no room
// for crypt filters and the entries of AES-256).
//
// Decryption is lazy: nothing is decrypted at load; an object is decrypted when it is reached
// through a reference (TPDFDocument::LookupIndirect), when the information dictionary or an
// object stream's member is read, or when a page is reported through DecryptReachable.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "uPDFCipher.h"
#include "uPDFSecurityHandler.h"
#include "uPDFStandardCrypt.h"
#include "uPDFStructure.h"

class TPDFArray;

class TPDFStandardSecurity : public TPDFSecurityHandler {
 public:
  void Reset() override;
  void Invalidate() override;
  TPDFSecurityState State(TPDFDocument& doc) override;

  bool OpenWithPassword(TPDFDocument& doc, std::string_view password) override { return AcceptPassword(doc, password); }
  bool PasswordAccepted() const override { return KeyKnown_; }
  bool CheckUserPassword(TPDFDocument& doc, std::string_view password) override;
  bool CheckOwnerPassword(TPDFDocument& doc, std::string_view password) override;
  // Checks the user, then the owner password; when one passes, remembers "!" + password and
  // takes the computed file key as the key in use; otherwise forgets the accepted password.
  bool AcceptPassword(TPDFDocument& doc, std::string_view password);

  void DecryptObject(TPDFDocument& doc, TPDFIndObj& slot) override;
  void EncryptObject(TPDFDocument& doc, TPDFIndObj& slot) override;
  void DecryptReachable(TPDFDocument& doc, int32_t num, int32_t gen) override;

  int32_t KeyBits(TPDFDocument& doc) override;
  bool PublicKeyEncryption(TPDFDocument& doc) override;
  int32_t PermissionValue() const override { return Keys.PermValue; }
  // Codes by state and query (none / handled / unhandled): 0: 0 / 1 / 9. 1 (empty user
  // password): 2 / 2 valid, 3 not / 9. 2 (owner password): 2 / 2 when the empty or the
  // accepted password is the owner's, else 3 / 9. 3 print: 4 / 5 without bit 3, 4 with it and
  // 40-bit or bit 12, else 10 / 9. 4 modify, 5 copy, 6 annotations: 6 / 6 with bit 4, 5, 6,
  // else 5 / 9. 7 fill forms, 8 extract, 9 assemble: 6 / 6 with 128 bits (or revision 4 and
  // later) and bit 9, 10, 11, else 5 / 9. 10 strength: 11 / 8 for RC4 of 128 bits, 7 for 40,
  // 12 for AES-128, 13 for AES-256, else 11 / 9. Others: 11 / 11 / 9.
  int SecurityInfo(TPDFDocument& doc, int query) override;

  using TPDFSecurityHandler::SetupEncryption;
  // AES-256 gets a random file key; an empty owner password is the user password, as with
  // the other kinds. AES documents get at least the header version that introduced their
  // method (1.6 for AES-128, 1.7 with Adobe's extension level 8 for AES-256).
  bool SetupEncryption(TPDFDocument& doc, std::string_view owner, std::string_view user, uint8_t basic,
                       uint8_t extended, TPDFEncryptionKind kind) override;
  bool RemoveEncryption(TPDFDocument& doc) override;
  // Empty unless the document is handled and its key is known. The fingerprint carries the
  // key in use, the one its objects are encrypted with.
  std::string GetFingerprint(TPDFDocument& doc) override;
  bool ApplyFingerprint(TPDFDocument& doc, std::string_view text) override;

  // Fills the record from the trailer's /Encrypt.
  void ReadSecurity(TPDFDocument& doc);
  // The per-object RC4 key of the key in use.
  TBytes ObjectKey(int32_t num, int32_t gen) const { return tessoran::PDFObjectKey(KeyInUse, num, gen); }
  // Brings every object into the form the key in use gives. In the handled state every object
  // not yet decrypted is decrypted. In the state none (setting encryption up) every object is
  // parsed and, with unload, encrypted and turned back into text (into the swap file when it
  // is long and the document has one); without unload it stays plain in memory, marked
  // decrypted, and is encrypted as it is written. A failure on one object leaves that object
  // and goes on.
  void CryptAllObjects(TPDFDocument& doc, bool unload);
  // The trailer's /ID array, created (two equal new 16-byte strings) when missing.
  TPDFArray* EnsureID(TPDFDocument& doc);

  TPDFEncryption Record;
  TPDFStandardKeys Keys;
  std::string AcceptedPassword;  // "" none accepted; else "!" + the accepted password
  TBytes KeyInUse;               // the file key objects are crypted with

 private:
  bool IsEncryptObject(const TPDFIndObj& slot) const;
  void CryptSlot(TPDFIndObj& slot, bool encrypt);
  // Versions 4 and 5: the crypt filters of dict into the record; false when they name a
  // method this handler does not have.
  bool ReadCryptFilters(const TPDFDictionary& dict);
  void EncryptAll(TPDFDocument& doc, bool unload);
  void DecryptAll(TPDFDocument& doc);
  // The identifier the keys depend on: the first item of /ID, or nothing without one.
  TBytes KeyID(TPDFDocument& doc) const;
  TBytes NewIDString(TPDFDocument& doc) const;
  // A new /Encrypt of the record's version, revision, key length, entries and crypt filters.
  void SetEncryptDictionary(TPDFDocument& doc, const TPDFEncryption& record, bool writeLength);

  bool KeyKnown_ = false;
  // AES-256 of the key in use, shared by every object (made when first needed).
  std::unique_ptr<TPDFAESCipher> FileCipher_;
  // The object holding the encryption dictionary (-1 when direct or absent): its strings are
  // never encrypted.
  int32_t EncryptNum_ = -1;
  int32_t EncryptGen_ = 0;
};
