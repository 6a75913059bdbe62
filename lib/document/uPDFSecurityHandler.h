// The document's security handler seam. Loading, parsing and writing call the hooks below at
// the points where encrypted documents need work (opening with the empty password, decrypting
// an object or an object stream before use, encrypting again before writing); the library
// object calls the password, permission and whole-document operations.
//
// This base class handles no encryption: it only notes whether the trailer has /Encrypt and
// reports such a document as unhandled, so an encrypted file loads with its strings and
// streams left encrypted as they are. Documents get the standard security handler
// (TPDFStandardSecurity: RC4 of revisions 2 to 4, AES-128 of revision 4, AES-256 of revisions
// 5 and 6) by default; TPDFDocument::SetSecurityHandler installs another one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "uPDFStandardCrypt.h"

class TPDFDocument;
class TPDFIndObj;

// none: no /Encrypt in the trailer; handled: a handler here can decrypt it; unhandled: /Encrypt
// present but not supported.
enum class TPDFSecurityState { None, Handled, Unhandled };

class TPDFSecurityHandler {
 public:
  virtual ~TPDFSecurityHandler() = default;

  // Forgets the accepted password and all parameters; the trailer is read again on next use.
  virtual void Reset() {
    Loaded_ = false;
    HasEncryptDict_ = false;
  }
  // The trailer's /Encrypt was replaced or removed: read it again on next use.
  virtual void Invalidate() { Loaded_ = false; }
  // Reads the trailer's /Encrypt when it has not been read since the last change.
  virtual TPDFSecurityState State(TPDFDocument& doc);
  bool HasEncryptDict(TPDFDocument& doc) {
    State(doc);
    return HasEncryptDict_;
  }

  // ---- passwords ----
  // Last step of every load: try to open the document with the password (the empty one at
  // load); remembers the password and the file key when it passes. An unencrypted document
  // always opens.
  virtual bool OpenWithPassword(TPDFDocument& doc, std::string_view password) { return State(doc) == TPDFSecurityState::None; }
  // The file key is known (a password was accepted, or this handler encrypted the document):
  // objects can be decrypted and encrypted.
  virtual bool PasswordAccepted() const { return false; }
  // Whether password opens the document as its user or as its owner. In the state none only
  // the empty password passes; an unhandled document passes none.
  virtual bool CheckUserPassword(TPDFDocument& doc, std::string_view password) {
    return State(doc) == TPDFSecurityState::None && password.empty();
  }
  virtual bool CheckOwnerPassword(TPDFDocument& doc, std::string_view password) {
    return State(doc) == TPDFSecurityState::None && password.empty();
  }

  // ---- objects ----
  // Decrypts the parsed value of slot in place (handled state, password accepted).
  virtual void DecryptObject(TPDFDocument& doc, TPDFIndObj& slot) {}
  // Encrypts the parsed value of slot again before it is written.
  virtual void EncryptObject(TPDFDocument& doc, TPDFIndObj& slot) {}
  // Decrypts an object and everything reachable from it (the page tree's page-reached hook).
  virtual void DecryptReachable(TPDFDocument& doc, int32_t num, int32_t gen) {}

  // ---- parameters and queries ----
  // Key length in bits: 40, /Length of a version-2 or version-4 dictionary (128 for AES-128),
  // 256 for AES-256; 0 when not handled.
  virtual int32_t KeyBits(TPDFDocument& doc) { return 0; }
  // The document is encrypted for the holders of certain certificates (a public-key security
  // handler, ISO 32000-1, 7.6.4), which no password opens.
  virtual bool PublicKeyEncryption(TPDFDocument& doc) { return false; }
  // The permission value P as the last password check left it (0 when not handled).
  virtual int32_t PermissionValue() const { return 0; }
  // The library object's SecurityInfo codes for query (0 state, 1 and 2 passwords, 3 to 9
  // permissions, 10 strength): see TPDFStandardSecurity.
  virtual int SecurityInfo(TPDFDocument& doc, int query);

  // ---- whole-document operations ----
  // Encrypts an unencrypted document with the passwords, the basic and extended permission
  // flags and one of the kinds the handler writes; false (nothing changed) when not possible.
  virtual bool SetupEncryption(TPDFDocument& doc, std::string_view owner, std::string_view user, uint8_t basic,
                               uint8_t extended, TPDFEncryptionKind kind) {
    return false;
  }
  // RC4 with a 40- or 128-bit key.
  bool SetupEncryption(TPDFDocument& doc, std::string_view owner, std::string_view user, uint8_t basic,
                       uint8_t extended, bool use128) {
    return SetupEncryption(doc, owner, user, basic, extended,
                           use128 ? TPDFEncryptionKind::RC4_128 : TPDFEncryptionKind::RC4_40);
  }
  // Decrypts every object and removes /Encrypt; only with an accepted password.
  virtual bool RemoveEncryption(TPDFDocument& doc) { return false; }
  // The encryption fingerprint text, empty when there is none to give.
  virtual std::string GetFingerprint(TPDFDocument& doc) { return {}; }
  // Encrypts an unencrypted document with another document's fingerprint.
  virtual bool ApplyFingerprint(TPDFDocument& doc, std::string_view text) { return false; }

 protected:
  // The SecurityInfo code of query for a document without /Encrypt.
  static int UnencryptedInfo(int query);

  bool Loaded_ = false;
  bool HasEncryptDict_ = false;
};
