// Standard format and keystroke scripts applied natively (uPDFFieldFormat.h).
#include "uPDFField.h"
#include "uPDFFieldFormat.h"

using namespace tessoran;

using namespace pdfkey;

namespace {

// A widget without /T shows its field's value under its field's scripts.
const TPDFField& ScriptOwner(const TPDFField& f) {
  const TPDFField* owner = &f;
  // Climbs parents until it reaches a field with its own /T or one with no parent, for at most
  // kMaxFieldDepth steps, so a long or looping /Parent chain still ends.
  for (int32_t depth = 0; depth < TPDFField::kMaxFieldDepth && owner->Parent && !owner->Dict->Contains(kT); ++depth) owner = owner->Parent;
  return *owner;
}

std::optional<TFieldScriptCall> CallOf(const TPDFField& f, std::string_view trigger) {
  const TBytes script = ScriptOwner(f).ActionText(trigger, TPDFField::TActionKind::JavaScript, TTextCoding::Utf8);
  // An empty script means there is no such action. Otherwise the result is whatever
  // ParseFieldScriptCall makes of the script, which may be empty.
  return script.empty() ? std::nullopt : ParseFieldScriptCall(script);
}

// A choice field shows the display text of the option whose export value it holds (ISO
// 32000-1, 12.7.4.4); a value no [export, display] pair names shows as it is.
TBytes ShownOption(const TPDFField& f, const TBytes& value) {
  TPDFObject* list = ResolveObject(f.Inherited(kOpt));
  const TPDFArray* options = list ? list->AsArray() : nullptr;
  for (int32_t i = 0; options && i < options->Count(); ++i) {
    TPDFObject* option = options->ItemResolved(i);
    const TPDFArray* pair = option ? option->AsArray() : nullptr;
    const TPDFObject* exported = pair ? ResolveObject(pair->ItemAt(0)) : nullptr;
    const TPDFObject* shown = pair ? ResolveObject(pair->ItemAt(1)) : nullptr;
    // Only pairs of two strings count, so a lone-string option or a malformed pair is skipped.
    if (!exported || !shown || exported->Kind() != TPDFKind::String || shown->Kind() != TPDFKind::String) continue;
    // The first pair whose decoded export text equals the value wins, so among duplicate export
    // values the earliest display text is shown.
    if (TextFromPDF(static_cast<const TPDFString*>(exported)->Value, TTextCoding::Utf8) == value)
      return TextFromPDF(static_cast<const TPDFString*>(shown)->Value, TTextCoding::Utf8);
  }
  return value;
}

}  // namespace

TBytes TPDFField::DisplayValue() {
  const TBytes value = FieldValue(TTextCoding::Utf8);
  // Choice fields show their option's display text and never apply a format script; only text
  // fields do.
  if (FieldType() == kFieldChoice) return ShownOption(*this, value);
  if (FieldType() != kFieldText) return value;
  const std::optional<TFieldScriptCall> call = CallOf(*this, kTriggerFormat);
  // A format call the native formatter does not know leaves the raw value shown.
  return call && IsKnownFormatCall(*call) ? FormatFieldValue(*call, value) : value;
}

bool TPDFField::DisplayInRed() {
  if (FieldType() != kFieldText) return false;
  const std::optional<TFieldScriptCall> call = CallOf(*this, kTriggerFormat);
  return call && FormatShowsRed(*call, FieldValue(TTextCoding::Utf8));
}

// Returns an empty string when there is no known keystroke call; otherwise whatever
// KeystrokeRefusal gives for the text.
std::string TPDFField::ValueRefusal(std::string_view text) const {
  const std::optional<TFieldScriptCall> call = CallOf(*this, kTriggerKeystroke);
  return call && IsKnownKeystrokeCall(*call) ? KeystrokeRefusal(*call, std::string(text)) : std::string();
}

// Lists the /AA triggers whose JavaScript is not reproduced natively. Format and keystroke calls
// count as applied only when known, and calculate calls only when SimpleCalculationOf accepts
// them. A script under any other trigger is always listed.
std::vector<TBytes> TPDFField::UnappliedScripts() const {
  std::vector<TBytes> triggers;
  const TPDFDictionary* aa = ScriptOwner(*this).Dict->GetDictionary(kAA);
  if (!aa) return triggers;
  for (const auto& [key, value] : aa->Entries()) {
    // Uses ScriptOwner rather than this field, so the scripts come from the same dictionary as the
    // /AA that was iterated.
    const TBytes script = ScriptOwner(*this).ActionText(key->Value, TActionKind::JavaScript, TTextCoding::Utf8);
    if (script.empty()) continue;
    const std::optional<TFieldScriptCall> call = ParseFieldScriptCall(script);
    const bool applied = call && ((key->Value == kTriggerFormat && IsKnownFormatCall(*call)) ||
                                  (key->Value == kTriggerKeystroke && IsKnownKeystrokeCall(*call)) ||
                                  (key->Value == kTriggerCalculate && SimpleCalculationOf(*call)));
    if (!applied) triggers.push_back(key->Value);
  }
  return triggers;
}
