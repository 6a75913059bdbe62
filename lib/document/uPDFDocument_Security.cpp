// The document's side of encryption: passwords, decryption of what a page reaches, and the
// refusal of changes that an encrypted document could not take.
#include "uPDFDocument.h"

// Documents without encryption or with an unhandled method return before any password is checked.
// Both checks always run, so a password that passes both reports Both; one that passes neither
// changes nothing.
TPDFPasswordResult TPDFDocument::SetPassword(std::string_view password) {
  TPDFSecurityHandler& security = *Security_;
  switch (security.State(*this)) {
    case TPDFSecurityState::None: return TPDFPasswordResult::NotEncrypted;
    case TPDFSecurityState::Unhandled: return TPDFPasswordResult::Unsupported;
    default: break;
  }
  const bool user = security.CheckUserPassword(*this, password);
  const bool owner = security.CheckOwnerPassword(*this, password);
  if (!user && !owner) return TPDFPasswordResult::Wrong;
  // When no password had been accepted yet and there is source text, the document is read again
  // with the password; otherwise the handler is opened in place.
  if (!security.PasswordAccepted() && !Source_.View().empty()) {
    // What was parsed while the document was locked stays as it was read: members of object
    // streams came out as null objects, and a catalog among them was replaced. Reading the
    // source again gives every object its chance.
    Reload(password);
  } else {
    Security_->OpenWithPassword(*this, password);
  }
  if (user && owner) return TPDFPasswordResult::Both;
  return user ? TPDFPasswordResult::User : TPDFPasswordResult::Owner;
}

// Decryption runs only for handled encryption with an accepted password; in every other state the
// call does nothing.
void TPDFDocument::DecryptReachable(int32_t num, int32_t gen) {
  if (Security_->State(*this) == TPDFSecurityState::Handled && Security_->PasswordAccepted())
    Security_->DecryptReachable(*this, num, gen);
}

// Maps the security state to the reason changes are refused. Unhandled encryption is split into
// public-key and other methods, handled encryption blocks until a password is accepted, and any
// other state blocks nothing.
TPDFChangeBlock TPDFDocument::ChangeBlock() {
  switch (Security_->State(*this)) {
    case TPDFSecurityState::Unhandled:
      return Security_->PublicKeyEncryption(*this) ? TPDFChangeBlock::CertificateEncryption
                                                   : TPDFChangeBlock::UnsupportedEncryption;
    case TPDFSecurityState::Handled:
      return Security_->PasswordAccepted() ? TPDFChangeBlock::None : TPDFChangeBlock::PasswordRequired;
    default: return TPDFChangeBlock::None;
  }
}

// None and any unlisted value give an empty string.
const char* TPDFDocument::ChangeBlockMessage(TPDFChangeBlock block) {
  switch (block) {
    case TPDFChangeBlock::UnsupportedEncryption:
      return "The document is encrypted with a method that is not supported: it cannot be changed or saved.";
    case TPDFChangeBlock::CertificateEncryption:
      return "The document is encrypted for the holders of certain certificates (public-key security), which is not "
             "supported: it cannot be changed or saved.";
    case TPDFChangeBlock::PasswordRequired:
      return "The document is encrypted: enter its password before changing or saving it.";
    default: return "";
  }
}

// Callers must check the result: only an unblocked document is marked modified and gets a new
// revision.
bool TPDFDocument::BeginChange() {
  if (ChangeBlock() != TPDFChangeBlock::None) return false;
  Modified_ = true;
  ++Revision_;
  return true;
}

bool TPDFDocument::SaveBlocked() {
  if (ChangeBlock() == TPDFChangeBlock::None) return false;
  // A blocked document can still be saved while it is unmodified and HasMembers_ is false.
  return Modified_ || HasMembers_;
}

// The first refusal that applies wins: encryption, then an unreadable catalog, then objects
// dropped for their numbers.
TPDFSaveRefusal TPDFDocument::SaveRefusal() {
  if (SaveBlocked()) return TPDFSaveRefusal::Encrypted;
  if (Unreadable_) return TPDFSaveRefusal::Unreadable;
  if (DroppedObjects_) return TPDFSaveRefusal::ObjectNumbers;
  return TPDFSaveRefusal::None;
}

std::string TPDFDocument::SaveRefusalText(TPDFSaveRefusal refusal) {
  switch (refusal) {
    // The text follows the block in force at the time of the call.
    case TPDFSaveRefusal::Encrypted: return ChangeBlockMessage(ChangeBlock());
    case TPDFSaveRefusal::Unreadable:
      return "The document's catalog or page tree could not be read: saving it would write an empty document.";
    case TPDFSaveRefusal::ObjectNumbers:
      return "The document has objects numbered above " + std::to_string(kMaxObjectNumber) + ", which cannot be written.";
    default: return {};
  }
}
