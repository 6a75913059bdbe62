#include "FillCore.h"

#include <cstdio>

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
// Unknown titles named in one message.
constexpr size_t kTitlesShown = 10;

std::string SubNames(TTessoran& lib, int32_t index) {
  std::string names;
  for (int32_t s = 1; s <= lib.GetFormFieldSubCount(index); ++s) {
    const std::string name = lib.GetFormFieldSubName(index, s);
    const std::string shown = lib.GetFormFieldSubDisplayName(index, s);
    names += (names.empty() ? "" : ", ") + Quoted(name) + (shown != name ? " (" + shown + ")" : "");
  }
  return names.empty() ? "none" : names;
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

// The number of characters of UTF-8 text.
size_t CharacterCount(const std::string& text) {
  size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

// Whether field index already has the assigned value: it is then left as it is, so that a
// form's own values read back (even a state its widgets lack, or an empty choice) change
// nothing.
bool AlreadyHas(TTessoran& lib, int32_t index, const TAssignment& a) {
  const int32_t type = lib.GetFormFieldType(index);
  if (type == kTypeChoice && (lib.GetFormFieldFlags(index) & kFlagMultiSelect) != 0) {
    const std::vector<std::string> selected = lib.GetFormFieldSelection(index);
    return selected == a.Values || (a.Values.empty() && lib.GetFormFieldValue(index).empty());
  }
  const std::string value = lib.GetFormFieldValue(index);
  return a.Values.empty() ? value.empty() : a.Values.size() == 1 && value == a.Values.front();
}

// Why the assignment cannot be made, or "" when it can.
std::string Problem(TTessoran& lib, const TAssignment& a) {
  const int32_t index = a.Indexes.front();
  if (AlreadyHas(lib, index, a)) return {};
  const int32_t type = lib.GetFormFieldType(index);
  const int32_t flags = lib.GetFormFieldFlags(index);
  const bool multiple = type == kTypeChoice && (flags & kFlagMultiSelect) != 0;
  if (a.Values.size() > 1 && !multiple) return Quoted(a.Title) + " is given more than one value but takes one";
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
    const std::string refusal = lib.FormFieldValueRefusal(index, value);
    if (!refusal.empty()) return "cannot set " + Quoted(a.Title) + " to " + Quoted(value) + ": " + refusal;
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
    if (AlreadyHas(lib, index, a)) continue;
    const bool typed = (lib.GetFormFieldFlags(index) & kFlagComboEdit) != 0;
    const bool selection = lib.GetFormFieldType(index) == kTypeChoice && !typed;
    if (selection) {
      if (!lib.SetFormFieldSelection(index, a.Values)) return false;
    } else if (!a.Values.empty() && !lib.SetFormFieldValue(index, a.Values.front())) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

TTitleIndex IndexTitles(TTessoran& lib) {
  TTitleIndex index;
  const int32_t count = lib.FormFieldCount();
  for (int32_t i = 1; i <= count; ++i) index[lib.GetFormFieldTitle(i)].push_back(i);
  return index;
}

std::string MatchTitles(TTessoran& lib, const TTitleIndex& index, std::vector<TAssignment>& assignments, bool ignoreUnknown,
                        std::vector<std::string>& ignored) {
  std::vector<std::string> unknown;
  std::vector<TAssignment> known;
  for (TAssignment& a : assignments) {
    const auto it = index.find(a.Title);
    if (it == index.end()) {
      unknown.push_back(a.Title);
      continue;
    }
    a.Indexes = it->second;
    const std::string problem = CheckOneField(lib, a);
    if (!problem.empty()) return problem;
    known.push_back(std::move(a));
  }
  assignments = std::move(known);
  if (unknown.empty() || ignoreUnknown) {
    ignored = unknown;
    return {};
  }
  std::string names;
  for (size_t i = 0; i < unknown.size() && i < kTitlesShown; ++i) names += (i ? ", " : "") + Quoted(unknown[i]);
  if (unknown.size() > kTitlesShown) names += " and " + std::to_string(unknown.size() - kTitlesShown) + " more";
  return (unknown.size() == 1 ? "no field titled " : "no fields titled ") + names +
         " (--ignore-unknown fills the others)";
}

std::string CheckOneField(TTessoran& lib, const TAssignment& a) {
  // Several fields with one title are filled together only when they are one field's widgets:
  // of one type, with one value and the same states or options.
  const int32_t first = a.Indexes.front();
  for (int32_t i : a.Indexes)
    if (lib.GetFormFieldType(i) != lib.GetFormFieldType(first) || lib.GetFormFieldValue(i) != lib.GetFormFieldValue(first) ||
        SubNames(lib, i) != SubNames(lib, first)) {
      std::string indexes;
      for (int32_t j : a.Indexes) indexes += (indexes.empty() ? "" : ", ") + std::to_string(j);
      return "the title " + Quoted(a.Title) + " names " + std::to_string(a.Indexes.size()) + " different fields (" + indexes +
             " in \"tessoran fields\"); none is filled";
    }
  return {};
}

std::string CheckValues(TTessoran& lib, const std::vector<TAssignment>& assignments) {
  for (const TAssignment& a : assignments) {
    const std::string problem = Problem(lib, a);
    if (!problem.empty()) return problem;
  }
  return {};
}

std::string ApplyAssignments(TTessoran& lib, const std::vector<TAssignment>& assignments, bool viewerAppearances) {
  auto refused = [&lib](const std::string& what) {
    const std::string reason = lib.LastErrorCode() == TTessoran::kErrorEncryptedUnchangeable ? lib.ChangeRefusalText() : "";
    return what + (reason.empty() ? "" : ": " + reason);
  };
  if (!viewerAppearances && !lib.SetNeedAppearances(0)) return refused("cannot change the document");
  // With /NeedAppearances false, setting a value draws the field's widgets (a viewer shows the
  // stored appearances then): nothing is left to draw here.
  for (const TAssignment& a : assignments) {
    if (!Apply(lib, a)) {
      const int32_t index = a.Indexes.front();
      if (lib.GetFormFieldType(index) == kTypeChoice)
        return refused("cannot set " + Quoted(a.Title) + ": not one of its options (" + SubNames(lib, index) + ")");
      return refused("cannot set " + Quoted(a.Title));
    }
  }
  // Totals and the like follow the values they are computed from.
  lib.CalculateFormFields();
  return {};
}
