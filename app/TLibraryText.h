// Text crossing between the window and the library. The window switches the library's Unicode
// text on (SetUnicodeText), so titles, values and names cross as UTF-8 and every character
// survives the round trip. Passwords are not text to the library but the bytes its security
// handler compares: they cross as Windows-1252, as users of other programs typed them.
//
// File names are the file system's bytes (UTF-8 here) and cross with LibraryFileName.
#pragma once

#include <string>

#include <QString>

QString FromLibraryText(const std::string& text);
std::string ToLibraryText(const QString& text);
// The bytes of a typed password (characters without a Windows-1252 byte become "?").
std::string LibraryPassword(const QString& text);
// The bytes naming path in the file system, for LoadFromFile and SaveToFile.
std::string LibraryFileName(const QString& path);
