/*
 * Implements the base handler's answers. State reads the trailer once and caches whether /Encrypt
 * is there until Reset or Invalidate clears Loaded_. SecurityInfo gives the fixed unencrypted
 * codes for a plain document, and the not-supported code for any other.
 */
#include "uPDFSecurityHandler.h"
#include "uPDFNames.h"

#include "uPDFDocument.h"

namespace {

// SecurityInfo codes.
constexpr int kInfoNotEncrypted = 0;
constexpr int kInfoNoPassword = 2;
constexpr int kInfoPrintAllowed = 4;
constexpr int kInfoAllowed = 6;
constexpr int kInfoNotSupported = 9;
constexpr int kInfoUnknown = 11;

}  // namespace

TPDFSecurityState TPDFSecurityHandler::State(TPDFDocument& doc) {
  if (!Loaded_) {
    HasEncryptDict_ = doc.Trailer() && doc.Trailer()->Contains(pdfkey::kEncrypt);
    Loaded_ = true;
  }
  return HasEncryptDict_ ? TPDFSecurityState::Unhandled : TPDFSecurityState::None;
}

// Queries 4 to 9 all map to the allowed code, so every permission reads as granted when there is
// no /Encrypt.
int TPDFSecurityHandler::UnencryptedInfo(int query) {
  switch (query) {
    case 0: return kInfoNotEncrypted;
    case 1:
    case 2: return kInfoNoPassword;
    case 3: return kInfoPrintAllowed;
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9: return kInfoAllowed;
    default: return kInfoUnknown;
  }
}

int TPDFSecurityHandler::SecurityInfo(TPDFDocument& doc, int query) {
  return State(doc) == TPDFSecurityState::None ? UnencryptedInfo(query) : kInfoNotSupported;
}
