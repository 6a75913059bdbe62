// tessoran, the command-line tool over the Tessoran library object.
//
// Exit status: 0 success, 1 a file cannot be opened, read or written (one line on stderr),
// 2 wrong usage.
#include <iostream>
#include <string>

#include "CliCommand.h"

int main(int argc, char** argv) {
  CLI::App app{"Reads, inspects and writes PDF documents with the Tessoran library.", "tessoran"};
  app.require_subcommand(1, 1);
  app.set_version_flag("--version", std::string("tessoran ") + TESSORAN_VERSION, "Print the tool's version and exit");
  app.footer("Exit status: 0 success, 1 a file cannot be opened, read or written (one line on stderr),\n"
             "2 wrong usage. The manual page (man tessoran) tells more.");
  TCliContext context;
  AddInfoCommand(app, context);
  AddSaveCommand(app, context);
  AddEncryptCommand(app, context);
  AddDecryptCommand(app, context);
  AddFieldsCommand(app, context);
  AddFlattenCommand(app, context);
  AddFillCommand(app, context);
  AddOutlinesCommand(app, context);
  AddLabelsCommand(app, context);
  AddExportCommand(app, context);
  AddMergeCommand(app, context);
  AddPagesCommand(app, context);
  AddAttachmentsCommand(app, context);
  AddRenderCommand(app, context);
  AddTextCommand(app, context);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int shown = app.exit(e);
    return shown == 0 ? kExitOk : kExitUsage;
  }
  return context.ExitCode;
}
