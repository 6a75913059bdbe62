// Standard calculations applied natively, in the calculation order (ISO 32000-1, 12.7.2,
// /CO; 12.6.3, the C trigger).
#include "uPDFFieldFormat.h"
#include "uPDFForm.h"

using namespace tessoran;

using namespace pdfkey;

// Takes the /CO entries in order, so a later calculation reads the values that earlier ones have
// just set. It returns how many targets got a new value. A target with no C-trigger JavaScript, or
// whose script does not parse as a simple calculation, is skipped.
int32_t TPDFForm::RunSimpleCalculations() {
  if (!CalcOrder) return 0;
  int32_t changed = 0;
  for (int i = 0; i < CalcOrder->Count(); ++i) {
    TPDFField* target = FindByRef(CalcOrder->ItemAt(i));
    if (!target) continue;
    const TBytes script = target->ActionText(kTriggerCalculate, TPDFField::TActionKind::JavaScript, TTextCoding::Utf8);
    const std::optional<TFieldScriptCall> call = ParseFieldScriptCall(script);
    const std::optional<TSimpleCalculation> calc = call ? SimpleCalculationOf(*call) : std::nullopt;
    if (!calc) continue;
    // A name takes the field of that full title and the fields below it (12.7.3.2).
    std::vector<double> values;
    for (int32_t p = 0; p < Count(); ++p) {
      TPDFField* f = FieldAt(p);
      const uint8_t type = f->FieldType();
      // The target never feeds itself. Only text and choice fields give numbers, and a kid without
      // /T is skipped because it is a widget whose value is its parent's.
      if (f == target || (type != kFieldText && type != kFieldChoice) || (f->Parent && !f->Dict->Contains(kT))) continue;
      const TBytes title = f->FullTitle(TTextCoding::Utf8);
      for (const std::string& name : calc->Fields)
        if (title == name || (title.size() > name.size() && title.compare(0, name.size(), name) == 0 && title[name.size()] == '.')) {
          values.push_back(NumberOfValue(f->FieldValue(TTextCoding::Utf8)));
          break;
        }
    }
    const std::string result = CalculatedText(Calculate(calc->Op, values));
    // An equal result is neither written nor counted.
    if (target->FieldValue(TTextCoding::Utf8) == result) continue;
    if (target->SetFieldValue(result, TTextCoding::Utf8)) ++changed;
  }
  return changed;
}
