// tessoran info FILE [--json] [--password PW]: one "key: value" line per property of the
// document; encrypted documents add their strength, their user password's state and their
// permissions. With --json the same properties (and the names of the document's scripts and
// embedded files) as one JSON object.
#include <iostream>
#include <iterator>
#include <vector>

#include <nlohmann/json.hpp>

#include "CliCommand.h"

namespace {

const char* EncryptionText(int32_t state) {
  switch (state) {
    case 0: return "none";
    case 1: return "handled";
    default: return "unhandled";
  }
}

// SecurityInfo queries and codes.
constexpr int kQueryUserPassword = 1;
constexpr int kQueryPrint = 3;
constexpr int kInfoNoPassword = 2;
constexpr int kInfoPrint = 4;
constexpr int kInfoLowResolution = 10;
constexpr int kInfoAllowed = 6;

constexpr int kBits128 = 128;

// SecurityInfo query 10 and its codes of the methods.
constexpr int kQueryStrength = 10;
constexpr int kInfoRC4_40 = 7;
constexpr int kInfoRC4_128 = 8;
constexpr int kInfoAES128 = 12;
constexpr int kInfoAES256 = 13;

const char* MethodText(int code) {
  switch (code) {
    case kInfoRC4_40:
    case kInfoRC4_128: return "RC4";
    case kInfoAES128: return "AES-128";
    case kInfoAES256: return "AES-256";
    default: return "other";
  }
}

// The permissions SecurityInfo reports from query 4 on, in query order; the last three exist
// for 128-bit encryption only.
constexpr const char* kPermissionNames[] = {"modify", "copy", "annotations", "fill-forms", "extract", "assemble"};
constexpr int kPermissionsOf40Bit = 3;

std::string PermissionsText(TTessoran& lib) {
  const int print = lib.SecurityInfo(kQueryPrint);
  std::string text = std::string("print=") + (print == kInfoPrint ? "yes" : print == kInfoLowResolution ? "low" : "no");
  const int count = lib.EncryptionStrength() >= kBits128 ? static_cast<int>(std::size(kPermissionNames)) : kPermissionsOf40Bit;
  for (int i = 0; i < count; ++i)
    text += std::string(", ") + kPermissionNames[i] + "=" + (lib.SecurityInfo(kQueryPrint + 1 + i) == kInfoAllowed ? "yes" : "no");
  return text;
}

constexpr const char* kPageLayouts[] = {"SinglePage", "OneColumn", "TwoColumnLeft", "TwoColumnRight"};
constexpr const char* kPageModes[] = {"UseNone", "UseOutlines", "UseThumbs", "FullScreen"};

const char* CodeName(int32_t code, const char* const (&names)[4]) {
  return code >= 0 && code < 4 ? names[code] : names[0];
}

// The open action in words: "none", its type, and the page a destination leads to.
std::string OpenActionText(TTessoran& lib) {
  const std::string type = lib.GetOpenActionType();
  if (type.empty()) return "none";
  const int32_t dest = lib.GetOpenActionDestination();
  const int32_t page = dest ? lib.GetDestPage(dest) : 0;
  return page > 0 ? type + " page " + std::to_string(page) : type;
}

struct TInfo {
  std::vector<std::pair<std::string, nlohmann::ordered_json>> Lines;  // key, value, in order
  void Add(const std::string& key, nlohmann::ordered_json value) { Lines.emplace_back(key, std::move(value)); }
};

int RunInfo(const std::string& file, const std::string& password, bool json) {
  TTessoran lib;
  if (!OpenDocument(lib, file, password)) return kExitFile;
  const int32_t encrypted = lib.Encrypted();
  TInfo info;
  info.Add("version", lib.GetInformation(0));
  info.Add("pages", lib.PageCount());
  info.Add("linearized", lib.Linearized() ? "yes" : "no");
  info.Add("repaired", lib.Repaired() ? "yes" : "no");
  info.Add("encryption", EncryptionText(encrypted));
  if (encrypted == 1) {
    info.Add("encryption strength", lib.EncryptionStrength());
    info.Add("encryption method", MethodText(lib.SecurityInfo(kQueryStrength)));
    info.Add("user password", lib.SecurityInfo(kQueryUserPassword) == kInfoNoPassword ? "empty" : "set");
    info.Add("permissions", PermissionsText(lib));
  }
  info.Add("fields", lib.FormFieldCount());
  info.Add("page layout", CodeName(lib.GetPageLayout(), kPageLayouts));
  info.Add("page mode", CodeName(lib.GetPageMode(), kPageModes));
  info.Add("open action", OpenActionText(lib));
  const int32_t scripts = lib.GlobalJavaScriptCount();
  const int32_t files = lib.EmbeddedFileCount();
  info.Add("document scripts", scripts);
  info.Add("embedded files", files);
  if (!json) {
    for (const auto& [key, value] : info.Lines)
      std::cout << key << ": " << (value.is_string() ? value.get<std::string>() : value.dump()) << "\n";
    return kExitOk;
  }
  nlohmann::ordered_json j;
  for (const auto& [key, value] : info.Lines) {
    std::string name = key;
    for (char& c : name)
      if (c == ' ') c = '_';
    j[name] = value;
  }
  j["document_script_names"] = nlohmann::ordered_json::array();
  for (int32_t i = 1; i <= scripts; ++i) j["document_script_names"].push_back(lib.GlobalJavaScriptPackageName(i));
  j["embedded_file_list"] = nlohmann::ordered_json::array();
  for (int32_t i = 1; i <= files; ++i) {
    nlohmann::ordered_json f;
    f["title"] = lib.EmbeddedFileTitle(i);
    f["file_name"] = lib.EmbeddedFileName(i);
    f["size"] = lib.GetEmbeddedFileContent(i).size();
    j["embedded_file_list"].push_back(std::move(f));
  }
  // Text from the file that is not UTF-8 is shown with replacement characters, never refused.
  std::cout << j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
  return kExitOk;
}

}  // namespace

void AddInfoCommand(CLI::App& app, TCliContext& context) {
  CLI::App* cmd = app.add_subcommand("info", "Print the document's properties, one \"key: value\" line each");
  auto file = std::make_shared<std::string>();
  auto password = std::make_shared<std::string>();
  auto json = std::make_shared<bool>(false);
  cmd->add_option("FILE", *file, "PDF file to read")->required();
  cmd->add_flag("--json", *json, "Print the properties as one JSON object");
  AddPasswordOption(cmd, *password);
  cmd->callback([&context, file, password, json] { context.ExitCode = RunInfo(*file, *password, *json); });
}
