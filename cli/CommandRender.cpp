// tessoran render FILE [-r DPI] [--pages LIST] -o PATTERN [--password PW]: the pages as PNG
// files, one a page, named by PATTERN ("%d" the page number, "%03d" with zeros to 3 places).
// tessoran text FILE [--pages LIST] [--password PW]: the pages' text in reading order on
// standard output, each page ended by a form feed.
#include <iostream>

#include "CliCommand.h"

namespace {

constexpr double kDefaultDpi = 150;

// Reports the failure itself through Fail, so callers only return the exit code. Both commands
// check this before opening any file.
bool RenderingBuiltIn() {
  if (TTessoran::RenderingAvailable()) return true;
  Fail("rendering is not built in");
  return false;
}

int RunRender(const std::string& file, double dpi, const std::string& pages, const std::string& pattern,
              const std::string& password) {
  if (!RenderingBuiltIn()) return kExitFile;
  // Written as a negated range test so that a NaN resolution is refused too, since every
  // comparison with NaN is false.
  if (!(dpi >= 1 && dpi <= 2400)) {
    std::cerr << "tessoran: the resolution must lie between 1 and 2400\n";
    return kExitUsage;
  }
  TTessoran lib;
  if (!OpenDocument(lib, file, password, true)) return kExitFile;
  // A list naming no page of this document, such as 50-60 on a 10-page file, is a usage error here
  // rather than a render that writes nothing.
  if (!pages.empty() && TTessoran::PageListNumbers(pages, lib.PageCount()).empty()) {
    std::cerr << "tessoran: " << pages << " lists no page of " << file << "\n";
    return kExitUsage;
  }
  // When rendering fails with an empty FailureText, the pattern is taken as the cause and the exit
  // is a usage error. Otherwise the library's reason is reported.
  if (lib.RenderDocumentToFile(dpi, pages, pattern) > 0) return kExitOk;
  const std::string reason = lib.FailureText();
  if (reason.empty()) {
    std::cerr << "tessoran: " << pattern
              << " is no file-name pattern (\"%d\" is the page number, \"%%\" a percent sign)\n";
    return kExitUsage;
  }
  return Fail("cannot render " + file + ": " + reason);
}

int RunText(const std::string& file, const std::string& pages, const std::string& password) {
  if (!RenderingBuiltIn()) return kExitFile;
  TTessoran lib;
  if (!OpenDocument(lib, file, password, true)) return kExitFile;
  const int32_t count = lib.PageCount();
  std::vector<int32_t> numbers;
  // Without --pages, every page from 1 to count is read.
  if (pages.empty()) {
    for (int32_t n = 1; n <= count; ++n) numbers.push_back(n);
  } else {
    numbers = TTessoran::PageListNumbers(pages, count);
    if (numbers.empty()) {
      std::cerr << "tessoran: " << pages << " lists no page of " << file << "\n";
      return kExitUsage;
    }
  }
  for (const int32_t n : numbers) {
    lib.SelectPage(n);
    // An empty result is ambiguous, because a page without text also gives "". Only a non-empty
    // FailureText marks a real failure.
    const std::string text = lib.GetPageText(TTessoran::kTextReading);
    if (text.empty() && !lib.FailureText().empty())
      return Fail("cannot read the text of " + file + ": " + lib.FailureText());
    // Each page is followed by a form feed, the last one included, so the form feeds count the
    // pages read even when pages are blank.
    std::cout << text << '\f';
  }
  // Flushing first makes a buffered write failure show in the stream state checked next.
  std::cout.flush();
  return std::cout ? kExitOk : Fail("cannot write the text");
}

}  // namespace

void AddRenderCommand(CLI::App& app, TCliContext& context) {
  CLI::App* cmd = app.add_subcommand("render", "Draw the pages of a PDF file into PNG files, one a page");
  auto file = std::make_shared<std::string>();
  // The default is stored before parsing, and CLI11 leaves it unchanged unless -r is given.
  auto dpi = std::make_shared<double>(kDefaultDpi);
  auto pages = std::make_shared<std::string>();
  auto pattern = std::make_shared<std::string>();
  auto password = std::make_shared<std::string>();
  cmd->add_option("FILE", *file, "PDF file to draw")->required();
  cmd->add_option("-r,--resolution", *dpi, "Dots per inch (1 to 2400; 150 unless given)");
  cmd->add_option("--pages", *pages, "Pages to draw, for example 1-3,7,9- (every page unless given)");
  cmd->add_option("-o,--output", *pattern,
                  "File names: %d is the page number, %03d the number with zeros to 3 places; without a "
                  "number the page number comes before the extension")
      ->required();
  AddPasswordOption(cmd, *password);
  cmd->callback([&context, file, dpi, pages, pattern, password] {
    context.ExitCode = RunRender(*file, *dpi, *pages, *pattern, *password);
  });
}

void AddTextCommand(CLI::App& app, TCliContext& context) {
  CLI::App* cmd = app.add_subcommand("text", "Print the text of the pages of a PDF file in reading order");
  auto file = std::make_shared<std::string>();
  auto pages = std::make_shared<std::string>();
  auto password = std::make_shared<std::string>();
  cmd->add_option("FILE", *file, "PDF file to read")->required();
  cmd->add_option("--pages", *pages, "Pages to read, for example 1-3,7,9- (every page unless given)");
  AddPasswordOption(cmd, *password);
  cmd->callback([&context, file, pages, password] { context.ExitCode = RunText(*file, *pages, *password); });
}
