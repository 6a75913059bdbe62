// Reads the cross-reference data of a PDF file held in memory: classic tables, cross-reference
// streams, hybrid files (XRefStm) and the Prev chain, newest section first. It keeps no table:
// every entry and every trailer goes to the owner's callbacks, and the owner decides which
// entry wins.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "uPDFStructure.h"

// Entry kinds handed to the entry callback.
constexpr char kXRefInUse = 'n';
constexpr char kXRefFree = 'f';
constexpr char kXRefCompressed = 'c';
constexpr char kXRefUnknown = ' ';

// A file with more cross-reference sections than this is taken as hostile: each section is one
// level of recursion, and real files with many incremental updates stay far below it.
constexpr int kMaxXRefSections = 1024;

class TPDFXRefReader {
 public:
  // (object number, second field, kind, third field); see the kind constants above.
  using TEntryEvent = std::function<void(int32_t num, int32_t second, char kind, int32_t third)>;
  // The text of one trailer dictionary (a cross-reference stream's dictionary included).
  using TTrailerEvent = std::function<void(const TBytes& text)>;

  // source is not copied and must outlive the reader.
  explicit TPDFXRefReader(std::string_view source) : Source_(source) {}

  TEntryEvent OnEntry;
  TTrailerEvent OnTrailer;

  // Offset of the newest section, or 0 when none is found.
  int32_t FindStartXRef();
  // Reads the section near offset and every section it points to; true when the whole chain
  // was read. A section already read is not read again (a looping chain ends there).
  bool ReadSection(int32_t offset);

  // Where cross-reference data lies in the source, sorted: the start of each classic table
  // (its "xref" keyword), the start of each cross-reference stream object and the end of that
  // object (behind "endobj" and its line end). The document ends object spans there so that
  // a copied object never carries old cross-reference text along.
  std::vector<int32_t> DataBoundaries() const { return {Boundaries_.begin(), Boundaries_.end()}; }

  // Bytes of the source in [start, start + length), cut to the source.
  std::string_view ReadWindow(int64_t start, int64_t length) const;

 private:
  bool ReadSectionAt(int32_t offset, int depth);
  // 1: the section was read with its chain; 0: it failed; -1: no section keyword near offset.
  int ReadSectionNear(int32_t offset, int depth);
  bool ReadXRefTable(int64_t p, int depth);
  bool ReadXRefStream(int64_t objStart, int64_t a, int depth);
  // A numeric value given as a reference to an object of the table just read.
  bool IndirectInteger(const TPDFDictionary* d, std::string_view key,
                       const std::vector<std::pair<int32_t, int32_t>>& objects, int32_t& out) const;
  void Entry(int32_t num, int32_t second, char kind, int32_t third) {
    if (OnEntry) OnEntry(num, second, kind, third);
  }

  std::string_view Source_;
  std::set<int32_t> Visited_;
  std::set<int32_t> Boundaries_;
};
