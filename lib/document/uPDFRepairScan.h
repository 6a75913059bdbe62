// The scan behind cross-reference repair: one pass over a file's bytes that finds every
// "num gen obj" header outside stream data and every "trailer" dictionary, as the rebuilt
// object index needs them. The document (uPDFDocument_Repair.cpp) turns the result into its
// store.
//
// Bounds: the scan is linear in the file size. Each object's text is parsed only up to the
// next header or keyword, so no byte is parsed twice; the search for "endstream" behind
// stream data remembers its last answer, so many streams without it cost one search. Memory:
// one record of 24 bytes per object number (the last definition only), 4 bytes per header
// kept as a span boundary, and an index of 4 bytes per number up to the highest one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The /Type values the repair asks about.
enum class TScannedType : uint8_t { Other, Catalog, Page, ObjStm, XRef };

struct TScannedObject {
  int32_t Num = 0;
  int32_t Gen = 0;
  int64_t Offset = 0;  // first byte of the object number
  TScannedType Type = TScannedType::Other;
  bool Stream = false;      // a dictionary followed by stream data
  bool ObjStmKeys = false;  // a stream with numeric /N and /First: an object stream, whatever its /Type says
};

struct TScannedTrailer {
  int64_t Start = 0;  // first byte behind the keyword "trailer"
  int64_t End = 0;    // the next header or keyword
};

struct TRepairScan {
  // The last definition of each number up to the limit, in the order the numbers were first met.
  std::vector<TScannedObject> Objects;
  std::vector<TScannedTrailer> Trailers;  // in file order
  // Where object spans end: every header kept and every "xref" and "trailer" keyword outside
  // stream data, sorted.
  std::vector<int64_t> Boundaries;
  bool SawPage = false;       // a dictionary of /Type /Page, also one defined again later
  bool AboveLimit = false;    // a header numbered above maxNumber
};

namespace tessoran {

// Objects numbered above maxNumber are left out (AboveLimit tells).
TRepairScan ScanForObjects(std::string_view source, int32_t maxNumber);

}  // namespace tessoran
