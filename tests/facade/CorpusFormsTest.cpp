// The field lists of the corpus against the peers' view of the same files (truth.json).
//
// Every terminal field pypdf reports must have an entry with the same full title, type and
// value, except where the list's own rules differ from pypdf's walk:
// - widgets below a check box or radio group are no entries (they are the group's sub names),
//   so titled kids of such a group have no entry of their own;
// - pypdf names a field by its /TM where it has one, which is no full title;
// - a /Btn field with neither flag but with /Kids is typed as a radio group, not a check box;
// - values the library does not turn into text: arrays (multiple selections) and streams give
//   "", a signature dictionary gives its PDF text; pypdf prints these as Python reprs;
// - text crosses as Windows-1252: a character outside it reads as "?" here, and the
//   PDFDocEncoding accents 0x18..0x1F keep their byte, where pypdf gives the character, so a
//   character pypdf has that Windows-1252 lacks matches any one byte.
// Entries pypdf does not list (non-terminal fields, untitled widget kids) are not checked.
// Encrypted files are opened with the manifest's user password; those the library cannot open
// (other security handlers) are counted as skipped.
//
// Pages: where qpdf lists a widget that is also a titled field (the raw tree walk says so), under
// a title that is one qpdf record's and one entry's alone, the entry's page must be qpdf's (qpdf
// finds pages through their /Annots; the library asks /P first).
//
// Every file that loads, form or not, also has every property of every entry read, through
// plain and sub-field indexes, so that hostile field trees are exercised under the sanitizers.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "CorpusTruth.h"
#include "TTessoran.h"

namespace {

using json = nlohmann::json;

struct TEntry {
  std::string Title;
  int32_t Type = 0;
  std::string Value;
  int32_t Page = 0;
  int32_t KidCount = 0;
};

std::vector<TEntry> ReadEntries(TTessoran& lib) {
  std::vector<TEntry> entries;
  const int32_t count = lib.FormFieldCount();
  for (int32_t i = 1; i <= count; ++i) {
    TEntry e;
    e.Title = lib.GetFormFieldTitle(i);
    e.Page = lib.GetFormFieldPage(i);
    e.Type = lib.GetFormFieldType(i);
    e.Value = lib.GetFormFieldValue(i);
    e.KidCount = lib.GetFormFieldKidCount(i);
    entries.push_back(e);
  }
  return entries;
}

// Reads everything the library offers about every entry, sub-field indexes included.
void ReadEverything(TTessoran& lib) {
  const int32_t count = lib.FormFieldCount();
  for (int32_t i = 1; i <= count; ++i) {
    std::vector<int32_t> indexes = {i};
    for (int32_t s = 1; s <= lib.GetFormFieldSubCount(i); ++s) {
      lib.GetFormFieldSubName(i, s);
      if (int32_t sub = lib.GetFormFieldSubTempIndex(i, s)) indexes.push_back(sub);
    }
    for (int32_t index : indexes) {
      lib.GetFormFieldPage(index);
      lib.GetFormFieldTabOrder(index);
      lib.GetFormFieldFontName(index);
      lib.GetFormFieldTextSize(index);
      for (int c = 1; c <= 3; ++c) {
        lib.GetFormFieldColor(index, c);
        lib.GetFormFieldBorderColor(index, c);
        lib.GetFormFieldBackgroundColor(index, c);
        lib.GetFormFieldBorderProperty(index, c);
      }
      for (int edge = 0; edge <= 3; ++edge) lib.GetFormFieldBound(index, edge);
      for (int which = 1; which <= 6; ++which) lib.GetFormFieldTextFlags(index, which);
      lib.GetFormFieldAlignment(index);
      lib.GetFormFieldMaxLen(index);
      lib.GetFormFieldPrintable(index);
      lib.GetFormFieldVisible(index);
      lib.GetFormFieldRotation(index);
      lib.GetFormFieldBorderStyle(index);
      lib.GetFormFieldAnnotFlags(index);
      lib.GetFormFieldKidCount(index);
      lib.FormFieldHasParent(index);
      lib.GetFormFieldWebLink(index, "U");
    }
    lib.GetFormFieldDescription(i);
    lib.GetFormFieldChildTitle(i);
    lib.GetFormFieldFlags(i);
    lib.GetFormFieldReadOnly(i);
    lib.GetFormFieldJavaScript(i, "U");
    lib.GetFormFieldJavaScript(i, "K");
  }
  for (int32_t f = 1; f <= lib.GetFormFontCount(); ++f) lib.GetFormFontName(f);
}

int32_t ExpectedType(const std::string& ft, int64_t ff) {
  if (ft == "/Tx") return 1;
  if (ft == "/Ch") return 5;
  if (ft == "/Sig") return 6;
  if (ft == "/Btn") return (ff & 65536) ? 2 : (ff & 32768) ? 4 : 3;
  return 0;
}

// pypdf's text in Windows-1252; characters outside it become "?", which then matches any byte.
bool SameText(const std::string& pypdfUtf8, const std::string& ours) {
  const std::string expected = TTessoran::Utf8ToWin1252(pypdfUtf8);
  if (expected.size() != ours.size()) return false;
  for (size_t i = 0; i < expected.size(); ++i)
    if (expected[i] != ours[i] && expected[i] != '?') return false;
  return true;
}

bool SameValue(const json& pypdfValue, const std::string& ft, int32_t ourType, const std::string& ours) {
  if (pypdfValue.is_null()) return ours.empty();
  const std::string v = pypdfValue.get<std::string>();
  if (ft == "/Btn" && !v.empty() && v[0] == '/') return SameText(v.substr(1), ours);
  // Python reprs of arrays, dictionaries and streams.
  if (!v.empty() && (v[0] == '[' || v[0] == '{'))
    return ourType == 6 ? ours.rfind("<<", 0) == 0 : ours.empty();
  return SameText(v, ours);
}

// The entry of the terminal field name lies below a check box or radio group of the list.
bool BelowAGroup(const std::vector<TEntry>& entries, const std::string& name) {
  for (const TEntry& e : entries)
    if ((e.Type == 3 || e.Type == 4) && name.size() > e.Title.size() && name.compare(0, e.Title.size(), e.Title) == 0 &&
        name[e.Title.size()] == '.')
      return true;
  return false;
}

// pypdf names a field by its /TM (mapping name) when it has one; the raw walk shows which
// nodes do. Such a name is no full title.
bool NamedByMapping(const json& peers, const std::string& name) {
  if (!peers.contains("field_tree")) return false;
  for (const json& node : peers["field_tree"].value("nodes", json::array()))
    for (const json& key : node.value("own_keys", json::array()))
      if (key == "/TM" && node["T"].is_string() && name.rfind(node["T"].get<std::string>(), 0) != 0) return true;
  return false;
}

// Opens an encrypted document with the user password the manifest gives ("user=...;owner=..."),
// or the empty one when it gives none.
bool Unlock(TTessoran& lib, const std::string& passwords) {
  if (lib.Encrypted() != 1) return false;
  std::string user;
  if (passwords.rfind("user=", 0) == 0) user = passwords.substr(5, passwords.find(';') - 5);
  if (user.empty()) return lib.SecurityInfo(1) == 2;  // the empty user password opens it
  const int32_t result = lib.SetPassword(TTessoran::Utf8ToWin1252(user));
  return result == 1 || result == 2 || result == 5;
}

TEST(CorpusFormsTest, FieldListsMatchThePeers) {
  REQUIRE_CORPUS();
  std::ifstream in(testsupport::CorpusDir() / "truth.json");
  const json truth = json::parse(in)["files"];
  int files = 0, fields = 0, belowGroups = 0, pagesCompared = 0, skippedEncrypted = 0;
  for (const testsupport::TCorpusRow& row : testsupport::CorpusManifest()) {
    SCOPED_TRACE(row.File);
    TTessoran lib;
    if (!lib.LoadFromFile((testsupport::CorpusDir() / row.File).string())) continue;
    ReadEverything(lib);
    if (!truth.contains(row.File)) continue;
    const json& peers = truth[row.File];
    const json pypdfFields = peers.contains("pypdf") ? peers["pypdf"].value("fields", json::array()) : json::array();
    if (pypdfFields.empty()) continue;
    if (lib.Encrypted() != 0 && !Unlock(lib, row.Passwords)) {
      ++skippedEncrypted;
      continue;
    }
    ++files;
    const std::vector<TEntry> entries = ReadEntries(lib);
    // pypdf leaves /FT and /Ff of kids unset: take them from the nearest named ancestor.
    auto inherited = [&pypdfFields](std::string name, const char* key) -> json {
      while (true) {
        for (const json& f : pypdfFields)
          if (f["name"] == name && !f[key].is_null()) return f[key];
        const size_t dot = name.rfind('.');
        if (dot == std::string::npos) return json();
        name.resize(dot);
      }
    };
    for (const json& f : pypdfFields) {
      if (!f.value("terminal", false)) continue;
      const std::string name = f["name"].get<std::string>();
      const json ftValue = inherited(name, "FT");
      const json ffValue = inherited(name, "Ff");
      const std::string ft = ftValue.is_string() ? ftValue.get<std::string>() : "";
      const int64_t ff = ffValue.is_number() ? ffValue.get<int64_t>() : 0;
      const int32_t type = ExpectedType(ft, ff);
      bool found = false, matched = false;
      std::string seen;
      for (const TEntry& e : entries) {
        if (!SameText(name, e.Title)) continue;
        found = true;
        const bool typeOk = e.Type == type || (type == 3 && e.Type == 4 && e.KidCount > 0);
        if (typeOk && SameValue(f["V"], ft, e.Type, e.Value)) matched = true;
        seen += " (type " + std::to_string(e.Type) + ", value \"" + e.Value.substr(0, 60) + "\")";
      }
      if (!found && (BelowAGroup(entries, name) || NamedByMapping(peers, name))) {
        ++belowGroups;
        continue;
      }
      ++fields;
      EXPECT_TRUE(found) << "no entry titled \"" << name << "\"";
      EXPECT_TRUE(!found || matched) << "\"" << name << "\": pypdf " << ft << " " << ff << " " << f["V"].dump().substr(0, 60)
                                     << ", ours" << seen;
    }
    // Pages of merged field-widgets (titled widgets of the raw tree walk) whose title is one
    // qpdf record's and one entry's alone.
    if (peers.contains("qpdf") && peers["qpdf"].contains("acroform") && peers.contains("field_tree")) {
      const json qpdfFields = peers["qpdf"]["acroform"].value("fields", json::array());
      const json nodes = peers["field_tree"].value("nodes", json::array());
      for (const json& q : qpdfFields) {
        if (!q["page"].is_number()) continue;
        bool merged = false;
        for (const json& node : nodes)
          if (node.value("ref", "") == q.value("widget", "") && node.value("widget", false) && node["T"].is_string())
            merged = true;
        if (!merged) continue;
        const std::string title = q.value("fullname", "");
        int records = 0;
        for (const json& other : qpdfFields) records += other.value("fullname", "") == title ? 1 : 0;
        if (records != 1) continue;
        int matches = 0;
        const TEntry* entry = nullptr;
        for (const TEntry& e : entries)
          if (SameText(title, e.Title)) {
            ++matches;
            entry = &e;
          }
        if (matches != 1) continue;
        ++pagesCompared;
        EXPECT_EQ(entry->Page, q["page"].get<int>()) << "page of \"" << title << "\"";
      }
    }
  }
  EXPECT_GT(files, 90);
  EXPECT_GT(fields, 1000);
  std::cout << "[          ] " << files << " forms compared: " << fields << " terminal fields matched, " << belowGroups
            << " below check boxes or radio groups or named by /TM, " << pagesCompared << " pages compared; " << skippedEncrypted
            << " encrypted forms skipped (not opened)\n";
}

}  // namespace
