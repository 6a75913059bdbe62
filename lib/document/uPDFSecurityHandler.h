// The document's security handler seam. Loading, parsing and writing call the hooks below at
// the points where encrypted documents need work (opening with the empty password, decrypting
// an object or an object stream before use, encrypting again before writing). This base class
// handles no encryption: it only notes whether the trailer has /Encrypt and reports such a
// document as unhandled, so an encrypted file loads and saves with its strings and streams
// left encrypted as they are. The standard security handler derives from it and is installed
// with TPDFDocument::SetSecurityHandler.
#pragma once

#include <cstdint>
#include <string_view>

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
  // Last step of every load: try to open the document with the password (the empty one at
  // load). An unencrypted document always opens.
  virtual bool OpenWithPassword(TPDFDocument& doc, std::string_view password) { return State(doc) == TPDFSecurityState::None; }
  virtual bool PasswordAccepted() const { return false; }
  // Decrypts the parsed value of slot in place (handled state, password accepted).
  virtual void DecryptObject(TPDFDocument& doc, TPDFIndObj& slot) {}
  // Encrypts the parsed value of slot again before it is written.
  virtual void EncryptObject(TPDFDocument& doc, TPDFIndObj& slot) {}
  // Decrypts an object and everything reachable from it (the page tree's page-reached hook).
  virtual void DecryptReachable(TPDFDocument& doc, int32_t num, int32_t gen) {}

 protected:
  bool Loaded_ = false;
  bool HasEncryptDict_ = false;
};
