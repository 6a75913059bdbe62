// A FreeType library and one face, owned for a scope.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <string_view>

struct TFreeTypeFace {
  FT_Library Library = nullptr;
  FT_Face Face = nullptr;
  // bytes must outlive the face.
  TFreeTypeFace(std::string_view bytes, int32_t index) {
    if (FT_Init_FreeType(&Library) != 0) {
      Library = nullptr;
      return;
    }
    if (FT_New_Memory_Face(Library, reinterpret_cast<const FT_Byte*>(bytes.data()), static_cast<FT_Long>(bytes.size()),
                           index, &Face) != 0)
      Face = nullptr;
  }
  ~TFreeTypeFace() {
    if (Face) FT_Done_Face(Face);
    if (Library) FT_Done_FreeType(Library);
  }
  TFreeTypeFace(const TFreeTypeFace&) = delete;
  TFreeTypeFace& operator=(const TFreeTypeFace&) = delete;
};
