// Reads the cross-reference data of a PDF file held in memory: classic tables, cross-reference
// streams, hybrid files (XRefStm) and the Prev chain, newest section first. It keeps no table:
// every entry and every trailer goes to the owner's callbacks, and the owner decides which
// entry wins.
//
// Classic tables are read leniently where the intent is plain: entries of 19 to 21 bytes and
// fields apart by any blanks (each entry is read as offset, generation and kind), "xref" and
// the entries without line breaks, and a first subsection that claims to start at object 1
// while its first entry is the head of the free list (it starts at 0). A section offset that
// misses its keyword is tried again counted from the header when bytes precede "%PDF-".
// Whatever the reader had to skip, and a Prev chain that loops, is reported by Damaged(): the
// owner then checks the entries against the file and rebuilds the index when they fail.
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
  using TEntryEvent = std::function<void(int32_t num, int64_t second, char kind, int32_t third)>;
  // The text of one trailer dictionary (a cross-reference stream's dictionary included).
  using TTrailerEvent = std::function<void(const TBytes& text)>;

  // source is not copied and must outlive the reader. headerOffset is where "%PDF-" starts.
  explicit TPDFXRefReader(std::string_view source, int32_t headerOffset = 0)
      : Source_(source), HeaderOffset_(headerOffset) {}

  TEntryEvent OnEntry;
  TTrailerEvent OnTrailer;
  // Output ceiling of decoding a cross-reference stream.
  size_t DecodeLimit = kDefaultDecodeLimit;

  // Offset of the newest section, or 0 when none is found. Offsets are 64-bit: files over 2 GB
  // are read like any other.
  int64_t FindStartXRef();
  // Reads the section near offset and every section it points to; true when the whole chain
  // was read. A section already read is not read again (a looping chain ends there).
  bool ReadSection(int64_t offset);

  // Where cross-reference data lies in the source, sorted: the start of each classic table
  // (its "xref" keyword), the start of each cross-reference stream object and the end of that
  // object (behind "endobj" and its line end). The document ends object spans there so that
  // a copied object never carries old cross-reference text along.
  std::vector<int64_t> DataBoundaries() const { return {Boundaries_.begin(), Boundaries_.end()}; }

  // (object number, offset) of every cross-reference stream read. Writers often give such a
  // stream a wrong entry of its own, which no reader needs.
  const std::vector<std::pair<int32_t, int64_t>>& XRefStreamObjects() const { return XRefStreams_; }

  // Bytes of the source in [start, start + length), cut to the source.
  std::string_view ReadWindow(int64_t start, int64_t length) const;

  // Something was skipped or did not add up: an entry that could not be read, a section
  // pointed at but not found, a loop in the chain, a cross-reference stream whose data could
  // not be decoded or ran short.
  bool Damaged() const { return Damaged_; }

  // Where the newest section was found (the "xref" keyword, or the start of the
  // cross-reference stream object) and whether it is a stream; -1 when none was found. An
  // incremental update points its Prev there and writes a section of the same kind.
  int64_t NewestSection() const { return NewestSection_; }
  bool NewestIsStream() const { return NewestIsStream_; }

 private:
  bool ReadSectionAt(int64_t offset, int depth);
  // 1: the section was read with its chain; 0: it failed; -1: no section keyword near offset.
  int ReadSectionNear(int64_t offset, int depth);
  bool ReadXRefTable(int64_t p, int depth);
  // Reads count entries of a subsection starting at p (which moves behind them); first may
  // move down to 0 (see the class comment).
  void ReadEntries(int64_t& p, int32_t first, int32_t count, std::vector<std::pair<int32_t, int64_t>>& sectionObjects);
  bool ReadXRefStream(int64_t objStart, int64_t a, int depth);
  // A numeric value given as a reference to an object of the table just read.
  bool IndirectInteger(const TPDFDictionary* d, std::string_view key,
                       const std::vector<std::pair<int32_t, int64_t>>& objects, int64_t& out) const;
  void Entry(int32_t num, int64_t second, char kind, int32_t third) {
    if (OnEntry) OnEntry(num, second, kind, third);
  }

  std::string_view Source_;
  int32_t HeaderOffset_ = 0;
  bool Damaged_ = false;
  int64_t NewestSection_ = -1;
  bool NewestIsStream_ = false;
  std::set<int64_t> Visited_;
  std::set<int64_t> Boundaries_;
  std::vector<std::pair<int32_t, int64_t>> XRefStreams_;
};
