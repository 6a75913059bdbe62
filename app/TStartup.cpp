/*
 * Turns a startup argument into a local path, decoding file: URLs in any letter case.
 */
#include "TStartup.h"

#include <QFileInfo>
#include <QUrl>

QString StartupFilePath(const QString& argument) {
  if (argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) return QUrl(argument).toLocalFile();
  return QFileInfo(argument).absoluteFilePath();
}
