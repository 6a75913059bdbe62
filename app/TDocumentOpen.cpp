#include "TDocumentOpen.h"

#include <QFile>
#include <QFileInfo>

#include "TLibraryText.h"
#include "TTessoran.h"

namespace {

// TTessoran::Encrypted for a handler the library lacks.
constexpr int32_t kEncryptedUnhandled = 2;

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
  if (library.Encrypted() == kEncryptedUnhandled) {
    // Its strings and streams cannot be decrypted: the fields would show ciphertext.
    library.RemoveDocument(library.SelectedDocument());
    library.SelectDocument(previous);
    return TOpenResult::UnsupportedEncryption;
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
  }
  return QStringLiteral("Could not open %1: %2.").arg(path, reason);
}
