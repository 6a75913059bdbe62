/*
 * Builds and reads PDF actions: the catalog's open action, document and page trigger scripts under
 * /AA, and the named scripts of the /Names /JavaScript tree. Writers reach the catalog through
 * GetCatalog or the page tree's current page, and add a missing /AA or /Names as a direct
 * dictionary through DictionaryEntry. Readers start from ExistingCatalog, so reading adds no
 * catalog. Each script value is made by NewScriptValue, so the document's JavaScriptMode picks
 * string or stream for every writer, and ActionScript reads back either form.
 */
#include "uPDFDocumentActions.h"

#include "uPDFDocument.h"
#include "uPDFNames.h"
#include "uPDFTrees.h"

using namespace tessoran;

namespace {

constexpr int32_t kModeString = 0;
constexpr int32_t kModeCompressed = 2;

// The script as the document's storage mode keeps it.
TPDFObject* NewScriptValue(TPDFDocument& doc, std::string_view script) {
  TPDFStructure& pool = doc.Parser();
  // Any mode other than kModeString gets a stream, and only kModeCompressed asks SetData to
  // compress, so mode 1 stores the bytes uncompressed.
  if (doc.JavaScriptMode == kModeString) return pool.NewString(script);
  TPDFStream* stream = pool.NewStream({});
  stream->SetData(TBytes(script), doc.JavaScriptMode == kModeCompressed);
  // PDF requires streams to be indirect objects, so the caller gets a reference to a newly added
  // object rather than the stream itself.
  return doc.AddObjectRef(stream);
}

// Overwrites only /Type, /S and /JS, so a reused dictionary, such as a page's /AA entry or a
// present name-tree action, keeps its other entries such as /Next.
void MakeScriptAction(TPDFDocument& doc, TPDFDictionary* action, std::string_view script) {
  TPDFStructure& pool = doc.Parser();
  action->SetValue(pdfkey::kType, pool.NewName(pdfkey::kAction));
  action->SetValue(pdfkey::kActionType, pool.NewName(pdfkey::kActionJavaScript));
  action->SetValue(pdfkey::kJS, NewScriptValue(doc, script));
}

// dict's entry key as a dictionary: the present one (resolved), else a new direct one.
TPDFDictionary* DictionaryEntry(TPDFStructure& pool, TPDFDictionary* dict, std::string_view key) {
  // When the key is absent, or GetDictionary yields nothing for it, a new empty dictionary
  // replaces the entry.
  if (TPDFDictionary* present = dict->GetDictionary(key)) return present;
  TPDFDictionary* made = pool.NewDictionary();
  dict->SetValue(key, made);
  return made;
}

std::string EntryScript(TPDFDictionary* holder, std::string_view key) {
  // A null holder or a holder without /AA reads as an empty script.
  TPDFDictionary* aa = holder ? holder->GetDictionary(pdfkey::kAA) : nullptr;
  return aa ? ActionScript(aa->GetValue(key, true)) : std::string();
}

TPDFDictionary* ScriptTree(TPDFDocument& doc) {
  // A null from any step (no catalog, no /Names, no /JavaScript) comes back as null; nothing is
  // created.
  TPDFDictionary* catalog = ExistingCatalog(doc);
  TPDFDictionary* names = catalog ? catalog->GetDictionary(pdfkey::kNames) : nullptr;
  return names ? names->GetDictionary(pdfkey::kNamesJavaScript) : nullptr;
}

}  // namespace

TPDFDictionary* tessoran::ExistingCatalog(TPDFDocument& doc) {
  // A document without a trailer, or whose /Root is not a dictionary, yields null.
  TPDFObject* root = doc.Trailer() ? doc.Trailer()->GetValue(pdfkey::kRoot, true) : nullptr;
  return root ? root->AsDictionary() : nullptr;
}

TPDFDictionary* tessoran::NewAction(TPDFStructure& pool, std::string_view type) {
  TPDFDictionary* action = pool.NewDictionary();
  action->SetValue(pdfkey::kType, pool.NewName(pdfkey::kAction));
  action->SetValue(pdfkey::kActionType, pool.NewName(type));
  return action;
}

TPDFDictionary* tessoran::NewScriptAction(TPDFDocument& doc, std::string_view script) {
  TPDFDictionary* action = doc.Parser().NewDictionary();
  MakeScriptAction(doc, action, script);
  return action;
}

std::string tessoran::ActionScript(TPDFObject* action) {
  // The action may arrive as a reference; resolving it first lets indirect and direct actions read
  // alike.
  action = ResolveObject(action);
  TPDFDictionary* dict = action ? action->AsDictionary() : nullptr;
  TPDFObject* js = dict ? dict->GetValue(pdfkey::kJS, true) : nullptr;
  if (!js) return {};
  // A string's bytes are returned as stored, with no text decoding.
  if (js->Is(TPDFKind::String)) return static_cast<TPDFString*>(js)->Value;
  if (TPDFStream* stream = js->AsStream()) return stream->DecodedData();
  return {};
}

// ---- open action ----

void tessoran::SetOpenAction(TPDFDocument& doc, TPDFDictionary* action) {
  doc.GetCatalog()->SetValue(pdfkey::kOpenAction, action);
}

std::string tessoran::OpenActionScript(TPDFDocument& doc) {
  TPDFDictionary* catalog = ExistingCatalog(doc);
  // An /OpenAction given as a destination array has no /JS and so reads as empty.
  return catalog ? ActionScript(catalog->GetValue(pdfkey::kOpenAction, true)) : std::string();
}

std::string tessoran::OpenActionType(TPDFDocument& doc) {
  TPDFDictionary* catalog = ExistingCatalog(doc);
  TPDFObject* open = catalog ? catalog->GetValue(pdfkey::kOpenAction, true) : nullptr;
  if (!open) return {};
  // A bare destination array behaves like a GoTo action, so it reports "GoTo" although it has no
  // /S.
  if (open->AsArray()) return std::string(pdfkey::kActionGoTo);
  TPDFDictionary* action = open->AsDictionary();
  TPDFObject* s = action ? action->GetValue(pdfkey::kActionType, true) : nullptr;
  return s && s->AsName() ? s->AsName()->Value : std::string();
}

TPDFArray* tessoran::OpenActionDestination(TPDFDocument& doc) {
  TPDFDictionary* catalog = ExistingCatalog(doc);
  TPDFObject* open = catalog ? catalog->GetValue(pdfkey::kOpenAction, true) : nullptr;
  if (!open) return nullptr;
  // An explicit destination stands for itself (7.7.2, Table 28).
  if (TPDFArray* dest = open->AsArray()) return dest;
  TPDFDictionary* action = open->AsDictionary();
  if (!action) return nullptr;
  const TBytes type = action->GetType();
  // A /Type other than /Action rejects the dictionary; a missing /Type is allowed.
  if (!type.empty() && type != pdfkey::kAction) return nullptr;
  TPDFObject* s = action->GetValue(pdfkey::kActionType, true);
  if (!s || !s->Is(TPDFKind::Name) || static_cast<TPDFName*>(s)->Value != pdfkey::kActionGoTo) return nullptr;
  // Only an array /D qualifies; a named destination given as a string or name makes GetArray
  // return nothing, so the result is null.
  return action->GetArray(pdfkey::kGoToDest);
}

// ---- trigger events ----

bool tessoran::IsDocumentTrigger(std::string_view key) {
  return key == pdfkey::kTriggerDocClose || key == pdfkey::kTriggerWillSave || key == pdfkey::kTriggerDidSave ||
         key == pdfkey::kTriggerWillPrint || key == pdfkey::kTriggerDidPrint;
}

bool tessoran::IsPageTrigger(std::string_view key) {
  return key == pdfkey::kTriggerPageOpen || key == pdfkey::kTriggerPageClose;
}

bool tessoran::SetDocumentScript(TPDFDocument& doc, std::string_view key, std::string_view script) {
  if (!IsDocumentTrigger(key)) return false;
  TPDFDictionary* aa = DictionaryEntry(doc.Parser(), doc.GetCatalog(), pdfkey::kAA);
  // The entry is replaced by a new action, so any other entries of a previous action at this key
  // are dropped, unlike SetPageScript.
  aa->SetValue(key, NewScriptAction(doc, script));
  return true;
}

std::string tessoran::DocumentScript(TPDFDocument& doc, std::string_view key) {
  return EntryScript(ExistingCatalog(doc), key);
}

bool tessoran::SetPageScript(TPDFDocument& doc, std::string_view key, std::string_view script) {
  // The page is fetched before the key is checked; either failing returns false without touching
  // the document.
  TPDFDictionary* page = doc.PageTree().CurrentPageDictionary();
  if (!IsPageTrigger(key) || !page) return false;
  TPDFStructure& pool = doc.Parser();
  TPDFDictionary* aa = DictionaryEntry(pool, page, pdfkey::kAA);
  // An existing dictionary at key is reused and overwritten by MakeScriptAction rather than
  // replaced.
  MakeScriptAction(doc, DictionaryEntry(pool, aa, key), script);
  return true;
}

std::string tessoran::PageScript(TPDFDocument& doc, std::string_view key) {
  return EntryScript(doc.PageTree().CurrentPageDictionary(), key);
}

bool tessoran::SetPageMenuAction(TPDFDocument& doc, std::string_view name) {
  TPDFDictionary* page = doc.PageTree().CurrentPageDictionary();
  if (!page || name.empty()) return false;
  TPDFStructure& pool = doc.Parser();
  TPDFDictionary* action = NewAction(pool, pdfkey::kActionNamed);
  action->SetValue(pdfkey::kNamedAction, pool.NewName(name));
  // The /O entry is replaced outright, so an earlier open script for this page is lost while its
  // /C stays.
  DictionaryEntry(pool, page, pdfkey::kAA)->SetValue(pdfkey::kTriggerPageOpen, action);
  return true;
}

// ---- document-level scripts ----

bool tessoran::AddDocumentLevelScript(TPDFDocument& doc, std::string_view name, std::string_view script) {
  if (name.empty()) return false;
  TPDFStructure& pool = doc.Parser();
  TPDFDictionary* names = DictionaryEntry(pool, doc.GetCatalog(), pdfkey::kNames);
  TPDFDictionary* tree = names->GetDictionary(pdfkey::kNamesJavaScript);
  // A new tree starts as a single leaf with an empty /Names array, which gives NameTreeSet a leaf
  // to insert into.
  if (!tree) {
    tree = pool.NewDictionary();
    tree->SetValue(pdfkey::kTreeNames, pool.NewArray());
    names->SetValue(pdfkey::kNamesJavaScript, tree);
  }
  // A present action, direct or by reference, keeps its other entries (and its place).
  TPDFObject* present = ResolveObject(NameTreeLookup(tree, name));
  if (TPDFDictionary* action = present ? present->AsDictionary() : nullptr) {
    MakeScriptAction(doc, action, script);
    return true;
  }
  TPDFDictionary* action = pool.NewDictionary();
  // New actions get /S and /JS but no /Type, which is optional for actions; they go into the tree
  // as indirect objects.
  action->SetValue(pdfkey::kActionType, pool.NewName(pdfkey::kActionJavaScript));
  action->SetValue(pdfkey::kJS, NewScriptValue(doc, script));
  return NameTreeSet(tree, name, doc.AddObjectRef(action));
}

std::string tessoran::DocumentLevelScript(TPDFDocument& doc, std::string_view name) {
  TPDFDictionary* tree = ScriptTree(doc);
  return tree ? ActionScript(NameTreeLookup(tree, name)) : std::string();
}

std::vector<std::string> tessoran::DocumentLevelScriptNames(TPDFDocument& doc) {
  std::vector<std::string> names;
  // At most kMaxListedScripts keys are listed; the entries are moved from, since the list is a
  // temporary.
  for (TPDFNameTreeEntry& entry : NameTreeList(ScriptTree(doc), kMaxListedScripts))
    names.push_back(std::move(entry.Key));
  return names;
}
