// One TrueType font file embedded in a document as a Type0 font with Identity-H encoding and a
// CIDFontType2 descendant (ISO 32000-1, 9.7.4 to 9.7.6, 9.10.3).
//
// Codes (which are CIDs) are handed out from 1 in order of first use, one for each glyph shown
// for a piece of text, so that the ToUnicode map gives back exactly the text that was drawn;
// CIDToGIDMap maps them to the glyphs of the subset. The Type0 font dictionary is made with the
// font, so that content can name it at once; the descendant font, its descriptor, the subset
// font program, CIDToGIDMap and ToUnicode are written by Emit, and written again by a later Emit
// when codes were added since (the objects keep their numbers).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "uPDFFont.h"
#include "uPDFFontFile.h"
#include "uPDFStructure.h"

class TPDFEmbeddedFont {
 public:
  // Two-byte codes, 0 being .notdef.
  static constexpr uint32_t kMaxCodes = 0xFFFF;

  // Makes the font dictionary a new indirect object of pool (through its OnNewIndirect).
  TPDFEmbeddedFont(TPDFStructure* pool, std::shared_ptr<const TPDFFontFile> file, std::string resourceName);

  const TPDFFontFile& File() const { return *File_; }
  // The font as a resource: its name, its dictionary's reference, its metrics.
  TPDFFont& Resource() { return Resource_; }
  const TPDFFont& Resource() const { return Resource_; }

  // The code that shows glyph for text (text may be empty for a glyph that adds to its
  // cluster's first one); 0 when the font has no code left.
  uint32_t CodeFor(uint32_t glyph, std::u32string_view text);
  // The advance width (/W) of a code's glyph in thousandths of the em.
  double CodeWidth(uint32_t code) const;
  uint32_t CodeCount() const { return static_cast<uint32_t>(Codes_.size()); }

  // Writes (again) everything the codes so far need, with the font program subset to their
  // glyphs (whole when it cannot be subset). False when there is no program to embed; the font
  // then stays as it was.
  bool Emit();

 private:
  struct TCode {
    uint32_t Glyph;
    std::u32string Text;
    double Width;
  };
  TPDFObject* Lookup(int32_t num, int32_t gen) const;
  // The indirect object numbered by ref, or a new one made from make() when ref is not set yet.
  TPDFObject* Object(std::pair<int32_t, int32_t>& ref, TPDFObject* fresh);
  std::string SubsetTag() const;
  std::string ToUnicodeCMap() const;

  TPDFStructure* Pool_;
  std::shared_ptr<const TPDFFontFile> File_;
  TPDFFont Resource_;
  std::vector<TCode> Codes_;  // code n at n - 1
  std::map<std::pair<uint32_t, std::u32string>, uint32_t> CodeOf_;  // clusters of two characters or more
  std::unordered_map<uint64_t, uint32_t> ShortCodeOf_;              // glyph and its one character or none
  // By glyph: the first short key seen (high half) and its code (low half), 0 for none; saves
  // the hash lookup for glyphs that always show the same character.
  std::vector<uint64_t> FirstCodes_;
  uint32_t EmittedCodes_ = 0;
  bool EverEmitted_ = false;
  // Object numbers and generations of what Emit writes.
  std::pair<int32_t, int32_t> Descendant_{0, 0};
  std::pair<int32_t, int32_t> Descriptor_{0, 0};
  std::pair<int32_t, int32_t> Program_{0, 0};
  std::pair<int32_t, int32_t> CIDToGID_{0, 0};
  std::pair<int32_t, int32_t> ToUnicode_{0, 0};
};
