// Records of a CSV table (RFC 4180): fields separated by commas, records by CRLF or LF; a
// field in double quotes may hold commas, line breaks and doubled quotes. A quote inside an
// unquoted field is taken as it is; text after a closing quote, or a quote left open at the
// end, is an error. Empty lines are skipped. Reads one record at a time, so a table of any
// length takes little memory.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

class TCsvReader {
 public:
  explicit TCsvReader(std::istream& in) : In_(in) {}

  // The next record; false at the end. A malformed record gives true with error set; reading
  // goes on at the next line.
  bool Next(std::vector<std::string>& fields, std::string& error);
  // The line the last record began on (from 1).
  int64_t Line() const { return RecordLine_; }

 private:
  int Get();
  std::istream& In_;
  int64_t Line_ = 1;
  int64_t RecordLine_ = 0;
  bool First_ = true;
};
