// The readers and writers behind uPDFImage.h, one file per library.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "uPDFImage.h"

namespace imagereaders {

// Whether an image of these dimensions stays inside the bounds of uPDFImage.h.
bool SizeAcceptable(int64_t width, int64_t height, int64_t components, int64_t bits, std::string* why);

bool ReadJPEG(std::string_view bytes, TPDFImageData& out, std::string* why);
bool ReadPNG(std::string_view bytes, TPDFImageData& out, std::string* why);
bool ReadTIFF(std::string_view bytes, int32_t page, TPDFImageData& out, std::string* why);
bool ReadBMP(std::string_view bytes, TPDFImageData& out, std::string* why);
int32_t TiffPageCount(std::string_view bytes);

}  // namespace imagereaders
