// tessoran encrypt FILE -o OUT --owner PW [--user PW] [--strength 40|128] [--password PW]:
// writes FILE encrypted with the standard security handler, every permission granted; an
// encrypted FILE needs its password and gets the new passwords instead of its old ones.
// tessoran decrypt FILE -o OUT [--password PW]: writes FILE without its encryption.
#include "CliCommand.h"

namespace {

constexpr int kWrongPassword = 0;
constexpr int kUnsupported = 4;
constexpr int kNotEncrypted = 0;
constexpr int kUnhandled = 2;

int RunEncrypt(const std::string& file, const std::string& out, const std::string& owner, const std::string& user,
               int bits, const std::string& password) {
  TTessoran lib;
  if (!OpenDocument(lib, file, password)) return kExitFile;
  if (lib.Encrypted() == kUnhandled) return Fail("cannot encrypt " + file + ": its encryption method is not supported");
  if (lib.Encrypted() != kNotEncrypted && (password.empty() || !lib.Unencrypt()))
    return Fail("cannot encrypt " + file + ": it is already encrypted (give its password to replace it)");
  const int32_t all = TTessoran::Permissions(1, 1, 1, 1, 1, 1, 1, 1);
  if (!lib.Encrypt(TTessoran::Utf8ToWin1252(owner), TTessoran::Utf8ToWin1252(user), all, bits == 128 ? 1 : 0))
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
  if (result == kWrongPassword) return Fail("cannot decrypt " + file + ": wrong password");
  if (result == kUnsupported) return Fail("cannot decrypt " + file + ": its encryption method is not supported");
  if (!lib.Unencrypt()) return Fail("cannot decrypt " + file + ": the encryption could not be removed");
  if (!lib.SaveToFile(out)) return WriteFailed(lib, out);
  return kExitOk;
}

}  // namespace

void AddEncryptCommand(CLI::App& app, TCliContext& context) {
  CLI::App* cmd = app.add_subcommand("encrypt", "Write a PDF file encrypted with passwords (RC4, every permission granted)");
  auto file = std::make_shared<std::string>();
  auto out = std::make_shared<std::string>();
  auto owner = std::make_shared<std::string>();
  auto user = std::make_shared<std::string>();
  auto bits = std::make_shared<int>(128);
  auto password = std::make_shared<std::string>();
  cmd->add_option("FILE", *file, "PDF file to read")->required();
  cmd->add_option("-o,--output", *out, "File to write")->required();
  cmd->add_option("--owner", *owner, "Owner password")->required();
  cmd->add_option("--user", *user, "User password, needed to open the file (default: none)");
  cmd->add_option("--strength", *bits, "Key length in bits: 40 or 128 (default 128)")->check(CLI::IsMember({40, 128}));
  AddPasswordOption(cmd, *password);
  cmd->callback([&context, file, out, owner, user, bits, password] {
    context.ExitCode = RunEncrypt(*file, *out, *owner, *user, *bits, *password);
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
