#include "uPDFFormData.h"

#include <algorithm>
#include <memory>
#include <set>
#include <unordered_map>

#include "uPDFField.h"
#include "uPDFForm.h"
#include "uPDFNames.h"
#include "uPDFParser.h"

using namespace tessoran;

using namespace pdfkey;

namespace {

// Every FDF file starts so (ISO 32000-1, 12.7.7.2).
constexpr std::string_view kFDFHeader = "%FDF-";
// The header may follow a little junk, as PDF headers may (7.5.2).
constexpr size_t kHeaderWindow = 1024;

// A field whose /Kids include fields (dictionaries with /T) holds no value of its own. The
// kids of a check box or radio group are its widgets, titled or not, as the form reads them.
bool IsNonTerminal(TPDFField& f) {
  const uint8_t type = f.FieldType();
  if (type == kFieldCheckBox || type == kFieldRadioButton) return false;
  const TPDFArray* kids = f.Dict->GetArray(kKids);
  if (!kids) return false;
  for (int i = 0; i < kids->Count(); ++i) {
    const TPDFObject* kid = kids->ItemResolved(i);
    if (kid && kid->Kind() == TPDFKind::Dictionary && static_cast<const TPDFDictionary*>(kid)->Contains(kT)) return true;
  }
  return false;
}

TPDFFormValue ValueOf(TPDFField& f, TTextCoding coding) {
  TPDFFormValue value;
  value.Title = f.FullTitle(coding);
  TPDFObject* v = ResolveObject(f.Inherited(kV));
  const uint8_t type = f.FieldType();
  if (type == kFieldCheckBox || type == kFieldRadioButton) {
    value.State = true;
    if (v && v->Kind() == TPDFKind::Name) value.Values.push_back(NameAsText(static_cast<TPDFName*>(v)->Value, coding));
  } else if (type == kFieldChoice && (f.Flags() & pdfflag::kMultiSelect) != 0) {
    value.List = v != nullptr;  // without /V: no value, rather than an empty selection
    value.Values = f.Selection(coding);
  } else if (type == kFieldChoice) {
    const std::vector<TBytes> selected = f.Selection(coding);
    if (!selected.empty()) value.Values.push_back(selected.front());
  } else if (v && v->Kind() == TPDFKind::String) {
    value.Values.push_back(TextFromPDF(static_cast<TPDFString*>(v)->Value, coding));
  }
  return value;
}

// One level of the title hierarchy while writing.
struct TTitleNode {
  TBytes Name;
  const TPDFFormValue* Value = nullptr;
  std::vector<std::unique_ptr<TTitleNode>> Kids;
};

TTitleNode* KidNamed(TTitleNode& node, std::string_view name) {
  for (auto& kid : node.Kids)
    if (kid->Name == name) return kid.get();
  node.Kids.push_back(std::make_unique<TTitleNode>());
  node.Kids.back()->Name = TBytes(name);
  return node.Kids.back().get();
}

TPDFString* TextString(TPDFStructure& pool, std::string_view text, TTextCoding coding) {
  const std::optional<TBytes> encoded = TextToPDF(text, coding);
  return encoded ? pool.NewString(*encoded, IsUtf16Text(*encoded)) : nullptr;
}

// The FDF field dictionary of node and its kids; none when a text cannot be encoded.
TPDFDictionary* FieldDictionary(TPDFStructure& pool, const TTitleNode& node, TTextCoding coding) {
  TPDFDictionary* dict = pool.NewDictionary();
  TPDFString* title = TextString(pool, node.Name, coding);
  if (!title) return nullptr;
  dict->SetValue(kT, title);
  if (node.Value && !node.Value->Values.empty()) {
    const TPDFFormValue& v = *node.Value;
    if (v.State) {
      dict->SetValue(kV, pool.NewName(v.Values.front()));
    } else if (v.List) {
      TPDFArray* items = pool.NewArray();
      for (const TBytes& text : v.Values) {
        TPDFString* s = TextString(pool, text, coding);
        if (!s) return nullptr;
        items->Add(s);
      }
      dict->SetValue(kV, items);
    } else {
      TPDFString* s = TextString(pool, v.Values.front(), coding);
      if (!s) return nullptr;
      dict->SetValue(kV, s);
    }
  }
  if (!node.Kids.empty()) {
    TPDFArray* kids = pool.NewArray();
    for (const auto& kid : node.Kids) {
      TPDFDictionary* kidDict = FieldDictionary(pool, *kid, coding);
      if (!kidDict) return nullptr;
      kids->Add(kidDict);
    }
    dict->SetValue(kKids, kids);
  }
  return dict;
}

// "N G obj" ending just before position p: the object number, or -1.
int32_t ObjectNumberBefore(std::string_view bytes, size_t p) {
  size_t end = p;
  auto skipBack = [&] {
    while (end > 0 && IsPDFWhitespace(static_cast<unsigned char>(bytes[end - 1]))) --end;
  };
  auto digitsBack = [&]() -> std::string_view {
    const size_t stop = end;
    while (end > 0 && bytes[end - 1] >= '0' && bytes[end - 1] <= '9') --end;
    return bytes.substr(end, stop - end);
  };
  skipBack();
  if (digitsBack().empty()) return -1;
  skipBack();
  int32_t num = 0;
  if (!ParseInt32(digitsBack(), num) || num < 0) return -1;
  return num;
}

bool IsKeywordAt(std::string_view bytes, size_t p, std::string_view word) {
  if (bytes.compare(p, word.size(), word) != 0) return false;
  const size_t after = p + word.size();
  const bool endOk = after >= bytes.size() || IsPDFWhitespace(static_cast<unsigned char>(bytes[after])) ||
                     IsPDFDelimiter(static_cast<unsigned char>(bytes[after]));
  const bool startOk = p == 0 || IsPDFWhitespace(static_cast<unsigned char>(bytes[p - 1]));
  return endOk && startOk;
}

// Collects the fields of an FDF /Fields or /Kids array below the title prefix.
class TFDFFieldReader {
 public:
  TFDFFieldReader(TTextCoding coding, std::vector<TPDFFormValue>& values) : Coding_(coding), Values_(values) {}

  void Read(const TPDFArray& fields, const TBytes& prefix, int32_t depth) {
    if (depth > TPDFField::kMaxFieldDepth) return;
    for (int i = 0; i < fields.Count(); ++i) {
      TPDFObject* item = fields.ItemResolved(i);
      if (!item || item->Kind() != TPDFKind::Dictionary || !Seen_.insert(item).second) continue;
      const auto* dict = static_cast<TPDFDictionary*>(item);
      TBytes title = prefix;
      const TPDFObject* t = dict->GetValue(kT, true);
      if (t && t->Kind() == TPDFKind::String) {
        const TBytes part = TextFromPDF(static_cast<const TPDFString*>(t)->Value, Coding_);
        title = depth == 0 ? part : prefix + "." + part;
      }
      AddValue(title, dict->GetValue(kV, true));
      if (const TPDFArray* kids = dict->GetArray(kKids)) Read(*kids, title, depth + 1);
    }
  }

 private:
  void AddValue(const TBytes& title, const TPDFObject* v) {
    if (!v) return;
    TPDFFormValue value;
    value.Title = title;
    switch (v->Kind()) {
      case TPDFKind::String: value.Values.push_back(TextFromPDF(static_cast<const TPDFString*>(v)->Value, Coding_)); break;
      case TPDFKind::Name:
        value.State = true;
        value.Values.push_back(NameAsText(static_cast<const TPDFName*>(v)->Value, Coding_));
        break;
      case TPDFKind::Array:
        value.List = true;
        for (int i = 0; i < static_cast<const TPDFArray*>(v)->Count(); ++i) {
          const TPDFObject* item = static_cast<const TPDFArray*>(v)->ItemResolved(i);
          if (item && item->Kind() == TPDFKind::String)
            value.Values.push_back(TextFromPDF(static_cast<const TPDFString*>(item)->Value, Coding_));
        }
        break;
      default: return;  // rich text streams and other values are not form data this reader takes
    }
    Values_.push_back(std::move(value));
  }

  TTextCoding Coding_;
  std::vector<TPDFFormValue>& Values_;
  std::set<const TPDFObject*> Seen_;
};

}  // namespace

std::vector<TPDFFormValue> CollectFormValues(TPDFForm& form, TTextCoding coding) {
  std::vector<TPDFFormValue> values;
  std::set<TBytes> titles;
  for (int32_t p = 0; p < form.Count(); ++p) {
    TPDFField& f = *form.FieldAt(p);
    const uint8_t type = f.FieldType();
    const bool entered = type == kFieldText || type == kFieldCheckBox || type == kFieldRadioButton || type == kFieldChoice;
    // A kid without /T is a widget of the field above it.
    if (!entered || (f.Parent && !f.Dict->Contains(kT)) || IsNonTerminal(f)) continue;
    TPDFFormValue value = ValueOf(f, coding);
    // A field without a title cannot be named in a data file, nor found again by it.
    if (!value.Title.empty() && titles.insert(value.Title).second) values.push_back(std::move(value));
  }
  return values;
}

bool WriteFDF(const std::vector<TPDFFormValue>& values, TTextCoding coding, TBytes& out) {
  TTitleNode root;
  for (const TPDFFormValue& value : values) {
    TTitleNode* node = &root;
    size_t start = 0;
    for (;;) {
      const size_t dot = value.Title.find('.', start);
      node = KidNamed(*node, std::string_view(value.Title).substr(start, dot == TBytes::npos ? TBytes::npos : dot - start));
      if (dot == TBytes::npos) break;
      start = dot + 1;
    }
    node->Value = &value;
  }
  TPDFStructure pool;
  TPDFArray* fields = pool.NewArray();
  for (const auto& kid : root.Kids) {
    TPDFDictionary* dict = FieldDictionary(pool, *kid, coding);
    if (!dict) return false;
    fields->Add(dict);
  }
  TPDFDictionary* fdf = pool.NewDictionary();
  fdf->SetValue(kFields, fields);
  TPDFDictionary* catalog = pool.NewDictionary();
  catalog->SetValue(kFDF, fdf);
  // A binary comment line marks the file as binary for transfer programs (7.5.2).
  out = "%FDF-1.2\n%\xE2\xE3\xCF\xD3\n1 0 obj\n";
  catalog->AppendText(out);
  out += "\nendobj\ntrailer\n<</Root 1 0 R>>\n%%EOF\n";
  return true;
}

bool ReadFDF(std::string_view bytes, TTextCoding coding, std::vector<TPDFFormValue>& values, std::string& reason) {
  if (bytes.substr(0, kHeaderWindow + kFDFHeader.size()).find(kFDFHeader) == std::string_view::npos) {
    reason = "no FDF header (%FDF-)";
    return false;
  }
  TPDFStructure pool;
  std::unordered_map<int32_t, TPDFObject*> objects;
  pool.OnLookupIndirect = [&objects](TPDFIndRef*, int32_t num, int32_t) -> TPDFObject* {
    const auto it = objects.find(num);
    return it == objects.end() ? nullptr : it->second;
  };
  // The objects as they stand in the file, later ones replacing earlier ones as an update
  // would; the cross-reference data, when there are any, add nothing an FDF reader needs.
  TPDFObject* trailer = nullptr;
  TPDFObject* firstCatalog = nullptr;
  size_t obj = bytes.find("obj");
  size_t tr = bytes.find("trailer");
  for (size_t p = 0; p < bytes.size();) {
    // Each keyword is searched again only once the scan has passed it, so the scan stays linear.
    if (obj != std::string_view::npos && obj < p) obj = bytes.find("obj", p);
    if (tr != std::string_view::npos && tr < p) tr = bytes.find("trailer", p);
    const size_t next = std::min(obj, tr);
    if (next == std::string_view::npos) break;
    size_t end = 0;
    if (next == tr && IsKeywordAt(bytes, tr, "trailer")) {
      if (TPDFObject* t = pool.Parse(bytes.substr(tr + 7), &end)) trailer = t;
      end += tr + 7;
    } else if (next == obj && IsKeywordAt(bytes, obj, "obj")) {
      const int32_t num = ObjectNumberBefore(bytes, obj);
      if (num >= 0) {
        if (TPDFObject* o = pool.Parse(bytes.substr(obj + 3), &end)) {
          objects[num] = o;
          if (!firstCatalog && o->Kind() == TPDFKind::Dictionary && static_cast<TPDFDictionary*>(o)->Contains(kFDF))
            firstCatalog = o;
        }
        end += obj + 3;
      }
    }
    p = std::max(end, next + 1);
  }
  TPDFObject* catalog = trailer && trailer->Kind() == TPDFKind::Dictionary
                            ? static_cast<TPDFDictionary*>(trailer)->GetValue(kRoot, true)
                            : nullptr;
  if (!catalog || catalog->Kind() != TPDFKind::Dictionary) catalog = firstCatalog;
  const TPDFDictionary* fdf =
      catalog && catalog->Kind() == TPDFKind::Dictionary ? static_cast<TPDFDictionary*>(catalog)->GetDictionary(kFDF) : nullptr;
  if (!fdf) {
    reason = "no FDF catalog (/Root with /FDF)";
    return false;
  }
  values.clear();
  if (const TPDFArray* fields = fdf->GetArray(kFields)) TFDFFieldReader(coding, values).Read(*fields, TBytes(), 0);
  return true;
}
