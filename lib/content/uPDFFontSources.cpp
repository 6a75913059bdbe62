/*
 * Builds PDF font dictionaries in a font's object pool: a simple TrueType font whose
 * WinAnsiEncoding widths come from a TPDFFontFile, a Type 1 font whose program is split into
 * clear, encrypted and trailer parts and embedded, and a Type 3 font whose glyph procedures are
 * drawn from FreeType outlines of given characters. Each builder measures widths and descriptor
 * values in thousandths of the em, creates objects through the pool and registers the indirect
 * ones. It then hands the dictionary to Finish, which makes it indirect and has the TPDFFont load
 * itself from it. Every builder fails at once when the pool lacks OnNewIndirect.
 */
#include "uPDFFontSources.h"

#include "uPDFFontData.h"
#include "uPDFFreeType.h"
#include "uPDFNames.h"
#include "uPDFStandardFonts.h"
#include "uPDFStructure.h"
#include "uPDFTextUtils.h"

#include FT_OUTLINE_H
#include FT_TYPE1_TABLES_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace tessoran;

namespace {

// Bit values of the font descriptor's Flags entry (ISO 32000-1, 9.8.2): FixedPitch 1, Serif 2,
// Nonsymbolic 32, Italic 64.
constexpr int32_t kFlagFixedPitch = 1;
constexpr int32_t kFlagSerif = 2;
constexpr int32_t kFlagNonsymbolic = 32;
constexpr int32_t kFlagItalic = 64;
// Every descriptor gets this StemV; no stem is measured.
constexpr int32_t kStemV = 80;
// Simple fonts here cover codes 32 to 255, so a widths list has 224 entries.
constexpr int32_t kFirstCode = 32;
constexpr int32_t kLastCode = 255;

// Uppercase hex fixed to digits places, filled from the right; higher bits are dropped, so
// Hex(0x41, 2) gives "41" and Hex(0x12345, 4) gives "2345".
std::string Hex(uint32_t value, int digits) {
  static const char* const kDigits = "0123456789ABCDEF";
  std::string out(static_cast<size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4) out[static_cast<size_t>(i)] = kDigits[value & 15];
  return out;
}

// obj as a new indirect object of pool; a reference to it.
TPDFIndRef* Register(TPDFStructure& pool, TPDFObject* obj) {
  int32_t num = 0;
  int32_t gen = 0;
  // OnNewIndirect fills in the object number and generation given to obj, and the reference is
  // built from them.
  pool.OnNewIndirect(nullptr, obj, num, gen);
  return pool.NewReference(num, gen);
}

// The font's dictionary made indirect and its metrics read back from it.
bool Finish(TPDFFont& font, TPDFDictionary* dict, uint8_t kind) {
  TPDFStructure& pool = *font.Pool;
  TPDFIndRef* ref = Register(pool, dict);
  // The temporary reference is released whether or not loading succeeded.
  const bool loaded = font.LoadFromDictionary(ref);
  pool.Release(ref);
  if (!loaded) return false;
  // Kind is set only when the font loaded.
  font.Kind = kind;
  return true;
}

TPDFArray* Box(TPDFStructure& pool, const std::array<double, 4>& box) {
  // The box corners are rounded to whole thousandths but stored as reals.
  return pool.NewRealArray({std::round(box[0]), std::round(box[1]), std::round(box[2]), std::round(box[3])});
}

struct TDescriptorValues {
  std::string FontName;
  // Every descriptor starts Nonsymbolic; the builders add the other bits.
  int32_t Flags = kFlagNonsymbolic;
  std::array<double, 4> Box{};
  double ItalicAngle = 0;
  double Ascent = 0;
  double Descent = 0;
  double CapHeight = 0;
};

TPDFDictionary* Descriptor(TPDFStructure& pool, const TDescriptorValues& v, const std::vector<int32_t>& widths) {
  TPDFDictionary* d = pool.NewDictionary();
  d->SetValue(pdfkey::kType, pool.NewName(pdfkey::kFontDescriptor));
  d->SetValue(pdfkey::kFontName, pool.NewName(v.FontName));
  d->SetValue(pdfkey::kFlags, pool.NewNumber(v.Flags));
  d->SetValue(pdfkey::kFontBBox, Box(pool, v.Box));
  d->SetValue(pdfkey::kItalicAngle, pool.NewNumber(v.ItalicAngle));
  d->SetValue(pdfkey::kAscent, pool.NewNumber(std::round(v.Ascent)));
  d->SetValue(pdfkey::kDescent, pool.NewNumber(std::round(v.Descent)));
  d->SetValue(pdfkey::kCapHeight, pool.NewNumber(std::round(v.CapHeight)));
  d->SetValue(pdfkey::kStemV, pool.NewNumber(kStemV));
  // MissingWidth 0 matches the zero widths given to codes without a glyph.
  d->SetValue(pdfkey::kMissingWidth, pool.NewNumber(0));
  int32_t maxWidth = 0;
  int64_t sum = 0;
  int32_t count = 0;
  // MaxWidth counts every width, while AvgWidth counts only positive ones so codes without a glyph
  // do not pull it down; the sum is divided as integers before conversion: widths 500, 501, 0 give
  // 1001 / 2 = 500.
  for (int32_t w : widths) {
    maxWidth = std::max(maxWidth, w);
    if (w > 0) {
      sum += w;
      ++count;
    }
  }
  d->SetValue(pdfkey::kMaxWidth, pool.NewNumber(maxWidth));
  d->SetValue(pdfkey::kAvgWidth, pool.NewNumber(count ? static_cast<double>(sum / count) : 0));
  return d;
}

// A simple font dictionary with WinAnsiEncoding and the widths of codes 32..255.
TPDFDictionary* WinAnsiFont(TPDFStructure& pool, std::string_view subtype, const std::string& baseFont,
                            const std::vector<int32_t>& widths, TPDFDictionary* descriptor) {
  // FirstChar 32 and LastChar 255 require exactly 224 widths, one per code in order.
  TPDFDictionary* dict = pool.NewDictionary();
  dict->SetValue(pdfkey::kType, pool.NewName(pdfkey::kFont));
  dict->SetValue(pdfkey::kSubtype, pool.NewName(subtype));
  dict->SetValue(pdfkey::kBaseFont, pool.NewName(baseFont));
  dict->SetValue(pdfkey::kFirstChar, pool.NewNumber(kFirstCode));
  dict->SetValue(pdfkey::kLastChar, pool.NewNumber(kLastCode));
  dict->SetValue(pdfkey::kWidths, pool.NewIntegerArray(widths));
  dict->SetValue(pdfkey::kEncoding, pool.NewName(pdfkey::kWinAnsiEncoding));
  // The descriptor becomes an indirect object here, referenced from the font dictionary.
  dict->SetValue(pdfkey::kFontDescriptor, Register(pool, descriptor));
  return dict;
}

}  // namespace

bool MakeTrueTypeFont(TPDFFont& font, const TPDFFontFile& file, std::string_view styleSuffix) {
  // Without OnNewIndirect nothing can be made indirect, so no objects are created.
  if (!font.Pool || !font.Pool->OnNewIndirect) return false;
  TPDFStructure& pool = *font.Pool;
  std::vector<int32_t> widths;
  for (int32_t code = kFirstCode; code <= kLastCode; ++code) {
    // Each code is mapped to Unicode through Windows-1252; a code with no character (cp 0) or no
    // glyph gets width 0.
    const char32_t cp = Win1252ToUnicode(static_cast<unsigned char>(code));
    const uint32_t glyph = cp ? file.GlyphFor(cp) : 0;
    widths.push_back(glyph ? static_cast<int32_t>(std::lround(file.Advance(glyph))) : 0);
  }
  TDescriptorValues v;
  // The style suffix is appended to the PostScript name, and the result names both the descriptor
  // and BaseFont.
  v.FontName = file.PostScriptName() + std::string(styleSuffix);
  if (file.FixedPitch()) v.Flags |= kFlagFixedPitch;
  if (file.Serif()) v.Flags |= kFlagSerif;
  // Italic is flagged from a non-zero angle or from a suffix containing "Italic".
  if (file.ItalicAngle() != 0 || styleSuffix.find("Italic") != std::string_view::npos) v.Flags |= kFlagItalic;
  std::copy(file.Box(), file.Box() + 4, v.Box.begin());
  v.ItalicAngle = file.ItalicAngle();
  v.Ascent = file.Ascent();
  v.Descent = file.Descent();
  v.CapHeight = file.CapHeight();
  // The descriptor is built first from the same widths so MaxWidth and AvgWidth agree with Widths;
  // this function sets no FontFile entry on it.
  TPDFDictionary* dict = WinAnsiFont(pool, pdfkey::kTrueType, v.FontName, widths, Descriptor(pool, v, widths));
  return Finish(font, dict, kFontTrueType);
}

// ---- Type 1 ----

namespace {

// A PFB segment header is the marker byte, a type byte and a four-byte little-endian length: six
// bytes.
constexpr unsigned char kSegmentMarker = 0x80;
constexpr unsigned char kSegmentAscii = 1;
constexpr unsigned char kSegmentBinary = 2;
constexpr unsigned char kSegmentEnd = 3;
constexpr size_t kSegmentHeader = 6;
// The clear text of a Type 1 program starts so (Adobe Type 1 Font Format, 2.4).
constexpr std::string_view kType1Start = "%!";
constexpr std::string_view kEexec = "eexec";
constexpr std::string_view kClearToMark = "cleartomark";

// Walks the PFB segments in order: ASCII segments before any binary data form the clear part,
// ASCII segments after it form the trailer, and binary data after the trailer has begun rejects
// the file; parsing stops at the end segment or when fewer than two bytes remain.
bool SplitPfb(std::string_view bytes, TType1Program& out) {
  std::string clear;
  std::string binary;
  std::string trailer;
  size_t pos = 0;
  while (pos + 2 <= bytes.size()) {
    if (static_cast<unsigned char>(bytes[pos]) != kSegmentMarker) return false;
    const unsigned char type = static_cast<unsigned char>(bytes[pos + 1]);
    if (type == kSegmentEnd) break;
    if (pos + kSegmentHeader > bytes.size()) return false;
    uint64_t length = 0;
    // The length is read from its most significant byte, at pos + 5, down to pos + 2: bytes 10 27
    // 00 00 give 0x2710, 10000.
    for (int i = 3; i >= 0; --i)
      length = length * 256 + static_cast<unsigned char>(bytes[pos + 2 + static_cast<size_t>(i)]);
    pos += kSegmentHeader;
    // Compared against the bytes left rather than pos + length, so a huge length cannot overflow.
    if (length > bytes.size() - pos) return false;
    const std::string_view data = bytes.substr(pos, static_cast<size_t>(length));
    pos += static_cast<size_t>(length);
    if (type == kSegmentAscii)
      (binary.empty() ? clear : trailer).append(data);
    else if (type == kSegmentBinary && trailer.empty())
      binary.append(data);
    else
      return false;
  }
  // Both a clear part and an encrypted part are required; the trailer may be empty.
  if (clear.empty() || binary.empty()) return false;
  out.Length1 = clear.size();
  out.Length2 = binary.size();
  out.Length3 = trailer.size();
  // Length1, Length2 and Length3 give the sizes of the three parts in this order.
  out.Data = clear + binary + trailer;
  return true;
}

// Returns -1 for anything but a hexadecimal digit.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Splits a text-headed program at "eexec": the clear part runs through one end of line after it,
// and the trailer starts at the run of zeros and line ends before the last "cleartomark".
bool SplitPfa(std::string_view bytes, TType1Program& out) {
  const size_t eexec = bytes.find(kEexec);
  if (eexec == std::string_view::npos) return false;
  // One end of line follows "eexec": binary data may start with what looks like another.
  size_t clearEnd = eexec + kEexec.size();
  if (bytes.substr(clearEnd, 2) == "\r\n")
    clearEnd += 2;
  else if (clearEnd < bytes.size() && (bytes[clearEnd] == '\r' || bytes[clearEnd] == '\n' || bytes[clearEnd] == ' '))
    ++clearEnd;
  // The trailer: the zeros before "cleartomark" and what follows it.
  const size_t mark = bytes.rfind(kClearToMark);
  // A "cleartomark" found only before the encrypted part marks a file that cannot be split.
  if (mark == std::string_view::npos || mark < clearEnd) return false;
  // Walks back over '0', CR and LF, so "…\n0000\n0000\ncleartomark" puts every zero line into the
  // trailer.
  size_t trailerStart = mark;
  while (trailerStart > clearEnd &&
         (bytes[trailerStart - 1] == '0' || bytes[trailerStart - 1] == '\r' || bytes[trailerStart - 1] == '\n'))
    --trailerStart;
  std::string binary;
  // The encrypted part is hexadecimal in a .pfa and often binary in other text-headed files.
  bool hex = true;
  int seen = 0;
  // Only the first four non-blank characters are probed; fewer than four, or any non-hex among
  // them, makes the part binary.
  for (size_t i = clearEnd; hex && seen < 4 && i < trailerStart; ++i) {
    if (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n') continue;
    hex = HexValue(bytes[i]) >= 0;
    ++seen;
  }
  hex = hex && seen == 4;
  // Binary data is copied unchanged, blanks and all.
  if (!hex) binary.assign(bytes.substr(clearEnd, trailerStart - clearEnd));
  int high = -1;
  // Hex pairs become one byte each, blanks skipped; a final unpaired digit is left out.
  for (size_t i = clearEnd; hex && i < trailerStart; ++i) {
    const char c = bytes[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    const int v = HexValue(c);
    // A non-hex character anywhere after the probe rejects the whole program.
    if (v < 0) return false;
    if (high < 0) {
      high = v;
    } else {
      binary.push_back(static_cast<char>(high * 16 + v));
      high = -1;
    }
  }
  if (binary.empty()) return false;
  // Length1 includes "eexec" and the end of line after it; Length3 runs from the trailer's zeros
  // to the end of the file.
  out.Length1 = clearEnd;
  out.Length2 = binary.size();
  out.Length3 = bytes.size() - trailerStart;
  out.Data = std::string(bytes.substr(0, clearEnd)) + binary + std::string(bytes.substr(trailerStart));
  return true;
}

}  // namespace

bool SplitType1Program(std::string_view bytes, TType1Program& out) {
  // A first byte of 0x80 means PFB, a leading "%!" means text form; anything else is rejected.
  if (!bytes.empty() && static_cast<unsigned char>(bytes[0]) == kSegmentMarker) return SplitPfb(bytes, out);
  if (bytes.substr(0, kType1Start.size()) == kType1Start) return SplitPfa(bytes, out);
  return false;
}

bool MakeType1Font(TPDFFont& font, std::string_view program, std::string_view metrics, std::string& error) {
  // This failure leaves error unset, unlike the ones below.
  if (!font.Pool || !font.Pool->OnNewIndirect) return false;
  TType1Program split;
  if (!SplitType1Program(program, split)) {
    error = "not a Type 1 font program (PFB or PFA)";
    return false;
  }
  // FreeType reads the original bytes, not the split program, and the AFM attached below adds to
  // the same face.
  TFreeTypeFace face(program, 0);
  // Widths are looked up by glyph name, so a face without names cannot be measured.
  if (!face.Face || !FT_IS_SCALABLE(face.Face) || !FT_HAS_GLYPH_NAMES(face.Face)) {
    error = "the Type 1 font program cannot be read";
    return false;
  }
  if (!metrics.empty()) {
    FT_Open_Args args{};
    args.flags = FT_OPEN_MEMORY;
    args.memory_base = reinterpret_cast<const FT_Byte*>(metrics.data());
    args.memory_size = static_cast<FT_Long>(metrics.size());
    // Metrics the font program lacks come from the AFM; a bad one changes nothing.
    FT_Attach_Stream(face.Face, &args);
  }
  const FT_Face f = face.Face;
  // Font units become thousandths; a units-per-em of 0 counts as 1000, and a 2048-unit font gives
  // a scale of about 0.488.
  const double scale = 1000.0 / (f->units_per_EM ? f->units_per_EM : 1000);
  // names is indexed by code; a code with no name or no loadable glyph gets width 0.
  const std::vector<std::string> names = GlyphNamesWithDifferences(kWinAnsiEncoding, nullptr);
  std::vector<int32_t> widths;
  for (int32_t code = kFirstCode; code <= kLastCode; ++code) {
    int32_t width = 0;
    const std::string& name = names[static_cast<size_t>(code)];
    const FT_UInt glyph = name.empty() ? 0 : FT_Get_Name_Index(f, name.c_str());
    // FT_LOAD_NO_SCALE keeps metrics in font units so the single scale applies.
    if (glyph && FT_Load_Glyph(f, glyph, FT_LOAD_NO_SCALE) == 0)
      width = static_cast<int32_t>(std::lround(static_cast<double>(f->glyph->metrics.horiAdvance) * scale));
    widths.push_back(width);
  }
  TDescriptorValues v;
  const char* psName = FT_Get_Postscript_Name(f);
  // A font without a PostScript name is named "Type1Font".
  v.FontName = psName ? psName : "Type1Font";
  PS_FontInfoRec info{};
  if (FT_Get_PS_Font_Info(f, &info) == 0) {
    v.ItalicAngle = info.italic_angle;
    if (info.is_fixed_pitch) v.Flags |= kFlagFixedPitch;
  }
  // Italic comes from the angle only; a Type 1 font gets no Serif flag here.
  if (v.ItalicAngle != 0) v.Flags |= kFlagItalic;
  v.Box = {f->bbox.xMin * scale, f->bbox.yMin * scale, f->bbox.xMax * scale, f->bbox.yMax * scale};
  v.Ascent = f->ascender * scale;
  v.Descent = f->descender * scale;
  // Cap height defaults to the ascent and is replaced by the top of the "H" glyph (its
  // horiBearingY) when the font has one.
  v.CapHeight = v.Ascent;
  if (const FT_UInt h = FT_Get_Name_Index(f, "H"); h && FT_Load_Glyph(f, h, FT_LOAD_NO_SCALE) == 0)
    v.CapHeight = static_cast<double>(f->glyph->metrics.horiBearingY) * scale;

  TPDFStructure& pool = *font.Pool;
  TPDFStream* file = pool.NewStream(TBytes());
  // The embedded stream holds the split program, so a hex-encoded text font is stored with its
  // encrypted part as binary, matching Length2.
  file->SetData(split.Data, true);
  file->Dict->SetValue(pdfkey::kLength1, pool.NewNumber(static_cast<double>(split.Length1)));
  file->Dict->SetValue(pdfkey::kLength2, pool.NewNumber(static_cast<double>(split.Length2)));
  file->Dict->SetValue(pdfkey::kLength3, pool.NewNumber(static_cast<double>(split.Length3)));
  TPDFDictionary* descriptor = Descriptor(pool, v, widths);
  // The program is attached to the descriptor as FontFile, an indirect stream.
  descriptor->SetValue(pdfkey::kFontFile, Register(pool, file));
  TPDFDictionary* dict = WinAnsiFont(pool, pdfkey::kType1, v.FontName, widths, descriptor);
  return Finish(font, dict, kFontType1);
}

// ---- Type 3 from TrueType outlines ----

namespace {

// Writes a glyph outline as path operators in thousandths of the em.
struct TOutlineWriter {
  // Out collects the path operators; LastX and LastY hold the current point in font units, which
  // ConicTo needs as its start; Open tells whether a subpath has begun.
  std::string Out;
  double Scale = 1;
  double LastX = 0;
  double LastY = 0;
  bool Open = false;

  // Prints v times Scale with two decimals and trims the zeros: 12.5 gives "12.5", 100 gives
  // "100", and -0.001 gives "-0.00", then "-0", then "0".
  void Number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v * Scale);
    std::string text(buf);
    // Trailing zeros only add bytes.
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    if (text == "-0") text = "0";
    Out += text;
    Out += ' ';
  }
  void Point(double x, double y) {
    Number(x);
    Number(y);
  }

  static int MoveTo(const FT_Vector* to, void* user) {
    auto* w = static_cast<TOutlineWriter*>(user);
    // A new move closes the previous subpath first.
    if (w->Open) w->Out += "h\n";
    w->Point(static_cast<double>(to->x), static_cast<double>(to->y));
    w->Out += "m\n";
    w->LastX = static_cast<double>(to->x);
    w->LastY = static_cast<double>(to->y);
    w->Open = true;
    return 0;
  }
  static int LineTo(const FT_Vector* to, void* user) {
    auto* w = static_cast<TOutlineWriter*>(user);
    w->Point(static_cast<double>(to->x), static_cast<double>(to->y));
    w->Out += "l\n";
    w->LastX = static_cast<double>(to->x);
    w->LastY = static_cast<double>(to->y);
    return 0;
  }
  // A quadratic segment is the cubic with control points two thirds of the way to its own.
  static int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto* w = static_cast<TOutlineWriter*>(user);
    const double cx = static_cast<double>(control->x);
    const double cy = static_cast<double>(control->y);
    const double x = static_cast<double>(to->x);
    const double y = static_cast<double>(to->y);
    // Starting at (0,0) with control (30,60) to (90,0), the cubic controls are (20,40) and
    // (50,40).
    w->Point(w->LastX + 2.0 / 3.0 * (cx - w->LastX), w->LastY + 2.0 / 3.0 * (cy - w->LastY));
    w->Point(x + 2.0 / 3.0 * (cx - x), y + 2.0 / 3.0 * (cy - y));
    w->Point(x, y);
    w->Out += "c\n";
    w->LastX = x;
    w->LastY = y;
    return 0;
  }
  static int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* w = static_cast<TOutlineWriter*>(user);
    w->Point(static_cast<double>(c1->x), static_cast<double>(c1->y));
    w->Point(static_cast<double>(c2->x), static_cast<double>(c2->y));
    w->Point(static_cast<double>(to->x), static_cast<double>(to->y));
    w->Out += "c\n";
    w->LastX = static_cast<double>(to->x);
    w->LastY = static_cast<double>(to->y);
    return 0;
  }
};

// The glyph name is a fixed prefix followed by four uppercase hex digits of cp, so U+00E9 ends in
// "00E9".
std::string GlyphName(char32_t cp) { return "Kavo" + Hex(static_cast<uint32_t>(cp), 4); }

// Codes for the characters: their Windows-1252 code where they have one, else the first free
// code from 128 (then from 32).
std::vector<int32_t> SubsetCodes(std::u32string_view chars) {
  std::vector<int32_t> codes(chars.size(), -1);
  std::array<bool, 256> used{};
  for (size_t i = 0; i < chars.size(); ++i) {
    const int code = UnicodeToWin1252(chars[i]);
    if (code >= kFirstCode && !used[static_cast<size_t>(code)]) {
      codes[i] = code;
      used[static_cast<size_t>(code)] = true;
    }
  }
  int32_t next = 128;
  for (size_t i = 0; i < chars.size(); ++i) {
    if (codes[i] >= 0) continue;
    while (next <= kLastCode && used[static_cast<size_t>(next)]) ++next;
    // Once 128 to 255 are full, the search starts over once from 32; all 224 codes taken gives an
    // empty result.
    if (next > kLastCode) {
      next = kFirstCode;
      while (next <= kLastCode && used[static_cast<size_t>(next)]) ++next;
    }
    if (next > kLastCode) return {};
    codes[i] = next;
    used[static_cast<size_t>(next)] = true;
  }
  return codes;
}

// Maps each one-byte code to its character in UTF-16BE, as a surrogate pair above U+FFFF: U+1F600
// becomes <D83DDE00>.
std::string ToUnicodeCMap(std::u32string_view chars, const std::vector<int32_t>& codes) {
  std::string out =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
  // At most 100 entries to a block (PDF Reference, 5.9.2).
  for (size_t start = 0; start < chars.size(); start += 100) {
    const size_t end = std::min(chars.size(), start + 100);
    out += std::to_string(end - start) + " beginbfchar\n";
    for (size_t i = start; i < end; ++i) {
      const char32_t cp = chars[i];
      std::string hex = cp < 0x10000
                            ? Hex(cp, 4)
                            : Hex(0xD800 + ((cp - 0x10000) >> 10), 4) + Hex(0xDC00 + ((cp - 0x10000) & 0x3FF), 4);
      out += "<" + Hex(static_cast<uint32_t>(codes[i]), 2) + "> <" + hex + ">\n";
    }
    out += "endbfchar\n";
  }
  out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return out;
}

}  // namespace

bool MakeSubsetType3Font(TPDFFont& font, std::string_view fontBytes, int32_t faceIndex, std::u32string_view chars,
                         std::string& error) {
  if (!font.Pool || !font.Pool->OnNewIndirect) return false;
  // Characters below 0x20 are dropped and repeats keep only their first place, so codes and glyph
  // procedures are one per character.
  std::u32string unique;
  for (char32_t cp : chars)
    if (cp >= 0x20 && unique.find(cp) == std::u32string::npos) unique.push_back(cp);
  if (unique.empty() || unique.size() > kMaxSubsetCharacters) {
    error = unique.empty() ? "no characters to draw" : "too many characters for one subset";
    return false;
  }
  TFreeTypeFace face(fontBytes, faceIndex);
  if (!face.Face || !FT_IS_SCALABLE(face.Face)) {
    error = "the font file cannot be read";
    return false;
  }
  const FT_Face f = face.Face;
  const std::vector<int32_t> codes = SubsetCodes(unique);
  // No free code is left; error is not set in this case.
  if (codes.empty()) return false;
  TPDFStructure& pool = *font.Pool;
  const double scale = 1000.0 / (f->units_per_EM ? f->units_per_EM : 1000);
  // One slot per code 32 to 255, indexed by code minus 32.
  std::vector<int32_t> widths(static_cast<size_t>(kLastCode - kFirstCode + 1), 0);
  TPDFDictionary* procs = pool.NewDictionary();
  TPDFArray* differences = pool.NewArray();
  std::array<double, 4> box{0, 0, 0, 0};
  FT_Outline_Funcs funcs{};
  funcs.move_to = &TOutlineWriter::MoveTo;
  funcs.line_to = &TOutlineWriter::LineTo;
  funcs.conic_to = &TOutlineWriter::ConicTo;
  funcs.cubic_to = &TOutlineWriter::CubicTo;
  for (size_t i = 0; i < unique.size(); ++i) {
    const FT_UInt glyph = FT_Get_Char_Index(f, unique[i]);
    // A single character without an outline glyph fails the whole font.
    if (glyph == 0 || FT_Load_Glyph(f, glyph, FT_LOAD_NO_SCALE) != 0 || f->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
      error = "the font has no outline for a character";
      return false;
    }
    const double advance = static_cast<double>(f->glyph->metrics.horiAdvance) * scale;
    FT_BBox bbox{};
    FT_Outline_Get_CBox(&f->glyph->outline, &bbox);
    TOutlineWriter w;
    w.Scale = scale;
    w.Number(std::round(advance));
    w.Out += "0 ";
    // An empty outline, such as a space, gets a zero box and no path.
    const bool empty = f->glyph->outline.n_points == 0;
    if (empty) {
      w.Out += "0 0 0 0 d1\n";
    } else {
      // The outline's control box, scaled by Number, is the glyph box given to d1.
      w.Point(static_cast<double>(bbox.xMin), static_cast<double>(bbox.yMin));
      w.Point(static_cast<double>(bbox.xMax), static_cast<double>(bbox.yMax));
      w.Out += "d1\n";
      // Decomposition calls the writer's callbacks in outline order, appending m, l and c
      // operators.
      if (FT_Outline_Decompose(&f->glyph->outline, &funcs, &w) != 0) {
        error = "a glyph outline cannot be read";
        return false;
      }
      // The last subpath is closed and the glyph filled with the nonzero winding rule.
      w.Out += "h f\n";
      // The font box starts at 0,0,0,0, so it always contains the origin.
      box[0] = std::min(box[0], bbox.xMin * scale);
      box[1] = std::min(box[1], bbox.yMin * scale);
      box[2] = std::max(box[2], bbox.xMax * scale);
      box[3] = std::max(box[3], bbox.yMax * scale);
    }
    TPDFStream* proc = pool.NewStream(TBytes());
    proc->SetData(w.Out, true);
    // Each glyph procedure is an indirect stream in CharProcs under the character's glyph name.
    procs->SetValue(GlyphName(unique[i]), Register(pool, proc));
    widths[static_cast<size_t>(codes[i] - kFirstCode)] = static_cast<int32_t>(std::lround(advance));
  }
  // Differences in code order: each code its own run.
  std::vector<size_t> order(unique.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&codes](size_t a, size_t b) { return codes[a] < codes[b]; });
  // Differences pairs each code with its glyph name, sorted by code.
  for (size_t i : order) {
    differences->Add(pool.NewNumber(codes[i]));
    differences->Add(pool.NewName(GlyphName(unique[i])));
  }
  // Widths runs from the lowest code used to the highest; codes between them that show nothing
  // keep width 0.
  const int32_t first = codes[order.front()];
  const int32_t last = codes[order.back()];
  const std::vector<int32_t> usedWidths(widths.begin() + (first - kFirstCode),
                                        widths.begin() + (last - kFirstCode + 1));

  TPDFDictionary* encoding = pool.NewDictionary();
  encoding->SetValue(pdfkey::kType, pool.NewName(pdfkey::kEncoding));
  encoding->SetValue(pdfkey::kDifferences, differences);
  TPDFStream* toUnicode = pool.NewStream(TBytes());
  toUnicode->SetData(ToUnicodeCMap(unique, codes), true);

  TPDFDictionary* dict = pool.NewDictionary();
  dict->SetValue(pdfkey::kType, pool.NewName(pdfkey::kFont));
  dict->SetValue(pdfkey::kSubtype, pool.NewName(pdfkey::kType3));
  dict->SetValue(pdfkey::kFontBBox, Box(pool, box));
  // A scale of 0.001 turns glyph space in thousandths into text space.
  dict->SetValue(pdfkey::kFontMatrix, pool.NewRealArray({0.001, 0, 0, 0.001, 0, 0}));
  dict->SetValue(pdfkey::kCharProcs, procs);
  dict->SetValue(pdfkey::kEncoding, encoding);
  dict->SetValue(pdfkey::kFirstChar, pool.NewNumber(first));
  dict->SetValue(pdfkey::kLastChar, pool.NewNumber(last));
  dict->SetValue(pdfkey::kWidths, pool.NewIntegerArray(usedWidths));
  dict->SetValue(pdfkey::kResources, pool.NewDictionary());
  dict->SetValue(pdfkey::kToUnicode, Register(pool, toUnicode));
  // Finish loads the dictionary first; the values set after it replace what was read.
  if (!Finish(font, dict, kFontSubsetType3)) return false;
  // Code-to-character table for all 256 codes, 0 where a code shows nothing.
  std::vector<char32_t> shown(static_cast<size_t>(kLastCode + 1), 0);
  for (size_t i = 0; i < unique.size(); ++i) shown[static_cast<size_t>(codes[i])] = unique[i];
  font.SetCodeUnicode(std::move(shown));
  const char* psName = FT_Get_Postscript_Name(f);
  font.BaseFont = psName ? psName : "Type3Font";
  // Ascent and Descent come from the face, and the box is the union of the drawn glyph boxes, all
  // rounded to whole thousandths.
  font.Ascent = static_cast<int32_t>(std::lround(f->ascender * scale));
  font.Descent = static_cast<int32_t>(std::lround(f->descender * scale));
  font.BoxLeft = static_cast<int32_t>(std::lround(box[0]));
  font.BoxBottom = static_cast<int32_t>(std::lround(box[1]));
  font.BoxRight = static_cast<int32_t>(std::lround(box[2]));
  font.BoxTop = static_cast<int32_t>(std::lround(box[3]));
  return true;
}
