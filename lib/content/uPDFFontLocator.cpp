#include "uPDFFontLocator.h"
#include "uPDFNames.h"

#include <fontconfig/fontconfig.h>

namespace {

// The face asked for: an upright text face of regular weight, in the sans-serif family.
constexpr const char* kFamily = "sans-serif";

}  // namespace

TPDFFontLocator::~TPDFFontLocator() {
  if (Config_) FcConfigDestroy(Config_);
}

std::vector<TPDFFontLocation> TPDFFontLocator::FontsFor(std::u32string_view chars) {
  std::vector<TPDFFontLocation>& found = Answers_[std::u32string(chars)];
  if (!found.empty()) return found;
  if (!Tried_) {
    Tried_ = true;
    Config_ = FcInitLoadConfigAndFonts();
  }
  if (!Config_ || chars.empty()) return found;
  FcPattern* pattern = FcPatternCreate();
  FcCharSet* wanted = FcCharSetCreate();
  for (char32_t cp : chars) FcCharSetAddChar(wanted, cp);
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kFamily));
  FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
  FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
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
      if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
      // CIDFontType2 embedding needs TrueType outlines; fontconfig names CFF-based OpenType
      // fonts "CFF".
      if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) == FcResultMatch &&
          std::string_view(reinterpret_cast<const char*>(format)) != pdfkey::kTrueType)
        continue;
      FcPatternGetInteger(font, FC_INDEX, 0, &index);
      found.push_back({reinterpret_cast<const char*>(file), index});
    }
    FcFontSetDestroy(fonts);
  }
  FcCharSetDestroy(wanted);
  FcPatternDestroy(pattern);
  return found;
}
