#include "TDocumentOpen.h"

#include <QFile>
#include <QFileInfo>

#include "TLibraryText.h"
#include "TTessoran.h"

namespace {

// TTessoran::Encrypted: encrypted with a handler the library has, or with another.
constexpr int32_t kEncryptedHandled = 1;
constexpr int32_t kEncryptedUnhandled = 2;
// TTessoran::SecurityInfo query and its answer when the empty user password does not open.
constexpr int32_t kQueryEmptyUserPassword = 1;
constexpr int32_t kEmptyPasswordRefused = 3;

// Takes the document just loaded out of the library again and selects the one before.
void DropLoaded(TTessoran& library, int32_t previous) {
  library.RemoveDocument(library.SelectedDocument());
  library.SelectDocument(previous);
}

}  // namespace

TOpenResult LoadDocument(TTessoran& library, const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) return TOpenResult::Missing;
  if (!info.isFile()) return TOpenResult::NotAFile;
  {
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly)) return TOpenResult::Unreadable;
  }
  const int32_t previous = library.SelectedDocument();
  if (!library.LoadFromFile(LibraryFileName(path))) return TOpenResult::NotPdf;
  // Until its strings can be decrypted, the fields would show ciphertext.
  const int32_t encrypted = library.Encrypted();
  if (encrypted == kEncryptedUnhandled) {
    DropLoaded(library, previous);
    return TOpenResult::UnsupportedEncryption;
  }
  if (encrypted == kEncryptedHandled && library.SecurityInfo(kQueryEmptyUserPassword) == kEmptyPasswordRefused) {
    DropLoaded(library, previous);
    return TOpenResult::PasswordRequired;
  }
  return TOpenResult::Opened;
}

QString OpenFailureMessage(TOpenResult result, const QString& path) {
  QString reason;
  switch (result) {
    case TOpenResult::Opened: return {};
    case TOpenResult::Missing: reason = QStringLiteral("the file does not exist"); break;
    case TOpenResult::NotAFile: reason = QStringLiteral("it is not a file"); break;
    case TOpenResult::Unreadable: reason = QStringLiteral("the file cannot be read"); break;
    case TOpenResult::NotPdf:
      reason = QStringLiteral("it is not a PDF file, or it is damaged beyond what can be read");
      break;
    case TOpenResult::UnsupportedEncryption:
      reason = QStringLiteral("it is encrypted with a method this program does not support");
      break;
    case TOpenResult::PasswordRequired:
      reason = QStringLiteral("it is protected by a password");
      break;
  }
  return QStringLiteral("Could not open %1: %2.").arg(path, reason);
}
