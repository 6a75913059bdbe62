// Text in any script: installed fonts found for it, shaped runs in visual order, the painter's
// TJ arrays and face switches, line breaks between characters, and the embedded Type0 font
// with its subset, widths and ToUnicode map. Needs the fonts of tools/deps.sh (DejaVu, Droid).
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "uPDFFontFallback.h"
#include "uPDFFontFile.h"
#include "uPDFPainter.h"
#include "uPDFTextUtils.h"
#include "uPDFUnicodeText.h"

using namespace tessoran;

namespace {

// A pool with an object store of its own, as a document gives it.
struct TStore {
  TPDFStructure Pool;
  std::vector<TPDFObject*> Objects;
  TStore() {
    Pool.OnNewIndirect = [this](void*, TPDFObject* obj, int32_t& num, int32_t& gen) {
      TPDFStructure::Hold(obj);
      Objects.push_back(obj);
      num = static_cast<int32_t>(Objects.size());
      gen = 0;
    };
    Pool.OnLookupIndirect = [this](TPDFIndRef*, int32_t num, int32_t) -> TPDFObject* {
      return num >= 1 && static_cast<size_t>(num) <= Objects.size() ? Objects[static_cast<size_t>(num - 1)] : nullptr;
    };
  }
  TPDFObject* At(const TPDFObject* ref) { return ref && ref->Kind() == TPDFKind::IndRef ? static_cast<const TPDFIndRef*>(ref)->Resolve() : nullptr; }
};

// One sample per script the form filler is asked to show.
const std::vector<std::pair<const char*, std::u32string>> kScripts = {
    {"Latin with accents", U"\u0141\u00F3d\u017A \u00C9t\u00E9"}, {"Greek", U"\u0395\u03BB\u03BB\u03AC\u03B4\u03B1"},
    {"Cyrillic", U"\u041C\u043E\u0441\u043A\u0432\u0430"},       {"Arabic", U"\u0645\u0631\u062D\u0628\u0627"},
    {"Hebrew", U"\u05E9\u05DC\u05D5\u05DD"},                     {"Chinese", U"\u5317\u4EAC"},
    {"Japanese", U"\u6771\u4EAC \u3072\u3089\u304C\u306A"},
};

class UnicodeFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Fallback = std::make_unique<TPDFFontFallback>(&Store.Pool, [this] { return "F" + std::to_string(++Names); });
    if (!Fallback->FontFor(U"A")) GTEST_SKIP() << "no installed TrueType font (fonts-dejavu-core)";
  }
  std::string Shown(TPDFUnicodeFont* font, std::string_view text) {
    TPDFPainter painter;
    painter.SetFont(&font->Font(), 10);
    painter.DrawText(text, 0, 0);
    return painter.Content();
  }
  TStore Store;
  int Names = 0;
  std::unique_ptr<TPDFFontFallback> Fallback;
};

TEST_F(UnicodeFontTest, EveryScriptHasAnInstalledFont) {
  for (const auto& [label, text] : kScripts) {
    TPDFUnicodeFont* font = Fallback->FontFor(text);
    ASSERT_NE(font, nullptr) << label;
    for (char32_t cp : text) EXPECT_TRUE(font->CanShow(cp)) << label;
    EXPECT_TRUE(Fallback->Unshowable(text).empty()) << label;
  }
  // A face that has every character is used again rather than another one.
  EXPECT_EQ(Fallback->FontFor(U"\u041C")->Faces(), Fallback->FontFor(U"\u0416")->Faces());
}

TEST_F(UnicodeFontTest, CharacterWithoutAGlyphAnywhere) {
  // U+0378 is unassigned: no font has it.
  char32_t missing = 0;
  EXPECT_EQ(Fallback->FontFor(U"a\u0378b", &missing), nullptr);
  EXPECT_EQ(missing, 0x378u);
  EXPECT_EQ(Fallback->Unshowable(U"a\u0378b\u0378"), U"\u0378");
  // Joiners and variation selectors need no glyph of their own.
  EXPECT_NE(Fallback->FontFor(U"a\u200D\uFE0F"), nullptr);
}

TEST_F(UnicodeFontTest, ArabicIsJoinedAndRunsRightToLeft) {
  const std::u32string salam = U"\u0633\u0644\u0627\u0645";
  const TPDFFontFile& file = Fallback->FontFor(salam)->Faces().front()->File();
  const std::vector<TPDFShapedGlyph> glyphs = file.Shape(salam, 0, salam.size(), true);
  ASSERT_FALSE(glyphs.empty());
  // Visual order: the last character comes first; the first is in its initial form.
  EXPECT_EQ(glyphs.front().Cluster, 3u);
  EXPECT_EQ(glyphs.back().Cluster, 0u);
  EXPECT_NE(glyphs.back().Glyph, file.GlyphFor(salam[0]));
}

TEST_F(UnicodeFontTest, LinesAreShownInVisualOrderWithTheirText) {
  TPDFUnicodeFont* font = Fallback->FontFor(U"Ab \u05D0\u05D1");
  ASSERT_NE(font, nullptr);
  const std::string content = Shown(font, "Ab \xD7\x90\xD7\x91");
  // Codes are handed out in the order glyphs are shown: A, b, space, then bet before alef.
  EXPECT_NE(content.find("[<0001000200030004000"), std::string::npos) << content;
  TPDFEmbeddedFont& face = *font->Faces().front();
  ASSERT_TRUE(face.Emit());
  const auto* top = Store.Objects[static_cast<size_t>(face.Resource().FontObjNum - 1)]->AsDictionary();
  const std::string cmap = Store.At(top->GetValue("ToUnicode"))->AsStream()->DecodedData();
  EXPECT_NE(cmap.find("<0001> <0041>"), std::string::npos) << cmap;
  EXPECT_NE(cmap.find("<0004> <05D1>"), std::string::npos) << cmap;
  EXPECT_NE(cmap.find("<0005> <05D0>"), std::string::npos) << cmap;
}

TEST_F(UnicodeFontTest, CharactersOfAnotherFaceSwitchTheFontAndBack) {
  TPDFUnicodeFont* latin = Fallback->FontFor(U"A");
  TPDFUnicodeFont* chinese = Fallback->FontFor(U"\u5317");
  ASSERT_NE(latin, nullptr);
  ASSERT_NE(chinese, nullptr);
  if (latin->Faces() == chinese->Faces()) GTEST_SKIP() << "one installed font has both scripts";
  TPDFEmbeddedFont* first = latin->Faces().front();
  TPDFEmbeddedFont* second = chinese->Faces().front();
  TPDFUnicodeFont both({first, second});
  const std::string content = Shown(&both, "A\xE5\x8C\x97" "A");
  const std::string a = "/" + first->Resource().ResourceName + " 10 Tf";
  const std::string b = "/" + second->Resource().ResourceName + " 10 Tf";
  const size_t switched = content.find(b);
  ASSERT_NE(switched, std::string::npos) << content;
  EXPECT_NE(content.find(a, switched), std::string::npos) << content;
}

TEST_F(UnicodeFontTest, LinesBreakBetweenCharacters) {
  TPDFUnicodeFont* font = Fallback->FontFor(U"\u5317\u4EAC\u6771");
  ASSERT_NE(font, nullptr);
  TPDFPainter painter;
  painter.SetFont(&font->Font(), 10);
  const std::string text = "\xE5\x8C\x97\xE4\xBA\xAC\xE6\x9D\xB1\xE4\xBA\xAC\xE5\x8C\x97\xE4\xBA\xAC";  // six characters
  const std::vector<TPDFWrappedLine> lines = painter.WrapText(text, "\r", 25);
  ASSERT_GT(lines.size(), 1u);
  std::string joined;
  for (const TPDFWrappedLine& line : lines) {
    EXPECT_TRUE(IsUtf8(line.Text)) << line.Text;
    joined += line.Text;
  }
  EXPECT_EQ(joined, text);
  EXPECT_DOUBLE_EQ(painter.GetTextWidth(text), 6 * painter.GetTextWidth("\xE5\x8C\x97"));
}

TEST_F(UnicodeFontTest, WordsShapedAloneGiveTheGlyphsOfTheWholeRun) {
  // Every face the scripts bring, and the DejaVu files whose kerning reaches the space in some scripts.
  std::vector<std::shared_ptr<const TPDFFontFile>> owned;
  std::vector<const TPDFFontFile*> files;
  for (const auto& [label, text] : kScripts)
    if (TPDFUnicodeFont* font = Fallback->FontFor(text)) files.push_back(&font->Faces().front()->File());
  for (const char* path :
       {"/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"})
    if (std::shared_ptr<const TPDFFontFile> file = TPDFFontFile::Load(path, 0)) {
      files.push_back(file.get());
      owned.push_back(std::move(file));
    }
  // Kerning pairs, ligatures, marks after spaces, joiners, several spaces, digits and scripts
  // whose lookups include the space.
  const std::u32string alphabet =
      U"AVTWYLo.,;fiflffi 0123456789-\u2014\u00E9e\u0301\u0308 \u200D\u200C\u041C\u0416\u03A9\u03AC"
      U"\u0627\u0644\u0645\u05D0\u5317\U0001F44D\U0001F3FB\u00A0\t";
  std::vector<std::u32string> texts = {U"AVATAR Type: the quick brown fox jumps over the lazy dog 0123456789",
                                       U"  leading and trailing  ", U" \u0301 mark after a space", U"x \U0001F3FB",
                                       U" "};
  std::mt19937 random(20261214);
  for (int i = 0; i < 400; ++i) {
    std::u32string text;
    const size_t length = 1 + random() % 30;
    for (size_t k = 0; k < length; ++k) text.push_back(alphabet[random() % alphabet.size()]);
    texts.push_back(text);
  }
  for (const TPDFFontFile* file : files)
    for (const std::u32string& text : texts)
      for (int pass = 0; pass < 2; ++pass) {  // the second pass finds the words remembered
        // The whole text, and a run inside it whose ends have context.
        for (size_t start : {size_t{0}, text.size() / 3}) {
          const size_t length = text.size() - start - (start ? 1 : 0);
          if (length == 0) continue;
          const std::vector<TPDFShapedGlyph> whole = file->Shape(text, start, length, false, true);
          const std::vector<TPDFShapedGlyph> words = file->Shape(text, start, length, false);
          ASSERT_EQ(words.size(), whole.size()) << file->PostScriptName() << " " << Utf8Of(text);
          for (size_t g = 0; g < whole.size(); ++g) {
            const TPDFShapedGlyph& a = whole[g];
            const TPDFShapedGlyph& b = words[g];
            ASSERT_TRUE(a.Glyph == b.Glyph && a.Cluster == b.Cluster && a.Advance == b.Advance &&
                        a.OffsetX == b.OffsetX && a.OffsetY == b.OffsetY)
                << file->PostScriptName() << " glyph " << g << " of " << Utf8Of(text) << " start " << start << ": "
                << a.Glyph << "/" << a.Cluster << "/" << a.Advance << "/" << a.OffsetX << "/" << a.OffsetY << " vs "
                << b.Glyph << "/" << b.Cluster << "/" << b.Advance << "/" << b.OffsetX << "/" << b.OffsetY;
          }
        }
      }
}

TEST_F(UnicodeFontTest, EmbeddedFontIsWrittenAgainWhenGlyphsAreAdded) {
  TPDFUnicodeFont* font = Fallback->FontFor(U"\u041C");
  ASSERT_NE(font, nullptr);
  TPDFEmbeddedFont& face = *font->Faces().front();
  Shown(font, "\xD0\x9C");
  ASSERT_TRUE(Fallback->Flush());
  auto* top = Store.Objects[static_cast<size_t>(face.Resource().FontObjNum - 1)]->AsDictionary();
  EXPECT_EQ(top->GetText("Subtype"), "Type0");
  EXPECT_EQ(top->GetText("Encoding"), "Identity-H");
  const size_t objects = Store.Objects.size();
  auto* descendant = Store.At(top->GetArray("DescendantFonts")->ItemAt(0))->AsDictionary();
  ASSERT_NE(descendant, nullptr);
  EXPECT_EQ(descendant->GetText("Subtype"), "CIDFontType2");
  auto* descriptor = descendant->GetDictionary("FontDescriptor");
  ASSERT_NE(descriptor, nullptr);
  TPDFStream* program = descriptor->GetStream("FontFile2");
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(program->DecodedData().size(), static_cast<size_t>(program->Dict->GetNumber("Length1", 0)));
  EXPECT_EQ(descendant->GetStream("CIDToGIDMap")->DecodedData().size(), 4u);  // .notdef and one code

  Shown(font, "\xD0\x9C\xD0\xBE");
  ASSERT_TRUE(Fallback->Flush());
  EXPECT_EQ(Store.Objects.size(), objects);  // written again into the same objects
  EXPECT_EQ(descendant->GetStream("CIDToGIDMap")->DecodedData().size(), 6u);
  EXPECT_EQ(descendant->GetArray("W")->ToText(), "[ 1 [ " + PDFNumberText(face.CodeWidth(1), 4) + " " + PDFNumberText(face.CodeWidth(2), 4) + " ] ]");
}

}  // namespace
