// tessoran fill FILE -o OUT [--password PW] [--viewer-appearances] TITLE=VALUE ...: sets the
// value of every field with each title and saves. By default the library draws the filled
// fields' appearances itself, so viewers that ignore /NeedAppearances show the new values;
// --viewer-appearances removes them and leaves the drawing to the viewer instead.
#include <string>
#include <utility>
#include <vector>

#include "CliCommand.h"

namespace {

// Field type codes whose appearance the field-changed step leaves to a later draw.
constexpr int32_t kTypeText = 1;
constexpr int32_t kTypeChoice = 5;

struct TAssignment {
  std::string Title;  // Windows-1252, as the library takes it
  std::string Value;
};

// TITLE=VALUE split at the first "="; false without one.
bool ParseAssignment(const std::string& text, TAssignment& out) {
  const size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  out.Title = TTessoran::Utf8ToWin1252(text.substr(0, eq));
  out.Value = TTessoran::Utf8ToWin1252(text.substr(eq + 1));
  return true;
}

// Draws the appearance of every text and choice field with the title.
void DrawAppearances(TTessoran& lib, const std::string& title) {
  const int32_t count = lib.FormFieldCount();
  for (int32_t i = 1; i <= count; ++i) {
    const int32_t type = lib.GetFormFieldType(i);
    if ((type == kTypeText || type == kTypeChoice) && lib.GetFormFieldTitle(i) == title) lib.UpdateAppearanceStream(i);
  }
}

int RunFill(const std::string& file, const std::string& out, const std::string& password, bool viewerAppearances,
            const std::vector<std::string>& assignments) {
  std::vector<TAssignment> values;
  for (const std::string& text : assignments) {
    TAssignment a;
    if (!ParseAssignment(text, a)) return Fail("not TITLE=VALUE: " + text);
    values.push_back(std::move(a));
  }
  TTessoran lib;
  if (!OpenDocument(lib, file, password, true)) return kExitFile;
  // Every title is checked before anything changes, so a mistyped one writes nothing.
  for (const TAssignment& a : values)
    if (lib.FindFormFieldByTitle(a.Title) == 0) return Fail("no field titled " + TTessoran::Win1252ToUtf8(a.Title));
  auto refused = [&lib](const std::string& what) {
    const std::string reason = lib.LastErrorCode() == TTessoran::kErrorEncryptedUnchangeable ? lib.ChangeRefusalText() : "";
    return Fail(what + (reason.empty() ? "" : ": " + reason));
  };
  if (!viewerAppearances && !lib.SetNeedAppearances(0)) return refused("cannot change " + file);
  for (const TAssignment& a : values) {
    if (!lib.SetFormFieldValueByTitle(a.Title, a.Value))
      return refused("cannot set " + TTessoran::Win1252ToUtf8(a.Title));
    if (!viewerAppearances) DrawAppearances(lib, a.Title);
  }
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
  auto assignments = std::make_shared<std::vector<std::string>>();
  cmd->add_option("FILE", *file, "PDF file to read")->required();
  cmd->add_option("-o,--output", *out, "File to write")->required();
  AddPasswordOption(cmd, *password);
  cmd->add_flag("--viewer-appearances", *viewer,
                "Remove the filled fields' appearances and ask viewers to draw them (/NeedAppearances true)");
  cmd->add_option("ASSIGNMENTS", *assignments, "TITLE=VALUE: every field with the full title TITLE gets VALUE")
      ->required();
  cmd->callback([&context, file, out, password, viewer, assignments] {
    context.ExitCode = RunFill(*file, *out, *password, *viewer, *assignments);
  });
}
