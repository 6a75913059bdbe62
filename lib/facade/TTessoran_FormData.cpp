// Form data in and out: the selected document's field values, and FDF files.
#include "TTessoran.h"
#include "uPDFDocument.h"
#include "uPDFForm.h"
#include "uPDFFormData.h"

namespace {

// Strings and lists are moved out of v, so v is left emptied.
TTessoran::TFormValue ToHost(TPDFFormValue&& v) { return {std::move(v.Title), std::move(v.Values), v.List, v.State}; }

TPDFFormValue FromHost(const TTessoran::TFormValue& v) { return {v.Title, v.Values, v.List, v.State}; }

}  // namespace

// Collects the current form's values in host form, or an empty list when there is no form.
std::vector<TTessoran::TFormValue> TTessoran::GetFormValues() {
  return Guarded(std::vector<TFormValue>(), [&] {
    std::vector<TFormValue> values;
    if (TPDFForm* form = Form())
      for (TPDFFormValue& v : CollectFormValues(*form, Coding())) values.push_back(ToHost(std::move(v)));
    return values;
  });
}

std::string TTessoran::FormValuesToFDF(const std::vector<TFormValue>& values) {
  return Guarded(std::string(), [&] {
    std::vector<TPDFFormValue> converted;
    converted.reserve(values.size());
    for (const TFormValue& v : values) converted.push_back(FromHost(v));
    std::string out;
    // A write failure returns an empty string, never a partial one.
    return WriteFDF(converted, Coding(), out) ? out : std::string();
  });
}

int32_t TTessoran::FormValuesFromFDF(const std::string& bytes, std::vector<TFormValue>& values) {
  // Cleared before any work, so on failure values is empty and FailureText_ holds only what
  // ReadFDF reports.
  FailureText_.clear();
  values.clear();
  return Guarded(0, [&] {
    std::vector<TPDFFormValue> read;
    if (!ReadFDF(bytes, Coding(), read, FailureText_)) return 0;
    // Values are filled only after the whole file has been read successfully.
    for (TPDFFormValue& v : read) values.push_back(ToHost(std::move(v)));
    return 1;
  });
}
