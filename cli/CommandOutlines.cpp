// tessoran outlines FILE [--json] [--password PW]: the document's outline items depth-first
// (an item, its children, then its next sibling), one per line indented by level, or as a
// JSON array of {title, level, page, open, dest_type}.
// tessoran labels FILE [--password PW]: the label of every page, one line per page.
#include <iostream>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

#include "CliCommand.h"

namespace {

// Deeper outlines are cut here, as the library's own walks cut them.
constexpr int kMaxLevel = 256;

// Indexed by the number GetDestType returns. Entry 0 is empty, so such a destination prints as
// JSON null, just like an item with no destination at all.
constexpr const char* kDestTypes[] = {"", "XYZ", "Fit", "FitH", "FitV", "FitR", "FitB", "FitBH", "FitBV"};

// One outline entry as printed. Level starts at 1 for top-level items, and DestType stays empty
// when the item has no destination.
struct TOutlineItem {
  std::string Title;
  int Level = 0;
  int32_t Page = 0;
  bool Open = false;
  std::string DestType;
};

// Walks the outline with an explicit stack rather than recursion. For A with children A1 and A2
// and then sibling B, the pops run A, A1, A2, B, giving the depth-first order. The visited set
// makes a looping outline end instead of repeating forever.
std::vector<TOutlineItem> ReadOutline(TTessoran& lib) {
  std::vector<TOutlineItem> items;
  std::set<int32_t> visited;
  std::vector<std::pair<int32_t, int>> stack;
  if (int32_t first = lib.GetFirstOutline()) stack.emplace_back(first, 1);
  while (!stack.empty()) {
    const auto [handle, level] = stack.back();
    stack.pop_back();
    // A handle already listed is dropped here. It can be pushed twice when two items both lead to
    // it before it is popped.
    if (!visited.insert(handle).second) continue;
    TOutlineItem item;
    item.Title = lib.OutlineTitle(handle);
    item.Level = level;
    item.Page = lib.GetOutlinePage(handle);
    item.Open = lib.OutlineOpen(handle) != 0;
    if (int32_t dest = lib.GetOutlineDest(handle)) item.DestType = kDestTypes[lib.GetDestType(dest)];
    items.push_back(std::move(item));
    // The sibling is pushed before the child, so the child comes off the stack first and the whole
    // subtree prints before the next sibling.
    if (int32_t next = lib.GetNextOutline(handle); next && !visited.count(next)) stack.emplace_back(next, level);
    // Items at kMaxLevel are still listed, but their children are never pushed.
    if (level < kMaxLevel)
      if (int32_t child = lib.GetFirstChildOutline(handle); child && !visited.count(child)) stack.emplace_back(child, level + 1);
  }
  return items;
}

int RunOutlines(const std::string& file, bool json, const std::string& password) {
  TTessoran lib;
  if (!OpenDocument(lib, file, password, true)) return kExitFile;
  const std::vector<TOutlineItem> items = ReadOutline(lib);
  if (json) {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const TOutlineItem& item : items) {
      nlohmann::ordered_json j;
      j["title"] = item.Title;
      j["level"] = item.Level;
      j["page"] = item.Page;
      j["open"] = item.Open;
      // An empty DestType becomes JSON null rather than "".
      j["dest_type"] = item.DestType.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(item.DestType);
      array.push_back(std::move(j));
    }
    // Indents by one space per level. Titles that are not valid UTF-8 get replacement characters
    // instead of making dump throw.
    std::cout << array.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  } else {
    for (const TOutlineItem& item : items) {
      // Two spaces per level below the top: level 3 gets 4 spaces.
      std::cout << std::string(static_cast<size_t>(2 * (item.Level - 1)), ' ') << item.Title;
      // A page of 0 or less is left out.
      if (item.Page > 0) std::cout << "  (page " << item.Page << ")";
      std::cout << "\n";
    }
  }
  // A failed write, such as to a closed pipe, leaves std::cout failed, and that becomes an error
  // exit.
  return std::cout ? kExitOk : Fail("cannot write the output");
}

int RunLabels(const std::string& file, const std::string& password) {
  TTessoran lib;
  if (!OpenDocument(lib, file, password, true)) return kExitFile;
  const int32_t count = lib.PageCount();
  // Labels are read for pages 1 through count; a document with no pages prints nothing.
  for (int32_t page = 1; page <= count; ++page) std::cout << lib.GetPageLabel(page) << "\n";
  return std::cout ? kExitOk : Fail("cannot write the output");
}

}  // namespace

void AddOutlinesCommand(CLI::App& app, TCliContext& context) {
  CLI::App* cmd = app.add_subcommand("outlines", "List the document's outline (bookmarks) depth-first");
  auto file = std::make_shared<std::string>();
  auto json = std::make_shared<bool>(false);
  cmd->add_option("FILE", *file, "PDF file to read")->required();
  cmd->add_flag("--json", *json, "Print a JSON array, one object per outline item");
  auto password = std::make_shared<std::string>();
  AddPasswordOption(cmd, *password);
  // The option values live in shared_ptrs, so they outlive this function until the callback runs
  // after parsing. The context is captured by reference and must outlive the app.
  cmd->callback([&context, file, json, password] { context.ExitCode = RunOutlines(*file, *json, *password); });
}

void AddLabelsCommand(CLI::App& app, TCliContext& context) {
  CLI::App* cmd = app.add_subcommand("labels", "Print the label of every page, one line per page");
  auto file = std::make_shared<std::string>();
  cmd->add_option("FILE", *file, "PDF file to read")->required();
  auto password = std::make_shared<std::string>();
  AddPasswordOption(cmd, *password);
  cmd->callback([&context, file, password] { context.ExitCode = RunLabels(*file, *password); });
}
