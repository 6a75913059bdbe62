// A form's data apart from the form: the value of every terminal field by full title, and the
// FDF files (ISO 32000-1, 12.7.7) that carry such values between programs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "uPDFStructure.h"
#include "uPDFUnicodeText.h"

class TPDFForm;

struct TPDFFormValue {
  TBytes Title;                // full title, host text
  std::vector<TBytes> Values;  // host text; none: the field has no value
  bool List = false;           // a multiple-selection list's value: an array even with one item
  bool State = false;          // a check box or radio state (a name in PDF)
};

// Every terminal field that holds a value a person enters (text, check box, radio group,
// choice), in list order, each full title once. Widgets and non-terminal fields are left out:
// their values are their field's.
std::vector<TPDFFormValue> CollectFormValues(TPDFForm& form, TTextCoding coding);

// An FDF file holding the values, fields nested by the dots of their titles (a partial title
// holds no dot, 12.7.3.2). A text that is not host text of the coding gives nothing.
bool WriteFDF(const std::vector<TPDFFormValue>& values, TTextCoding coding, TBytes& out);

// The values of an FDF file, full titles joined from the /Kids hierarchy. False, with a
// reason, when the bytes are no FDF file; fields without /V are left out.
bool ReadFDF(std::string_view bytes, TTextCoding coding, std::vector<TPDFFormValue>& values, std::string& reason);
