// Reading a font's kind, names and metrics from a font dictionary of a document.
#include <algorithm>
#include <cmath>

#include "uPDFFont.h"
#include "uPDFNames.h"
#include "uPDFStandardFonts.h"

using namespace tessoran;

namespace {

// Simple fonts address glyphs with one byte.
constexpr int32_t kMaxSimpleCode = 255;
// A subset font's name starts with six capital letters and "+" (ISO 32000-1, 9.6.4).
constexpr size_t kSubsetTagLength = 6;
// Font descriptor flag Symbolic (9.8.2, Table 123).
constexpr int64_t kSymbolicFontFlag = 4;
// Composite fonts: two-byte codes at most (the CMaps this library writes and reads); W
// entries beyond are ignored so that hostile ranges cannot demand huge tables.
constexpr int32_t kMaxCompositeCode = 0xFFFF;
// Width of composite-font glyphs that W does not name, when DW is absent (ISO 32000-1 9.7.4.3).
constexpr int32_t kDefaultCompositeWidth = 1000;

// A number truncated towards zero and clamped into the int32 range; 0 for NaN.
int32_t TruncInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

bool NumberOf(TPDFObject* obj, double& out) {
  obj = ResolveObject(obj);
  if (!obj || obj->Kind() != TPDFKind::Numeric) return false;
  out = static_cast<TPDFNumeric*>(obj)->Value;
  return true;
}

// Codes and Unicode values are at most 4 bytes; longer strings give -1.
int64_t CodeOf(const std::string& bytes) {
  if (bytes.size() > 4) return -1;
  int64_t code = 0;
  for (unsigned char c : bytes) code = code * 256 + c;
  return code;
}

std::string CodeBytes(int64_t code, size_t length) {
  std::string out(length, '\0');
  for (size_t i = length; i-- > 0; code >>= 8) out[i] = static_cast<char>(code & 0xFF);
  return out;
}

const std::string* StringOf(TPDFObject* obj) {
  return obj && obj->Kind() == TPDFKind::String ? &static_cast<TPDFString*>(obj)->Value : nullptr;
}

}  // namespace

void TPDFFont::ReadToUnicode(TPDFStream* cmap) {
  // Text shown through this library is single-byte, so only the entries for U+0000..U+00FF
  // can ever be looked up; those are the ones kept.
  auto keep = [this](const std::string& code, int64_t unicode) {
    if (unicode < 0 || unicode > 0xFF || code.empty() || code.size() > 4) return;
    UnicodeMap_.emplace(std::string{'\0', static_cast<char>(unicode)}, code);  // first entry wins
  };
  std::string data;
  if (!cmap->DecodeData(data)) return;
  // Each block is parsed in a scratch pool: the document's pool gains nothing.
  for (std::string_view kind : {std::string_view("bfchar"), std::string_view("bfrange")}) {
    std::string begin = "begin" + std::string(kind), end = "end" + std::string(kind);
    size_t p = 0;
    while ((p = data.find(begin, p)) != std::string::npos) {
      p += begin.size();
      size_t q = data.find(end, p);
      if (q == std::string::npos) break;
      TPDFStructure scratch;
      TPDFObject* parsed = scratch.Parse("[ " + data.substr(p, q - p) + " ]");
      p = q + end.size();
      TPDFArray* items = parsed ? parsed->AsArray() : nullptr;
      if (!items) continue;
      if (kind == "bfchar") {
        for (int i = 0; i + 1 < items->Count(); i += 2) {
          const std::string* code = StringOf(items->ItemAt(i));
          const std::string* text = StringOf(items->ItemAt(i + 1));
          if (code && text && text->size() == 2) keep(*code, CodeOf(*text));
        }
        continue;
      }
      for (int i = 0; i + 2 < items->Count(); i += 3) {
        const std::string* lo = StringOf(items->ItemAt(i));
        const std::string* hi = StringOf(items->ItemAt(i + 1));
        TPDFObject* dst = items->ItemAt(i + 2);
        if (!lo || !hi || lo->empty() || lo->size() > 4) continue;
        int64_t first = CodeOf(*lo), last = CodeOf(*hi);
        if (first < 0 || last < first) continue;
        if (const std::string* start = StringOf(dst)) {
          if (start->size() != 2) continue;
          int64_t u0 = CodeOf(*start);
          // Only the part of the range that lands in U+0000..U+00FF.
          for (int64_t u = u0; u <= 0xFF && u - u0 <= last - first; ++u) keep(CodeBytes(first + (u - u0), lo->size()), u);
        } else if (TPDFArray* list = dst ? dst->AsArray() : nullptr) {
          for (int k = 0; k < list->Count() && k <= last - first; ++k) {
            const std::string* text = StringOf(list->ItemAt(k));
            if (text && text->size() == 2) keep(CodeBytes(first + k, lo->size()), CodeOf(*text));
          }
        }
      }
    }
  }
}

void TPDFFont::ReadDescriptor(TPDFDictionary* descriptor) {
  double v;
  if (NumberOf(descriptor->GetValue(pdfkey::kAscent), v)) Ascent = TruncInt(v);
  if (NumberOf(descriptor->GetValue(pdfkey::kDescent), v)) Descent = TruncInt(v);
  TPDFArray* box = descriptor->GetArray(pdfkey::kFontBBox);
  if (box && box->Count() == 4) {
    if (NumberOf(box->ItemAt(0), v)) BoxLeft = TruncInt(v);
    if (NumberOf(box->ItemAt(1), v)) BoxBottom = TruncInt(v);
    if (NumberOf(box->ItemAt(2), v)) BoxRight = TruncInt(v);
    if (NumberOf(box->ItemAt(3), v)) BoxTop = TruncInt(v);
  }
  if (Kind == kFontTrueType && descriptor->Contains(pdfkey::kFontFile2)) Kind = kFontTrueTypeEmbedded;
  Embedded_ = descriptor->Contains(pdfkey::kFontFile) || descriptor->Contains(pdfkey::kFontFile2) ||
              descriptor->Contains(pdfkey::kFontFile3);
}

void TPDFFont::ReadWidths(TPDFArray* widths, bool standard) {
  double v;
  if (standard) {
    // A recognised standard font keeps its built-in widths where the dictionary says nothing
    // and takes the dictionary's widths at the codes they are given for.
    int32_t start = FirstCode;
    if (NumberOf(FontDictionary->GetValue(pdfkey::kFirstChar), v)) start = TruncInt(v);
    for (int i = 0; i < widths->Count(); ++i) {
      int64_t code = static_cast<int64_t>(start) + i;
      if (code < FirstCode || code > LastCode) continue;
      if (NumberOf(widths->ItemAt(i), v)) Widths[static_cast<size_t>(code - FirstCode)] = TruncInt(v);
    }
    return;
  }
  Widths.clear();
  if (FirstCode < 0 || FirstCode > kMaxSimpleCode) return;
  if (LastCode > kMaxSimpleCode) LastCode = kMaxSimpleCode;
  if (LastCode < FirstCode) return;
  Widths.assign(static_cast<size_t>(LastCode - FirstCode + 1), 0);
  for (int i = 0; i < widths->Count() && static_cast<size_t>(i) < Widths.size(); ++i) {
    if (!NumberOf(widths->ItemAt(i), v)) continue;
    Widths[static_cast<size_t>(i)] = TruncInt(v);
    WidthGiven_[static_cast<size_t>(FirstCode + i)] = true;
  }
}

std::vector<std::string> TPDFFont::ReadEncoding(TPDFDictionary* descriptor) {
  int base = -1;
  const TPDFArray* differences = nullptr;
  TPDFObject* encoding = ResolveObject(TopDictionary->GetValue(pdfkey::kEncoding));
  if (encoding && encoding->Kind() == TPDFKind::Name) {
    base = EncodingByName(static_cast<TPDFName*>(encoding)->Value);
    // Another named encoding (a CMap name, a typo) says nothing this library can use.
    if (base < 0) return {};
  } else if (TPDFDictionary* dict = encoding ? encoding->AsDictionary() : nullptr) {
    base = EncodingByName(dict->GetText(pdfkey::kBaseEncoding));
    differences = dict->GetArray(pdfkey::kDifferences);
  }
  if (base < 0) {
    // The font's built-in encoding (ISO 32000-1, 9.6.6.2): Symbol's and ZapfDingbats' own, and
    // StandardEncoding for a Latin Type 1 font. Other symbolic fonts' codes are unknown here.
    double flags = 0;
    if (descriptor) NumberOf(descriptor->GetValue(pdfkey::kFlags), flags);
    const bool symbolic = (static_cast<int64_t>(flags) & kSymbolicFontFlag) != 0;
    const int standard = FindStandardFont(BaseFont);
    if (standard == kSymbolFontIndex)
      base = kSymbolEncoding;
    else if (standard == kZapfDingbatsFontIndex)
      base = kZapfDingbatsEncoding;
    else if ((Kind == kFontStandard || Kind == kFontType1) && !symbolic)
      base = kStandardEncoding;
    else if ((Kind == kFontTrueType || Kind == kFontTrueTypeEmbedded) && !symbolic && differences)
      base = kWinAnsiEncoding;
  }
  if (base < 0) return {};
  std::vector<std::string> names = GlyphNamesWithDifferences(base, differences);
  // Windows-1252 text is WinAnsiEncoding's codes already.
  if (base == kWinAnsiEncoding && !differences) return names;
  CodeUnicode_.assign(names.size(), 0);
  for (size_t c = 0; c < names.size(); ++c) CodeUnicode_[c] = GlyphNameUnicode(names[c]);
  return names;
}

void TPDFFont::TakeEncodedStandardWidths(int index, const std::vector<std::string>& names) {
  // The built-in tables are by WinAnsiEncoding code; another encoding takes them by glyph name.
  if (index < 0 || index >= kLatinFontCount || CodeUnicode_.empty()) return;
  FirstCode = 0;
  LastCode = kMaxSimpleCode;
  Widths.assign(names.size(), 0);
  for (size_t c = 0; c < names.size(); ++c) Widths[c] = std::max(0, LatinGlyphWidth(index, names[c]));
}

void TPDFFont::FillMissingWidths(TPDFDictionary* descriptor, const std::vector<std::string>& names) {
  // Codes the widths leave out (ISO 32000-1, 9.6.2.1): the descriptor's MissingWidth, else a
  // standard font's width of the glyph, else the average of the widths given.
  double missing = 0;
  if (descriptor) NumberOf(descriptor->GetValue(pdfkey::kMissingWidth), missing);
  std::string_view base = BaseFont;
  if (base.size() > kSubsetTagLength && base[kSubsetTagLength] == '+') base.remove_prefix(kSubsetTagLength + 1);
  const int standard = FindStandardFont(base);
  const bool latin = standard >= 0 && standard < kLatinFontCount;
  int64_t sum = 0, count = 0;
  for (int32_t c = std::max(FirstCode, 0); c <= LastCode && c <= kMaxSimpleCode; ++c) {
    const size_t i = static_cast<size_t>(c - FirstCode);
    if (WidthGiven_[static_cast<size_t>(c)] && i < Widths.size() && Widths[i] > 0) {
      sum += Widths[i];
      ++count;
    }
  }
  if (!(missing > 0) && !latin && count == 0) return;
  const std::vector<std::string>& glyphs = names.empty() ? StandardGlyphNames(kWinAnsiEncoding) : names;
  std::vector<int32_t> all(kMaxSimpleCode + 1, 0);
  for (int32_t c = 0; c <= kMaxSimpleCode; ++c) {
    const size_t at = static_cast<size_t>(c);
    if (WidthGiven_[at])
      all[at] = Widths[static_cast<size_t>(c - FirstCode)];
    else if (missing > 0)
      all[at] = TruncInt(missing);
    else if (latin)
      all[at] = std::max(0, LatinGlyphWidth(standard, glyphs[at]));
    else
      all[at] = static_cast<int32_t>(sum / count);
  }
  Widths = std::move(all);
  FirstCode = 0;
  LastCode = kMaxSimpleCode;
}

void TPDFFont::ReadCompositeWidths(TPDFArray* w) {
  FirstCode = LastCode = -1;
  Widths.clear();
  auto setWidth = [this](int64_t code, int32_t width) {
    if (code < 0 || code > kMaxCompositeCode) return;
    if (Widths.size() <= static_cast<size_t>(code)) Widths.resize(static_cast<size_t>(code) + 1, DefaultWidth);
    Widths[static_cast<size_t>(code)] = width;
    if (FirstCode < 0 || code < FirstCode) FirstCode = static_cast<int32_t>(code);
    if (code > LastCode) LastCode = static_cast<int32_t>(code);
  };
  int i = 0;
  double c1, c2, width;
  while (i + 1 < w->Count()) {
    if (!NumberOf(w->ItemAt(i), c1)) break;
    TPDFObject* second = w->ItemResolved(i + 1);
    if (TPDFArray* list = second ? second->AsArray() : nullptr) {
      int64_t code = TruncInt(c1);
      for (int k = 0; k < list->Count() && code + k <= kMaxCompositeCode; ++k) {
        double v = 0;
        NumberOf(list->ItemAt(k), v);
        setWidth(code + k, TruncInt(v));
      }
      i += 2;
    } else if (i + 2 < w->Count() && NumberOf(second, c2) && NumberOf(w->ItemAt(i + 2), width)) {
      int64_t from = std::max<int64_t>(TruncInt(c1), 0);
      int64_t to = std::min<int64_t>(TruncInt(c2), kMaxCompositeCode);
      for (int64_t code = from; code <= to; ++code) setWidth(code, TruncInt(width));
      i += 3;
    } else {
      break;
    }
  }
}

bool TPDFFont::LoadFromDictionary(TPDFObject* fontRef) {
  ResetMetrics();
  BaseFont.clear();
  if (TPDFIndRef* ref = fontRef ? fontRef->AsIndRef() : nullptr) {
    FontObjNum = ref->RefNum;
    FontObjGen = ref->RefGen;
  }
  TPDFObject* resolved = ResolveObject(fontRef);
  TPDFDictionary* top = resolved ? resolved->AsDictionary() : nullptr;
  if (!top) return false;
  TopDictionary = FontDictionary = top;

  std::string subtype = top->GetText(pdfkey::kSubtype);
  bool composite = subtype == pdfkey::kType0;
  if (composite) {
    if (TPDFStream* cmap = top->GetStream(pdfkey::kToUnicode)) ReadToUnicode(cmap);
    TPDFArray* descendants = top->GetArray(pdfkey::kDescendantFonts);
    TPDFObject* first = descendants && descendants->Count() > 0 ? descendants->ItemResolved(0) : nullptr;
    if (TPDFDictionary* d = first ? first->AsDictionary() : nullptr) {
      FontDictionary = d;
      subtype = d->GetText(pdfkey::kSubtype);
    }
  }

  double v;
  if (FontDictionary->Contains(pdfkey::kBaseFont)) BaseFont = FontDictionary->GetText(pdfkey::kBaseFont);
  if (NumberOf(FontDictionary->GetValue(pdfkey::kFirstChar), v)) FirstCode = TruncInt(v);
  if (NumberOf(FontDictionary->GetValue(pdfkey::kLastChar), v)) LastCode = TruncInt(v);

  TPDFDictionary* descriptor = FontDictionary->GetDictionary(pdfkey::kFontDescriptor);
  if (!FontDictionary->Contains(pdfkey::kFontDescriptor) && subtype == pdfkey::kType1) {
    int index = FindStandardFont(BaseFont);
    if (index >= 0) TakeStandardMetrics(index);
  }
  bool standard = Kind == kFontStandard;
  if (Kind == kFontNotSet) {
    if (subtype == pdfkey::kType1 || subtype == pdfkey::kMMType1)
      Kind = kFontType1;
    else if (subtype == pdfkey::kTrueType)
      Kind = kFontTrueType;
    else if (subtype == pdfkey::kType3)
      Kind = kFontType3;
    else if (composite && subtype == pdfkey::kCIDFontType0)
      Kind = kFontCIDType0;
    else if (composite && subtype == pdfkey::kCIDFontType2)
      Kind = kFontCIDType2;
  }
  if (descriptor) ReadDescriptor(descriptor);
  std::vector<std::string> names;
  if (!IsComposite()) names = ReadEncoding(descriptor);
  if (standard) TakeEncodedStandardWidths(FindStandardFont(BaseFont), names);
  // Composite fonts take their widths from W only.
  if (TPDFArray* widths = FontDictionary->GetArray(pdfkey::kWidths); widths && !IsComposite())
    ReadWidths(widths, standard);
  if (!IsComposite() && !standard) FillMissingWidths(descriptor, names);
  if (IsComposite()) {
    DefaultWidth = kDefaultCompositeWidth;
    if (NumberOf(FontDictionary->GetValue(pdfkey::kDW), v)) DefaultWidth = TruncInt(v);
    TPDFArray* w = FontDictionary->GetArray(pdfkey::kCIDWidths);
    if (w && w->Count() >= 2) ReadCompositeWidths(w);
  }
  return true;
}
