/*
 * Builds a CID TrueType font (a Type 0 font with Identity-H encoding) from a font file, one
 * two-byte code at a time. CodeFor gives each distinct pair of glyph and shown text the next code
 * from 1 and records the glyph's rounded advance. Emit then writes the font program, the
 * CID-to-GID map, the ToUnicode CMap, the descriptor, the descendant font and the top dictionary
 * through the pool's callbacks. The constructor registers the top dictionary first, so content can
 * name the font before Emit runs. Emit may run again after more codes are added, and it refills
 * the same objects.
 */
#include "uPDFEmbeddedFont.h"
#include "uPDFNames.h"

#include <cmath>

#include "uPDFMD5.h"

using namespace tessoran;

namespace {

// bfchar blocks hold at most 100 entries (Adobe Technical Note #5411).
constexpr size_t kMaxCMapBlock = 100;
// Font descriptor flags (ISO 32000-1, Table 123).
constexpr int32_t kFlagFixedPitch = 1;
constexpr int32_t kFlagSerif = 2;
constexpr int32_t kFlagSymbolic = 4;
constexpr int32_t kFlagItalic = 64;
// The descriptor must give a stem width; TrueType programs do not state one.
constexpr int32_t kStemV = 80;
// A subset font's name starts with six capital letters and "+" (ISO 32000-1, 9.6.4).
constexpr int kTagLetters = 6;

// Four uppercase hex digits of the low 16 bits, so higher bits are dropped: 0x1F600 gives "F600".
std::string Hex4(uint32_t v) {
  static const char* const kDigits = "0123456789ABCDEF";
  std::string out(4, '0');
  for (int i = 3; i >= 0; --i, v >>= 4) out[static_cast<size_t>(i)] = kDigits[v & 15];
  return out;
}

// A PostScript name without the characters a PDF name would have to escape.
std::string CleanName(std::string name) {
  // A byte at or below space, or from 0x7F up, becomes '-', as does any of the listed delimiters:
  // "My Font(1)" becomes "My-Font-1-".
  for (char& c : name)
    if (c <= ' ' || c >= 0x7F || std::string_view("#%()/<>[]{}").find(c) != std::string_view::npos) c = '-';
  return name;
}

}  // namespace

TPDFEmbeddedFont::TPDFEmbeddedFont(TPDFStructure* pool, std::shared_ptr<const TPDFFontFile> file, std::string resourceName)
    : Pool_(pool), File_(std::move(file)), Resource_(pool, std::move(resourceName)) {
  Resource_.Kind = kFontCIDType2;
  Resource_.BaseFont = CleanName(File_->PostScriptName());
  Resource_.Ascent = static_cast<int32_t>(std::lround(File_->Ascent()));
  Resource_.Descent = static_cast<int32_t>(std::lround(File_->Descent()));
  const double* box = File_->Box();
  Resource_.BoxLeft = static_cast<int32_t>(std::lround(box[0]));
  Resource_.BoxBottom = static_cast<int32_t>(std::lround(box[1]));
  Resource_.BoxRight = static_cast<int32_t>(std::lround(box[2]));
  Resource_.BoxTop = static_cast<int32_t>(std::lround(box[3]));
  // The widths list that Emit writes covers every code, so no default width is needed.
  Resource_.DefaultWidth = 0;
  TPDFDictionary* top = pool->NewDictionary();
  top->SetValue(pdfkey::kType, pool->NewName(pdfkey::kFont));
  top->SetValue(pdfkey::kSubtype, pool->NewName(pdfkey::kType0));
  top->SetValue(pdfkey::kBaseFont, pool->NewName(Resource_.BaseFont));
  top->SetValue(pdfkey::kEncoding, pool->NewName(pdfkey::kIdentityH));
  // Without the callback, the top dictionary is not registered and Emit later returns false.
  if (pool->OnNewIndirect) pool->OnNewIndirect(this, top, Resource_.FontObjNum, Resource_.FontObjGen);
}

// Codes are 1-based positions in Codes_, and 0 means no code. Once kMaxCodes codes exist, a new
// pair gets 0, while pairs seen before still get their code.
uint32_t TPDFEmbeddedFont::CodeFor(uint32_t glyph, std::u32string_view text) {
  // The next free code for the glyph showing text; 0 when none is left.
  const auto add = [&] {
    if (Codes_.size() >= kMaxCodes) return uint32_t{0};
    Codes_.push_back({glyph, std::u32string(text), std::round(File_->Advance(glyph))});
    return static_cast<uint32_t>(Codes_.size());
  };
  // Nearly every glyph shows one character: those are found without building a string.
  if (text.size() <= 1) {
    // Empty text is keyed by 0xFFFFFFFF, a value no code point takes, so it never meets a
    // one-character entry.
    const uint32_t shown = text.empty() ? 0xFFFFFFFFu : static_cast<uint32_t>(text[0]);
    uint64_t* first = nullptr;
    if (glyph < File_->GlyphCount()) {
      // FirstCodes_ holds one slot per glyph: the shown character in the high 32 bits and the code
      // in the low 32. A code is never 0, so 0 marks an empty slot. Glyph 36 showing 'A' with code
      // 5 is stored as 0x0000004100000005.
      if (FirstCodes_.empty()) FirstCodes_.resize(File_->GlyphCount(), 0);
      first = &FirstCodes_[glyph];
      if (*first != 0 && (*first >> 32) == shown) return static_cast<uint32_t>(*first);
    }
    const uint64_t key = (uint64_t{glyph} << 32) | shown;
    uint32_t code = 0;
    if (const auto it = ShortCodeOf_.find(key); it != ShortCodeOf_.end()) {
      code = it->second;
    } else {
      if ((code = add()) == 0) return 0;
      ShortCodeOf_.emplace(key, code);
    }
    // Only the first character seen for a glyph takes the fast slot; other characters for that
    // glyph go through ShortCodeOf_ every time.
    if (first && *first == 0) *first = (uint64_t{shown} << 32) | code;
    return code;
  }
  // Text of several characters, such as a ligature, is keyed by the whole string.
  auto key = std::make_pair(glyph, std::u32string(text));
  if (const auto it = CodeOf_.find(key); it != CodeOf_.end()) return it->second;
  const uint32_t code = add();
  if (code != 0) CodeOf_.emplace(std::move(key), code);
  return code;
}

double TPDFEmbeddedFont::CodeWidth(uint32_t code) const {
  // Code 0, and any code past the list, has width 0.
  return code >= 1 && code <= Codes_.size() ? Codes_[code - 1].Width : 0;
}

TPDFObject* TPDFEmbeddedFont::Lookup(int32_t num, int32_t gen) const {
  // Object number 0 or below, or a missing lookup callback, gives null.
  return num > 0 && Pool_->OnLookupIndirect ? Pool_->OnLookupIndirect(nullptr, num, gen) : nullptr;
}

// If the reference already names an object of the same kind, the fresh object is released and the
// stored one is returned. Repeated Emit calls therefore keep their object numbers, and the caller
// must clear the old contents. Otherwise the fresh object is registered, which relies on Emit
// having checked OnNewIndirect.
TPDFObject* TPDFEmbeddedFont::Object(std::pair<int32_t, int32_t>& ref, TPDFObject* fresh) {
  if (TPDFObject* existing = Lookup(ref.first, ref.second); existing && existing->Kind() == fresh->Kind()) {
    Pool_->Release(fresh);
    return existing;
  }
  Pool_->OnNewIndirect(this, fresh, ref.first, ref.second);
  return fresh;
}

// The tag depends only on the glyphs in code order, hashed with MD5, so the same glyph list gives
// the same tag. Each of the first six digest bytes is taken modulo 26 as a letter: byte 0x1B (27)
// gives 'B'.
std::string TPDFEmbeddedFont::SubsetTag() const {
  std::string glyphs;
  for (const TCode& c : Codes_) glyphs += Hex4(c.Glyph);
  const std::string digest = MD5Digest(glyphs);
  std::string tag;
  for (int i = 0; i < kTagLetters; ++i) tag.push_back(static_cast<char>('A' + static_cast<unsigned char>(digest[static_cast<size_t>(i)]) % 26));
  return tag;
}

std::string TPDFEmbeddedFont::ToUnicodeCMap() const {
  std::string entries;
  size_t count = 0;
  std::string out =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  auto flush = [&] {
    if (count == 0) return;
    out += std::to_string(count) + " beginbfchar\n" + entries + "endbfchar\n";
    entries.clear();
    count = 0;
  };
  // A code that shows no text gets no bfchar entry.
  for (size_t i = 0; i < Codes_.size(); ++i) {
    if (Codes_[i].Text.empty()) continue;
    // The text as UTF-16BE code units (ISO 32000-1, 9.10.3).
    std::string hex;
    for (char32_t cp : Codes_[i].Text) {
      if (cp < 0x10000) {
        hex += Hex4(cp);
      } else {
        // A code point above U+FFFF becomes a surrogate pair. U+1F600 leaves 0xF600 after the
        // subtraction, which gives D800 + 0x3D and DC00 + 0x200, so "D83DDE00".
        hex += Hex4(0xD800 + ((cp - 0x10000) >> 10));
        hex += Hex4(0xDC00 + ((cp - 0x10000) & 0x3FF));
      }
    }
    entries.append("<").append(Hex4(static_cast<uint32_t>(i + 1))).append("> <").append(hex).append(">\n");
    // Entries are written in blocks of at most 100, so 250 codes give blocks of 100, 100 and 50.
    if (++count == kMaxCMapBlock) flush();
  }
  flush();
  out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return out;
}

bool TPDFEmbeddedFont::Emit() {
  // Nothing is written unless codes were added since the last successful Emit.
  if (EverEmitted_ && EmittedCodes_ == Codes_.size()) return true;
  TPDFObject* topObject = Lookup(Resource_.FontObjNum, Resource_.FontObjGen);
  TPDFDictionary* top = topObject ? topObject->AsDictionary() : nullptr;
  // Emit fails here before any object is made or changed.
  if (!top || !Pool_->OnNewIndirect) return false;
  std::vector<uint32_t> glyphs;
  glyphs.reserve(Codes_.size());
  for (const TCode& c : Codes_) glyphs.push_back(c.Glyph);
  std::string program;
  std::vector<uint32_t> newGlyphs;
  // A font the subsetter cannot handle is embedded whole rather than left without a program.
  if (!File_->Subset(glyphs, program, newGlyphs)) {
    // On the whole-program fallback, each code maps to the glyph's own number in the full font.
    if (!File_->WholeProgram(program)) return false;
    newGlyphs = glyphs;
  }
  TPDFStructure& p = *Pool_;
  // The tag changes as codes are added, which is one reason every object that carries the name is
  // rewritten on each Emit.
  const std::string baseFont = SubsetTag() + "+" + Resource_.BaseFont;
  auto ref = [&p](const std::pair<int32_t, int32_t>& r) { return p.NewReference(r.first, r.second); };

  auto* fontFile = static_cast<TPDFStream*>(Object(Program_, p.NewStream(TBytes())));
  // A reused stream still holds its old entries, so its dictionary is cleared before new data is
  // set.
  fontFile->Dict->Clear();
  fontFile->SetData(program, true);
  fontFile->Dict->SetValue(pdfkey::kLength1, p.NewNumber(static_cast<double>(program.size())));

  // Code n shows the subset's glyph newGlyphs[n - 1]; code 0 is .notdef.
  std::string map(2 * (Codes_.size() + 1), '\0');
  for (size_t i = 0; i < newGlyphs.size(); ++i) {
    map[2 * (i + 1)] = static_cast<char>(newGlyphs[i] >> 8);
    map[2 * (i + 1) + 1] = static_cast<char>(newGlyphs[i] & 0xFF);
  }
  auto* cidToGid = static_cast<TPDFStream*>(Object(CIDToGID_, p.NewStream(TBytes())));
  cidToGid->Dict->Clear();
  cidToGid->SetData(map, true);

  auto* toUnicode = static_cast<TPDFStream*>(Object(ToUnicode_, p.NewStream(TBytes())));
  toUnicode->Dict->Clear();
  toUnicode->SetData(ToUnicodeCMap(), true);

  auto* descriptor = static_cast<TPDFDictionary*>(Object(Descriptor_, p.NewDictionary()));
  descriptor->Clear();
  // Symbolic is set in every case; the fixed-pitch, serif and italic flags follow the font file.
  int32_t flags = kFlagSymbolic;
  if (File_->FixedPitch()) flags |= kFlagFixedPitch;
  if (File_->Serif()) flags |= kFlagSerif;
  if (File_->ItalicAngle() != 0) flags |= kFlagItalic;
  const double* box = File_->Box();
  descriptor->SetValue(pdfkey::kType, p.NewName(pdfkey::kFontDescriptor));
  descriptor->SetValue(pdfkey::kFontName, p.NewName(baseFont));
  descriptor->SetValue(pdfkey::kFlags, p.NewNumber(flags));
  descriptor->SetValue(pdfkey::kFontBBox, p.NewRealArray({std::round(box[0]), std::round(box[1]), std::round(box[2]),
                                                          std::round(box[3])}));
  descriptor->SetValue(pdfkey::kItalicAngle, p.NewNumber(File_->ItalicAngle()));
  descriptor->SetValue(pdfkey::kAscent, p.NewNumber(std::round(File_->Ascent())));
  descriptor->SetValue(pdfkey::kDescent, p.NewNumber(std::round(File_->Descent())));
  descriptor->SetValue(pdfkey::kCapHeight, p.NewNumber(std::round(File_->CapHeight())));
  descriptor->SetValue(pdfkey::kStemV, p.NewNumber(kStemV));
  descriptor->SetValue(pdfkey::kFontFile2, ref(Program_));

  auto* descendant = static_cast<TPDFDictionary*>(Object(Descendant_, p.NewDictionary()));
  descendant->Clear();
  descendant->SetValue(pdfkey::kType, p.NewName(pdfkey::kFont));
  descendant->SetValue(pdfkey::kSubtype, p.NewName(pdfkey::kCIDFontType2));
  descendant->SetValue(pdfkey::kBaseFont, p.NewName(baseFont));
  TPDFDictionary* system = p.NewDictionary();
  system->SetValue(pdfkey::kRegistry, p.NewString("Adobe"));
  system->SetValue(pdfkey::kOrdering, p.NewString(TBytes(pdfkey::kIdentity)));
  system->SetValue(pdfkey::kSupplement, p.NewNumber(0));
  descendant->SetValue(pdfkey::kCIDSystemInfo, system);
  descendant->SetValue(pdfkey::kFontDescriptor, ref(Descriptor_));
  // Codes are consecutive from 1: one list of widths (ISO 32000-1, 9.7.4.3).
  TPDFArray* widths = p.NewArray();
  for (const TCode& c : Codes_) widths->Add(p.NewNumber(c.Width));
  // This writes W as [1 [w1 w2 ...]]: one run starting at CID 1, in code order.
  descendant->SetValue(pdfkey::kCIDWidths, p.NewArrayOf({p.NewNumber(1), widths}));
  descendant->SetValue(pdfkey::kCIDToGIDMap, ref(CIDToGID_));

  // The top dictionary is rebuilt so that it carries the tagged name and the references to the
  // objects written above.
  top->Clear();
  top->SetValue(pdfkey::kType, p.NewName(pdfkey::kFont));
  top->SetValue(pdfkey::kSubtype, p.NewName(pdfkey::kType0));
  top->SetValue(pdfkey::kBaseFont, p.NewName(baseFont));
  top->SetValue(pdfkey::kEncoding, p.NewName(pdfkey::kIdentityH));
  top->SetValue(pdfkey::kDescendantFonts, p.NewArrayOf({ref(Descendant_)}));
  top->SetValue(pdfkey::kToUnicode, ref(ToUnicode_));
  // Recording the count lets the next call return early when no code was added.
  EmittedCodes_ = static_cast<uint32_t>(Codes_.size());
  EverEmitted_ = true;
  return true;
}
