// Loading a file into the library for the window, with the reason when it fails. A file the
// window cannot show is never left selected in the library: the selection stays on the
// document that was open before.
#pragma once

#include <functional>

#include <QString>

class TTessoran;

enum class TOpenResult {
  Opened,
  Missing,                // no such file
  NotAFile,               // a folder, a device or a pipe
  Unreadable,             // no permission, or reading failed
  NotPdf,                 // not a PDF file, or damaged beyond what the library can read
  UnsupportedEncryption,  // encrypted with a security handler the library does not have
  PasswordCancelled,      // encrypted, and the user gave no password that opens it
};

// Asks for the password of an encrypted file that the empty password does not open;
// wrongBefore when the password given last did not open it either. False when the user gives up.
using TPasswordPrompt = std::function<bool(bool wrongBefore, QString& password)>;

TOpenResult LoadDocument(TTessoran& library, const QString& path, const TPasswordPrompt& askPassword);
// "Could not open FILE: REASON." for a failure the user did not choose; empty for Opened and
// PasswordCancelled.
QString OpenFailureMessage(TOpenResult result, const QString& path);
