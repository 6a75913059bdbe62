// Small readers shared by the page tree's source files.
#pragma once

#include <cstdint>
#include <string_view>

#include "uPDFStructure.h"

namespace pagetree {

// /Type (resolved) is the name type.
bool HasType(const TPDFDictionary* dict, std::string_view type);
// The dictionary item i of a /Kids array refers to (its reference in *ref when asked); null
// for direct or dangling items.
TPDFDictionary* KidAt(const TPDFArray* kids, int32_t i, TPDFIndRef** ref = nullptr);
// /Count (resolved) as an integer; 0 when it is not a number.
int64_t NodeCount(const TPDFDictionary* node);
// Sets /Count (resolved when it is a reference) to value.
void SetNodeCount(TPDFDictionary* node, int64_t value);
// |x2 - x1| and |y2 - y1| of a rectangle array; missing or non-numeric items count as 0.
void BoxSize(const TPDFArray* box, double& width, double& height);
// The stream carries /LC /Kavo.
bool IsLibraryMade(const TPDFStream* stream);
// The filter forms a drawing stream may have: none, Flate, or ASCII85 then Flate.
bool HasDrawableFilter(const TPDFStream* stream);
// The stream's content text, decoded for the drawable filter forms.
TBytes DrawableText(const TPDFStream* stream);

}  // namespace pagetree
