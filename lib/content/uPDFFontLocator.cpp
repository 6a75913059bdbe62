/*
 * Finds installed font files through fontconfig for one locator, loading the configuration lazily
 * on the first call through Config and keeping it until destruction. FontsFor builds a pattern
 * from the characters plus a regular, upright sans-serif request, takes fontconfig's trimmed
 * sorted list, keeps faces whose format is TrueType, and remembers the answer per character
 * string. FontNamed asks for one best match and keeps it only when one of its family names equals
 * the request, ignoring case. Each call creates and destroys its own patterns and character sets.
 */
#include "uPDFFontLocator.h"
#include "uPDFNames.h"

#include <fontconfig/fontconfig.h>

#include <cctype>

namespace {

// The face asked for: an upright text face of regular weight, in the sans-serif family.
constexpr const char* kFamily = "sans-serif";

}  // namespace

// Config_ is non-null only when loading succeeded, so a locator that never loaded destroys
// nothing.
TPDFFontLocator::~TPDFFontLocator() {
  if (Config_) FcConfigDestroy(Config_);
}

// Tried_ keeps a failed load from being retried: Config_ stays null and every later call returns
// null at once.
_FcConfig* TPDFFontLocator::Config() {
  if (!Tried_) {
    Tried_ = true;
    Config_ = FcInitLoadConfigAndFonts();
  }
  return Config_;
}

std::vector<TPDFFontLocation> TPDFFontLocator::FontsFor(std::u32string_view chars) {
  // The reference into Answers_ is filled in place, which caches the result; an empty list looks
  // the same as an unasked one, so a query that found nothing runs again next time.
  std::vector<TPDFFontLocation>& found = Answers_[std::u32string(chars)];
  if (!found.empty()) return found;
  // Empty chars still leave an empty entry in Answers_.
  if (!Config() || chars.empty()) return found;
  FcPattern* pattern = FcPatternCreate();
  FcCharSet* wanted = FcCharSetCreate();
  for (char32_t cp : chars) FcCharSetAddChar(wanted, cp);
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kFamily));
  FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
  FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  // Config substitution comes before the defaults, and both come before sorting.
  FcConfigSubstitute(Config_, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // Trimmed: each font listed adds characters the ones before it lack.
  FcFontSet* fonts = FcFontSort(Config_, pattern, FcTrue, nullptr, &result);
  if (fonts) {
    for (int i = 0; i < fonts->nfont; ++i) {
      FcPattern* font = fonts->fonts[i];
      FcChar8* file = nullptr;
      FcChar8* format = nullptr;
      int index = 0;
      // A font with no file cannot be loaded and is skipped.
      if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
      // CIDFontType2 embedding needs TrueType outlines; fontconfig names CFF-based OpenType
      // fonts "CFF".
      if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) == FcResultMatch &&
          std::string_view(reinterpret_cast<const char*>(format)) != pdfkey::kTrueType)
        continue;
      // Without FC_INDEX, index stays 0, the first face of the file.
      FcPatternGetInteger(font, FC_INDEX, 0, &index);
      found.push_back({reinterpret_cast<const char*>(file), index});
    }
    FcFontSetDestroy(fonts);
  }
  FcCharSetDestroy(wanted);
  FcPatternDestroy(pattern);
  return found;
}

namespace {

// Byte-wise ASCII comparison without case: "DejaVu Sans" equals "dejavu sans", and any difference
// in length fails at once.
bool SameFamily(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

std::optional<TPDFFontLocation> TPDFFontLocator::FontNamed(std::string_view family, bool bold, bool italic) {
  if (family.empty() || !Config()) return std::nullopt;
  const std::string wanted(family);
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(wanted.c_str()));
  FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  FcPatternAddString(pattern, FC_FONTFORMAT, reinterpret_cast<const FcChar8*>(pdfkey::kTrueType.data()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(Config_, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  std::optional<TPDFFontLocation> found;
  // fontconfig answers every request with some font: only the family asked for counts.
  if (FcPattern* match = FcFontMatch(Config_, pattern, &result)) {
    FcChar8* file = nullptr;
    FcChar8* format = nullptr;
    int index = 0;
    bool familyMatches = false;
    FcChar8* name = nullptr;
    // A font may carry several family names; any one matching is enough.
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
      familyMatches = familyMatches || SameFamily(reinterpret_cast<const char*>(name), family);
    const bool trueType = FcPatternGetString(match, FC_FONTFORMAT, 0, &format) == FcResultMatch &&
                          std::string_view(reinterpret_cast<const char*>(format)) == pdfkey::kTrueType;
    if (familyMatches && trueType && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      found = TPDFFontLocation{reinterpret_cast<const char*>(file), index};
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return found;
}
