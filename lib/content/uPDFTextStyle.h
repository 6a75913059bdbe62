// Named snapshots of a painter's text settings (the facade's SaveStyle, ApplyStyle and
// RemoveStyle). The document owns the list; the painter makes and applies the snapshots.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TPDFFont;

struct TPDFTextStyle {
  TPDFFont* Font = nullptr;  // not owned
  double Size = 0;
  std::string TextColor;       // pending operator texts
  std::string HighlightColor;
  std::string UnderlineColor;
  uint8_t Alignment = 0;
  uint8_t UnderlineKind = 0;
  uint8_t HighlightKind = 0;
  double Leading = 0;
  double WordSpacing = 0;
  double CharSpacing = 0;
  double Scaling = 100;
  double Rise = 0;
  int32_t RenderMode = 0;
  bool Kerning = false;
  double UnderlineDashOn = 0;
  double UnderlineDashOff = 0;
  double UnderlineWidth = 0;
  double UnderlineOffset = 0;
};

class TPDFTextStyles {
 public:
  // Stores the style under the name, replacing a style of that name.
  void Save(std::string_view name, const TPDFTextStyle& style);
  // The style of that name, or nothing.
  const TPDFTextStyle* Find(std::string_view name) const;
  // False when no style has the name.
  bool Remove(std::string_view name);
  int Count() const { return static_cast<int>(Items_.size()); }
  // Styles that use a font the document is about to free lose their font.
  void ForgetFont(const TPDFFont* font);

 private:
  std::vector<std::pair<std::string, TPDFTextStyle>> Items_;
};
