// A file opened for page-level work without becoming one of the library object's documents:
// page count and sizes, new, hidden and moved pages, rotation, page content and information
// entries. Objects are parsed only when an operation needs them. Changes are either appended
// to the file itself as an incremental update (Append, written through a temporary file and
// a rename, so the file is the old one or the complete new one) or written with every object
// to another file (SaveAs).
//
// Pages are named by their object numbers, as FindPage and NewPage hand them out; any other
// number is refused.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "uPDFDocument.h"

class TPDFDirectAccess {
 public:
  // Nothing, with why set, when the file is missing, unreadable, not a PDF file, damaged
  // beyond use, or encrypted and the password is neither its user nor its owner password
  // (or its security handler is not supported).
  static std::unique_ptr<TPDFDirectAccess> Open(const std::string& path, std::string_view password, std::string& why);

  const std::string& Path() const { return Path_; }
  TPDFDocument& Document() { return Doc_; }

  int32_t PageCount();
  // Page n (1-based), or 0.
  int32_t FindPage(int32_t n);
  // The page of a handle FindPage or NewPage gave, or nothing.
  TPDFDictionary* Page(int32_t page);
  // The 1-based number that page (a handle) has in the page tree now; 0 when it is not there.
  int32_t PageNumberOf(int32_t page);
  // /MediaBox width and height, inherited from ancestors when the page has none; 0 for no page.
  double PageWidth(int32_t page);
  double PageHeight(int32_t page);
  // /MediaBox and /CropBox become [0 0 width height].
  bool SetPageSize(int32_t page, double width, double height);
  // count new pages of 612 x 792 points at the end; the new page count, or 0.
  int32_t NewPages(int32_t count);
  // One new page at the end; its handle, or 0.
  int32_t NewPage();
  // Takes the page out of the tree (the object stays).
  bool HidePage(int32_t page);
  // Moves the page to position (clamped to 1..PageCount).
  bool MovePage(int32_t page, int32_t position);
  // /Rotate, inherited, as 0, 90, 180 or 270.
  int32_t PageRotation(int32_t page);
  // Sets /Rotate to angle, or adds angle to the current rotation when relative; angle must be
  // a multiple of 90.
  bool RotatePage(int32_t page, int32_t angle, bool relative);
  // The decoded data of the page's content streams, each ended by a line break so that the
  // last operator of one stream and the first of the next stay apart; empty for no page.
  TBytes PageContent(int32_t page);
  // The page becomes a form XObject of its content (compressed), a copy of its effective
  // resources and its media box (its crop box with cropBox, the media box when it has none),
  // and leaves the page tree. The XObject's handle, or 0 for no page or a box without area.
  // The page's content streams stay as they are: other pages may share them.
  int32_t CapturePage(int32_t page, bool cropBox = false);
  // Draws a captured page (a handle CapturePage gave) on a page, its box mapped onto the
  // rectangle from left to left + width and from top - height to top. The page's content so
  // far is wrapped in q ... Q, so that a state it leaves behind cannot change the drawing, and
  // the page keeps the resources it inherited. False for an unknown handle or page, a box
  // without area or a rectangle that is not finite.
  bool DrawCapturedPage(int32_t captured, double left, double top, double width, double height, int32_t page);
  // The information entry as PDF text bytes (decrypted); empty when missing.
  TBytes Information(std::string_view key);
  // Sets the information entry to a PDF text string (the bytes given), creating the
  // information dictionary when the file has none.
  bool SetInformation(std::string_view key, std::string_view pdfText);

  // Appends the changes as an incremental update to the file; false with why set.
  bool Append(std::string& why);
  // Writes every object to another file; false with why set.
  bool SaveAs(const std::string& path, std::string& why);

 private:
  TPDFDirectAccess() = default;
  // 1-based number of the page in the tree, or 0 when the tree does not lead to it.
  int32_t PageNumber(TPDFDictionary* page);
  int32_t Handle(int32_t n);
  double BoxDimension(int32_t page, int index);
  TPDFObject* Inherited(TPDFDictionary* page, std::string_view key);
  TPDFStream* Captured(int32_t captured);
  TPDFIndRef* NewStreamObject(const TBytes& data, TPDFDictionary* dict);

  std::string Path_;
  TPDFDocument Doc_;
  std::map<int32_t, int32_t> Pages_;  // handed-out page object number -> generation
  std::map<int32_t, int32_t> Captured_;  // captured pages' XObjects: number -> generation
};
