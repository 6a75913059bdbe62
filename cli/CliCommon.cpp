/*
 * Shared helpers behind every command: error messages on stderr with the file exit code, trying a
 * password in two encodings, opening the input document with its checks, and the save-mode flags
 * and their resolution. OpenDocument runs its checks in order (file exists, is a regular file,
 * loads, password, then content readability when asked) and stops at the first failure with one
 * printed message. ChooseSaveMode must run on the selected document after it is loaded, since it
 * asks whether it is signed.
 */
#include <filesystem>
#include <iostream>

#include "CliCommand.h"

int Fail(const std::string& message) {
  std::cerr << "tessoran: " << message << "\n";
  return kExitFile;
}

int WriteFailed(TTessoran& lib, const std::string& out) {
  const std::string reason = lib.FailureText();
  return Fail("cannot write " + out + (reason.empty() ? "" : ": " + reason));
}

namespace {

// Result values of the library calls tested here: SetPassword 0 means refused; an Encrypted()
// state of 2 is reported with the library's refusal text, not as a password problem.
constexpr int kWrongPassword = 0;
constexpr int32_t kNotEncrypted = 0;
constexpr int32_t kUnhandled = 2;

}  // namespace

int TryPassword(TTessoran& lib, const std::string& password) {
  const std::string converted = TTessoran::Utf8ToWin1252(password);
  // Only text that is UTF-8 and fits Windows-1252 converts without loss.
  int result = kWrongPassword;
  // The round trip passes only when the conversion lost nothing: "abc" converts to itself and is
  // tried once; "é" becomes one Windows-1252 byte, tried first.
  if (TTessoran::Win1252ToUtf8(converted) == password) result = lib.SetPassword(converted);
  // Raw UTF-8 is tried only when it differs from the bytes already tried.
  if (result == kWrongPassword && converted != password) result = lib.SetPassword(password);
  return result;
}

void AddPasswordOption(CLI::App* cmd, std::string& password) {
  cmd->add_option("--password", password, "Password of an encrypted FILE (user or owner password)");
}

std::string PasswordProblem(const std::string& password) {
  return password.empty() ? "a password is needed" : "the password is wrong";
}

bool OpenDocument(TTessoran& lib, const std::string& path, const std::string& password, bool needContent) {
  // Set before loading so every text read afterwards is UTF-8.
  lib.SetUnicodeText(1);
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    Fail("cannot open " + path + ": no such file");
    return false;
  }
  if (!std::filesystem::is_regular_file(path, ec)) {
    Fail("cannot open " + path + ": not a regular file");
    return false;
  }
  if (!lib.LoadFromFile(path)) {
    const std::string reason = lib.FailureText();
    Fail("cannot read " + path + ": " + (reason.empty() ? "not a PDF file" : reason));
    return false;
  }
  // An empty password leaves an encrypted document to the needContent check below.
  if (!password.empty() && lib.Encrypted() != 0 && TryPassword(lib, password) == kWrongPassword) {
    Fail("cannot open " + path + ": " + PasswordProblem(password));
    return false;
  }
  if (!needContent) return true;
  const int32_t state = lib.Encrypted();
  const std::string refusal = state == kNotEncrypted ? std::string() : lib.ChangeRefusalText();
  if (refusal.empty()) return true;
  // Handled but locked: no password opened it (a wrong one was reported above).
  if (state != kUnhandled) Fail("cannot read " + path + ": " + PasswordProblem(password));
  else Fail("cannot read " + path + ": " + refusal);
  return false;
}

void AddSaveModeOptions(CLI::App* cmd, TSaveMode& mode) {
  CLI::Option* incremental = cmd->add_flag_callback(
      "--incremental", [&mode] { mode = TSaveMode::Incremental; },
      "Keep FILE's bytes and append the changes as an incremental update (the default for a signed form)");
  CLI::Option* full = cmd->add_flag_callback(
      "--full", [&mode] { mode = TSaveMode::Full; }, "Write the whole file again, even for a signed form (breaks its signatures)");
  // Giving both flags is a usage error; giving neither leaves the caller's starting mode.
  incremental->excludes(full);
}

bool ChooseSaveMode(TTessoran& lib, TSaveMode mode) {
  if (mode == TSaveMode::Full) return lib.SetIncrementalSave(0) != 0;
  if (mode == TSaveMode::Signed && lib.HasSignature() != 1) return lib.SetIncrementalSave(0) != 0;
  if (lib.CanSaveIncrementally() == 1) {
    if (mode == TSaveMode::Signed)
      std::cerr << "tessoran: the form is signed: saving incrementally, so that its signatures stay valid\n";
    return lib.SetIncrementalSave(1) != 0;
  }
  // Incremental was asked for but is not possible: false without changing the save setting.
  if (mode == TSaveMode::Incremental) return false;
  std::cerr << "tessoran: the form is signed but cannot be saved incrementally (" << lib.FailureText()
            << "): writing the whole file, which invalidates its signatures\n";
  return lib.SetIncrementalSave(0) != 0;
}
