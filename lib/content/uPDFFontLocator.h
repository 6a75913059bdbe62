// The installed fonts, found through fontconfig: which font files have glyphs for given
// characters, best choice for a sans-serif text face first. Each locator loads its own
// fontconfig configuration when first asked, so nothing is shared between documents.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _FcConfig;

struct TPDFFontLocation {
  std::string Path;
  int32_t FaceIndex = 0;
  bool operator==(const TPDFFontLocation& o) const { return Path == o.Path && FaceIndex == o.FaceIndex; }
};

class TPDFFontLocator {
 public:
  TPDFFontLocator() = default;
  ~TPDFFontLocator();
  TPDFFontLocator(const TPDFFontLocator&) = delete;
  TPDFFontLocator& operator=(const TPDFFontLocator&) = delete;

  // TrueType font files that together cover as many of chars as the installed fonts can, in
  // fontconfig's order of preference (a font that covers everything comes before one that
  // covers only part). Empty when fontconfig cannot be loaded.
  std::vector<TPDFFontLocation> FontsFor(std::u32string_view chars);
  // The installed TrueType face of family (compared without case) nearest to the weight and
  // slant asked for; none when no face of that family is installed.
  std::optional<TPDFFontLocation> FontNamed(std::string_view family, bool bold, bool italic);

 private:
  _FcConfig* Config();
  _FcConfig* Config_ = nullptr;
  bool Tried_ = false;
  // Answers given, by the characters asked for: a form's fields ask for the same ones again.
  std::map<std::u32string, std::vector<TPDFFontLocation>> Answers_;
};
