// Optional content groups (ISO 32000-1, 8.11): the catalog's /OCProperties lists the groups
// (/OCGs) and their order in the viewer's list (/D /Order); content between "/OC /name BDC"
// and "EMC" shows only while the group the resource name names is on.
//
// Groups are named by the (number, generation) of their dictionary object.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TPDFDocument;
class TPDFDictionary;

namespace tessoran {

// A group of the document: the object is a dictionary listed in /OCProperties /OCGs, or any
// dictionary object of /Type /OCG. None otherwise (the lookup other operations check a group
// handle with).
TPDFDictionary* OptionalContentGroup(TPDFDocument& doc, int32_t num, int32_t gen);

// A new group named name (text-string bytes), appended to /OCGs and /D /Order; the document's
// version rises to 1.5 when it is lower. False when /OCProperties cannot take it.
bool NewOptionalContentGroup(TPDFDocument& doc, std::string_view name, int32_t& num, int32_t& gen);
// The length of /OCProperties /OCGs; 0 without it.
int32_t OptionalContentGroupCount(TPDFDocument& doc);
// The index-th (from 1) element of /OCGs when it is a reference.
bool OptionalContentGroupAt(TPDFDocument& doc, int32_t index, int32_t& num, int32_t& gen);
// The group's /Name when it is a string; empty otherwise.
std::string OptionalContentGroupName(TPDFDocument& doc, int32_t num, int32_t gen);
// The resource name a group gets in page resources: "KavoOCG" + 8 digits of the MD5 of its
// name and reference, the same for the same group every time.
std::string OptionalContentResourceName(TPDFDocument& doc, int32_t num, int32_t gen);
// Wraps the current page's selected layer in "q /OC /name BDC ... EMC Q " with the group in
// the page's own resources under /Properties; drawing continues after it. False for an
// object that is no group, or without a page.
bool SetLayerOptional(TPDFDocument& doc, int32_t num, int32_t gen);

}  // namespace tessoran
