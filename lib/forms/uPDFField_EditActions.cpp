// Writing a field's actions: a script or a link under an /AA trigger, or the field's /A.
#include "uPDFDocument.h"
#include "uPDFField.h"
#include "uPDFForm.h"
#include "uPDFTextUtils.h"

using namespace tessoran;

using namespace pdfkey;

namespace {

// Script storage modes of the document (TPDFDocument::JavaScriptMode).
constexpr int32_t kScriptAsString = 0;
constexpr int32_t kScriptCompressed = 2;

}  // namespace

// Returns false and writes nothing when the text cannot be encoded, or when a UTF-8 link is not
// valid UTF-8. Otherwise it builds a new action dictionary, stores it and returns true.
bool TPDFField::SetAction(std::string_view trigger, TActionKind kind, std::string_view text, TTextCoding coding) {
  const std::optional<TBytes> script = TextToPDF(text, coding);
  if (!script || (kind == TActionKind::URI && coding == TTextCoding::Utf8 && !IsUtf8(text))) return false;
  TPDFDictionary* aa = TPDFForm::DictionaryEntry(Dict, kAA);
  TPDFDictionary* action = Structure->NewDictionary();
  action->SetValue(kType, Structure->NewName(kAction));
  if (kind == TActionKind::JavaScript) {
    action->SetValue(kActionType, Structure->NewName(kActionJavaScript));
    // The script stays an inline string when the field has no form or document. Any other mode
    // stores it as a stream when the form can make indirect objects, compressed only in mode 2.
    const int32_t mode = Form && Form->Document ? Form->Document->JavaScriptMode : kScriptAsString;
    int32_t num = 0, gen = 0;
    if (mode != kScriptAsString && Form && Form->NewIndirect) {
      TPDFStream* stream = Structure->NewStream({});
      stream->SetData(*script, mode == kScriptCompressed);
      Form->NewIndirect(nullptr, stream, num, gen);
    }
    // num stays 0 when no indirect stream was made, so the script falls back to a string inside
    // the action.
    if (num > 0)
      action->SetValue(kJS, Structure->NewReference(num, gen));
    else
      action->SetValue(kJS, Structure->NewString(*script, IsUtf16Text(*script)));
  } else {
    action->SetValue(kActionType, Structure->NewName(kActionURI));
    action->SetValue(kURI, Structure->NewString(text));
  }
  // The mouse-up trigger is written as the field's own /A rather than under /AA. Every other
  // trigger becomes a key of /AA.
  TPDFDictionary* target = trigger == kTriggerMouseUp ? Dict : aa;
  const std::string_view key = trigger == kTriggerMouseUp ? kA : trigger;
  // Deleting first drops any earlier action under that key before the new one is set.
  target->DeleteKey(key);
  target->SetValue(key, action);
  return true;
}
