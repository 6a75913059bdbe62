/*
 * Builds Preview's output file names from a number drawn through the library's generator and a
 * folder that must exist and be writable.
 */
#include "TPreviewFile.h"

#include <QDir>
#include <QFileInfo>

#include "TTessoran.h"

namespace {

constexpr int kFirstPreviewNumber = 1000;
constexpr int kPreviewNumbers = 1000;

}  // namespace

int PreviewNumber() { return kFirstPreviewNumber + TTessoran::RandomNumber(kPreviewNumbers); }

bool CanWriteIn(const QString& folder) {
  const QFileInfo info(folder);
  // An empty folder is refused before anything else.
  return !folder.isEmpty() && info.isDir() && info.isWritable();
}

QString PreviewFileName(const QString& folder, int number) {
  return QDir(folder).filePath(QStringLiteral("temp%1.pdf").arg(number));
}
