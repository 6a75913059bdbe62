// The fonts a document embeds for text its own fonts cannot show.
//
// For a text, the installed fonts (TPDFFontLocator) are asked for faces that have its
// characters: one face that has them all when there is one, else as few as cover them. Each
// font file becomes one embedded Type0 font of the document (TPDFEmbeddedFont) however many
// texts use it, and faces already embedded are preferred, so that a form's fields share their
// fonts. Flush writes the fonts' subsets for every glyph used so far; the document calls it
// before it is written.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "uPDFEmbeddedFont.h"
#include "uPDFFontFile.h"
#include "uPDFFontLocator.h"
#include "uPDFUnicodeFont.h"

class TPDFFontFallback {
 public:
  // A new resource name for each font embedded (unique within the document).
  using TNameSource = std::function<std::string()>;
  TPDFFontFallback(TPDFStructure* pool, TNameSource newName);
  ~TPDFFontFallback();
  TPDFFontFallback(const TPDFFontFallback&) = delete;
  TPDFFontFallback& operator=(const TPDFFontFallback&) = delete;

  // A font that shows every character of text, or none; then missing (when given) receives the
  // first character no installed font has a glyph for.
  TPDFUnicodeFont* FontFor(std::u32string_view text, char32_t* missing = nullptr);
  // The characters of text that no installed font has a glyph for, in text order; nothing is
  // embedded.
  std::u32string Unshowable(std::u32string_view text);
  // Writes every embedded font for the glyphs used so far; false when one could not be written.
  bool Flush();
  // The fonts embedded so far.
  std::vector<const TPDFEmbeddedFont*> EmbeddedFonts() const;

  // Faces asked for by name or file rather than by the characters they show.
  // The installed face of family nearest to the style, loaded once, and its key; none when no
  // usable face of that family is installed.
  std::shared_ptr<const TPDFFontFile> InstalledFace(std::string_view family, bool bold, bool italic, std::string& key);
  // The face file, embedded once under key, as a font of its own; none when the document cannot
  // take it.
  TPDFUnicodeFont* EmbedFace(const std::string& key, const std::shared_ptr<const TPDFFontFile>& file);

 private:
  using TCandidate = std::pair<std::string, std::shared_ptr<const TPDFFontFile>>;
  // Walks the usable installed fonts that have some of chars, best first, loading each when it
  // is reached, until visit returns true.
  template <class F>
  void EachCandidate(std::u32string_view chars, F&& visit);
  // The file at location, loaded once; none when it cannot be used.
  std::shared_ptr<const TPDFFontFile> FileAt(const TPDFFontLocation& location);
  TPDFEmbeddedFont* Embed(const std::string& key, const std::shared_ptr<const TPDFFontFile>& file);
  TPDFUnicodeFont* SetOf(const std::vector<TPDFEmbeddedFont*>& faces);

  TPDFStructure* Pool_;
  TNameSource NewName_;
  TPDFFontLocator Locator_;
  std::map<std::string, std::shared_ptr<const TPDFFontFile>> Files_;  // by location; none: unusable
  std::vector<std::pair<std::string, std::unique_ptr<TPDFEmbeddedFont>>> Embedded_;  // by location, in order
  std::map<std::vector<TPDFEmbeddedFont*>, std::unique_ptr<TPDFUnicodeFont>> Sets_;
};
