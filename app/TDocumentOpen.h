// Loading a file into the library for the window, with the reason when it fails. A file the
// window cannot show is never left selected in the library: the selection stays on the
// document that was open before.
#pragma once

#include <QString>

class TTessoran;

enum class TOpenResult {
  Opened,
  Missing,                // no such file
  NotAFile,               // a folder, a device or a pipe
  Unreadable,             // no permission, or reading failed
  NotPdf,                 // not a PDF file, or damaged beyond what the library can read
  UnsupportedEncryption,  // encrypted with a security handler the library does not have
  PasswordRequired,       // encrypted, and the empty password does not open it
};

TOpenResult LoadDocument(TTessoran& library, const QString& path);
// "Could not open FILE: REASON." for every result but Opened.
QString OpenFailureMessage(TOpenResult result, const QString& path);
