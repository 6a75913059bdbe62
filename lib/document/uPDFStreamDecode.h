// Decoding of the streams loading itself needs (cross-reference streams, object streams).
#pragma once

#include "uPDFStructure.h"

// The stream's decoded data; the abbreviated filter names some writers use outside inline
// images (/Fl, /A85) are read as the full names.
TBytes DecodeStructuralStream(const TPDFStream& stream);
