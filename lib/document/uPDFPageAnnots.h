// Annotations the library adds to the current page: links (ISO 32000-1, 12.5.6.5) and text
// notes with their pop-ups (12.5.6.4, 12.5.6.14). Each is an indirect dictionary named in the
// page's /Annots and pointing back with /P, so that viewers and page copying find it.
#pragma once

#include <string_view>

#include "uPDFStructure.h"

class TPDFDocument;

namespace tessoran {

// Rectangle in points, any two opposite corners.
struct TAnnotRect {
  double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

// A new annotation of subtype at rect on the current page, appended to its /Annots (made the
// page's own array first, see CheckPageAnnots); none without a current page.
TPDFDictionary* AddPageAnnotation(TPDFDocument& doc, std::string_view subtype, const TAnnotRect& rect);
// /Border [0 0 width]: 0 shows none, which viewers otherwise draw for links.
void SetAnnotBorder(TPDFDictionary* annot, double width);
// Makes the current page's /Annots an array of its own (a shared array is copied into the
// page, another value becomes an empty array) whose annotation dictionaries are indirect
// objects; other items are kept. False without a current page.
bool CheckPageAnnots(TPDFDocument& doc);

// A file name in the PDF form of file names (7.11.2): backslashes become the separator "/", a
// "/" inside a name is escaped, and a drive "C:" becomes "/C".
std::string PDFFileName(const std::string& name);

}  // namespace tessoran
