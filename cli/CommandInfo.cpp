// tessoran info FILE [--password PW]: one "key: value" line per property of the document;
// encrypted documents add their strength, their user password's state and their permissions.
#include <iostream>
#include <iterator>

#include "CliCommand.h"

namespace {

const char* EncryptionText(int32_t state) {
  switch (state) {
    case 0: return "none";
    case 1: return "handled";
    default: return "unhandled";
  }
}

// SecurityInfo queries and codes.
constexpr int kQueryUserPassword = 1;
constexpr int kQueryPrint = 3;
constexpr int kInfoNoPassword = 2;
constexpr int kInfoPrint = 4;
constexpr int kInfoLowResolution = 10;
constexpr int kInfoAllowed = 6;

constexpr int kBits128 = 128;

// SecurityInfo query 10 and its codes of the methods.
constexpr int kQueryStrength = 10;
constexpr int kInfoRC4_40 = 7;
constexpr int kInfoRC4_128 = 8;
constexpr int kInfoAES128 = 12;
constexpr int kInfoAES256 = 13;

const char* MethodText(int code) {
  switch (code) {
    case kInfoRC4_40:
    case kInfoRC4_128: return "RC4";
    case kInfoAES128: return "AES-128";
    case kInfoAES256: return "AES-256";
    default: return "other";
  }
}

// The permissions SecurityInfo reports from query 4 on, in query order; the last three exist
// for 128-bit encryption only.
constexpr const char* kPermissionNames[] = {"modify", "copy", "annotations", "fill-forms", "extract", "assemble"};
constexpr int kPermissionsOf40Bit = 3;

std::string PermissionsText(TTessoran& lib) {
  const int print = lib.SecurityInfo(kQueryPrint);
  std::string text = std::string("print=") + (print == kInfoPrint ? "yes" : print == kInfoLowResolution ? "low" : "no");
  const int count = lib.EncryptionStrength() >= kBits128 ? static_cast<int>(std::size(kPermissionNames)) : kPermissionsOf40Bit;
  for (int i = 0; i < count; ++i)
    text += std::string(", ") + kPermissionNames[i] + "=" + (lib.SecurityInfo(kQueryPrint + 1 + i) == kInfoAllowed ? "yes" : "no");
  return text;
}

int RunInfo(const std::string& file, const std::string& password) {
  TTessoran lib;
  if (!OpenDocument(lib, file, password)) return kExitFile;
  const int32_t encrypted = lib.Encrypted();
  std::cout << "version: " << lib.GetInformation(0) << "\n"
            << "pages: " << lib.PageCount() << "\n"
            << "linearized: " << (lib.Linearized() ? "yes" : "no") << "\n"
            << "repaired: " << (lib.Repaired() ? "yes" : "no") << "\n"
            << "encryption: " << EncryptionText(encrypted) << "\n";
  if (encrypted == 1) {
    std::cout << "encryption strength: " << lib.EncryptionStrength() << "\n"
              << "encryption method: " << MethodText(lib.SecurityInfo(kQueryStrength)) << "\n"
              << "user password: " << (lib.SecurityInfo(kQueryUserPassword) == kInfoNoPassword ? "empty" : "set") << "\n"
              << "permissions: " << PermissionsText(lib) << "\n";
  }
  std::cout << "fields: " << lib.FormFieldCount() << "\n";
  return kExitOk;
}

}  // namespace

void AddInfoCommand(CLI::App& app, TCliContext& context) {
  CLI::App* cmd = app.add_subcommand("info", "Print the document's properties, one \"key: value\" line each");
  auto file = std::make_shared<std::string>();
  auto password = std::make_shared<std::string>();
  cmd->add_option("FILE", *file, "PDF file to read")->required();
  AddPasswordOption(cmd, *password);
  cmd->callback([&context, file, password] { context.ExitCode = RunInfo(*file, *password); });
}
