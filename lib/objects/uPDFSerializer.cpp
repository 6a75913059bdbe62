// PDF text of each object: LF line ends, one dictionary entry a line, arrays on one line
// with a soft break after 80 characters.
#include <stdexcept>

#include "uPDFStructure.h"
#include "uPDFTextUtils.h"

using namespace tessoran;

namespace {
const char kHex[] = "0123456789ABCDEF";

// Bytes outside printable ASCII, the space, '#' and the delimiters are written as '#' and two hex
// digits, so a name "A B" comes out as /A#20B.
bool NameByteNeedsEscape(unsigned char c) {
  if (c <= 0x20 || c >= 0x7F) return true;
  switch (c) {
    case '#': case '%': case '(': case ')': case '/': case '<': case '>': case '[': case ']': case '{': case '}':
      return true;
    default:
      return false;
  }
}
}  // namespace

void TPDFNull::AppendText(std::string& out) const { out += "null"; }

void TPDFBoolean::AppendText(std::string& out) const { out += Value ? "true" : "false"; }

void TPDFNumeric::AppendText(std::string& out) const {
  // Parsed numbers keep kParsedFractionDigits fractional digits; other numbers use Owner's
  // Precision, or 4 when there is no owner.
  AppendPDFNumber(out, Value, Parsed ? kParsedFractionDigits : Owner ? Owner->Precision : 4);
}

void TPDFString::AppendText(std::string& out) const {
  if (Hex) {
    out.reserve(out.size() + Value.size() * 2 + 2);
    out.push_back('<');
    for (unsigned char c : Value) {
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
    out.push_back('>');
    return;
  }
  AppendLiteralString(out, Value);
}

void TPDFName::AppendText(std::string& out) const {
  out.push_back('/');
  for (unsigned char c : Value) {
    if (NameByteNeedsEscape(c)) {
      out.push_back('#');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
}

void TPDFIndRef::AppendText(std::string& out) const {
  out += std::to_string(RefNum);
  out.push_back(' ');
  out += std::to_string(RefGen);
  out += " R";
}

void TPDFArray::AppendText(std::string& out) const {
  out += "[ ";
  // mark points at the '[', so the first line's length includes it; once more than 80 characters
  // follow mark, a newline starts a new segment.
  size_t mark = out.size() - 2;
  for (TPDFObject* item : Items_) {
    if (item)
      item->AppendText(out);
    else
      out += "null";
    // A nested dictionary already ends with a newline, so no space is added after it.
    if (out.back() != '\n') out.push_back(' ');
    if (out.size() - mark > 80) {
      out.push_back('\n');
      mark = out.size();
    }
  }
  out.push_back(']');
}

void TPDFDictionary::AppendText(std::string& out) const {
  out += "<<\n";
  for (const auto& [key, value] : Entries_) {
    size_t before = out.size();
    // A failed entry is rolled back to where it began and replaced by a '%' comment, which the
    // following newline closes, so the rest of the dictionary stays readable.
    try {
      if (!key) throw std::runtime_error("entry without key");
      key->AppendText(out);
      out.push_back(' ');
      if (value)
        value->AppendText(out);
      else
        out += "null";
    } catch (...) {
      out.resize(before);
      out += "% bug ";
    }
    if (out.back() != '\n') out.push_back('\n');
  }
  out += ">>\n";
}

void TPDFStream::AppendText(std::string& out) const {
  // The dictionary text ends with a newline, so "stream" starts its own line.
  Dict->AppendText(out);
  out += "stream\n";
  out += Data;
  out += "\nendstream";
}
