// tessoran merge FILE... -o OUT [--password PW]: the pages of the files in order, with both
// forms' fields (clashing top-level names get "_2", "_3", ...), written to OUT.
// tessoran pages FILE PAGELIST -o OUT [--password PW]: the listed pages of FILE ("1-3,7,9-12";
// "9-" runs to the last page) written to OUT.
// Both draw a progress bar on standard error when it is a terminal.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "CliCommand.h"

namespace {

constexpr int kBarWidth = 40;
constexpr int kPercent = 100;

// A one-line bar redrawn in place; ended by a line break when it was drawn.
class TProgressBar {
 public:
  explicit TProgressBar(TTessoran& lib) : Shown_(::isatty(STDERR_FILENO) == 1) {
    if (!Shown_) return;
    lib.SetProgressCallback([this](int32_t percent) { Draw(percent); });
  }
  ~TProgressBar() {
    if (Drawn_) std::cerr << '\n' << std::flush;
  }
  TProgressBar(const TProgressBar&) = delete;
  TProgressBar& operator=(const TProgressBar&) = delete;

 private:
  void Draw(int32_t percent) {
    percent = std::clamp<int32_t>(percent, 0, kPercent);
    const int filled = percent * kBarWidth / kPercent;
    std::cerr << "\r[" << std::string(static_cast<size_t>(filled), '#')
              << std::string(static_cast<size_t>(kBarWidth - filled), ' ') << "] " << percent << "%" << std::flush;
    Drawn_ = true;
  }
  bool Shown_;
  bool Drawn_ = false;
};

// The reason of a failed file operation, with the password given a second chance as the
// Windows-1252 bytes the library takes.
template <class F>
int RunWithPassword(TTessoran& lib, const std::string& what, const std::string& password, F&& run) {
  bool done = run(password);
  const std::string latin = TTessoran::Utf8ToWin1252(password);
  if (!done && lib.LastErrorCode() == TTessoran::kErrorInputPassword && latin != password) done = run(latin);
  if (done) return kExitOk;
  if (lib.LastErrorCode() == TTessoran::kErrorInputPassword)
    return Fail("cannot " + what + ": " + PasswordProblem(password) + " (" + lib.FailureText() + ")");
  if (lib.LastErrorCode() == TTessoran::kErrorNone) {
    std::cerr << "tessoran: cannot " << what << ": " << lib.FailureText() << "\n";
    return kExitUsage;
  }
  return Fail("cannot " + what + ": " + lib.FailureText());
}

int RunMerge(const std::vector<std::string>& files, const std::string& out, const std::string& password) {
  TTessoran lib;
  TProgressBar bar(lib);
  const std::string list = "merge";
  for (const std::string& f : files) lib.AddToFileList(list, f);
  return RunWithPassword(lib, "merge into " + out, password,
                         [&](const std::string& pw) { return lib.MergeFileList(list, out, pw) == 1; });
}

int RunPages(const std::string& file, const std::string& pageList, const std::string& out,
             const std::string& password) {
  TTessoran lib;
  TProgressBar bar(lib);
  return RunWithPassword(lib, "extract pages of " + file, password, [&](const std::string& pw) {
    std::string list = pageList;
    if (const int32_t h = lib.DAOpenFile(file, pw)) {
      list = TTessoran::ClosePageList(pageList, lib.DAGetPageCount(h));
      lib.DACloseFile(h);
    }
    return lib.ExtractFilePages(file, pw, out, list) == 1;
  });
}

}  // namespace

void AddMergeCommand(CLI::App& app, TCliContext& context) {
  CLI::App* cmd = app.add_subcommand("merge", "Write the pages of several PDF files, in order, into one");
  auto files = std::make_shared<std::vector<std::string>>();
  auto out = std::make_shared<std::string>();
  auto password = std::make_shared<std::string>();
  cmd->add_option("FILE", *files, "PDF files to read, in order")->required();
  cmd->add_option("-o,--output", *out, "File to write")->required();
  cmd->add_option("--password", *password, "Password of the encrypted FILEs (user or owner password)");
  cmd->callback([&context, files, out, password] { context.ExitCode = RunMerge(*files, *out, *password); });
}

void AddPagesCommand(CLI::App& app, TCliContext& context) {
  CLI::App* cmd = app.add_subcommand("pages", "Write some pages of a PDF file, in the order listed, to a new file");
  auto file = std::make_shared<std::string>();
  auto pageList = std::make_shared<std::string>();
  auto out = std::make_shared<std::string>();
  auto password = std::make_shared<std::string>();
  cmd->add_option("FILE", *file, "PDF file to read")->required();
  cmd->add_option("PAGELIST", *pageList, "Pages to write, for example 1-3,7,9-12 (9- runs to the last page)")
      ->required();
  cmd->add_option("-o,--output", *out, "File to write")->required();
  AddPasswordOption(cmd, *password);
  cmd->callback(
      [&context, file, pageList, out, password] { context.ExitCode = RunPages(*file, *pageList, *out, *password); });
}
