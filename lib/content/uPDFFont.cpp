/*
 * Sets up a font resource's metrics, either from the built-in standard-font tables or field by
 * field, and then answers the questions text layout asks of it: the width of a byte code, the
 * width of a string, the kerning between two bytes, and the bytes a Unicode or byte string becomes
 * in content. Simple fonts index Widths from FirstCode. Composite fonts first turn each byte into
 * a code through UnicodeMap_, then index Widths by that code and fall back to DefaultWidth. A font
 * with a Shaper leaves measuring and encoding to it, as UTF-8. Kerning pairs sit in a vector kept
 * sorted by key, so lookups and updates use binary search.
 */
#include "uPDFFont.h"
#include "uPDFNames.h"

#include <algorithm>
#include <cmath>

#include "uPDFResourceNames.h"
#include "uPDFStandardFonts.h"
#include "uPDFTextUtils.h"
#include "uPDFUnicodeText.h"

using namespace tessoran;

TPDFFont::TPDFFont(TPDFStructure* pool, std::string resourceName)
    : Pool(pool), ResourceName(std::move(resourceName)) {}

std::string TPDFFont::NewResourceName(int32_t& counter, uint64_t documentId) {
  return NewDocumentResourceName(kFontNamePrefix, counter, documentId);
}

// Clears every metric and encoding table so that a font set up again keeps nothing from its former
// kind; BaseFont is left for the caller to set.
void TPDFFont::ResetMetrics() {
  Kind = kFontNotSet;
  Widths.clear();
  FirstCode = LastCode = 0;
  DefaultWidth = 0;
  Ascent = Descent = 0;
  BoxLeft = BoxTop = BoxRight = BoxBottom = 0;
  FontDictionary = TopDictionary = nullptr;
  FontObjNum = FontObjGen = 0;
  UnicodeMap_.clear();
  CodeUnicode_.clear();
  WidthGiven_.fill(false);
  Embedded_ = false;
}

// The caller has already checked index against kStandardFontCount; Kind is set last, once the
// tables are in place.
void TPDFFont::TakeStandardMetrics(int index) {
  const TPDFStandardWidths& w = StandardFontWidths(index);
  FirstCode = w.FirstCode;
  LastCode = w.LastCode;
  Widths = w.Widths;
  const TPDFStandardFontMetrics& m = kStandardFontMetrics[index];
  Ascent = m.Ascent;
  Descent = m.Descent;
  BoxLeft = m.BoxLeft;
  BoxBottom = m.BoxBottom;
  BoxRight = m.BoxRight;
  BoxTop = m.BoxTop;
  Kind = kFontStandard;
}

bool TPDFFont::InitStandardMetrics(int index) {
  if (index < 0 || index >= kStandardFontCount) return false;
  ResetMetrics();
  BaseFont = std::string(StandardFontName(index));
  TakeStandardMetrics(index);
  return true;
}

bool TPDFFont::InitStandard(int index) {
  if (index < 0 || index >= kStandardFontCount || !Pool) return false;
  ResetMetrics();
  BaseFont = std::string(StandardFontName(index));
  TPDFDictionary* dict = Pool->NewDictionary();
  dict->SetValue(pdfkey::kType, Pool->NewName(pdfkey::kFont));
  dict->SetValue(pdfkey::kSubtype, Pool->NewName(pdfkey::kType1));
  dict->SetValue(pdfkey::kBaseFont, Pool->NewName(BaseFont));
  // Symbol and ZapfDingbats keep their built-in encodings; the other fonts get WinAnsiEncoding,
  // which matches the Windows-1252 codes SimpleCode gives when CodeUnicode_ is empty.
  if (index != kSymbolFontIndex && index != kZapfDingbatsFontIndex)
    dict->SetValue(pdfkey::kEncoding, Pool->NewName(pdfkey::kWinAnsiEncoding));
  TakeStandardMetrics(index);
  FontDictionary = TopDictionary = dict;
  // Without OnNewIndirect the dictionary stays direct and FontObjNum stays 0, so NewReference then
  // gives nothing.
  if (Pool->OnNewIndirect) Pool->OnNewIndirect(this, dict, FontObjNum, FontObjGen);
  return true;
}

// With no map the byte is the code itself. Otherwise the byte is looked up as the character U+00bb
// (key "\0" plus the byte), and the mapped bytes are read high byte first: bytes 0x01 0x2C give
// code 300. The result is -1 when the map has no entry.
int32_t TPDFFont::CompositeCode(unsigned char b) const {
  if (UnicodeMap_.empty()) return b;
  auto it = UnicodeMap_.find(std::string{'\0', static_cast<char>(b)});
  if (it == UnicodeMap_.end()) return -1;
  int32_t code = 0;
  for (unsigned char c : it->second) code = code * 256 + c;
  return code;
}

int32_t TPDFFont::CharWidth(unsigned char code) const {
  // A byte the map lacks is 0 wide; a mapped code outside FirstCode..LastCode or past the table
  // takes DefaultWidth.
  if (IsComposite()) {
    int32_t c = CompositeCode(code);
    if (c < 0) return 0;
    if (c >= FirstCode && c <= LastCode && static_cast<size_t>(c) < Widths.size())
      return Widths[static_cast<size_t>(c)];
    return DefaultWidth;
  }
  if (code < FirstCode || code > LastCode) return 0;
  // A simple font's table must hold exactly one width per code in the range; otherwise every width
  // is 0.
  if (Widths.size() != static_cast<size_t>(LastCode - FirstCode + 1)) return 0;
  return Widths[static_cast<size_t>(code - FirstCode)];
}

int64_t TPDFGlyphWidths::TextUnits(std::string_view text) const {
  int64_t sum = 0;
  for (unsigned char b : text) sum += GlyphWidth(b);
  return sum;
}

int64_t TPDFFont::TextUnits(std::string_view text) const {
  if (Shaper) return std::llround(Shaper->LineUnits(text));
  if (IsComposite()) return TPDFGlyphWidths::TextUnits(text);
  // The checks of CharWidth, made once for the whole text.
  if (LastCode < FirstCode || Widths.size() != static_cast<size_t>(LastCode - FirstCode + 1)) return 0;
  const uint32_t span = static_cast<uint32_t>(LastCode - FirstCode);
  const int32_t* w = Widths.data();
  int64_t sum = 0;
  for (unsigned char b : text) {
    // A byte below FirstCode wraps to a huge unsigned index and fails the span test. With
    // FirstCode 32, byte 10 gives -22, which becomes 4294967274 and adds nothing.
    uint32_t i = static_cast<uint32_t>(b - FirstCode);
    if (i <= span) sum += w[i];
  }
  return sum;
}

int64_t TPDFFont::CharUnits(std::string_view ch) const {
  if (Shaper) return std::llround(Shaper->CharacterUnits(ch));
  return TPDFGlyphWidths::CharUnits(ch);
}

bool TPDFFont::EncodeUnicode(std::u32string_view text, std::string& out) const {
  out.clear();
  if (Shaper) {
    out = Utf8Of(text);
    return true;
  }
  out.reserve(text.size());
  for (char32_t cp : text) {
    // Line breaks and other controls are layout's, not glyphs.
    if (cp < 0x20) {
      out.push_back(static_cast<char>(cp));
      continue;
    }
    int code = -1;
    if (IsComposite()) {
      // A composite font takes only U+0000..U+00FF, and when it has a map, only the characters the
      // map names.
      if (cp <= 0xFF && (UnicodeMap_.empty() || UnicodeMap_.count(std::string{'\0', static_cast<char>(cp)}))) code = static_cast<int>(cp);
    } else {
      code = SimpleCode(cp);
    }
    if (code < 0) return false;
    out.push_back(static_cast<char>(code));
  }
  return true;
}

int TPDFFont::SimpleCode(char32_t cp) const {
  int code = -1;
  if (CodeUnicode_.empty()) {
    code = UnicodeToWin1252(cp);
  } else {
    // The search stops at the lowest code that shows cp.
    for (size_t c = 0; c < CodeUnicode_.size() && code < 0; ++c)
      if (CodeUnicode_[c] == cp) code = static_cast<int>(c);
  }
  // A width table that names no code at all is trusted for every code.
  if (code < 0 || Widths.empty()) return code;
  const unsigned char b = static_cast<unsigned char>(code);
  // A width of 0 or less means no glyph. An embedded font also refuses codes its dictionary gave
  // no width for, even when a width comes from elsewhere.
  if (CharWidth(b) <= 0 || (Embedded_ && !WidthGiven_[b])) return -1;
  return code;
}

namespace {
// Because second is below 65536, each pair has its own key, and keys sort by first and then by
// second: 'A','V' (65, 86) gives 4259926.
constexpr int32_t KerningKey(unsigned char first, unsigned char second) { return first * 65536 + second; }
}  // namespace

int32_t TPDFFont::GetKerning(unsigned char first, unsigned char second) const {
  int32_t key = KerningKey(first, second);
  // Binary search relies on Kerning_ staying sorted; SetKerning keeps it sorted by inserting at
  // the lower bound.
  auto it = std::lower_bound(Kerning_.begin(), Kerning_.end(), key,
                             [](const std::pair<int32_t, int32_t>& p, int32_t k) { return p.first < k; });
  return it != Kerning_.end() && it->first == key ? it->second : 0;
}

void TPDFFont::SetKerning(unsigned char first, unsigned char second, int32_t adjustment) {
  int32_t key = KerningKey(first, second);
  auto it = std::lower_bound(Kerning_.begin(), Kerning_.end(), key,
                             [](const std::pair<int32_t, int32_t>& p, int32_t k) { return p.first < k; });
  // Setting the same pair again replaces its adjustment instead of adding a second entry.
  if (it != Kerning_.end() && it->first == key)
    it->second = adjustment;
  else
    Kerning_.insert(it, {key, adjustment});
}

std::string TPDFFont::EncodeText(std::string_view text) const {
  std::string out;
  if (IsComposite()) {
    out.reserve(text.size() * 2);
    for (unsigned char b : text) {
      // Without a map each byte becomes the two-byte code 0x00 followed by the byte.
      if (UnicodeMap_.empty()) {
        out.push_back('\0');
        out.push_back(static_cast<char>(b));
        continue;
      }
      auto it = UnicodeMap_.find(std::string{'\0', static_cast<char>(b)});
      // Bytes the map lacks are dropped, so the result can be shorter than two bytes per input
      // byte.
      if (it != UnicodeMap_.end()) out += it->second;
    }
    return out;
  }
  out.reserve(text.size());
  for (unsigned char b : text)
    if (b >= FirstCode && b <= LastCode && CharWidth(b) > 0) out.push_back(static_cast<char>(b));
  return out;
}

void TPDFFont::SetEncoding(std::string_view encodingName) {
  // The top-level dictionary comes first, because for a composite font FontDictionary is the
  // descendant, while Encoding belongs to the Type0 dictionary.
  TPDFDictionary* dict = TopDictionary ? TopDictionary : FontDictionary;
  if (!dict || !Pool) return;
  dict->DeleteKey(pdfkey::kEncoding);
  if (!encodingName.empty()) dict->SetValue(pdfkey::kEncoding, Pool->NewName(encodingName));
}

TPDFIndRef* TPDFFont::NewReference() const {
  if (!Pool || FontObjNum <= 0) return nullptr;
  return Pool->NewReference(FontObjNum, FontObjGen);
}
