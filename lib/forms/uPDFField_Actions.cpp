// The scripts and links of a field's actions.
#include "uPDFField.h"
#include "uPDFTextUtils.h"
#include "uPDFUnicodeText.h"

using namespace tessoran;

using namespace pdfkey;

namespace {

// The bytes of an action's key entry: empty when the action or the entry is missing, or when the
// entry is neither a string nor, for /JS only, a stream.
TBytes ActionEntry(const TPDFDictionary* action, std::string_view key) {
  TPDFObject* v = action ? action->GetValue(key, true) : nullptr;
  if (!v) return {};
  if (v->Kind() == TPDFKind::String) return static_cast<TPDFString*>(v)->Value;
  // Scripts may come as streams (12.6.4.16).
  TBytes script;
  if (key == kJS && v->Kind() == TPDFKind::Stream) static_cast<TPDFStream*>(v)->DecodeData(script);
  return script;
}

}  // namespace

TBytes TPDFField::ActionText(std::string_view trigger, TActionKind kind, TTextCoding coding) const {
  // Any kind other than JavaScript reads the /URI entry.
  const std::string_view key = kind == TActionKind::JavaScript ? kJS : kURI;
  const TPDFDictionary* aa = Dict->GetDictionary(kAA);
  TBytes text = ActionEntry(aa ? aa->GetDictionary(trigger) : nullptr, key);
  // A mouse-up trigger falls back to the field's own /A action when /AA gives no text for it.
  if (text.empty() && trigger == kTriggerMouseUp) text = ActionEntry(Dict->GetDictionary(kA), key);
  return kind == TActionKind::JavaScript ? TextFromPDF(text, coding) : NameAsText(text, coding);
}
