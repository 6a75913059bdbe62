// tessoran fill FILE -o OUT [--password PW] [--viewer-appearances] TITLE=VALUE ...: sets the
// value of the field with each title and saves. By default the library draws the filled
// fields' appearances itself, so viewers that ignore /NeedAppearances show the new values;
// --viewer-appearances removes them and leaves the drawing to the viewer instead.
//
// Titles and values are UTF-8 and titles are matched on their whole text. A title given again
// adds an option to a multiple-selection list's selection (which the command sets as a whole);
// a check box or radio group takes one of its states, a choice field one of its options (by
// export value, or by the text a person reads), and a text field any text its appearance can
// show, up to its maximum length. Every assignment is checked before anything changes: a mistake
// writes nothing.
// Fields not named keep their values and appearances exactly.
//
// --incremental appends the changes to the input's bytes instead of writing the whole file
// again; it is the default for a form that holds a signed signature field (or certification or
// usage rights), since a rewrite would invalidate the signature. --full asks for the rewrite.
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "CliCommand.h"

namespace {

// Field type codes.
constexpr int32_t kTypeText = 1;
constexpr int32_t kTypeCheckBox = 3;
constexpr int32_t kTypeRadio = 4;
constexpr int32_t kTypeChoice = 5;
// Field flags (/Ff): an editable combo box takes typed text, a multiple-selection list several
// options.
constexpr int32_t kFlagComboEdit = 1 << 18;
constexpr int32_t kFlagMultiSelect = 1 << 21;

struct TAssignment {
  std::string Title;
  std::vector<std::string> Values;  // several only for a multiple-selection list
  std::vector<int32_t> Indexes;     // the fields with that title
};

// TITLE=VALUE split at the first "="; false without one.
bool ParseAssignment(const std::string& text, std::string& title, std::string& value) {
  const size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  title = text.substr(0, eq);
  value = text.substr(eq + 1);
  return true;
}

// The assignments grouped by title, in the order of their first mention.
std::vector<TAssignment> Group(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::vector<TAssignment> grouped;
  for (const auto& [title, value] : pairs) {
    TAssignment* a = nullptr;
    for (TAssignment& g : grouped)
      if (g.Title == title) a = &g;
    if (!a) a = &grouped.emplace_back(TAssignment{title, {}, {}});
    a->Values.push_back(value);
  }
  return grouped;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string SubNames(TTessoran& lib, int32_t index) {
  std::string names;
  for (int32_t s = 1; s <= lib.GetFormFieldSubCount(index); ++s) {
    const std::string name = lib.GetFormFieldSubName(index, s);
    const std::string shown = lib.GetFormFieldSubDisplayName(index, s);
    names += (names.empty() ? "" : ", ") + Quoted(name) + (shown != name ? " (" + shown + ")" : "");
  }
  return names.empty() ? "none" : names;
}

// Several fields with one title are filled together only when they are one field's widgets:
// of one type, with one value and the same states or options.
bool OneField(TTessoran& lib, const std::vector<int32_t>& indexes) {
  const int32_t first = indexes.front();
  for (int32_t i : indexes)
    if (lib.GetFormFieldType(i) != lib.GetFormFieldType(first) || lib.GetFormFieldValue(i) != lib.GetFormFieldValue(first) ||
        SubNames(lib, i) != SubNames(lib, first))
      return false;
  return true;
}

// The number of characters of UTF-8 text.
size_t CharacterCount(const std::string& text) {
  size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

// "U+1F600" for each character of text.
std::string CodePoints(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    uint32_t cp = len == 1 ? c : c & (0xFF >> (len + 1));
    for (size_t k = 1; k < len && i + k < text.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    char buf[16];
    std::snprintf(buf, sizeof(buf), "U+%04X", cp);
    out += (out.empty() ? "" : " ") + std::string(buf);
    i += len;
  }
  return out;
}

// Why the assignment cannot be made, or "" when it can.
std::string Problem(TTessoran& lib, const TAssignment& a) {
  const int32_t index = a.Indexes.front();
  const int32_t type = lib.GetFormFieldType(index);
  const int32_t flags = lib.GetFormFieldFlags(index);
  const bool multiple = type == kTypeChoice && (flags & kFlagMultiSelect) != 0;
  if (a.Values.size() > 1 && !multiple) return Quoted(a.Title) + " is given more than once but takes one value";
  for (const std::string& value : a.Values) {
    if (type == kTypeCheckBox || type == kTypeRadio) {
      bool known = value == "Off";
      for (int32_t s = 1; s <= lib.GetFormFieldSubCount(index); ++s) known = known || lib.GetFormFieldSubName(index, s) == value;
      if (!known) return Quoted(value) + " is no state of " + Quoted(a.Title) + " (states: " + SubNames(lib, index) + ")";
    }
    // The library stores what it is given; a person filling a form is held to its limit.
    const int32_t maxLen = type == kTypeText ? lib.GetFormFieldMaxLen(index) : 0;
    if (maxLen > 0 && CharacterCount(value) > static_cast<size_t>(maxLen))
      return Quoted(a.Title) + " takes at most " + std::to_string(maxLen) + " characters (/MaxLen), the value has " +
             std::to_string(CharacterCount(value));
    const std::string unshown = lib.FormFieldUnshownText(index, value);
    if (!unshown.empty())
      return "cannot show " + Quoted(unshown) + " (" + CodePoints(unshown) + ") in " + Quoted(a.Title) +
             ": no installed font has it";
  }
  return {};
}

// Sets the assignment in every field of its title; false when the library refuses.
bool Apply(TTessoran& lib, const TAssignment& a) {
  for (int32_t index : a.Indexes) {
    const bool typed = (lib.GetFormFieldFlags(index) & kFlagComboEdit) != 0;
    const bool selection = lib.GetFormFieldType(index) == kTypeChoice && !typed;
    if (!(selection ? lib.SetFormFieldSelection(index, a.Values) : lib.SetFormFieldValue(index, a.Values.front()))) return false;
  }
  return true;
}

int RunFill(const std::string& file, const std::string& out, const std::string& password, bool viewerAppearances,
            TSaveMode mode, const std::vector<std::string>& texts) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const std::string& text : texts) {
    std::string title, value;
    if (!ParseAssignment(text, title, value)) return Fail("not TITLE=VALUE: " + text);
    pairs.emplace_back(std::move(title), std::move(value));
  }
  std::vector<TAssignment> assignments = Group(pairs);
  TTessoran lib;
  if (!OpenDocument(lib, file, password, true)) return kExitFile;
  // Every assignment is checked before anything changes, so a mistake writes nothing.
  // Every title read once: asking each field for each assignment is quadratic on big forms.
  const int32_t count = lib.FormFieldCount();
  std::unordered_map<std::string, std::vector<int32_t>> byTitle;
  for (int32_t i = 1; i <= count; ++i) byTitle[lib.GetFormFieldTitle(i)].push_back(i);
  for (TAssignment& a : assignments) {
    if (const auto it = byTitle.find(a.Title); it != byTitle.end()) a.Indexes = it->second;
    if (a.Indexes.empty()) return Fail("no field titled " + Quoted(a.Title));
    if (!OneField(lib, a.Indexes)) {
      std::string indexes;
      for (int32_t i : a.Indexes) indexes += (indexes.empty() ? "" : ", ") + std::to_string(i);
      return Fail("the title " + Quoted(a.Title) + " names " + std::to_string(a.Indexes.size()) +
                  " different fields (" + indexes + " in \"tessoran fields\"); none is filled");
    }
    const std::string problem = Problem(lib, a);
    if (!problem.empty()) return Fail(problem);
  }
  auto refused = [&lib](const std::string& what) {
    const std::string reason = lib.LastErrorCode() == TTessoran::kErrorEncryptedUnchangeable ? lib.ChangeRefusalText() : "";
    return Fail(what + (reason.empty() ? "" : ": " + reason));
  };
  if (!viewerAppearances && !lib.SetNeedAppearances(0)) return refused("cannot change " + file);
  for (const TAssignment& a : assignments) {
    if (!Apply(lib, a)) {
      const int32_t index = a.Indexes.front();
      if (lib.GetFormFieldType(index) == kTypeChoice)
        return refused("cannot set " + Quoted(a.Title) + ": not one of its options (" + SubNames(lib, index) + ")");
      return refused("cannot set " + Quoted(a.Title));
    }
    // Drawn again in case the field-changed step left the drawing to the viewer, so that a
    // field that cannot be drawn is reported.
    if (!viewerAppearances)
      for (int32_t index : a.Indexes) {
        const int32_t type = lib.GetFormFieldType(index);
        if ((type == kTypeText || type == kTypeChoice) && !lib.UpdateAppearanceStream(index))
          return refused("cannot draw " + Quoted(a.Title));
      }
  }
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
  auto assignments = std::make_shared<std::vector<std::string>>();
  cmd->add_option("FILE", *file, "PDF file to read")->required();
  cmd->add_option("-o,--output", *out, "File to write")->required();
  AddPasswordOption(cmd, *password);
  cmd->add_flag("--viewer-appearances", *viewer,
                "Remove the filled fields' appearances and ask viewers to draw them (/NeedAppearances true)");
  AddSaveModeOptions(cmd, *mode);
  cmd->add_option("ASSIGNMENTS", *assignments,
                  "TITLE=VALUE: the field with the full title TITLE gets VALUE; repeat TITLE to select several "
                  "options of a multiple-selection list")
      ->required();
  cmd->callback([&context, file, out, password, viewer, mode, assignments] {
    context.ExitCode = RunFill(*file, *out, *password, *viewer, *mode, *assignments);
  });
}
