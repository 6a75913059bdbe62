// Fonts from files and installed families, and the selected font's properties.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>

#include "TTessoran.h"
#include "TTessoran_ReadFile.h"
#include "uPDFDocument.h"
#include "uPDFFontFallback.h"
#include "uPDFFontSources.h"
#include "uPDFNames.h"
#include "uPDFResourceNames.h"
#include "uPDFStandardFonts.h"
#include "uPDFUnicodeText.h"

using namespace tessoran;

namespace {

// Font files larger than this are no fonts anyone draws with.
constexpr std::streamoff kMaxFontFileBytes = std::streamoff{64} << 20;
// Descriptor flags (ISO 32000-1, 9.8.2) SetFontFlags accepts.
constexpr int32_t kFlagSymbolic = 4;
// Added to the mask below; a descriptor's flags must carry exactly one of this bit and
// kFlagSymbolic.
constexpr int32_t kFlagNonsymbolic = 32;
// Nine bits in all; SetFontFlags rejects any value with a bit outside this mask.
constexpr int32_t kKnownFontFlags =
    1 | 2 | kFlagSymbolic | 8 | kFlagNonsymbolic | 64 | (1 << 16) | (1 << 17) | (1 << 18);
// The three descriptor keys a font program may sit under, tried in this order by CompressFonts and
// SaveFontToFile.
constexpr std::string_view kFontPrograms[] = {pdfkey::kFontFile, pdfkey::kFontFile2, pdfkey::kFontFile3};

// "Family", "Family,Bold", "Family,Italic" or "Family,BoldItalic".
struct TFontRequest {
  // Family name with trailing spaces removed, never empty in a parsed request.
  std::string Family;
  bool Bold = false;
  bool Italic = false;
  // The style part with its leading comma kept, e.g. ",Bold", or empty when the name has no comma;
  // AddTrueTypeFont appends it to the font's name.
  std::string Suffix;
};

// Splits at the last comma: "Arial,BoldItalic" gives Family "Arial", Suffix ",BoldItalic" and both
// flags set, while "Arial" alone gives no style. The style match is case-sensitive, so any other
// text after the comma ("Arial,Narrow", "Arial,bold") returns nullopt.
std::optional<TFontRequest> ParseFontName(std::string_view name) {
  TFontRequest r;
  // With no comma, rfind gives npos and the substr below takes the whole name.
  const size_t comma = name.rfind(',');
  r.Family = std::string(name.substr(0, comma));
  if (comma != std::string_view::npos) {
    r.Suffix = std::string(name.substr(comma));
    const std::string_view style = name.substr(comma + 1);
    if (style == "Bold") {
      r.Bold = true;
    } else if (style == "Italic") {
      r.Italic = true;
    } else if (style == "BoldItalic") {
      r.Bold = r.Italic = true;
    } else {
      return std::nullopt;
    }
  }
  while (!r.Family.empty() && r.Family.back() == ' ') r.Family.pop_back();
  // An empty family, as in "" or ",Bold", is no request.
  if (r.Family.empty()) return std::nullopt;
  return r;
}

// Host text that fails to convert under the given coding yields no request, as does a name
// ParseFontName rejects.
std::optional<TFontRequest> FontRequest(const std::string& hostName, TTextCoding coding) {
  const std::optional<std::u32string> chars = HostTextToUnicode(hostName, coding);
  return chars ? ParseFontName(Utf8Of(*chars)) : std::nullopt;
}

// A font's descriptor, read from its dictionary as it is now (a Type0 font's is its
// descendant's, written when the document is).
TPDFDictionary* DescriptorOf(TPDFDocument& doc, const TPDFFont& font) {
  TPDFDictionary* top = font.TopDictionary;
  // A font that is an indirect object is read from the document's current object, so edits made
  // since it was loaded are seen; when the lookup finds nothing, TopDictionary is used instead.
  if (font.FontObjNum > 0)
    if (TPDFObject* object = doc.LookupIndirect(font.FontObjNum, font.FontObjGen)) top = object->AsDictionary();
  if (!top) return nullptr;
  // Only the first descendant is consulted; an empty array or a non-dictionary entry gives no
  // descriptor.
  if (TPDFArray* descendants = top->GetArray(pdfkey::kDescendantFonts)) {
    TPDFObject* first = descendants->Count() > 0 ? descendants->ItemResolved(0) : nullptr;
    top = first ? first->AsDictionary() : nullptr;
  }
  return top ? top->GetDictionary(pdfkey::kFontDescriptor) : nullptr;
}

// The page's /Resources, own or inherited, within the tree's depth bound.
TPDFDictionary* PageResources(TPDFDictionary* page) {
  // Climbs /Parent links at most kMaxTreeDepth times, so a cyclic parent chain ends with nullptr
  // instead of looping; the nearest /Resources wins.
  for (int32_t depth = 0; page && depth < TPDFPageTree::kMaxTreeDepth; ++depth) {
    if (TPDFDictionary* resources = page->GetDictionary(pdfkey::kResources)) return resources;
    page = page->GetDictionary(pdfkey::kParent);
  }
  return nullptr;
}

}  // namespace

// Calls visit(fontDictionaryOfResources, name) for every font entry of every page's resources
// and of the form's default resources.
template <class F>
void TTessoran::EachResourceFont(F&& visit) {
  TPDFDocument& doc = Doc();
  // A font dictionary shared by many pages or nodes is visited only once.
  std::set<TPDFDictionary*> seen;
  auto visitFonts = [&](TPDFDictionary* resources) {
    TPDFDictionary* fonts = resources ? resources->GetDictionary(pdfkey::kFont) : nullptr;
    if (!fonts || !seen.insert(fonts).second) return;
    // visit may replace values, never keys.
    for (int i = 0; i < fonts->Count(); ++i)
      if (const TPDFName* key = fonts->EntryAt(i).first) visit(fonts, key->Value);
  };
  TPDFPageTree& tree = doc.PageTree();
  const int32_t count = tree.Count();
  // A page's own resources and every ancestor's: pages that took their own copy leave the
  // tree's in place.
  std::set<TPDFDictionary*> nodes;
  // Page numbers run from 1 to Count().
  for (int32_t n = 1; n <= count; ++n) {
    TPDFDictionary* node = tree.FindPage(n);
    // The climb stops at a node already met through an earlier page, which also bounds the total
    // work to one visit per tree node.
    for (int32_t depth = 0; node && depth < TPDFPageTree::kMaxTreeDepth && nodes.insert(node).second; ++depth) {
      visitFonts(node->GetDictionary(pdfkey::kResources));
      node = node->GetDictionary(pdfkey::kParent);
    }
  }
  // The form's default resources are visited last, after every page.
  if (TPDFDictionary* root = doc.GetCatalog()) {
    TPDFDictionary* form = root->GetDictionary(pdfkey::kAcroForm);
    visitFonts(form ? form->GetDictionary(pdfkey::kDR) : nullptr);
  }
}

// Returns the font's 1-based handle, its list index plus one. Returns 0 when the document refuses
// the font, and also when selecting it fails, though the font then stays in the list.
int32_t TTessoran::TakeFont(std::unique_ptr<TPDFFont> font) {
  TPDFFont* added = Doc().AddFont(std::move(font));
  if (!added) return 0;
  const int32_t handle = Doc().IndexOfFont(added) + 1;
  return SelectFont(handle) ? handle : 0;
}

// A null face, as EmbedFace may return, gives 0.
int32_t TTessoran::TakeShapedFont(TPDFUnicodeFont* shaped) {
  if (!shaped) return 0;
  // The list holds a copy that shows text through the shared shaper.
  auto font = std::make_unique<TPDFFont>(shaped->Font());
  return TakeFont(std::move(font));
}

// With embed nonzero, the installed face is embedded through the font fallback; otherwise a
// non-embedded TrueType font is built under a new resource name. Returns the new handle or 0.
int32_t TTessoran::AddTrueTypeFont(const std::string& fontName, int32_t embed) {
  return Changing(0, [&] {
    const std::optional<TFontRequest> request = FontRequest(fontName, Coding());
    if (!request) return 0;
    TPDFFontFallback& fonts = Doc().FontFallback();
    std::string key;
    const std::shared_ptr<const TPDFFontFile> file =
        fonts.InstalledFace(request->Family, request->Bold, request->Italic, key);
    if (!file) return 0;
    if (embed) return TakeShapedFont(fonts.EmbedFace(key, file));
    auto font = std::make_unique<TPDFFont>(&Doc().Parser(), Doc().NewResourceName(kFontNamePrefix));
    // A face that is not the style asked for is named with the style for viewers to imitate.
    const std::string& ps = file->PostScriptName();
    // The checks are case-sensitive substring searches: "Arial-BoldMT" counts as bold, "ArialMT"
    // does not.
    const bool hasBold = ps.find("Bold") != std::string::npos;
    const bool hasItalic = ps.find("Italic") != std::string::npos || ps.find("Oblique") != std::string::npos;
    // Asking for "Arial,Bold" and getting the face "ArialMT" passes ",Bold"; getting
    // "Arial-BoldMT" passes an empty suffix.
    const std::string suffix = (request->Bold && !hasBold) || (request->Italic && !hasItalic) ? request->Suffix : "";
    if (!MakeTrueTypeFont(*font, *file, suffix)) return 0;
    return TakeFont(std::move(font));
  });
}

int32_t TTessoran::AddTrueTypeFontFromFile(const std::string& fileName) {
  return Changing(0, [&] {
    // Face 0 of the file is loaded; the "file:" prefix keeps path keys apart from the "bytes:"
    // keys of AddPackagedFont.
    std::shared_ptr<const TPDFFontFile> file = TPDFFontFile::Load(fileName, 0);
    if (!file) return 0;
    return TakeShapedFont(Doc().FontFallback().EmbedFace("file:" + fileName, file));
  });
}

int32_t TTessoran::AddPackagedFont(const std::string& fontData) {
  return Changing(0, [&] {
    // Empty data, or data over 64 MiB (64 << 20 bytes), is refused before any parsing.
    if (fontData.empty() || static_cast<std::streamoff>(fontData.size()) > kMaxFontFileBytes) return 0;
    std::shared_ptr<const TPDFFontFile> file = TPDFFontFile::FromBytes(fontData, 0);
    if (!file) return 0;
    // The same bytes added twice are one font.
    const std::string key =
        "bytes:" + std::to_string(std::hash<std::string>{}(fontData)) + ":" + std::to_string(fontData.size());
    return TakeShapedFont(Doc().FontFallback().EmbedFace(key, file));
  });
}

int32_t TTessoran::AddType1Font(const std::string& fileName) {
  return Changing(0, [&] {
    std::string program;
    // The program is read whole, up to the 64 MiB bound; an unreadable or oversized file gives 0.
    if (!ReadWholeSmallFile(fileName, kMaxFontFileBytes, program)) return 0;
    // The metrics file beside the program, when there is one.
    std::string metrics;
    const size_t dot = fileName.rfind('.');
    const size_t slash = fileName.rfind('/');
    // Only a dot after the last '/' is an extension: "fonts/Times.pfb" tries "fonts/Times.afm" and
    // then "fonts/Times.AFM", while "dir.v2/Times" tries neither.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
      // The second name is tried only while the first has produced nothing; a failed read clears
      // whatever it left, so metrics is either a whole file or empty.
      for (const char* ext : {".afm", ".AFM"})
        if (metrics.empty() && !ReadWholeSmallFile(fileName.substr(0, dot) + ext, kMaxFontFileBytes, metrics))
          metrics.clear();
    }
    auto font = std::make_unique<TPDFFont>(&Doc().Parser(), Doc().NewResourceName(kFontNamePrefix));
    std::string error;
    // The error text is not kept; a failure just returns 0.
    if (!MakeType1Font(*font, program, metrics, error)) return 0;
    return TakeFont(std::move(font));
  });
}

int32_t TTessoran::AddSubsettedFont(const std::string& fontName, const std::string& subset) {
  return Changing(0, [&] {
    const std::optional<TFontRequest> request = FontRequest(fontName, Coding());
    const std::optional<std::u32string> chars = HostTextToUnicode(subset, Coding());
    // Both the font name and the subset text must convert under the current coding.
    if (!request || !chars) return 0;
    std::string key;
    const std::shared_ptr<const TPDFFontFile> file =
        Doc().FontFallback().InstalledFace(request->Family, request->Bold, request->Italic, key);
    if (!file) return 0;
    // The key names the file and the face: read the file itself for its outlines.
    const size_t hash = key.rfind('#');
    std::string bytes;
    if (hash == std::string::npos || !ReadWholeSmallFile(key.substr(0, hash), kMaxFontFileBytes, bytes)) return 0;
    int32_t faceIndex = 0;
    if (std::sscanf(key.c_str() + hash + 1, "%d", &faceIndex) != 1) return 0;
    auto font = std::make_unique<TPDFFont>(&Doc().Parser(), Doc().NewResourceName(kFontNamePrefix));
    std::string error;
    if (!MakeSubsetType3Font(*font, bytes, faceIndex, *chars, error)) return 0;
    return TakeFont(std::move(font));
  });
}

// Rebuilds the subset's characters from the /Differences array of the selected subset Type 3 font,
// in array order. Any other font, or no selection, gives an empty string.
std::string TTessoran::GetSubsetString() {
  return Guarded(std::string(), [&] {
    TPDFFont* font = CurrentFont();
    if (!font || font->Kind != kFontSubsetType3) return std::string();
    std::u32string chars;
    TPDFDictionary* encoding = font->TopDictionary ? font->TopDictionary->GetDictionary(pdfkey::kEncoding) : nullptr;
    TPDFArray* differences = encoding ? encoding->GetArray(pdfkey::kDifferences) : nullptr;
    for (int32_t i = 0; differences && i < differences->Count(); ++i) {
      TPDFObject* item = differences->ItemAt(i);
      // Codes and other non-name entries are skipped.
      if (!item || item->Kind() != TPDFKind::Name) continue;
      const std::string& name = static_cast<TPDFName*>(item)->Value;
      unsigned int cp = 0;
      // Only names of exactly eight characters that start with "Kavo" count; the last four are
      // read as hexadecimal, so "Kavo0041" adds U+0041.
      if (name.size() == 8 && name.compare(0, 4, "Kavo") == 0 && std::sscanf(name.c_str() + 4, "%4X", &cp) == 1)
        chars.push_back(static_cast<char32_t>(cp));
    }
    // A result that cannot be expressed in the host coding comes back empty.
    return UnicodeToHostText(chars, Coding()).value_or(std::string());
  });
}

// A handle from 1 to FontCount() is returned unchanged; any other value gives 0.
int32_t TTessoran::FontID(int32_t index) { return index >= 1 && index <= Doc().FontCount() ? index : 0; }

std::string TTessoran::FontName() {
  return Guarded(std::string(), [&] {
    TPDFFont* font = CurrentFont();
    return font ? std::string(font->BaseFont) : std::string();
  });
}

std::string TTessoran::FontReference() {
  TPDFFont* font = CurrentFont();
  // Fonts with no object number of their own have no reference to show; for object 12, generation
  // 0 the result is "12 0 R".
  if (!font || font->FontObjNum <= 0) return std::string();
  return std::to_string(font->FontObjNum) + " " + std::to_string(font->FontObjGen) + " R";
}

double TTessoran::FontSize() {
  TPDFFont* font = CurrentFont();
  const TPDFPainter& painter = Doc().PageTree().Painter();
  // A size exists only while the painter's font is the selected font; otherwise 0.
  return font && painter.Font() == font ? painter.FontSize() : 0;
}

int32_t TTessoran::FontType() {
  TPDFFont* font = CurrentFont();
  return font ? font->Kind : 0;
}

// Returns 1 or 0, never the raw result of HasKerning.
int32_t TTessoran::FontHasKerning() {
  TPDFFont* font = CurrentFont();
  return font && font->HasKerning() ? 1 : 0;
}

// Adds to the font list every indirectly referenced font in page and form resources that the list
// does not already hold, and returns how many were added.
int32_t TTessoran::FindFonts() {
  return Guarded(0, [&] {
    TPDFDocument& doc = Doc();
    std::set<std::pair<int32_t, int32_t>> known;
    for (int32_t i = 0; i < doc.FontCount(); ++i)
      if (const TPDFFont* f = doc.FontAt(i); f->FontObjNum > 0) known.insert({f->FontObjNum, f->FontObjGen});
    int32_t found = 0;
    EachResourceFont([&](TPDFDictionary* fonts, const std::string& name) {
      TPDFObject* value = fonts->GetValue(name);
      TPDFIndRef* ref = value ? value->AsIndRef() : nullptr;
      // Fonts written straight into resources have no identity to list them by.
      if (!ref || !known.insert({ref->RefNum, ref->RefGen}).second) return;
      auto font = std::make_unique<TPDFFont>(&doc.Parser(), name);
      // The resource name becomes the loaded font's name; fonts that fail to load, or load with no
      // kind set, are skipped.
      if (!font->LoadFromDictionary(ref) || font->Kind == kFontNotSet) return;
      doc.AddFont(std::move(font));
      ++found;
    });
    return found;
  });
}

int32_t TTessoran::HasFontResources() {
  return Guarded(0, [&] {
    // Looks at the current page's own resources or the nearest ancestor's.
    TPDFDictionary* resources = PageResources(Doc().PageTree().CurrentPageDictionary());
    TPDFDictionary* fonts = resources ? resources->GetDictionary(pdfkey::kFont) : nullptr;
    return fonts && fonts->Count() > 0 ? 1 : 0;
  });
}

// Points every resource entry that references the first handle's font object at the second's, and
// returns how many entries changed. Handles are 1-based; both fonts must be distinct indirect
// objects.
int32_t TTessoran::ReplaceFonts(int32_t fromHandle, int32_t toHandle) {
  return Changing(0, [&] {
    TPDFDocument& doc = Doc();
    TPDFFont* from = fromHandle >= 1 ? doc.FontAt(fromHandle - 1) : nullptr;
    TPDFFont* to = toHandle >= 1 ? doc.FontAt(toHandle - 1) : nullptr;
    if (!from || !to || from == to || from->FontObjNum <= 0 || to->FontObjNum <= 0) return 0;
    // Text already drawn is bytes in the old font's encoding: both must read them alike.
    if (from->IsComposite() || to->IsComposite() || to->Utf8Text()) return 0;
    int32_t replaced = 0;
    EachResourceFont([&](TPDFDictionary* fonts, const std::string& name) {
      TPDFObject* value = fonts->GetValue(name);
      TPDFIndRef* ref = value ? value->AsIndRef() : nullptr;
      // A match needs both object number and generation; direct font dictionaries never match.
      if (!ref || ref->RefNum != from->FontObjNum || ref->RefGen != from->FontObjGen) return;
      fonts->SetValue(name, doc.Parser().NewReference(to->FontObjNum, to->FontObjGen));
      ++replaced;
    });
    return replaced;
  });
}

// Stores uncompressed font programs of listed fonts and of resource fonts again through SetData
// with compression requested, and returns how many streams were rewritten; compress 0 does nothing
// and returns 0.
int32_t TTessoran::CompressFonts(int32_t compress) {
  return Changing(0, [&] {
    if (!compress) return 0;
    TPDFDocument& doc = Doc();
    std::set<TPDFStream*> done;
    int32_t compressed = 0;
    auto squeeze = [&](TPDFDictionary* descriptor) {
      for (std::string_view key : kFontPrograms) {
        TPDFObject* program = descriptor ? ResolveObject(descriptor->GetValue(key)) : nullptr;
        TPDFStream* stream = program ? program->AsStream() : nullptr;
        // Each stream is handled once even when several fonts share it; a stream that already has
        // a /Filter is left as it is.
        if (!stream || !done.insert(stream).second || stream->Dict->Contains(pdfkey::kFilter)) continue;
        std::string data;
        if (!stream->DecodeData(data)) continue;
        stream->SetData(data, true);
        ++compressed;
      }
    };
    // Listed fonts first, then a throwaway probe for each resource entry, so fonts never added to
    // the list are covered as well.
    for (int32_t i = 0; i < doc.FontCount(); ++i) squeeze(DescriptorOf(doc, *doc.FontAt(i)));
    EachResourceFont([&](TPDFDictionary* fonts, const std::string& name) {
      TPDFFont probe(&doc.Parser(), name);
      if (probe.LoadFromDictionary(fonts->GetValue(name))) squeeze(DescriptorOf(doc, probe));
    });
    return compressed;
  });
}

// Writes the selected font's program, decoded, to fileName. Returns 1 only when a program was
// found and the write and close both succeeded.
int32_t TTessoran::SaveFontToFile(const std::string& fileName) {
  return Guarded(0, [&] {
    TPDFFont* font = CurrentFont();
    if (!font) return 0;
    // An embedded font's program is written when the document is; write it now.
    if (font->Utf8Text() && !Doc().FontFallback().Flush()) return 0;
    TPDFDictionary* descriptor = DescriptorOf(Doc(), *font);
    // The first of FontFile, FontFile2 and FontFile3 that decodes is written; the file is opened
    // only then, so when none decodes no file is created and 0 is returned.
    for (std::string_view key : kFontPrograms) {
      TPDFObject* program = descriptor ? ResolveObject(descriptor->GetValue(key)) : nullptr;
      TPDFStream* stream = program ? program->AsStream() : nullptr;
      std::string data;
      if (!stream || !stream->DecodeData(data)) continue;
      std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
      out.write(data.data(), static_cast<std::streamsize>(data.size()));
      out.close();
      return out.good() ? 1 : 0;
    }
    return 0;
  });
}

// Codes 0, 1 and 2 pick the table entries below, MacRoman for 1 and WinAnsi for 2; any other code
// gives 0.
int32_t TTessoran::SetFontEncoding(int32_t encoding) {
  return Changing(0, [&] {
    TPDFFont* font = CurrentFont();
    static constexpr std::string_view kNames[] = {"", pdfkey::kMacRomanEncoding, pdfkey::kWinAnsiEncoding};
    if (!font || encoding < 0 || encoding > 2) return 0;
    // Only a simple font that names standard glyphs can change its encoding by name.
    if (font->IsComposite() || font->Utf8Text() || font->Kind == kFontSubsetType3 || font->Kind == kFontType3 ||
        FindStandardFont(font->BaseFont) == kSymbolFontIndex ||
        FindStandardFont(font->BaseFont) == kZapfDingbatsFontIndex)
      return 0;
    font->SetEncoding(kNames[encoding]);
    // The metrics follow the codes the new encoding gives.
    TPDFIndRef* ref = font->FontObjNum > 0 ? Doc().Parser().NewReference(font->FontObjNum, font->FontObjGen) : nullptr;
    if (ref) {
      // Kind and BaseFont are kept across the reload; a standard font alone takes whatever kind
      // the reload gives it.
      const uint8_t kind = font->Kind;
      const std::string baseFont = font->BaseFont;
      font->LoadFromDictionary(ref);
      // The temporary reference is released once the reload has used it.
      Doc().Parser().Release(ref);
      if (kind != kFontStandard) font->Kind = kind;
      font->BaseFont = baseFont;
    }
    return 1;
  });
}

int32_t TTessoran::SetFontFlags(int32_t flags) {
  return Changing(0, [&] {
    TPDFFont* font = CurrentFont();
    TPDFDictionary* descriptor = font ? DescriptorOf(Doc(), *font) : nullptr;
    // Writes the flags into the selected font's descriptor; no descriptor or any bit outside
    // kKnownFontFlags gives 0.
    if (!descriptor || (flags & ~kKnownFontFlags) != 0) return 0;
    // A font is either symbolic or not.
    if (((flags & kFlagSymbolic) != 0) == ((flags & kFlagNonsymbolic) != 0)) return 0;
    descriptor->SetValue(pdfkey::kFlags, Doc().Parser().NewNumber(flags));
    return 1;
  });
}
