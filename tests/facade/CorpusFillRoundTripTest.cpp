// Every form of the corpus with one text field filled by "tessoran fill": every other field's
// /V, /AS and appearance streams are those of the original, byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "CorpusTruth.h"
#include "FieldStates.h"
#include "TTessoran.h"

namespace fs = std::filesystem;

namespace {

std::string Quoted(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The title of the first text field whose title names no other field and can be typed
// (TITLE=VALUE), or "".
// The first text field with a title of its own that takes value (no keystroke script or
// length limit refuses it).
std::string FirstTextTitle(TTessoran& lib, const std::string& value) {
  for (int32_t i = 1; i <= lib.FormFieldCount(); ++i) {
    const std::string title = lib.GetFormFieldTitle(i);
    if (lib.GetFormFieldType(i) != 1 || title.empty() || title.find('=') != std::string::npos) continue;
    const int32_t maxLen = lib.GetFormFieldMaxLen(i);
    if (!lib.FormFieldValueRefusal(i, value).empty() || (maxLen > 0 && maxLen < 6)) continue;
    int32_t named = 0;
    for (int32_t j = 1; j <= lib.FormFieldCount(); ++j) named += lib.GetFormFieldTitle(j) == title ? 1 : 0;
    if (named == 1) return title;
  }
  return {};
}

TEST(CorpusFillRoundTripTest, FillingOneFieldLeavesTheOthers) {
  REQUIRE_CORPUS();
  const fs::path dir = fs::temp_directory_path() / ("tessoran-fill-round-trip-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  int filled = 0;
  for (const testsupport::TCorpusRow& row : testsupport::CorpusManifest()) {
    if (!row.Has("form") || row.MayFail) continue;
    SCOPED_TRACE(row.File);
    const fs::path source = testsupport::CorpusDir() / row.File;
    const std::string password = row.UserPassword();
    TTessoran lib;
    lib.SetUnicodeText(1);
    if (!lib.LoadFromFile(source.string())) continue;
    if (!password.empty()) lib.SetPassword(password);
    if (lib.Encrypted() == 2) continue;
    const std::string title = FirstTextTitle(lib, "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0");
    if (title.empty()) continue;
    const fs::path out = dir / row.File;
    const std::string command = std::string("timeout 120 ") + TESSORAN_CLI + " fill " + Quoted(source.string()) + " -o " +
                                Quoted(out.string()) + (password.empty() ? "" : " --password " + Quoted(password)) + " " +
                                Quoted(title + "=\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0") +
                                " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::vector<testsupport::TFieldState> before = testsupport::FieldStates(testsupport::ReadFileBytes(source), password);
    const std::vector<testsupport::TFieldState> after = testsupport::FieldStates(testsupport::ReadFileBytes(out), password);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
      const std::string& t = before[i].Title;
      // The field, and the widgets below it that show its value.
      if (t == title || t.rfind(title + ".", 0) == 0) continue;
      EXPECT_EQ(after[i].Saved, before[i].Saved) << t;
    }
    fs::remove(out);
    ++filled;
  }
  fs::remove_all(dir);
  std::printf("forms filled in one field: %d\n", filled);
  EXPECT_GT(filled, 0);
}

}  // namespace
