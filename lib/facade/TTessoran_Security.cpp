// Encryption of the selected document: state, passwords, permissions, encrypting and
// removing the encryption, fingerprints, and the refusal of changes to documents that cannot
// be decrypted.
#include "TTessoran.h"
#include "uPDFDocument.h"

namespace {

// Encrypt strengths: RC4 with a 40- or 128-bit key, AES-128, AES-256 (revision 6).
constexpr TPDFEncryptionKind kStrengths[] = {TPDFEncryptionKind::RC4_40, TPDFEncryptionKind::RC4_128,
                                             TPDFEncryptionKind::AES128, TPDFEncryptionKind::AES256};
// This count must match the number of entries in kStrengths, since strength indexes that array
// once it has been checked against this count.
constexpr int32_t kStrengthCount = 4;
// Permission values: the eight grants in bits 0 to 7, a check byte in bits 16 to 23.
constexpr int32_t kPermissionCheckXor = 0xCD;
constexpr int kPermissionCheckShift = 16;

// Example: grants 0x03 need the check byte 0x03 ^ 0xCD = 0xCE, so 0xCE0003 passes and 0x000003
// fails. Bits 8 to 15 and 24 to 31 are not examined.
bool CheckByteMatches(int32_t permissions) {
  const uint32_t value = static_cast<uint32_t>(permissions);
  return ((value >> kPermissionCheckShift) & 0xFF) == ((value & 0xFF) ^ kPermissionCheckXor);
}

}  // namespace

bool TTessoran::ChangeAllowed() { return Doc().BeginChange(); }

// Returns true only when the document gives no save refusal and, for incremental saves, no
// incremental refusal text. Every refusal sets both LastError_ and FailureText_.
bool TTessoran::SaveAllowed() {
  const TPDFSaveRefusal refusal = Guarded(TPDFSaveRefusal::None, [this] { return Doc().SaveRefusal(); });
  if (refusal == TPDFSaveRefusal::None) {
    if (!Incremental_) return true;
    // If examining the document throws, Guarded returns the fallback text, which is not empty and
    // so refuses the save.
    FailureText_ = Guarded(std::string("the document could not be examined"), [&] { return Doc().IncrementalRefusal(); });
    if (FailureText_.empty()) return true;
    LastError_ = kErrorNotIncremental;
    return false;
  }
  // A document whose encryption blocks changes gets its own error code; every other refusal shares
  // one code.
  LastError_ = refusal == TPDFSaveRefusal::Encrypted ? kErrorEncryptedUnchangeable : kErrorUnsavable;
  FailureText_ = Guarded(std::string(), [&] { return Doc().SaveRefusalText(refusal); });
  return false;
}

std::string TTessoran::ChangeRefusalText() {
  return Guarded(std::string(), [this] { return std::string(TPDFDocument::ChangeBlockMessage(Doc().ChangeBlock())); });
}

int32_t TTessoran::Encrypted() {
  return Guarded(0, [&] {
    // Returns 0 for no encryption, 1 for encryption the library handles, and 2 for encryption it
    // does not handle.
    switch (Doc().SecurityState()) {
      case TPDFSecurityState::None: return 0;
      case TPDFSecurityState::Handled: return 1;
      case TPDFSecurityState::Unhandled: return 2;
    }
    return 0;
  });
}

int32_t TTessoran::EncryptionStrength() {
  return Guarded(0, [this] { return Doc().Security().KeyBits(Doc()); });
}

int32_t TTessoran::SetPassword(const std::string& password) {
  return Guarded(0, [&] { return static_cast<int32_t>(Doc().SetPassword(password)); });
}

int32_t TTessoran::SecurityInfo(int32_t query) {
  LastError_ = kErrorNone;
  return Guarded(0, [&] { return Doc().Security().SecurityInfo(Doc(), query); });
}

int32_t TTessoran::Permissions(int32_t print, int32_t copy, int32_t modify, int32_t annotations, int32_t fillForms,
                               int32_t extract, int32_t assemble, int32_t highQualityPrint) {
  const int32_t grants[] = {print, copy, modify, annotations, fillForms, extract, assemble, highQualityPrint};
  int32_t value = 0;
  // Only an argument equal to exactly 1 sets its bit; 0, 2 or -1 leave the bit clear.
  for (int bit = 0; bit < 8; ++bit)
    if (grants[bit] == 1) value |= 1 << bit;
  // The check byte is the low eight bits XOR 0xCD, placed in bits 16 to 23, where CheckByteMatches
  // later verifies it.
  return value | ((value ^ kPermissionCheckXor) << kPermissionCheckShift);
}

int32_t TTessoran::Encrypt(const std::string& ownerPassword, const std::string& userPassword, int32_t permissions,
                           int32_t strength) {
  LastError_ = kErrorNone;
  // The checks run in order: already encrypted, then strength from 0 to 3, then the check byte.
  // The first failure sets its own error code.
  if (Encrypted() != 0) {
    LastError_ = kErrorAlreadyEncrypted;
    return 0;
  }
  if (strength < 0 || strength >= kStrengthCount) {
    LastError_ = kErrorStrength;
    return 0;
  }
  if (!CheckByteMatches(permissions)) {
    LastError_ = kErrorPermissionCheck;
    return 0;
  }
  const bool done = Guarded(false, [&] {
    TPDFDocument& doc = Doc();
    // Basic grants in bits 0 to 3 (print, copy, modify, annotations), extended ones in bits 4
    // to 7 (fill forms, extract, assemble, high-quality print).
    const auto basic = static_cast<uint8_t>(permissions & 0x0F);
    // Example: 0xCE0035 splits into basic 0x5 and extended 0x3.
    const auto extended = static_cast<uint8_t>((permissions >> 4) & 0x0F);
    if (!doc.Security().SetupEncryption(doc, ownerPassword, userPassword, basic, extended, kStrengths[strength]))
      return false;
    // Written and read back, it is an ordinary encrypted document, opened with the empty
    // password like any loaded file.
    doc.ReloadThroughMemory(true);
    return true;
  });
  // An exception inside Guarded also gives false, so it is reported as kErrorEncryptionFailed.
  if (!done) {
    LastError_ = kErrorEncryptionFailed;
    return 0;
  }
  return 1;
}

int32_t TTessoran::Unencrypt() {
  return Guarded(0, [&] {
    TPDFDocument& doc = Doc();
    if (!doc.Security().RemoveEncryption(doc)) return 0;
    // The same page is selected again once the encryption has been removed.
    SelectPage(SelectedPage());
    return 1;
  });
}

std::string TTessoran::GetEncryptionFingerprint() {
  return Guarded(std::string(), [this] { return Doc().Security().GetFingerprint(Doc()); });
}

int32_t TTessoran::EncryptWithFingerprint(const std::string& fingerprint) {
  LastError_ = kErrorNone;
  // A fingerprint is applied only to an unencrypted document.
  if (Encrypted() != 0) {
    LastError_ = kErrorAlreadyEncrypted;
    return 0;
  }
  return Guarded(0, [&] { return Doc().Security().ApplyFingerprint(Doc(), fingerprint) ? 1 : 0; });
}

int32_t TTessoran::EncryptFile(const std::string& input, const std::string& output, const std::string& ownerPassword,
                               const std::string& userPassword, int32_t strength, int32_t permissions) {
  LastError_ = kErrorNone;
  FailureText_.clear();
  if (strength < 0 || strength >= kStrengthCount) {
    LastError_ = kErrorFileStrength;
    return 0;
  }
  if (!CheckByteMatches(permissions)) {
    LastError_ = kErrorFilePermissions;
    return 0;
  }
  return Guarded(0, [&] {
    std::unique_ptr<TPDFDocument> doc = MakeDocument();
    // The input is loaded with the empty password, so an encrypted file that needs a password
    // fails here.
    if (!LoadInput(*doc, input, std::string())) {
      // A file locked by a password is encrypted: that is the answer, not the lock.
      if (LastError_ == kErrorInputPassword) LastError_ = kErrorInputEncrypted;
      return 0;
    }
    // An input that opened without a password but is still encrypted is refused as well.
    if (doc->SecurityState() != TPDFSecurityState::None) {
      LastError_ = kErrorInputEncrypted;
      return 0;
    }
    const auto basic = static_cast<uint8_t>(permissions & 0x0F);
    const auto extended = static_cast<uint8_t>((permissions >> 4) & 0x0F);
    if (!doc->Security().SetupEncryption(*doc, ownerPassword, userPassword, basic, extended, kStrengths[strength])) {
      // A setup failure is reported under the output-write code with its own text.
      LastError_ = kErrorOutputWrite;
      FailureText_ = "the encryption could not be set up";
      return 0;
    }
    return WriteOutput(*doc, output) ? 1 : 0;
  });
}

int32_t TTessoran::DecryptFile(const std::string& input, const std::string& output, const std::string& password) {
  LastError_ = kErrorNone;
  FailureText_.clear();
  return Guarded(0, [&] {
    std::unique_ptr<TPDFDocument> doc = MakeDocument();
    // LoadInput sets its own error code when the file cannot be read or cannot be opened with the
    // password.
    if (!LoadInput(*doc, input, password)) return 0;
    if (doc->SecurityState() == TPDFSecurityState::None) {
      LastError_ = kErrorInputNotEncrypted;
      return 0;
    }
    // A failure to remove the encryption is reported as a password error.
    if (!doc->Security().RemoveEncryption(*doc)) {
      LastError_ = kErrorInputPassword;
      return 0;
    }
    return WriteOutput(*doc, output) ? 1 : 0;
  });
}
