// tessoran encrypt FILE -o OUT --owner PW [--user PW] [--strength aes256|aes128|rc4-128|rc4-40]
// [--password PW]: writes FILE encrypted with the standard security handler, every permission
// granted, with AES-256 unless another strength is named (128 and 40, the RC4 strengths of
// earlier versions, still name RC4); an encrypted FILE needs its password and gets the new
// passwords instead of its old ones.
// tessoran decrypt FILE -o OUT [--password PW]: writes FILE without its encryption.
#include <map>

#include "CliCommand.h"

namespace {

constexpr int kWrongPassword = 0;
constexpr int kUnsupported = 4;
constexpr int kNotEncrypted = 0;
constexpr int kUnhandled = 2;

// --strength names and the library's Encrypt strengths.
constexpr int32_t kRC4_40 = 0;
constexpr int32_t kRC4_128 = 1;
constexpr int32_t kAES128 = 2;
constexpr int32_t kAES256 = 3;
const std::map<std::string, int32_t> kStrengthNames = {{"aes256", kAES256}, {"aes128", kAES128}, {"rc4-128", kRC4_128},
                                                       {"rc4-40", kRC4_40},  {"128", kRC4_128},    {"40", kRC4_40}};

// The password as the library takes it: AES-256 passwords are Unicode and cross as UTF-8; the
// others hold Windows-1252 characters only. False when a character does not fit.
bool LibraryPassword(const std::string& utf8, int32_t strength, std::string& out) {
  if (strength == kAES256) {
    out = utf8;
    return true;
  }
  out = TTessoran::Utf8ToWin1252(utf8);
  return TTessoran::Win1252ToUtf8(out) == utf8;
}

int RunEncrypt(const std::string& file, const std::string& out, const std::string& owner, const std::string& user,
               const std::string& strengthName, const std::string& password) {
  const int32_t strength = kStrengthNames.at(strengthName);
  std::string ownerBytes, userBytes;
  if (!LibraryPassword(owner, strength, ownerBytes) || !LibraryPassword(user, strength, userBytes))
    return Fail("cannot encrypt " + file + ": " + strengthName +
                " passwords hold Windows-1252 characters only (aes256 takes any character)");
  TTessoran lib;
  if (!OpenDocument(lib, file, password)) return kExitFile;
  if (lib.Encrypted() == kUnhandled) return Fail("cannot encrypt " + file + ": its encryption method is not supported");
  if (lib.Encrypted() != kNotEncrypted && (password.empty() || !lib.Unencrypt()))
    return Fail("cannot encrypt " + file + ": it is already encrypted (give its password to replace it)");
  const int32_t all = TTessoran::Permissions(1, 1, 1, 1, 1, 1, 1, 1);
  if (!lib.Encrypt(ownerBytes, userBytes, all, strength))
    return Fail("cannot encrypt " + file + " (error " + std::to_string(lib.LastErrorCode()) + ")");
  if (!lib.SaveToFile(out)) return WriteFailed(lib, out);
  return kExitOk;
}

int RunDecrypt(const std::string& file, const std::string& out, const std::string& password) {
  TTessoran lib;
  if (!OpenDocument(lib, file)) return kExitFile;
  const int32_t state = lib.Encrypted();
  if (state == kNotEncrypted) return Fail("cannot decrypt " + file + ": it is not encrypted");
  if (state == kUnhandled) return Fail("cannot decrypt " + file + ": its encryption method is not supported");
  const int result = TryPassword(lib, password);
  if (result == kWrongPassword) return Fail("cannot decrypt " + file + ": " + PasswordProblem(password));
  if (result == kUnsupported) return Fail("cannot decrypt " + file + ": its encryption method is not supported");
  if (!lib.Unencrypt()) return Fail("cannot decrypt " + file + ": the encryption could not be removed");
  if (!lib.SaveToFile(out)) return WriteFailed(lib, out);
  return kExitOk;
}

}  // namespace

void AddEncryptCommand(CLI::App& app, TCliContext& context) {
  CLI::App* cmd = app.add_subcommand("encrypt", "Write a PDF file encrypted with passwords (every permission granted)");
  auto file = std::make_shared<std::string>();
  auto out = std::make_shared<std::string>();
  auto owner = std::make_shared<std::string>();
  auto user = std::make_shared<std::string>();
  auto strength = std::make_shared<std::string>("aes256");
  auto password = std::make_shared<std::string>();
  cmd->add_option("FILE", *file, "PDF file to read")->required();
  cmd->add_option("-o,--output", *out, "File to write")->required();
  cmd->add_option("--owner", *owner, "Owner password")->required();
  cmd->add_option("--user", *user, "User password, needed to open the file (default: none)");
  cmd->add_option("--strength", *strength,
                  "aes256 (the default), aes128, rc4-128 or rc4-40 (also 128 and 40); RC4 is weak, for old readers only")
      ->check(CLI::IsMember(kStrengthNames));
  AddPasswordOption(cmd, *password);
  cmd->callback([&context, file, out, owner, user, strength, password] {
    context.ExitCode = RunEncrypt(*file, *out, *owner, *user, *strength, *password);
  });
}

void AddDecryptCommand(CLI::App& app, TCliContext& context) {
  CLI::App* cmd = app.add_subcommand("decrypt", "Write an encrypted PDF file without its encryption");
  auto file = std::make_shared<std::string>();
  auto out = std::make_shared<std::string>();
  auto password = std::make_shared<std::string>();
  cmd->add_option("FILE", *file, "Encrypted PDF file to read")->required();
  cmd->add_option("-o,--output", *out, "File to write")->required();
  AddPasswordOption(cmd, *password);
  cmd->callback([&context, file, out, password] { context.ExitCode = RunDecrypt(*file, *out, *password); });
}
