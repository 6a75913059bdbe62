// tessoran flatten FILE -o OUT [--password PW] [INDEX ...]: draws fields onto their pages and
// removes them from the form (all fields when no index is given), then writes OUT.
#include <algorithm>
#include <functional>
#include <iostream>
#include <vector>

#include "CliCommand.h"

namespace {

// Flattens every field in one pass; signatures and untyped widgets stay: their count.
int32_t FlattenAll(TTessoran& lib) {
  lib.FlattenFormFields();
  return lib.FormFieldCount();
}

int RunFlatten(const std::string& file, const std::string& out, const std::string& password,
               std::vector<int32_t> indexes) {
  TTessoran lib;
  if (!OpenDocument(lib, file, password, true)) return kExitFile;
  auto refused = [&] { return lib.LastErrorCode() == TTessoran::kErrorEncryptedUnchangeable; };
  const int32_t count = lib.FormFieldCount();
  int32_t kept = 0;
  if (indexes.empty()) {
    kept = FlattenAll(lib);
  } else {
    for (int32_t index : indexes)
      if (index < 1 || index > count)
        return Fail("no field " + std::to_string(index) + " in " + file + " (it has " + std::to_string(count) + ")");
    // Flattening a field moves the later ones down: the last index first.
    std::sort(indexes.begin(), indexes.end(), std::greater<>());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    for (int32_t index : indexes) {
      // Entries below a flattened field went with it.
      if (index > lib.FormFieldCount() || lib.FlattenFormField(index)) continue;
      if (refused()) break;
      return Fail("field " + std::to_string(index) + " cannot be flattened (a signature or of no known type)");
    }
  }
  if (refused()) return Fail("cannot change " + file + ": " + lib.ChangeRefusalText());
  if (!lib.SaveToFile(out)) return WriteFailed(lib, out);
  if (kept > 0) std::cerr << "tessoran: kept " << kept << " signature or untyped fields\n";
  return kExitOk;
}

}  // namespace

void AddFlattenCommand(CLI::App& app, TCliContext& context) {
  CLI::App* cmd = app.add_subcommand("flatten", "Draw form fields onto their pages and remove them from the form");
  auto file = std::make_shared<std::string>();
  auto out = std::make_shared<std::string>();
  auto password = std::make_shared<std::string>();
  auto indexes = std::make_shared<std::vector<int32_t>>();
  cmd->add_option("FILE", *file, "PDF file to read")->required();
  cmd->add_option("INDEX", *indexes, "Field indexes (from 1, as the fields command lists them); all when none");
  cmd->add_option("-o,--output", *out, "File to write")->required();
  AddPasswordOption(cmd, *password);
  cmd->callback([&context, file, out, password, indexes] {
    context.ExitCode = RunFlatten(*file, *out, *password, *indexes);
  });
}
