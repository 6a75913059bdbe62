// Text crossing between the window and the library. The library speaks Windows-1252 bytes
// (titles, values, names); the window speaks Unicode. Every crossing goes through this pair,
// which keeps the round trip lossless for every byte the library can return.
//
// File names are not library text: they are the file system's bytes (UTF-8 here) and cross
// with LibraryFileName.
#pragma once

#include <string>

#include <QString>

QString FromLibraryText(const std::string& text);
// Characters without a Windows-1252 byte become "?".
std::string ToLibraryText(const QString& text);
// The bytes naming path in the file system, for LoadFromFile and SaveToFile.
std::string LibraryFileName(const QString& path);
