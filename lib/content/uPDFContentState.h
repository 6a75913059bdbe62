// What a content stream leaves behind in the graphics state (ISO 32000-1, 8.4): content
// appended after it, such as a form XObject placed on a page, draws in that state.
#pragma once

#include <string_view>

namespace tessoran {

// True when content, run from the start, ends with a graphics state other than the one it began
// with: a q left open, or an operator that changes the state (the matrix, colours, line style,
// clipping, text state) outside every q ... Q. A Q without its q changes nothing (viewers
// ignore it). The scan is linear and skips strings, dictionaries and inline image data.
bool LeavesGraphicsState(std::string_view content);

}  // namespace tessoran
