// Actions of the document and its pages (ISO 32000-1, 12.6): what runs when the document
// opens, document and page trigger events (/AA), and the document-level scripts of the
// catalog's /Names /JavaScript tree.
//
// Scripts cross as text-string bytes (the caller converts host text); they are stored as the
// document's JavaScriptMode says: a literal string, or a new stream object, compressed in
// mode 2. Readers never change the document: a missing entry reads as empty.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "uPDFStructure.h"

class TPDFDocument;

namespace tessoran {

// The catalog the trailer's /Root names, or none; unlike GetCatalog it never makes one.
TPDFDictionary* ExistingCatalog(TPDFDocument& doc);

// A new direct action dictionary /Type /Action /S type.
TPDFDictionary* NewAction(TPDFStructure& pool, std::string_view type);
// A new JavaScript action holding script as the storage mode says.
TPDFDictionary* NewScriptAction(TPDFDocument& doc, std::string_view script);
// The script of an action (resolved): its /JS string, or its stream's decoded data; empty
// otherwise.
std::string ActionScript(TPDFObject* action);

// ---- open action ----
// The catalog's /OpenAction becomes action.
void SetOpenAction(TPDFDocument& doc, TPDFDictionary* action);
std::string OpenActionScript(TPDFDocument& doc);
// The kind of the open action: its /S name ("JavaScript", "GoTo", "Named" ...), "GoTo" for an
// explicit destination, "" without one.
std::string OpenActionType(TPDFDocument& doc);
// The destination array of a GoTo open action (or an /OpenAction given as an array); none
// otherwise.
TPDFArray* OpenActionDestination(TPDFDocument& doc);

// ---- trigger events ----
// The document's trigger events, and the page's.
bool IsDocumentTrigger(std::string_view key);
bool IsPageTrigger(std::string_view key);
// The catalog's /AA entry for key becomes a new script action; false for another key.
bool SetDocumentScript(TPDFDocument& doc, std::string_view key, std::string_view script);
std::string DocumentScript(TPDFDocument& doc, std::string_view key);
// The current page's /AA entry for key gets /S /JavaScript and the script (a dictionary there
// keeps its other entries); false for another key or without a page.
bool SetPageScript(TPDFDocument& doc, std::string_view key, std::string_view script);
std::string PageScript(TPDFDocument& doc, std::string_view key);
// The current page's /AA /O becomes a named action running menu command name; the page's other
// events stay.
bool SetPageMenuAction(TPDFDocument& doc, std::string_view name);

// ---- document-level scripts ----
// Most scripts listed: a tree with more pairs than this is read as far as this (hosts ask
// name by name, each time listing the tree, so this also bounds their work).
constexpr size_t kMaxListedScripts = 4096;
// Stores script under name in /Names /JavaScript (made when missing): the action a present
// name maps to keeps its other entries and gets the script; a new name gets a new action
// object. False for an empty name, or a tree that leads to no leaf.
bool AddDocumentLevelScript(TPDFDocument& doc, std::string_view name, std::string_view script);
// The script stored under name; empty when none.
std::string DocumentLevelScript(TPDFDocument& doc, std::string_view name);
// The names of the tree, in tree order.
std::vector<std::string> DocumentLevelScriptNames(TPDFDocument& doc);

}  // namespace tessoran
