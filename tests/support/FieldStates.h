// What a file says about each field's value and appearance, for comparing a saved file with its
// source: per list entry, in list order, its full title, the text of its own /V and /AS, and
// the data of every appearance stream under its /AP, also for the widgets below check boxes
// and radio groups (which are no entries of their own). Read through the document layer, so
// that a value or appearance the library rewrote shows even where it reads the same.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "uPDFDocument.h"
#include "uPDFField.h"
#include "uPDFForm.h"

namespace testsupport {

struct TFieldState {
  std::string Title;
  std::string Saved;  // /V, /AS and the appearance streams, as text

  bool operator==(const TFieldState& o) const { return Title == o.Title && Saved == o.Saved; }
};

inline std::string ValueText(TPDFObject* v) {
  v = tessoran::ResolveObject(v);
  return v ? v->ToText() : "-";
}

// Each stream under the appearance dictionary's /N, /R and /D: its dictionary and decoded data.
inline std::string AppearanceText(TPDFDictionary* dict) {
  TPDFDictionary* ap = dict->GetDictionary("AP");
  if (!ap) return "no /AP";
  std::string out;
  for (const char* which : {"N", "R", "D"}) {
    TPDFObject* entry = tessoran::ResolveObject(ap->GetValue(which, false));
    std::vector<std::pair<std::string, TPDFObject*>> streams;
    if (entry && entry->Kind() == TPDFKind::Stream) streams.emplace_back(which, entry);
    if (TPDFDictionary* states = entry ? entry->AsDictionary() : nullptr)
      for (const auto& [key, value] : states->Entries())
        if (key) streams.emplace_back(std::string(which) + "/" + key->Value, tessoran::ResolveObject(value));
    for (const auto& [name, object] : streams) {
      TPDFStream* s = object ? object->AsStream() : nullptr;
      out += " " + name + (s ? "=" + s->Dict->ToText() + s->DecodedData() : "=-");
    }
  }
  return out;
}

inline std::string SavedState(TPDFDictionary* dict) {
  return "V=" + ValueText(dict->GetValue("V", false)) + " AS=" + ValueText(dict->GetValue("AS", false)) +
         AppearanceText(dict);
}

// The fields of a file (empty when it cannot be read).
inline std::vector<TFieldState> FieldStates(const std::string& bytes, const std::string& password = "") {
  std::vector<TFieldState> states;
  TPDFDocument doc;
  if (!doc.LoadFromString(bytes, password) || !doc.LoadForm()) return states;
  TPDFForm& form = *doc.Form();
  for (int32_t i = 0; i < form.Count(); ++i) {
    TPDFField& field = *form.FieldAt(i);
    TFieldState state{field.FullTitle(TTextCoding::Utf8), SavedState(field.Dict)};
    const uint8_t type = field.FieldType();
    if (type == kFieldCheckBox || type == kFieldRadioButton)
      for (int32_t n = 1; n <= field.KidCount(); ++n)
        if (std::unique_ptr<TPDFField> kid = field.KidField(n)) state.Saved += " kid: " + SavedState(kid->Dict);
    states.push_back(std::move(state));
  }
  return states;
}

}  // namespace testsupport
