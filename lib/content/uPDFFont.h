// One font resource: its resource name, its font dictionary and the metrics that text layout
// needs (glyph widths by byte code, ascent, descent, font box, kerning pairs).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "uPDFStructure.h"

// Where a font's metrics come from.
enum TPDFFontKind : uint8_t {
  kFontNotSet = 0,
  kFontStandard = 1,          // built-in metrics of a standard font
  kFontTrueType = 2,          // TrueType without a font file
  kFontTrueTypeEmbedded = 3,  // TrueType with FontFile2
  kFontPackaged = 4,          // TrueType from a packaged font file
  kFontType1 = 5,
  kFontSubsetType3 = 6,  // Type 3 drawn from TrueType outlines
  kFontType3 = 7,
  kFontCIDType0 = 8,  // Type0 with a CIDFontType0 descendant
  kFontCIDType2 = 9,  // Type0 with a CIDFontType2 descendant
};

// Glyph widths by byte, the one question text measurement asks of a font. Tests give layout
// code fixed widths through it.
class TPDFGlyphWidths {
 public:
  virtual ~TPDFGlyphWidths() = default;
  // Width of the glyph shown for byte code, in 1/1000 of the text size.
  virtual int32_t GlyphWidth(unsigned char code) const = 0;
  // Sum of the widths of the bytes of text.
  virtual int64_t TextUnits(std::string_view text) const;
  // Text is UTF-8 rather than one byte per glyph (shaped fonts): a character may take several
  // bytes, and lines break only between characters.
  virtual bool Utf8Text() const { return false; }
  // Width of one character: a byte, or a UTF-8 sequence when Utf8Text.
  virtual int64_t CharUnits(std::string_view ch) const { return ch.empty() ? 0 : GlyphWidth(static_cast<unsigned char>(ch[0])); }
};

class TPDFFont;

// One piece of a line shown by a shaping font: the face (a font resource of its own) that shows
// it, its vertical offset in 1/1000 of the text size, and the items of its TJ array.
struct TPDFShownRun {
  const TPDFFont* Face = nullptr;
  double Rise = 0;
  std::string Items;
};

// Text laid out by shaping (any script, either direction) rather than glyph by glyph: UTF-8
// text, measured as it will be shown and shown a line at a time, possibly in several faces.
class TPDFTextShaper {
 public:
  virtual ~TPDFTextShaper() = default;
  // The line's shaped width, in 1/1000 of the text size.
  virtual double LineUnits(std::string_view text) const = 0;
  // One character (a UTF-8 sequence) on its own.
  virtual double CharacterUnits(std::string_view ch) const = 0;
  // The runs that show the line from the current text position, in visual order. Showing
  // text records the glyphs it uses for the fonts' subsets.
  virtual std::vector<TPDFShownRun> ShowLine(std::string_view text) = 0;
};

class TPDFFont final : public TPDFGlyphWidths {
 public:
  // The font creates its objects in pool (the document's object pool).
  TPDFFont(TPDFStructure* pool, std::string resourceName);

  TPDFStructure* Pool;
  std::string ResourceName;  // operand of Tf
  std::string BaseFont;
  uint8_t Kind = kFontNotSet;
  // The font dictionary's indirect object; 0 when the dictionary is direct or not made.
  int32_t FontObjNum = 0;
  int32_t FontObjGen = 0;
  // The dictionary the metrics were read from (for a composite font its descendant font)
  // and the font's own top-level dictionary. Owned by the pool.
  TPDFDictionary* FontDictionary = nullptr;
  TPDFDictionary* TopDictionary = nullptr;

  // Simple fonts: widths of codes FirstCode..LastCode. Composite fonts: indexed by the code
  // itself, FirstCode and LastCode the lowest and highest code that W names.
  std::vector<int32_t> Widths;
  int32_t FirstCode = 0;
  int32_t LastCode = 0;
  // Width of a composite font's codes that W does not name (DW).
  int32_t DefaultWidth = 0;
  int32_t Ascent = 0;
  int32_t Descent = 0;
  int32_t BoxLeft = 0, BoxTop = 0, BoxRight = 0, BoxBottom = 0;

  // Sets the font up as standard font 0..13 and makes its dictionary a new indirect object
  // through the pool's OnNewIndirect. False, and nothing changed, for other indexes.
  bool InitStandard(int index);
  // The metrics of standard font 0..13 only, without a dictionary (to ask what it can show).
  bool InitStandardMetrics(int index);
  // Reads kind, names and metrics from a font dictionary given by reference (or directly).
  // False when it is not a dictionary: kind 0, no metrics.
  bool LoadFromDictionary(TPDFObject* fontRef);

  // Width of a byte code; 0 outside the code range. For composite fonts the byte is first
  // mapped to the code that EncodeText gives it.
  int32_t CharWidth(unsigned char code) const;
  int32_t GlyphWidth(unsigned char code) const override { return CharWidth(code); }
  int64_t TextUnits(std::string_view text) const override;

  int32_t GetKerning(unsigned char first, unsigned char second) const;
  void SetKerning(unsigned char first, unsigned char second, int32_t adjustment);
  bool HasKerning() const { return !Kerning_.empty(); }

  bool IsComposite() const { return Kind == kFontCIDType0 || Kind == kFontCIDType2; }
  // The bytes to show for text: composite fonts give two-byte codes (through the ToUnicode
  // map when there is one); other fonts drop the bytes they cannot show.
  std::string EncodeText(std::string_view text) const;
  // Removes the dictionary's Encoding and, for a non-empty name, sets it to that name.
  void SetEncoding(std::string_view encodingName);

  // A new reference to the font dictionary, for resource dictionaries; nothing when the
  // dictionary is not an indirect object.
  TPDFIndRef* NewReference() const;

  // The text the painter takes for characters in this font: Windows-1252 bytes for a simple
  // font, bytes U+0000..U+00FF for a composite one (shown through its ToUnicode map), UTF-8
  // for a shaping font. False when a character other than a control has no code here with a
  // glyph width (a width table that names no code at all is trusted for every code).
  bool EncodeUnicode(std::u32string_view text, std::string& out) const;

  // Set for a font that shapes its text (TPDFUnicodeFont): text is then UTF-8 and measured and
  // shown through it. Not owned.
  TPDFTextShaper* Shaper = nullptr;
  bool Utf8Text() const override { return Shaper != nullptr; }
  int64_t CharUnits(std::string_view ch) const override;

  // Composite fonts with a ToUnicode map: Unicode text (two bytes, high byte first) -> code.
  const std::map<std::string, std::string>& UnicodeMap() const { return UnicodeMap_; }
  // The character each one-byte code shows, for a font whose encoding names no standard glyphs
  // (a Type 3 font this library drew); 0 for codes that show none.
  void SetCodeUnicode(std::vector<char32_t> map) { CodeUnicode_ = std::move(map); }

  // "KavoF" + 8 lowercase hexadecimal digits for a new font of a document; counter is the
  // document's resource-name counter (incremented here), documentId identifies the document.
  static std::string NewResourceName(int32_t& counter, uint64_t documentId);

 private:
  void ResetMetrics();
  void TakeStandardMetrics(int index);
  void ReadToUnicode(TPDFStream* cmap);
  void ReadDescriptor(TPDFDictionary* descriptor);
  void ReadWidths(TPDFArray* widths, bool standard);
  std::vector<std::string> ReadEncoding(TPDFDictionary* descriptor);
  void TakeEncodedStandardWidths(int index, const std::vector<std::string>& names);
  void FillMissingWidths(TPDFDictionary* descriptor, const std::vector<std::string>& names);
  // The code of a character in a simple font, or -1.
  int SimpleCode(char32_t cp) const;
  void ReadCompositeWidths(TPDFArray* w);
  int32_t CompositeCode(unsigned char b) const;

  std::map<std::string, std::string> UnicodeMap_;
  // Simple fonts whose encoding is known and differs from Windows-1252: the character of each
  // code by its glyph name (0 where none). Empty otherwise: text takes Windows-1252 codes.
  std::vector<char32_t> CodeUnicode_;
  // Simple fonts: the codes the font dictionary gives a width for. An embedded font (often a
  // subset) is trusted to have glyphs for those codes only.
  std::array<bool, 256> WidthGiven_{};
  bool Embedded_ = false;
  // Kerning pairs by key first * 65536 + second.
  std::vector<std::pair<int32_t, int32_t>> Kerning_;
};
