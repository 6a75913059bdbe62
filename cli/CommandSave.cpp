// tessoran save FILE -o OUT: loads FILE and writes it again as a complete file.
#include <iostream>

#include "CliCommand.h"

namespace {

int RunSave(const std::string& file, const std::string& out) {
  TTessoran lib;
  if (!OpenDocument(lib, file)) return kExitFile;
  if (!lib.SaveToFile(out)) return Fail("cannot write " + out);
  return kExitOk;
}

}  // namespace

void AddSaveCommand(CLI::App& app, TCliContext& context) {
  CLI::App* cmd = app.add_subcommand("save", "Load a PDF file and write it again (a full rewrite)");
  auto file = std::make_shared<std::string>();
  auto out = std::make_shared<std::string>();
  cmd->add_option("FILE", *file, "PDF file to read")->required();
  cmd->add_option("-o,--output", *out, "File to write")->required();
  cmd->callback([&context, file, out] { context.ExitCode = RunSave(*file, *out); });
}
