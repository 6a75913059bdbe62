// Viewer settings and free entries of the catalog (ISO 32000-1, 7.7.2 and 12.2), the XML
// metadata stream (14.3.2), the file identifier (14.4) and page rotation.
//
// Readers never change the document. Setters of catalog entries, custom data and metadata
// refuse (false) an encrypted document: their plain values would sit among encrypted ones.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TPDFDocument;

namespace tessoran {

// Page layouts 0 SinglePage, 1 OneColumn, 2 TwoColumnLeft, 3 TwoColumnRight; page modes
// 0 UseNone, 1 UseOutlines, 2 UseThumbs, 3 FullScreen. Other codes set 0; a missing or
// unknown name reads as 0.
void SetPageLayout(TPDFDocument& doc, int32_t layout);
int32_t PageLayout(TPDFDocument& doc);
void SetPageMode(TPDFDocument& doc, int32_t mode);
int32_t PageMode(TPDFDocument& doc);

// Options 1 HideToolbar, 2 HideMenubar, 3 HideWindowUI, 4 FitWindow, 5 CenterWindow,
// 6 DisplayDocTitle (value 0 or 1), 7 NonFullScreenPageMode (0 UseNone, 1 UseOutlines,
// 2 UseThumbs). Only the entry asked for changes: a present /ViewerPreferences dictionary,
// direct or indirect, keeps its other entries. False for another option or value.
bool SetViewerPreference(TPDFDocument& doc, int32_t option, int32_t value);

// Whether key may not be set or read as free catalog data: an empty key, a key that occurs in
// the catalog's own key list "/Type/Version/.../Legal" (as a substring), or one of the keys
// later versions added.
bool CatalogKeyReserved(std::string_view key);
// Whether the document's strings can be read as they are: not encrypted, or a password opened
// it.
bool CatalogReadable(TPDFDocument& doc);
// The catalog's entry key becomes a new literal string of value's bytes (a value held
// elsewhere too stays as it was). False, with nothing changed, for a reserved key, a key whose
// present value is not text (a string or a stream: anything else is the document's structure),
// or an encrypted document.
bool SetCatalogText(TPDFDocument& doc, std::string_view key, std::string_view value);
// As SetCatalogText, the value in a new stream object (Flate-compressed with compress).
bool SetCatalogStream(TPDFDocument& doc, std::string_view key, std::string_view value, bool compress);
// The entry's bytes: a string's, or a stream's decoded data; empty for a reserved key, an
// unreadable document or another value.
std::string CatalogText(TPDFDocument& doc, std::string_view key);

// The information dictionary's entry key: a string's bytes; empty when missing or of another
// kind. Never makes an information dictionary.
std::string InfoText(TPDFDocument& doc, std::string_view key);
// The entry key becomes a new string of value's bytes (an information dictionary is made when
// the trailer has none). False for an encrypted document, or an /Info that is no dictionary.
bool SetInfoText(TPDFDocument& doc, std::string_view key, std::string_view value);

// The catalog's /Metadata stream (a present one, else a new object) gets /Type /Metadata,
// /Subtype /XML and xml uncompressed. False for an encrypted document.
bool SetMetadata(TPDFDocument& doc, std::string_view xml);
// The metadata stream's decoded data; empty without one.
std::string Metadata(TPDFDocument& doc);

// Element part (from 0) of the trailer's /ID when it is a string: its bytes, or with hex each
// byte as two uppercase hexadecimal digits; empty otherwise. Reading never makes an /ID (one
// made for an encrypted document would make it undecryptable).
std::string DocumentIdentifier(TPDFDocument& doc, int32_t part, bool hex);

// The current page's own /Rotate becomes angle, a multiple of 90 (negative and large ones
// too); false otherwise or without a page.
bool RotateCurrentPage(TPDFDocument& doc, int32_t angle);
// The current page's rotation, inherited from its ancestors when it has none: 0, 90, 180 or
// 270.
int32_t CurrentPageRotation(TPDFDocument& doc);

}  // namespace tessoran
