/*
 * Finds, loads and embeds installed faces for text that a document's own fonts cannot show. A font
 * file is loaded once per location key and cached even when loading fails, so a bad file is not
 * tried again. Each key is embedded once, as a TPDFEmbeddedFont kept in Embedded_ in order of
 * first use. Each distinct list of embedded faces gets one TPDFUnicodeFont in Sets_, so repeated
 * requests get the same pointers. FontFor looks at embedded faces first, then for one installed
 * face that has everything, then for a greedy cover; Flush emits every embedded font.
 */
#include "uPDFFontFallback.h"

#include <algorithm>

namespace {

// For example, file "a.ttc" with face 2 gives the key "a.ttc#2", so faces of one collection stay
// apart.
std::string KeyOf(const TPDFFontLocation& location) { return location.Path + "#" + std::to_string(location.FaceIndex); }

}  // namespace

TPDFFontFallback::TPDFFontFallback(TPDFStructure* pool, TNameSource newName) : Pool_(pool), NewName_(std::move(newName)) {}

TPDFFontFallback::~TPDFFontFallback() = default;

std::shared_ptr<const TPDFFontFile> TPDFFontFallback::FileAt(const TPDFFontLocation& location) {
  const std::string key = KeyOf(location);
  // A cached null stands for a file that could not be used; it is returned without a new load.
  if (const auto it = Files_.find(key); it != Files_.end()) return it->second;
  std::shared_ptr<const TPDFFontFile> file = TPDFFontFile::Load(location.Path, location.FaceIndex);
  Files_.emplace(key, file);
  return file;
}

TPDFEmbeddedFont* TPDFFontFallback::Embed(const std::string& key, const std::shared_ptr<const TPDFFontFile>& file) {
  // The linear search returns the font already embedded for key, so a key becomes one Type0 font
  // however often it is asked for.
  for (auto& [k, font] : Embedded_)
    if (k == key) return font.get();
  auto font = std::make_unique<TPDFEmbeddedFont>(Pool_, file, NewName_ ? NewName_() : "KavoFfallback");
  // The new font is then destroyed and nothing is recorded, so a later call tries again.
  if (font->Resource().FontObjNum <= 0) return nullptr;  // a pool without a document
  Embedded_.emplace_back(key, std::move(font));
  return Embedded_.back().second.get();
}

TPDFUnicodeFont* TPDFFontFallback::SetOf(const std::vector<TPDFEmbeddedFont*>& faces) {
  // operator[] makes an empty slot on first use. The key is the ordered list, so {A, B} and {B, A}
  // are two different sets.
  std::unique_ptr<TPDFUnicodeFont>& set = Sets_[faces];
  if (!set) set = std::make_unique<TPDFUnicodeFont>(faces);
  return set.get();
}

namespace {

// The characters of text that need a glyph, each once, in text order.
std::u32string NeededCharacters(std::u32string_view text) {
  std::u32string needed;
  for (char32_t cp : text)
    if (!TPDFUnicodeFont::NeedsNoGlyph(cp) && needed.find(cp) == std::u32string::npos) needed.push_back(cp);
  return needed;
}

bool Covers(const TPDFFontFile& file, std::u32string_view chars) {
  return std::all_of(chars.begin(), chars.end(), [&file](char32_t cp) { return file.HasGlyph(cp); });
}

}  // namespace

template <class F>
void TPDFFontFallback::EachCandidate(std::u32string_view chars, F&& visit) {
  for (const TPDFFontLocation& location : Locator_.FontsFor(chars))
    if (std::shared_ptr<const TPDFFontFile> file = FileAt(location))
      if (visit(TCandidate(KeyOf(location), std::move(file)))) return;
}

std::u32string TPDFFontFallback::Unshowable(std::u32string_view text) {
  std::u32string missing;
  for (char32_t cp : NeededCharacters(text))
    if (std::none_of(Embedded_.begin(), Embedded_.end(), [cp](const auto& e) { return e.second->File().HasGlyph(cp); }))
      missing.push_back(cp);
  // The candidate walk only loads files through FileAt and never embeds, so Unshowable leaves the
  // document unchanged.
  if (missing.empty()) return missing;
  EachCandidate(std::u32string(missing), [&missing](const TCandidate& c) {
    missing.erase(std::remove_if(missing.begin(), missing.end(), [&c](char32_t cp) { return c.second->HasGlyph(cp); }),
                  missing.end());
    return missing.empty();
  });
  return missing;
}

TPDFUnicodeFont* TPDFFontFallback::FontFor(std::u32string_view text, char32_t* missing) {
  std::u32string needed = NeededCharacters(text);
  // Text of invisible characters only is shown by any face.
  if (needed.empty()) needed.push_back(U' ');
  // A face embedded already that has every character keeps the document to the fonts it has.
  for (auto& [key, font] : Embedded_)
    if (Covers(font->File(), needed)) return SetOf({font.get()});

  // The first face that has everything; the others are kept for covering the text together.
  std::vector<TCandidate> candidates;
  TCandidate whole;
  // Faces passed over before the one that covers everything stay in candidates but are used only
  // when no single face is found.
  EachCandidate(needed, [&](TCandidate c) {
    if (Covers(*c.second, needed)) {
      whole = std::move(c);
      return true;
    }
    candidates.push_back(std::move(c));
    return false;
  });
  if (whole.second) {
    TPDFEmbeddedFont* font = Embed(whole.first, whole.second);
    return font ? SetOf({font}) : nullptr;
  }
  // No one face has everything: as few as cover it, in the locator's order.
  std::u32string remaining = needed;
  std::vector<TPDFEmbeddedFont*> faces;
  // Greedy, in locator order. For needed {a, あ, 한} and candidates F1 {a}, F2 {a, あ}, F3 {한}, all
  // three are embedded, F2 for あ alone.
  for (const auto& [key, file] : candidates) {
    const auto covered = [&file = *file](char32_t cp) { return file.HasGlyph(cp); };
    if (std::none_of(remaining.begin(), remaining.end(), covered)) continue;
    TPDFEmbeddedFont* font = Embed(key, file);
    // Faces embedded earlier in this loop stay embedded even when a later one fails.
    if (!font) return nullptr;
    faces.push_back(font);
    remaining.erase(std::remove_if(remaining.begin(), remaining.end(), covered), remaining.end());
    if (remaining.empty()) break;
  }
  if (!remaining.empty() || faces.empty()) {
    if (missing) *missing = remaining.empty() ? 0 : remaining.front();
    return nullptr;
  }
  return SetOf(faces);
}

bool TPDFFontFallback::Flush() {
  bool all = true;
  // Emit comes first in the expression, so every font is written even after one has failed.
  for (auto& [key, font] : Embedded_) all = font->Emit() && all;
  return all;
}

std::vector<const TPDFEmbeddedFont*> TPDFFontFallback::EmbeddedFonts() const {
  std::vector<const TPDFEmbeddedFont*> fonts;
  for (const auto& [key, font] : Embedded_) fonts.push_back(font.get());
  return fonts;
}

std::shared_ptr<const TPDFFontFile> TPDFFontFallback::InstalledFace(std::string_view family, bool bold, bool italic,
                                                                    std::string& key) {
  const std::optional<TPDFFontLocation> location = Locator_.FontNamed(family, bold, italic);
  if (!location) return nullptr;
  // key is written only when a face of the family is found.
  key = KeyOf(*location);
  return FileAt(*location);
}

TPDFUnicodeFont* TPDFFontFallback::EmbedFace(const std::string& key, const std::shared_ptr<const TPDFFontFile>& file) {
  if (!file) return nullptr;
  TPDFEmbeddedFont* font = Embed(key, file);
  return font ? SetOf({font}) : nullptr;
}
