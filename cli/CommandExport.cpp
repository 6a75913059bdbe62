// tessoran export FILE [--format fdf|xfdf|json] -o OUT [--password PW]: writes the value of
// every field a person fills, by full title, in a form data file that "tessoran fill --data"
// reads back. The format comes from --format or from OUT's extension; "-o -" writes to
// standard output (JSON unless --format says otherwise). A file is written whole or not at all.
#include <iostream>
#include <string>
#include <vector>

#include "CliCommand.h"
#include "FormData.h"

namespace {

int RunExport(const std::string& file, const std::string& formatName, const std::string& out, const std::string& password) {
  // Standard output has no extension to go by: JSON unless told otherwise.
  TDataFormat format = !formatName.empty() ? DataFormatNamed(formatName) : out == "-" ? TDataFormat::JSON : DataFormatOf(out, "");
  if (format == TDataFormat::Unknown) {
    std::cerr << "tessoran: name the format with --format fdf, xfdf or json\n";
    return kExitUsage;
  }
  TTessoran lib;
  if (!OpenDocument(lib, file, password, true)) return kExitFile;
  std::string bytes, reason;
  if (!WriteFormData(lib, format, lib.GetFormValues(), bytes, reason)) return Fail("cannot export " + file + ": " + reason);
  if (out == "-") {
    std::cout << bytes << std::flush;
    return std::cout ? kExitOk : Fail("cannot write the output");
  }
  if (!WriteFileAtomically(out, bytes, reason)) return Fail("cannot write " + out + ": " + reason);
  return kExitOk;
}

}  // namespace

void AddExportCommand(CLI::App& app, TCliContext& context) {
  CLI::App* cmd = app.add_subcommand("export", "Write every field's value to an FDF, XFDF or JSON file");
  auto file = std::make_shared<std::string>();
  auto out = std::make_shared<std::string>();
  auto format = std::make_shared<std::string>();
  auto password = std::make_shared<std::string>();
  cmd->add_option("FILE", *file, "PDF file to read")->required();
  cmd->add_option("-o,--output", *out, "File to write, - for standard output")->required();
  cmd->add_option("--format", *format, "fdf, xfdf or json (default: from the output file's extension)")
      ->check(CLI::IsMember({"fdf", "xfdf", "json"}, CLI::ignore_case));
  AddPasswordOption(cmd, *password);
  cmd->callback([&context, file, out, format, password] { context.ExitCode = RunExport(*file, *format, *out, *password); });
}
