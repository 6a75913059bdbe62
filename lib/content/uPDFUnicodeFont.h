// Text in any script drawn with embedded TrueType fonts: the font a painter is given for text that
// a document's own fonts cannot show, or for text on pages in an embedded font.
//
// Each character is shown by the first face that has a glyph for it, or by the face of the
// character before when that one has it too (spaces, digits and punctuation stay in their
// run). A line is ordered by the Unicode bidirectional algorithm (FriBidi) and each run of one
// direction and one face is shaped by HarfBuzz (Arabic joining, marks, ligatures, kerning);
// glyphs are shown through the faces' two-byte codes, positioned with TJ adjustments and rises
// so that the page shows exactly what shaping computed.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "uPDFEmbeddedFont.h"
#include "uPDFFont.h"

class TPDFUnicodeFont final : public TPDFTextShaper {
 public:
  // faces: not owned, at least one.
  explicit TPDFUnicodeFont(std::vector<TPDFEmbeddedFont*> faces);

  // The font to give the painter: the first face's name and metrics, shaped through this.
  TPDFFont& Font() { return Font_; }
  const std::vector<TPDFEmbeddedFont*>& Faces() const { return Faces_; }
  // A control or a default-ignorable character (joiners, variation selectors, marks of
  // direction) needs no glyph of its own.
  static bool NeedsNoGlyph(char32_t cp);
  bool CanShow(char32_t cp) const;

  double LineUnits(std::string_view text) const override;
  double CharacterUnits(std::string_view ch) const override;
  std::vector<TPDFShownRun> ShowLine(std::string_view text) override;

 private:
  // A run of the line in visual order: logical characters [Start, Start + Length).
  struct TRun {
    size_t Start = 0;
    size_t Length = 0;
    size_t Face = 0;
    bool RightToLeft = false;
  };
  std::vector<TRun> VisualRuns(const std::u32string& text) const;
  size_t FaceFor(char32_t cp, size_t previous) const;
  // A line in characters, its runs and each run's glyphs.
  struct TShapedLine {
    std::string Text;
    std::u32string Chars;
    std::vector<TRun> Runs;
    std::vector<std::vector<TPDFShapedGlyph>> Glyphs;
  };
  const TShapedLine& Shaped(std::string_view text) const;

  std::vector<TPDFEmbeddedFont*> Faces_;
  TPDFFont Font_;
  mutable std::unique_ptr<TShapedLine> Last_;  // the line shaped last
};
