/*
 * Each call to Next reads one record character by character through Get, which counts line breaks
 * into Line_, and records the record's starting line in RecordLine_. First_ stays true until the
 * first field of the table is complete, so only that field loses a byte order mark.
 */
#include "CsvReader.h"

// Counts every '\n' read, including those inside quoted fields, so Line_ is the line of the next
// character.
int TCsvReader::Get() {
  const int c = In_.get();
  if (c == '\n') ++Line_;
  return c;
}

bool TCsvReader::Next(std::vector<std::string>& fields, std::string& error) {
  fields.clear();
  error.clear();
  int c = Get();
  while (c == '\n' || c == '\r') c = Get();  // empty lines
  if (c == EOF) return false;
  RecordLine_ = Line_ - (c == '\n' ? 1 : 0);
  std::string field;
  bool quoted = false;
  for (;;) {
    // A quote opens a quoted field only at a field's start: ab"c keeps its quote as text.
    if (c == '"' && field.empty() && !quoted) {
      quoted = true;
      for (;;) {
        c = Get();
        if (c == EOF) {
          error = "a quoted field is not closed";
          return true;
        }
        // A doubled quote stands for one quote: "a""b" reads as a"b.
        if (c == '"') {
          if (In_.peek() != '"') break;
          Get();
        }
        field.push_back(static_cast<char>(c));
      }
      c = Get();
      if (c != ',' && c != '\n' && c != '\r' && c != EOF) {
        error = "text after the closing quote of a field";
        while (c != '\n' && c != EOF) c = Get();
        return true;
      }
      continue;
    }
    if (c == ',' || c == '\n' || c == '\r' || c == EOF) {
      // A byte order mark, as spreadsheet programs write it, is no part of the first title.
      if (First_ && fields.empty() && field.compare(0, 3, "\xEF\xBB\xBF") == 0) field.erase(0, 3);
      First_ = false;
      fields.push_back(std::move(field));
      field.clear();
      quoted = false;
      // After a comma another field always follows, so a,b, gives three fields, the last empty.
      if (c == ',') {
        c = Get();
        continue;
      }
      // CRLF is taken as one break; a lone CR also ends the record.
      if (c == '\r' && In_.peek() == '\n') Get();
      return true;
    }
    field.push_back(static_cast<char>(c));
    c = Get();
  }
}
