#include "TPreviewFile.h"

#include <QDir>
#include <QFileInfo>

#include "TTessoran.h"

namespace {

constexpr int kFirstPreviewNumber = 1000;
constexpr int kPreviewNumbers = 1000;

}  // namespace

int PreviewNumber() { return kFirstPreviewNumber + TTessoran::RandomNumber(kPreviewNumbers); }

QString PreviewFolder(const QString& programFolder, const QString& fallbackFolder) {
  const QFileInfo folder(programFolder);
  if (!programFolder.isEmpty() && folder.isDir() && folder.isWritable()) return programFolder;
  return fallbackFolder;
}

QString PreviewFileName(const QString& folder, int number) {
  return QDir(folder).filePath(QStringLiteral("temp%1.pdf").arg(number));
}
