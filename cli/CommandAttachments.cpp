// tessoran attachments FILE [--extract DIR] [--password PW]: the names of the files embedded in
// the document, one per line; with --extract each is also written into DIR under its file name
// (reduced to a plain name inside DIR, numbered when two would share one).
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>

#include "CliCommand.h"

namespace fs = std::filesystem;

namespace {

// The longest name written: longer ones are cut (file systems take 255 bytes).
constexpr size_t kMaxNameBytes = 200;

// A name that stays inside the folder: the part after the last separator, without control
// characters; names made of dots only, and empty ones, become "attachment-N".
std::string SafeName(const std::string& name, int32_t index) {
  std::string base = name.substr(name.find_last_of("/\\") == std::string::npos ? 0 : name.find_last_of("/\\") + 1);
  std::string clean;
  for (unsigned char c : base)
    if (c >= 0x20 && c != 0x7F) clean += static_cast<char>(c);
  if (clean.size() > kMaxNameBytes) clean.resize(kMaxNameBytes);
  if (clean.find_first_not_of('.') == std::string::npos) clean = "attachment-" + std::to_string(index);
  return clean;
}

int RunAttachments(const std::string& file, const std::string& folder, const std::string& password) {
  TTessoran lib;
  if (!OpenDocument(lib, file, password, true)) return kExitFile;
  const int32_t count = lib.EmbeddedFileCount();
  if (!folder.empty()) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder)) return Fail("cannot create " + folder);
  }
  std::set<std::string> written;
  for (int32_t i = 1; i <= count; ++i) {
    std::string name = lib.EmbeddedFileName(i);
    if (name.empty()) name = lib.EmbeddedFileTitle(i);
    std::cout << name << "\n";
    if (folder.empty()) continue;
    std::string target = SafeName(name, i);
    for (int n = 2; written.count(target); ++n) target = std::to_string(n) + "-" + SafeName(name, i);
    written.insert(target);
    const fs::path path = fs::path(folder) / target;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::string bytes = lib.GetEmbeddedFileContent(i);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) return Fail("cannot write " + path.string());
  }
  return kExitOk;
}

}  // namespace

void AddAttachmentsCommand(CLI::App& app, TCliContext& context) {
  CLI::App* cmd = app.add_subcommand("attachments", "List the files embedded in the document, one name per line");
  auto file = std::make_shared<std::string>();
  auto folder = std::make_shared<std::string>();
  auto password = std::make_shared<std::string>();
  cmd->add_option("FILE", *file, "PDF file to read")->required();
  cmd->add_option("--extract", *folder, "Also write each file into DIR under its file name")->option_text("DIR");
  AddPasswordOption(cmd, *password);
  cmd->callback([&context, file, folder, password] { context.ExitCode = RunAttachments(*file, *folder, *password); });
}
