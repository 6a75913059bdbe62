// The scan behind cross-reference repair: one pass over a file's bytes that finds every
// "num gen obj" header outside stream data and every "trailer" dictionary, as the rebuilt
// object index needs them. The document (uPDFDocument_Repair.cpp) turns the result into its
// store.
//
// Bounds: the scan is linear in the file size. Each object's text is parsed only up to the
// next header or keyword, so no byte is parsed twice; the search for "endstream" behind
// stream data remembers its last answer, so many streams without it cost one search; memory
// is one record per header found.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TScannedObject {
  int32_t Num = 0;
  int32_t Gen = 0;
  int64_t Offset = 0;       // first byte of the object number
  std::string Type;         // /Type of its dictionary, empty for other values
  bool Stream = false;      // a dictionary followed by stream data
  bool ObjStmKeys = false;  // a stream with numeric /N and /First: an object stream, whatever its /Type says
  bool HasPages = false;    // a dictionary with /Pages (a catalog that may lack /Type)
};

struct TScannedTrailer {
  int64_t Start = 0;  // first byte behind the keyword "trailer"
  int64_t End = 0;    // the next header or keyword
};

struct TRepairScan {
  std::vector<TScannedObject> Objects;   // in file order; a number may appear more than once
  std::vector<TScannedTrailer> Trailers;  // in file order
  // Where object spans end: every header kept and every "xref" and "trailer" keyword outside
  // stream data, sorted.
  std::vector<int32_t> Boundaries;
};

TRepairScan ScanForObjects(std::string_view source);
