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
// TTessoran::SetPassword: the password opens neither as user nor as owner.
constexpr int32_t kPasswordWrong = 0;

// Takes the document just loaded out of the library again and selects the one before.
void DropLoaded(TTessoran& library, int32_t previous) {
  library.RemoveDocument(library.SelectedDocument());
  library.SelectDocument(previous);
}

// Passwords are typed as text. RC4 and AES-128 files take them as Windows-1252 bytes, AES-256
// files as UTF-8: try the first where the text fits it, then the second.
int32_t TryPassword(TTessoran& library, const QString& password) {
  const std::string utf8 = password.toStdString();
  const std::string bytes = LibraryPassword(password);
  int32_t result = kPasswordWrong;
  if (TTessoran::Win1252ToUtf8(bytes) == utf8) result = library.SetPassword(bytes);
  if (result == kPasswordWrong && bytes != utf8) result = library.SetPassword(utf8);
  return result;
}

}  // namespace

TOpenResult LoadDocument(TTessoran& library, const QString& path, const TPasswordPrompt& askPassword) {
  const QFileInfo info(path);
  if (!info.exists()) return TOpenResult::Missing;
  if (!info.isFile()) return TOpenResult::NotAFile;
  {
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly)) return TOpenResult::Unreadable;
  }
  const int32_t previous = library.SelectedDocument();
  if (!library.LoadFromFile(LibraryFileName(path))) return TOpenResult::NotPdf;
  // Without a handler for its encryption every string would show as ciphertext.
  const int32_t encrypted = library.Encrypted();
  if (encrypted == kEncryptedUnhandled) {
    DropLoaded(library, previous);
    return TOpenResult::UnsupportedEncryption;
  }
  if (encrypted == kEncryptedHandled && library.SecurityInfo(kQueryEmptyUserPassword) == kEmptyPasswordRefused) {
    bool wrongBefore = false;
    QString password;
    while (true) {
      if (!askPassword || !askPassword(wrongBefore, password)) {
        DropLoaded(library, previous);
        return TOpenResult::PasswordCancelled;
      }
      if (TryPassword(library, password) != kPasswordWrong) break;
      wrongBefore = true;
    }
  }
  return TOpenResult::Opened;
}

QString OpenFailureMessage(TOpenResult result, const QString& path) {
  QString reason;
  switch (result) {
    case TOpenResult::Opened:
    case TOpenResult::PasswordCancelled: return {};
    case TOpenResult::Missing: reason = QStringLiteral("the file does not exist"); break;
    case TOpenResult::NotAFile: reason = QStringLiteral("it is not a file"); break;
    case TOpenResult::Unreadable: reason = QStringLiteral("the file cannot be read"); break;
    case TOpenResult::NotPdf:
      reason = QStringLiteral("it is not a PDF file, or it is damaged beyond what can be read");
      break;
    case TOpenResult::UnsupportedEncryption:
      reason = QStringLiteral("it is encrypted with a method this program does not support");
      break;
  }
  return QStringLiteral("Could not open %1: %2.").arg(path, reason);
}
