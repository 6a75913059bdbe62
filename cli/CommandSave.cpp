// tessoran save FILE -o OUT [--password PW] [--incremental]: loads FILE and writes it again as
// a complete file, or with --incremental as FILE's bytes followed by an incremental update
// (which, for an unchanged document, holds only the new modification date).
#include <iostream>

#include "CliCommand.h"

namespace {

int RunSave(const std::string& file, const std::string& out, const std::string& password, TSaveMode mode) {
  TTessoran lib;
  if (!OpenDocument(lib, file, password)) return kExitFile;
  if (!ChooseSaveMode(lib, mode)) return WriteFailed(lib, out);
  if (!lib.SaveToFile(out)) return WriteFailed(lib, out);
  return kExitOk;
}

}  // namespace

void AddSaveCommand(CLI::App& app, TCliContext& context) {
  CLI::App* cmd = app.add_subcommand("save", "Load a PDF file and write it again (a full rewrite, or an incremental update)");
  auto file = std::make_shared<std::string>();
  auto out = std::make_shared<std::string>();
  auto password = std::make_shared<std::string>();
  cmd->add_option("FILE", *file, "PDF file to read")->required();
  cmd->add_option("-o,--output", *out, "File to write")->required();
  AddPasswordOption(cmd, *password);
  auto incremental = std::make_shared<bool>(false);
  cmd->add_flag("--incremental", *incremental, "Keep FILE's bytes and append an incremental update");
  cmd->callback([&context, file, out, password, incremental] {
    context.ExitCode = RunSave(*file, *out, *password, *incremental ? TSaveMode::Incremental : TSaveMode::Full);
  });
}
