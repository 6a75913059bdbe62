// One TrueType font program (a .ttf file, or one face of a .ttc collection) held in memory for
// shaping, measuring and embedding: HarfBuzz shapes text with it and subsets it, FreeType reads
// what a font descriptor needs. Only fonts with TrueType outlines (a 'glyf' table) whose licence
// allows embedding are taken, since they are embedded as CIDFontType2 fonts (ISO 32000-1,
// 9.7.4).
//
// Metrics and positions are in thousandths of the em, the unit of PDF glyph widths.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct hb_blob_t;
struct hb_face_t;
struct hb_font_t;

// One glyph of a shaped run, in visual order.
struct TPDFShapedGlyph {
  uint32_t Glyph = 0;
  uint32_t Cluster = 0;  // index of the first character (in the text given to Shape) it shows
  double Advance = 0;
  double OffsetX = 0;
  double OffsetY = 0;
};

class TPDFFontFile {
 public:
  // The face faceIndex of the file at path, or of bytes; none when it cannot be read, has no
  // TrueType outlines or may not be embedded.
  static std::unique_ptr<TPDFFontFile> Load(const std::string& path, int32_t faceIndex);
  static std::unique_ptr<TPDFFontFile> FromBytes(std::string bytes, int32_t faceIndex);
  ~TPDFFontFile();
  TPDFFontFile(const TPDFFontFile&) = delete;
  TPDFFontFile& operator=(const TPDFFontFile&) = delete;

  // The glyph cmap gives the character, 0 when there is none.
  uint32_t GlyphFor(char32_t cp) const;
  bool HasGlyph(char32_t cp) const { return GlyphFor(cp) != 0; }
  // The glyph's advance width (hmtx).
  double Advance(uint32_t glyph) const;
  uint32_t GlyphCount() const { return GlyphCount_; }

  // Shapes text[start, start + length) as one run in one direction; the characters around the
  // run are its context (Arabic joining across a run boundary). Words are shaped once and
  // remembered where the font's layout rules for the run's script never reach across a space,
  // which gives the same glyphs as shaping the whole run; wholeRun forces shaping it at once.
  std::vector<TPDFShapedGlyph> Shape(std::u32string_view text, size_t start, size_t length, bool rightToLeft,
                                     bool wholeRun = false) const;

  // A font program with the glyphs (and .notdef) only, hinting left out; newGlyphs receives the
  // glyph number each of them has there. False when subsetting fails.
  bool Subset(const std::vector<uint32_t>& glyphs, std::string& program, std::vector<uint32_t>& newGlyphs) const;
  // The whole font program, glyph numbers unchanged; false for a face of a collection, which is
  // no font program on its own.
  bool WholeProgram(std::string& program) const;

  // For the font descriptor (ISO 32000-1, 9.8).
  const std::string& PostScriptName() const { return PostScriptName_; }
  double Ascent() const { return Ascent_; }
  double Descent() const { return Descent_; }
  double CapHeight() const { return CapHeight_; }
  double ItalicAngle() const { return ItalicAngle_; }
  bool FixedPitch() const { return FixedPitch_; }
  bool Serif() const { return Serif_; }
  // Font box: left, bottom, right, top.
  const double* Box() const { return Box_; }

 private:
  TPDFFontFile() = default;
  // Takes the blob (the file, mapped, or bytes held by Bytes_).
  bool Open(hb_blob_t* blob, int32_t faceIndex);
  double ToThousandths(double fontUnits) const { return fontUnits * 1000.0 / UnitsPerEm_; }
  std::string_view Program() const;
  // Shapes text[start, start + length) in the script given (HB_SCRIPT_INVALID: guessed), glyph
  // clusters counted from start; with context, the characters around it take part.
  std::vector<TPDFShapedGlyph> ShapeRange(std::u32string_view text, size_t start, size_t length, bool rightToLeft,
                                          uint32_t script, bool context) const;
  // Whether no substitution or positioning the font applies to the script involves the space.
  bool SpaceIsolated(uint32_t script) const;
  // Shapes a left-to-right run a word (with the spaces after it) at a time, remembering words.
  std::vector<TPDFShapedGlyph> ShapeWords(std::u32string_view text, size_t start, size_t length, uint32_t script) const;

  std::string Bytes_;  // the font given as bytes; files are mapped
  hb_blob_t* Blob_ = nullptr;
  hb_face_t* Face_ = nullptr;
  hb_font_t* Font_ = nullptr;
  uint32_t UnitsPerEm_ = 1000;
  uint32_t GlyphCount_ = 0;
  std::string PostScriptName_;
  double Ascent_ = 0;
  double Descent_ = 0;
  double CapHeight_ = 0;
  double ItalicAngle_ = 0;
  bool FixedPitch_ = false;
  bool Serif_ = false;
  double Box_[4] = {0, 0, 0, 0};
  bool HasLegacyLayout_ = false;  // rules HarfBuzz may apply outside GSUB and GPOS
  // Glyphs of the characters below kNearGlyphs once looked up (kUnknownGlyph before): every
  // character of a line is looked up several times.
  static constexpr char32_t kNearGlyphs = 0x2400;
  static constexpr uint32_t kUnknownGlyph = 0xFFFFFFFF;
  std::unique_ptr<std::atomic<uint32_t>[]> NearGlyphs_;

  // Per script: whether words may be shaped alone, and the words shaped (kept within kMaxWords).
  struct TWordHash {
    using is_transparent = void;
    size_t operator()(std::u32string_view word) const { return std::hash<std::u32string_view>()(word); }
  };
  struct TScriptWords {
    bool Isolated = false;
    std::unordered_map<std::u32string, std::vector<TPDFShapedGlyph>, TWordHash, std::equal_to<>> Words;
  };
  mutable std::mutex WordsLock_;
  mutable std::map<uint32_t, TScriptWords> Scripts_;
};
