// Simple fonts the library object makes from font files, as opposed to the standard fonts and
// the embedded Type0 fonts that shape text:
// - a TrueType font named but not embedded (WinAnsiEncoding, widths from the file);
// - a Type 1 program (PFB or PFA) embedded as FontFile, Latin text in WinAnsiEncoding;
// - a Type 3 font whose glyph procedures are a TrueType font's outlines for a given set of
//   characters, so that the page needs no font program at all.
// Each writes its objects into the font's pool (through OnNewIndirect) and reads the font's
// metrics back from them, so that measuring and text encoding follow the dictionaries written.
#pragma once

#include <string>
#include <string_view>

#include "uPDFFont.h"
#include "uPDFFontFile.h"

// The most characters a Type 3 subset takes: its codes are one byte, 32 and up.
constexpr size_t kMaxSubsetCharacters = 224;

// styleSuffix ("", ",Bold", ",Italic", ",BoldItalic") is appended to the base font name, for
// viewers to imitate a style the face itself lacks.
bool MakeTrueTypeFont(TPDFFont& font, const TPDFFontFile& file, std::string_view styleSuffix);

// program: the bytes of a .pfb or .pfa file; metrics: an .afm file's bytes, or empty. error
// says why the program was refused.
bool MakeType1Font(TPDFFont& font, std::string_view program, std::string_view metrics, std::string& error);

// fontBytes: a TrueType or OpenType font file; chars: the characters to draw, each given a code
// (its Windows-1252 code where it has one). False when a character has no glyph or there are more
// than kMaxSubsetCharacters.
bool MakeSubsetType3Font(TPDFFont& font, std::string_view fontBytes, int32_t faceIndex, std::u32string_view chars,
                         std::string& error);

// The Type 1 program as FontFile wants it: clear text, binary eexec part and trailer, with the
// three lengths; false when the bytes are no Type 1 program.
struct TType1Program {
  std::string Data;
  size_t Length1 = 0;
  size_t Length2 = 0;
  size_t Length3 = 0;
};
bool SplitType1Program(std::string_view bytes, TType1Program& out);
