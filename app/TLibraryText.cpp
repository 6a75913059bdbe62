/*
 * Converts between QString and the library's std::string: UTF-8 for text, Windows-1252 bytes for
 * passwords, and the file system's encoding for file names.
 */
#include "TLibraryText.h"

#include <QFile>

#include "TTessoran.h"

QString FromLibraryText(const std::string& text) { return QString::fromStdString(text); }

std::string ToLibraryText(const QString& text) { return text.toStdString(); }

std::string LibraryPassword(const QString& text) { return TTessoran::Utf8ToWin1252(text.toStdString()); }

std::string LibraryFileName(const QString& path) { return QFile::encodeName(path).toStdString(); }
