// Turns the current page of a document into a form XObject that can be drawn on other pages
// (a captured page).
//
// Nothing changes unless the capture succeeds: the box is checked first (the page's /MediaBox,
// or for the crop-box mode its /CropBox, own or inherited, made of four numbers), and a page
// whose content the library cannot decode is refused rather than emptied. The form's content is
// the page's content streams joined and wrapped in q ... Q, so that a graphics state the page
// leaves changed does not leak into the page it is drawn on; its resources are the page's
// effective resources (its own, or those it inherits from any ancestor), shared, not copied,
// when they are an object of their own. Afterwards the page's content streams are emptied,
// except streams another page also shows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "uPDFCapturedPage.h"

class TPDFDocument;

namespace tessoran {

// Resource names of captured pages start so.
constexpr std::string_view kCapturedPagePrefix = "KavoXO";
// Box modes of CaptureCurrentPage.
constexpr int32_t kCaptureMediaBox = 0;
constexpr int32_t kCaptureCropBox = 1;

// Captures the page tree's current page; false (and why in *why) with the document unchanged
// when it cannot be captured.
bool CaptureCurrentPage(TPDFDocument& doc, int32_t boxMode, TPDFCapturedPage& captured, std::string* why = nullptr);

}  // namespace tessoran
