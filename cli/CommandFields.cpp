// tessoran fields FILE [--json] [--password PW]: every entry of the document's field list with the properties
// the form filler shows, read in the form filler's order (the page before the tab order, which
// needs it), then a choice field's options (export value and display text) and selection.
// Text is UTF-8. The JSON form is an array with one object per line.
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CliCommand.h"

namespace {

// The form filler's names of the field type codes 0..6.
constexpr const char* kTypeNames[] = {"Unknown", "Text", "Push button", "Check box", "Radio button", "Choice", "Signature"};

struct TFieldRecord {
  int32_t Index = 0;
  std::string Title;
  int32_t Page = 0;
  int32_t SubCount = 0;
  int32_t Alignment = 0;
  std::string Description;
  int32_t MaxLength = 0;
  bool Printable = false;
  std::string Font;
  double Size = 0;
  int32_t Type = 0;
  int32_t TabOrder = 0;
  double Color[3] = {0, 0, 0};
  bool Visible = false;
  std::string Value;
  std::vector<std::string> SubNames;
  int32_t Flags = 0;
  // Choice fields: each option's export value and display text, and the selected options.
  std::vector<std::pair<std::string, std::string>> Options;
  std::vector<std::string> Selected;
  std::vector<std::string> UnappliedScripts;  // triggers of scripts the library does not apply
  std::string KeystrokeScript;                // the script that checks typed values
  std::string CalculateScript;                // the script that computes the value
};

constexpr int32_t kTypeChoice = 5;

const char* TypeName(int32_t type) { return type >= 0 && type <= 6 ? kTypeNames[type] : kTypeNames[0]; }

TFieldRecord ReadField(TTessoran& lib, int32_t i) {
  TFieldRecord r;
  r.Index = i;
  r.Title = lib.GetFormFieldTitle(i);
  r.Page = lib.GetFormFieldPage(i);
  r.SubCount = lib.GetFormFieldSubCount(i);
  r.Alignment = lib.GetFormFieldAlignment(i);
  r.Description = lib.GetFormFieldDescription(i);
  r.MaxLength = lib.GetFormFieldMaxLen(i);
  r.Printable = lib.GetFormFieldPrintable(i) != 0;
  r.Font = lib.GetFormFieldFontName(i);
  r.Size = lib.GetFormFieldTextSize(i);
  r.Type = lib.GetFormFieldType(i);
  r.TabOrder = lib.GetFormFieldTabOrder(i);
  for (int c = 3; c >= 1; --c) r.Color[c - 1] = lib.GetFormFieldColor(i, c);
  r.Visible = lib.GetFormFieldVisible(i) != 0;
  r.Value = lib.GetFormFieldValue(i);
  for (int32_t s = 1; s <= r.SubCount; ++s) r.SubNames.push_back(lib.GetFormFieldSubName(i, s));
  r.Flags = lib.GetFormFieldFlags(i);
  r.UnappliedScripts = lib.GetFormFieldUnappliedScripts(i);
  r.KeystrokeScript = lib.GetFormFieldJavaScript(i, "K");
  r.CalculateScript = lib.GetFormFieldJavaScript(i, "C");
  if (r.Type == kTypeChoice) {
    for (int32_t s = 1; s <= r.SubCount; ++s) r.Options.emplace_back(r.SubNames[s - 1], lib.GetFormFieldSubDisplayName(i, s));
    r.Selected = lib.GetFormFieldSelection(i);
  }
  return r;
}

// One line per property: line breaks and other controls in a text are written as escapes.
std::string Escaped(const std::string& text) {
  static const char* const kHex = "0123456789abcdef";
  std::string out;
  for (unsigned char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

std::string Number(double v) {
  std::string text = nlohmann::json(v).dump();
  // Whole numbers as integers: 12 rather than 12.0.
  if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
  return text;
}

void PrintText(const TFieldRecord& r) {
  std::cout << "field " << r.Index << "\n"
            << "  title: " << Escaped(r.Title) << "\n"
            << "  type: " << r.Type << " " << TypeName(r.Type) << "\n"
            << "  value: " << Escaped(r.Value) << "\n"
            << "  page: " << r.Page << "\n"
            << "  sub count: " << r.SubCount << "\n";
  for (size_t s = 0; s < r.SubNames.size(); ++s) std::cout << "  sub name " << s + 1 << ": " << Escaped(r.SubNames[s]) << "\n";
  for (size_t s = 0; s < r.Options.size(); ++s)
    if (r.Options[s].second != r.Options[s].first)
      std::cout << "  option " << s + 1 << " shown as: " << Escaped(r.Options[s].second) << "\n";
  for (const std::string& selected : r.Selected) std::cout << "  selected: " << Escaped(selected) << "\n";
  std::cout << "  alignment: " << r.Alignment << "\n"
            << "  description: " << Escaped(r.Description) << "\n"
            << "  max length: " << r.MaxLength << "\n"
            << "  printable: " << (r.Printable ? "yes" : "no") << "\n"
            << "  visible: " << (r.Visible ? "yes" : "no") << "\n"
            << "  font: " << Escaped(r.Font) << "\n"
            << "  size: " << Number(r.Size) << "\n"
            << "  color: " << Number(r.Color[0]) << " " << Number(r.Color[1]) << " " << Number(r.Color[2]) << "\n"
            << "  tab order: " << r.TabOrder << "\n"
            << "  flags: " << r.Flags << "\n";
}

nlohmann::ordered_json ToJson(const TFieldRecord& r) {
  nlohmann::ordered_json j;
  j["index"] = r.Index;
  j["title"] = r.Title;
  j["type"] = r.Type;
  j["type_name"] = TypeName(r.Type);
  j["value"] = r.Value;
  j["page"] = r.Page;
  j["sub_count"] = r.SubCount;
  j["sub_names"] = r.SubNames;
  j["alignment"] = r.Alignment;
  j["description"] = r.Description;
  j["max_length"] = r.MaxLength;
  j["printable"] = r.Printable;
  j["visible"] = r.Visible;
  j["font"] = r.Font;
  j["size"] = r.Size;
  j["color"] = {r.Color[0], r.Color[1], r.Color[2]};
  j["tab_order"] = r.TabOrder;
  j["flags"] = r.Flags;
  j["options"] = nlohmann::ordered_json::array();
  for (const auto& [exported, display] : r.Options) j["options"].push_back({{"export", exported}, {"display", display}});
  j["selected"] = r.Selected;
  j["scripts_not_run"] = r.UnappliedScripts;
  j["keystroke_script"] = r.KeystrokeScript;
  j["calculate_script"] = r.CalculateScript;
  return j;
}

int RunFields(const std::string& file, bool json, const std::string& password) {
  TTessoran lib;
  if (!OpenDocument(lib, file, password, true)) return kExitFile;
  const int32_t count = lib.FormFieldCount();
  if (json) {
    // One object per line, written as each field is read.
    std::cout << "[";
    for (int32_t i = 1; i <= count; ++i) std::cout << (i > 1 ? ",\n" : "\n") << ToJson(ReadField(lib, i)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::cout << (count > 0 ? "\n]\n" : "]\n");
  } else {
    for (int32_t i = 1; i <= count; ++i) {
      if (i > 1) std::cout << "\n";
      PrintText(ReadField(lib, i));
    }
  }
  return std::cout ? kExitOk : Fail("cannot write the output");
}

}  // namespace

void AddFieldsCommand(CLI::App& app, TCliContext& context) {
  CLI::App* cmd = app.add_subcommand("fields", "List the document's form fields with their properties");
  auto file = std::make_shared<std::string>();
  auto json = std::make_shared<bool>(false);
  cmd->add_option("FILE", *file, "PDF file to read")->required();
  cmd->add_flag("--json", *json, "Print a JSON array, one object per field");
  auto password = std::make_shared<std::string>();
  AddPasswordOption(cmd, *password);
  cmd->callback([&context, file, json, password] { context.ExitCode = RunFields(*file, *json, *password); });
}
