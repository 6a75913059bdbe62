/*
 * Reads and builds optional content groups through the catalog's /OCProperties. GroupList finds
 * /OCGs, OptionalContentGroup checks a (num, gen) handle, and NewOptionalContentGroup creates
 * missing dictionaries and arrays before it appends a group. SetLayerOptional uses the repeatable
 * resource name to enter the group in the current page's /Properties and wraps the selected layer
 * in marked content.
 */
#include "uPDFOptionalContent.h"

#include "uPDFDocument.h"
#include "uPDFDocumentActions.h"
#include "uPDFMD5.h"
#include "uPDFNames.h"

using namespace tessoran;

namespace {

// Optional content came with this version.
constexpr std::string_view kOptionalContentVersion = "1.5";
constexpr std::string_view kGroupPrefix = "KavoOCG";
// This many leading hex digits of the digest follow the prefix.
constexpr size_t kGroupDigits = 8;

// Null when the catalog, /OCProperties or /OCGs is missing.
TPDFArray* GroupList(TPDFDocument& doc) {
  TPDFDictionary* catalog = ExistingCatalog(doc);
  TPDFDictionary* properties = catalog ? catalog->GetDictionary(pdfkey::kOCProperties) : nullptr;
  return properties ? properties->GetArray(pdfkey::kOCGs) : nullptr;
}

// Returns the entry that get finds under key; when get yields none, a new one made with make is
// stored directly (not as an indirect object), in place of whatever stood under key.
template <class T>
T* Entry(TPDFStructure& pool, TPDFDictionary* dict, std::string_view key,
         T* (TPDFDictionary::*get)(std::string_view) const, T* (TPDFStructure::*make)()) {
  if (T* present = (dict->*get)(key)) return present;
  T* made = (pool.*make)();
  dict->SetValue(key, made);
  return made;
}

}  // namespace

// An unknown object number gives none before any lookup. The /Type test comes first; a dictionary
// without that type counts only when /OCGs references exactly this (num, gen).
TPDFDictionary* tessoran::OptionalContentGroup(TPDFDocument& doc, int32_t num, int32_t gen) {
  TPDFIndObj* slot = doc.FindObject(num, gen);
  TPDFObject* value = slot ? doc.LookupIndirect(num, gen) : nullptr;
  TPDFDictionary* dict = value ? value->AsDictionary() : nullptr;
  if (!dict) return nullptr;
  if (dict->GetType() == pdfkey::kOCG) return dict;
  if (TPDFArray* groups = GroupList(doc)) {
    for (int i = 0; i < groups->Count(); ++i) {
      TPDFIndRef* ref = groups->ItemAt(i) ? groups->ItemAt(i)->AsIndRef() : nullptr;
      if (ref && ref->RefNum == num && ref->RefGen == gen) return dict;
    }
  }
  return nullptr;
}

bool tessoran::NewOptionalContentGroup(TPDFDocument& doc, std::string_view name, int32_t& num, int32_t& gen) {
  TPDFStructure& pool = doc.Parser();
  TPDFDictionary* catalog = doc.GetCatalog();
  // Versions compare as strings: "1.4" is raised to "1.5", while "1.7" and "2.0" stay.
  if (doc.Version < kOptionalContentVersion) doc.Version = std::string(kOptionalContentVersion);
  TPDFDictionary* properties = catalog->GetDictionary(pdfkey::kOCProperties);
  if (!properties) {
    properties = pool.NewDictionary();
    // /OCProperties becomes an indirect object of its own, while /D, /OCGs and /Order below are
    // stored directly.
    catalog->SetValue(pdfkey::kOCProperties, doc.AddObjectRef(properties));
  }
  TPDFDictionary* config =
      Entry(pool, properties, pdfkey::kOCDefault, &TPDFDictionary::GetDictionary, &TPDFStructure::NewDictionary);
  TPDFArray* groups = Entry(pool, properties, pdfkey::kOCGs, &TPDFDictionary::GetArray, &TPDFStructure::NewArray);
  // /Order belongs to the default configuration /D, so /D is made first.
  TPDFArray* order = Entry(pool, config, pdfkey::kOrder, &TPDFDictionary::GetArray, &TPDFStructure::NewArray);
  TPDFDictionary* group = pool.NewDictionary();
  group->SetValue(pdfkey::kType, pool.NewName(pdfkey::kOCG));
  group->SetValue(pdfkey::kOCName, pool.NewString(name));
  TPDFIndObj* slot = doc.AddObject(group);
  num = slot->ObjNum;
  gen = slot->GenNum;
  // Each group is referenced twice, in /OCGs and at the end of /Order.
  groups->Add(pool.NewReference(num, gen));
  order->Add(pool.NewReference(num, gen));
  return true;
}

int32_t tessoran::OptionalContentGroupCount(TPDFDocument& doc) {
  TPDFArray* groups = GroupList(doc);
  return groups ? groups->Count() : 0;
}

bool tessoran::OptionalContentGroupAt(TPDFDocument& doc, int32_t index, int32_t& num, int32_t& gen) {
  TPDFArray* groups = GroupList(doc);
  // index is 1-based: 1 is the first element and Count() the last; 0 or an index past the end
  // fails.
  if (!groups || index < 1 || index > groups->Count()) return false;
  TPDFObject* item = groups->ItemAt(index - 1);
  TPDFIndRef* ref = item ? item->AsIndRef() : nullptr;
  if (!ref) return false;
  num = ref->RefNum;
  gen = ref->RefGen;
  return true;
}

std::string tessoran::OptionalContentGroupName(TPDFDocument& doc, int32_t num, int32_t gen) {
  TPDFDictionary* group = OptionalContentGroup(doc, num, gen);
  // Only a string /Name counts; a name object or any other kind gives empty.
  TPDFObject* name = group ? group->GetValue(pdfkey::kOCName, true) : nullptr;
  return name && name->Is(TPDFKind::String) ? static_cast<TPDFString*>(name)->Value : std::string();
}

std::string tessoran::OptionalContentResourceName(TPDFDocument& doc, int32_t num, int32_t gen) {
  // The reference text, e.g. "12 0 R", follows the group name in the hash, so two groups with the
  // same name get different resource names and a group always gets the same one.
  const std::string ref = std::to_string(num) + " " + std::to_string(gen) + " R";
  return std::string(kGroupPrefix) + MD5Hex(OptionalContentGroupName(doc, num, gen) + ref).substr(0, kGroupDigits);
}

bool tessoran::SetLayerOptional(TPDFDocument& doc, int32_t num, int32_t gen) {
  TPDFPageTree& tree = doc.PageTree();
  // Both checks come before any change, so a failed call leaves the page as it was.
  if (!tree.CurrentPageDictionary() || !OptionalContentGroup(doc, num, gen)) return false;
  const std::string name = OptionalContentResourceName(doc, num, gen);
  tree.AddResource(pdfkey::kProperties, name, num, gen);
  // The layer content is nested inside the marked content: layer "0 0 m" with name N gives "q /OC
  // /N BDC 0 0 m EMC Q ".
  tree.SetLayerContent("q /" + std::string(pdfkey::kOC) + " /" + name + " BDC " + tree.LayerContent() + " EMC Q ");
  return true;
}
