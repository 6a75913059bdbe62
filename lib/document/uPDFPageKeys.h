// Keys and names of the page tree, page objects and their resources.
#pragma once

#include <string_view>

namespace pdfkey {

// Page tree nodes and page objects (ISO 32000-1, 7.7.3, Tables 29 and 30).
constexpr std::string_view kType = "Type";
constexpr std::string_view kPages = "Pages";
constexpr std::string_view kPage = "Page";
constexpr std::string_view kKids = "Kids";
constexpr std::string_view kCount = "Count";
constexpr std::string_view kParent = "Parent";
constexpr std::string_view kMediaBox = "MediaBox";
constexpr std::string_view kCropBox = "CropBox";
constexpr std::string_view kRotate = "Rotate";
constexpr std::string_view kResources = "Resources";
constexpr std::string_view kContents = "Contents";
constexpr std::string_view kAnnots = "Annots";

// Resource dictionary categories (ISO 32000-1, 7.8.3, Table 33).
constexpr std::string_view kFont = "Font";
constexpr std::string_view kXObject = "XObject";
constexpr std::string_view kProperties = "Properties";
constexpr std::string_view kExtGState = "ExtGState";
constexpr std::string_view kShading = "Shading";
constexpr std::string_view kColorSpace = "ColorSpace";
constexpr std::string_view kPattern = "Pattern";
constexpr std::string_view kProcSet = "ProcSet";

// Font descriptor entries that hold font programs (ISO 32000-1, 9.8, Table 122).
constexpr std::string_view kFontDescriptor = "FontDescriptor";
constexpr std::string_view kFontFile = "FontFile";
constexpr std::string_view kFontFile2 = "FontFile2";
constexpr std::string_view kFontFile3 = "FontFile3";

// Stream dictionaries (ISO 32000-1, 7.3.8.2, Table 5).
constexpr std::string_view kFilter = "Filter";
constexpr std::string_view kDecodeParms = "DecodeParms";
constexpr std::string_view kFlateDecode = "FlateDecode";

// The mark of a content stream this library made and may draw into: /LC /Kavo.
constexpr std::string_view kLibraryContentKey = "LC";
constexpr std::string_view kLibraryContentName = "Kavo";

}  // namespace pdfkey
