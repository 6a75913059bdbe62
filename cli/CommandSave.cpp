// tessoran save FILE -o OUT [--password PW]: loads FILE and writes it again as a complete file.
#include <iostream>

#include "CliCommand.h"

namespace {

int RunSave(const std::string& file, const std::string& out, const std::string& password) {
  TTessoran lib;
  if (!OpenDocument(lib, file, password)) return kExitFile;
  if (!lib.SaveToFile(out)) return WriteFailed(lib, out);
  return kExitOk;
}

}  // namespace

void AddSaveCommand(CLI::App& app, TCliContext& context) {
  CLI::App* cmd = app.add_subcommand("save", "Load a PDF file and write it again (a full rewrite)");
  auto file = std::make_shared<std::string>();
  auto out = std::make_shared<std::string>();
  auto password = std::make_shared<std::string>();
  cmd->add_option("FILE", *file, "PDF file to read")->required();
  cmd->add_option("-o,--output", *out, "File to write")->required();
  AddPasswordOption(cmd, *password);
  cmd->callback([&context, file, out, password] { context.ExitCode = RunSave(*file, *out, *password); });
}
