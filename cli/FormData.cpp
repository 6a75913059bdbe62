/*
 * Turns form values into bytes and back in three formats: FDF through the library object, XFDF
 * parsed with libxml2 and written by hand, and JSON through nlohmann::json. DataFormatNamed and
 * DataFormatOf choose a format, and ReadFormData and WriteFormData send the work to the matching
 * reader or writer. Every step answers false and fills a reason instead of throwing. XFDF nests
 * fields by the dot-separated parts of a title, so the reader joins names on the way down and the
 * writer first splits titles into a tree. ReadWholeFile and WriteFileAtomically move the bytes to
 * and from disk.
 */
#include "FormData.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include <libxml/parser.h>
#include <libxml/tree.h>

namespace {

using TValues = std::vector<TTessoran::TFormValue>;

// Written as the default namespace of the <xfdf> root. IsElement compares local names only, so the
// reader accepts the elements whatever namespace they carry.
constexpr const char* kXfdfNamespace = "http://ns.adobe.com/xfdf/";
// XFDF field nesting deeper than this is hostile input.
constexpr int kMaxXfdfDepth = 256;

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// ---- JSON: one object mapping full titles to a string, an array of strings or null ----

bool ReadJson(const std::string& bytes, TValues& values, std::string& reason) {
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(bytes);
  } catch (const nlohmann::json::exception& e) {
    reason = std::string("not JSON: ") + e.what();
    return false;
  }
  if (!doc.is_object()) {
    reason = "the JSON data must be one object mapping field titles to values";
    return false;
  }
  // The plain json type keeps object keys sorted, so records come out in key order, not in the
  // order of the file.
  for (const auto& [title, v] : doc.items()) {
    TTessoran::TFormValue value;
    value.Title = title;
    // Numbers are accepted as text through dump(), so 3 becomes "3" and 2.5 becomes "2.5".
    // Booleans, objects and arrays are not scalars.
    auto scalar = [&](const nlohmann::json& item, std::string& text) {
      if (item.is_string()) text = item.get<std::string>();
      else if (item.is_number()) text = item.dump();
      else return false;
      return true;
    };
    std::string text;
    if (v.is_null()) {
    } else if (scalar(v, text)) {
      value.Values.push_back(text);
    } else if (v.is_array()) {
      value.List = true;
      for (const auto& item : v) {
        if (!scalar(item, text)) {
          reason = "the value of \"" + title + "\" holds an item that is no string";
          return false;
        }
        value.Values.push_back(text);
      }
    } else {
      reason = "the value of \"" + title + "\" is neither a string, an array of strings nor null";
      return false;
    }
    values.push_back(std::move(value));
  }
  return true;
}

std::string WriteJson(const TValues& values) {
  // ordered_json keeps insertion order, so the output follows values. A repeated title overwrites
  // the earlier entry in its first position.
  nlohmann::ordered_json doc = nlohmann::ordered_json::object();
  for (const auto& v : values) {
    // A list becomes an array whatever its length. Otherwise a record with no value becomes null,
    // and only the first of several values is written.
    if (v.List) doc[v.Title] = v.Values;
    else if (v.Values.empty()) doc[v.Title] = nullptr;
    else doc[v.Title] = v.Values.front();
  }
  return doc.dump(2) + "\n";
}

// ---- XFDF (fields nested by partial name, <value> elements) ----

struct TXmlDocFree {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

bool IsElement(const xmlNode* n, const char* name) {
  return n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0;
}

// xmlNodeGetContent joins all text below the node into a new buffer that the caller must free. A
// null result reads as empty.
std::string NodeText(xmlNode* n) {
  xmlChar* text = xmlNodeGetContent(n);
  std::string out = text ? reinterpret_cast<const char*>(text) : "";
  xmlFree(text);
  return out;
}

// Each <field> child of parent that has at least one <value> adds a record, and then its own
// children are read with its full title as the prefix. So <field name="a"><field
// name="b"><value>x</value> gives the title "a.b" with the value "x".
bool ReadXfdfFields(xmlNode* parent, const std::string& prefix, int depth, TValues& values, std::string& reason) {
  // depth is 0 for the children of <fields> and grows by one for each nested <field>. The bound
  // keeps the recursion from exhausting the stack.
  if (depth > kMaxXfdfDepth) {
    reason = "fields nested too deeply";
    return false;
  }
  for (xmlNode* n = parent->children; n; n = n->next) {
    if (!IsElement(n, "field")) continue;
    xmlChar* name = xmlGetProp(n, reinterpret_cast<const xmlChar*>("name"));
    if (!name) {
      reason = "a <field> without a name";
      return false;
    }
    const std::string part = reinterpret_cast<const char*>(name);
    xmlFree(name);
    const std::string title = prefix.empty() && depth == 0 ? part : prefix + "." + part;
    TTessoran::TFormValue value;
    value.Title = title;
    bool hasValue = false;
    // Only direct children count, and a rich-text value fails the whole read rather than being
    // dropped.
    for (xmlNode* c = n->children; c; c = c->next)
      if (IsElement(c, "value")) {
        value.Values.push_back(NodeText(c));
        hasValue = true;
      } else if (IsElement(c, "value-richtext")) {
        reason = "\"" + title + "\" has a rich-text value, which is not supported";
        return false;
      }
    // List is set only for two or more <value> elements, so a single selection from a
    // multiple-selection list reads as a plain value.
    value.List = value.Values.size() > 1;
    if (hasValue) values.push_back(std::move(value));
    if (!ReadXfdfFields(n, title, depth + 1, values, reason)) return false;
  }
  return true;
}

bool ReadXfdf(const std::string& bytes, TValues& values, std::string& reason) {
  // No network and no entity substitution: the data can reach nothing beyond its own bytes.
  std::unique_ptr<xmlDoc, TXmlDocFree> doc(xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                                         XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  // With NOERROR and NOWARNING, libxml2 prints nothing. The message is fetched from
  // xmlGetLastError instead, and its trailing line break is trimmed so it fits one line.
  if (!doc) {
    const xmlError* e = xmlGetLastError();
    std::string message = e && e->message ? e->message : "malformed";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    reason = "not XML" + (e ? " at line " + std::to_string(e->line) : std::string()) + ": " + message;
    return false;
  }
  xmlNode* root = xmlDocGetRootElement(doc.get());
  if (!root || !IsElement(root, "xfdf")) {
    reason = "not XFDF: the root element is not <xfdf>";
    return false;
  }
  for (xmlNode* n = root->children; n; n = n->next)
    if (IsElement(n, "fields") && !ReadXfdfFields(n, "", 0, values, reason)) return false;
  return true;
}

// XML 1.0 carries no control character but tab, line feed and carriage return, not even as
// a character reference (XML 1.0, 2.2): the control character found, or 0.
unsigned char ControlCharacterIn(const std::string& text) {
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 && u != '\t' && u != '\n' && u != '\r') return u;
  }
  return 0;
}

std::string XmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      // As references, line ends and tabs survive the parser's normalisation (XML 1.0, 2.11, 3.3.3).
      case '\r': out += "&#13;"; break;
      case '\n': out += "&#10;"; break;
      case '\t': out += "&#9;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

// Holds one dot-separated part of a title. Value points into the vector given to WriteXfdf, so the
// tree must not outlive it. Kids keep the order in which they were first seen.
struct TXfdfNode {
  std::string Name;
  const TTessoran::TFormValue* Value = nullptr;
  std::vector<std::unique_ptr<TXfdfNode>> Kids;
};

// Top-level fields start at depth 1, two spaces inside <fields>. Each value gets its own <value>
// line, and a node without Value is written as a bare container.
void WriteXfdfNode(const TXfdfNode& node, int depth, std::string& out) {
  const std::string indent(static_cast<size_t>(depth) * 2, ' ');
  out += indent + "<field name=\"" + XmlEscaped(node.Name) + "\">\n";
  if (node.Value)
    for (const std::string& v : node.Value->Values) out += indent + "  <value>" + XmlEscaped(v) + "</value>\n";
  for (const auto& kid : node.Kids) WriteXfdfNode(*kid, depth + 1, out);
  out += indent + "</field>\n";
}

bool WriteXfdf(const TValues& values, std::string& out, std::string& reason) {
  TXfdfNode root;
  for (const auto& v : values) {
    unsigned char control = ControlCharacterIn(v.Title);
    for (const std::string& value : v.Values) control = control ? control : ControlCharacterIn(value);
    if (control) {
      char code[8];
      std::snprintf(code, sizeof(code), "U+%04X", control);
      reason =
          "\"" + v.Title + "\" holds the control character " + code + ", which XML cannot carry (FDF and JSON can)";
      return false;
    }
    // Walks the title one part at a time, reusing a child of the same name or appending a new one.
    // For example, "a.b" and then "a.c" share the node a, with the kids b and c.
    TXfdfNode* node = &root;
    size_t start = 0;
    for (;;) {
      const size_t dot = v.Title.find('.', start);
      // For the last part, dot is npos and substr takes the rest. An empty part, as in "a..b",
      // makes a node named "".
      const std::string part = v.Title.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
      auto it = std::find_if(node->Kids.begin(), node->Kids.end(), [&](const auto& k) { return k->Name == part; });
      if (it == node->Kids.end()) {
        node->Kids.push_back(std::make_unique<TXfdfNode>());
        node->Kids.back()->Name = part;
        it = node->Kids.end() - 1;
      }
      node = it->get();
      if (dot == std::string::npos) break;
      start = dot + 1;
    }
    node->Value = &v;
  }
  out = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xfdf xmlns=\"") + kXfdfNamespace +
        "\" xml:space=\"preserve\">\n<fields>\n";
  for (const auto& kid : root.Kids) WriteXfdfNode(*kid, 1, out);
  out += "</fields>\n</xfdf>\n";
  return true;
}

}  // namespace

TDataFormat DataFormatNamed(const std::string& name) {
  const std::string n = Lower(name);
  return n == "fdf" ? TDataFormat::FDF : n == "xfdf" ? TDataFormat::XFDF : n == "json" ? TDataFormat::JSON : TDataFormat::Unknown;
}

// A known extension wins over the content. So "x.json" holding XML still reads as JSON, while
// "data.txt" whose first non-blank byte is "{" is sniffed as JSON.
TDataFormat DataFormatOf(const std::string& path, const std::string& bytes) {
  const std::string ext = Lower(std::filesystem::path(path).extension().string());
  if (!ext.empty()) {
    const TDataFormat named = DataFormatNamed(ext.substr(1));
    if (named != TDataFormat::Unknown) return named;
  }
  const size_t first = bytes.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return TDataFormat::Unknown;
  if (bytes.compare(first, 5, "%FDF-") == 0) return TDataFormat::FDF;
  if (bytes[first] == '<') return TDataFormat::XFDF;
  if (bytes[first] == '{') return TDataFormat::JSON;
  return TDataFormat::Unknown;
}

bool ReadFormData(TTessoran& lib, TDataFormat format, const std::string& bytes, TValues& values, std::string& reason) {
  values.clear();
  switch (format) {
    case TDataFormat::FDF:
      if (lib.FormValuesFromFDF(bytes, values)) return true;
      reason = "not FDF: " + lib.FailureText();
      return false;
    case TDataFormat::XFDF: return ReadXfdf(bytes, values, reason);
    case TDataFormat::JSON: return ReadJson(bytes, values, reason);
    case TDataFormat::Unknown: break;
  }
  reason = "unknown data format (use a .fdf, .xfdf or .json file)";
  return false;
}

bool WriteFormData(TTessoran& lib, TDataFormat format, const TValues& values, std::string& out, std::string& reason) {
  switch (format) {
    case TDataFormat::FDF:
      out = lib.FormValuesToFDF(values);
      if (!out.empty()) return true;
      reason = "a title or value cannot be written as FDF";
      return false;
    case TDataFormat::XFDF: return WriteXfdf(values, out, reason);
    case TDataFormat::JSON:
      try {
        out = WriteJson(values);
      } catch (const nlohmann::json::exception& e) {
        reason = std::string("a title or value is not UTF-8: ") + e.what();
        return false;
      }
      return true;
    case TDataFormat::Unknown: break;
  }
  reason = "unknown data format";
  return false;
}

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& reason) {
  std::error_code ec;
  // The error_code overloads report problems instead of throwing. A directory or device is refused
  // before any open.
  if (!std::filesystem::is_regular_file(path, ec)) {
    reason = std::filesystem::exists(path, ec) ? "not a regular file" : "no such file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  if (!in) {
    reason = std::strerror(errno);
    return false;
  }
  bytes = s.str();
  return true;
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& reason) {
  const std::filesystem::path target(path);
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  // The temporary file sits in the target's own folder, so the rename stays on one filesystem. For
  // example, "out/form.json" gives "out/.form.json.tessoran-XXXXXX", and mkstemp replaces the last
  // six characters.
  std::string temp = (folder / ("." + target.filename().string() + ".tessoran-XXXXXX")).string();
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  size_t done = 0;
  // After a short write the loop continues from where it stopped, and EINTR is retried. Any other
  // error, or a write of zero bytes, ends the loop with done short.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // The data reach the disk before the name points at them, so a crash leaves the old file.
  const bool written = done == bytes.size() && ::fsync(fd) == 0;
  // errno is saved here because fchmod and close below may change it before the reason is built.
  const int error = errno;
  // mkstemp makes the file private; a written file gets the permissions a new file would.
  static const mode_t kUmask = [] {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
  }();
  ::fchmod(fd, 0666 & ~kUmask);
  ::close(fd);
  // On any failure the temporary file is removed, so no stray copy stays beside the target.
  if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
    reason = std::strerror(written ? errno : error);
    ::unlink(temp.c_str());
    return false;
  }
  // The rename itself lives in the folder: without this a crash may bring back the old name.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}
