// tessoran fill FILE -o OUT [--data DATA] [--ignore-unknown] [--password PW]
//               [--viewer-appearances] [--incremental | --full] [TITLE=VALUE ...]: sets the value of the field with each
// title and saves. Values come from DATA (FDF, XFDF or JSON, as "tessoran export" writes them)
// and from TITLE=VALUE arguments, which replace DATA's value of their title. By default the
// library draws the filled fields' appearances itself, so viewers that ignore
// /NeedAppearances show the new values; --viewer-appearances removes them and leaves the
// drawing to the viewer instead.
//
// tessoran fill FILE --batch TABLE.csv -o 'DIR/{column}.pdf' [-j N]: one filled copy per row
// of the table (CommandFillBatch.cpp).
//
// Titles and values are UTF-8 and titles are matched on their whole text. A title given again
// adds an option to a multiple-selection list's selection (which the command sets as a whole);
// a check box or radio group takes one of its states, a choice field one of its options (by
// export value, or by the text a person reads), and a text field any text its appearance can
// show, up to its maximum length. Every assignment is checked before anything changes: a
// mistake, or a title no field has (unless --ignore-unknown), writes nothing. Fields not named
// keep their values and appearances exactly.
//
// --incremental appends the changes to the input's bytes instead of writing the whole file
// again; it is the default for a form that holds a signed signature field (or certification or
// usage rights), since a rewrite would invalidate the signature. --full asks for the rewrite.
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "CliCommand.h"
#include "FillCore.h"
#include "FormData.h"

namespace {

// TITLE=VALUE split at the first "="; false without one.
bool ParseAssignment(const std::string& text, std::string& title, std::string& value) {
  const size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  title = text.substr(0, eq);
  value = text.substr(eq + 1);
  return true;
}

TAssignment* Named(std::vector<TAssignment>& assignments, const std::string& title) {
  for (TAssignment& a : assignments)
    if (a.Title == title) return &a;
  return nullptr;
}

// The data file's values (no value: left alone), then the arguments: a title given there
// replaces the file's value, and repeated adds options.
bool Collect(TTessoran& lib, const std::string& dataPath, const std::vector<std::string>& texts,
             std::vector<TAssignment>& assignments) {
  if (!dataPath.empty()) {
    std::string bytes, reason;
    std::vector<TTessoran::TFormValue> values;
    if (!ReadWholeFile(dataPath, bytes, reason) || !ReadFormData(lib, DataFormatOf(dataPath, bytes), bytes, values, reason)) {
      Fail("cannot read " + dataPath + ": " + reason);
      return false;
    }
    for (TTessoran::TFormValue& v : values) {
      if (v.Values.empty() && !v.List) continue;
      if (TAssignment* a = Named(assignments, v.Title)) a->Values = std::move(v.Values);
      else assignments.push_back(TAssignment{std::move(v.Title), std::move(v.Values), {}});
    }
  }
  std::vector<std::string> fromArguments;
  for (const std::string& text : texts) {
    std::string title, value;
    if (!ParseAssignment(text, title, value)) {
      Fail("not TITLE=VALUE: " + text);
      return false;
    }
    TAssignment* a = Named(assignments, title);
    if (!a) a = &assignments.emplace_back(TAssignment{title, {}, {}});
    bool seen = false;
    for (const std::string& t : fromArguments) seen = seen || t == title;
    if (!seen) {
      a->Values.clear();
      fromArguments.push_back(title);
    }
    a->Values.push_back(value);
  }
  return true;
}

int RunFill(const std::string& file, const std::string& out, const std::string& password, bool viewerAppearances,
            TSaveMode mode, const std::string& dataPath, bool ignoreUnknown, const std::vector<std::string>& texts) {
  if (dataPath.empty() && texts.empty()) {
    std::cerr << "tessoran: give TITLE=VALUE arguments, --data or --batch\n";
    return kExitUsage;
  }
  TTessoran lib;
  if (!OpenDocument(lib, file, password, true)) return kExitFile;
  std::vector<TAssignment> assignments;
  if (!Collect(lib, dataPath, texts, assignments)) return kExitFile;
  // Every assignment is checked before anything changes, so a mistake writes nothing.
  std::vector<std::string> ignored;
  std::string problem = MatchTitles(lib, IndexTitles(lib), assignments, ignoreUnknown, ignored);
  if (problem.empty()) problem = CheckValues(lib, assignments);
  if (problem.empty()) problem = ApplyAssignments(lib, assignments, viewerAppearances);
  if (!problem.empty()) return Fail(problem);
  for (const std::string& title : ignored) std::cerr << "tessoran: ignored " << Quoted(title) << ": no field has that title\n";
  if (!ChooseSaveMode(lib, mode)) return WriteFailed(lib, out);
  if (!lib.SaveToFile(out)) return WriteFailed(lib, out);
  return kExitOk;
}

}  // namespace

void AddFillCommand(CLI::App& app, TCliContext& context) {
  CLI::App* cmd = app.add_subcommand("fill", "Set field values by title and save, with appearances drawn");
  auto file = std::make_shared<std::string>();
  auto out = std::make_shared<std::string>();
  auto password = std::make_shared<std::string>();
  auto viewer = std::make_shared<bool>(false);
  auto mode = std::make_shared<TSaveMode>(TSaveMode::Signed);
  auto data = std::make_shared<std::string>();
  auto ignoreUnknown = std::make_shared<bool>(false);
  auto batch = std::make_shared<std::string>();
  auto jobs = std::make_shared<int>(0);
  auto assignments = std::make_shared<std::vector<std::string>>();
  cmd->add_option("FILE", *file, "PDF file to read")->required();
  cmd->add_option("-o,--output", *out, "File to write; with --batch a pattern such as 'DIR/{column}.pdf'")->required();
  AddPasswordOption(cmd, *password);
  cmd->add_flag("--viewer-appearances", *viewer,
                "Remove the filled fields' appearances and ask viewers to draw them (/NeedAppearances true)");
  AddSaveModeOptions(cmd, *mode);
  cmd->add_option("--data", *data, "Values from an FDF, XFDF or JSON file (by extension or content)");
  cmd->add_flag("--ignore-unknown", *ignoreUnknown, "Skip titles no field has instead of refusing to fill");
  cmd->add_option("--batch", *batch, "One filled copy per row of a CSV table whose header row holds field titles");
  cmd->add_option("-j,--jobs", *jobs, "Copies filled at once with --batch (default: one per core)")->check(CLI::NonNegativeNumber);
  cmd->add_option("ASSIGNMENTS", *assignments,
                  "TITLE=VALUE: the field with the full title TITLE gets VALUE; repeat TITLE to select several "
                  "options of a multiple-selection list");
  cmd->callback([&context, file, out, password, viewer, mode, data, ignoreUnknown, batch, jobs, assignments] {
    if (!batch->empty()) {
      if (!data->empty() || !assignments->empty()) {
        std::cerr << "tessoran: --batch takes its values from the table only\n";
        context.ExitCode = kExitUsage;
        return;
      }
      context.ExitCode = RunFillBatch(TBatchOptions{*file, *out, *password, *batch, *jobs, *viewer, *ignoreUnknown});
      return;
    }
    context.ExitCode = RunFill(*file, *out, *password, *viewer, *mode, *data, *ignoreUnknown, *assignments);
  });
}
