// tessoran info FILE: one "key: value" line per property of the document.
#include <iostream>

#include "CliCommand.h"

namespace {

const char* EncryptionText(int32_t state) {
  switch (state) {
    case 0: return "none";
    case 1: return "handled";
    default: return "unhandled";
  }
}

int RunInfo(const std::string& file) {
  TTessoran lib;
  if (!OpenDocument(lib, file)) return kExitFile;
  std::cout << "version: " << lib.GetInformation(0) << "\n"
            << "pages: " << lib.PageCount() << "\n"
            << "linearized: " << (lib.Linearized() ? "yes" : "no") << "\n"
            << "encryption: " << EncryptionText(lib.Encrypted()) << "\n";
  return kExitOk;
}

}  // namespace

void AddInfoCommand(CLI::App& app, TCliContext& context) {
  CLI::App* cmd = app.add_subcommand("info", "Print the document's properties, one \"key: value\" line each");
  auto file = std::make_shared<std::string>();
  cmd->add_option("FILE", *file, "PDF file to read")->required();
  cmd->callback([&context, file] { context.ExitCode = RunInfo(*file); });
}
