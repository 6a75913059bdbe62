// Fonts from installed families and files through the library object: embedded TrueType that
// shapes any script, TrueType without a program, Type 1 programs, Type 3 subsets drawn from
// outlines, fonts found in a document, and the changes to a font; what each writes is read
// back from the saved file and checked with poppler's tools where they are installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../document/PdfFixture.h"
#include "../support/TestSupport.h"
#include "TTessoran.h"
#include "uPDFDocument.h"
#include "uPDFFontSources.h"
#include "uPDFNames.h"

namespace fs = std::filesystem;
using testsupport::CommandOutput;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

namespace {

constexpr const char* kFamily = "DejaVu Sans";
constexpr const char* kType1Pfb = "/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb";
constexpr const char* kType1Text = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";

// Every scratch file goes in one directory per test process, named by process id, so parallel test
// runs do not overwrite each other's files. The directory is created on each call, and the same
// name always gives the same path, so a later call can reopen a file an earlier one wrote.
fs::path Scratch(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("tessoran-fonts-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir / name;
}

// The trailing echo prints x even when pdftotext itself prints nothing, so the existence of
// /usr/bin/pdftotext is checked as well. The tool runs under timeout so that a hung process cannot
// stall the suite.
bool HavePoppler() {
  return !CommandOutput("timeout 60 pdftotext -v 2>&1; echo x").empty() && fs::exists("/usr/bin/pdftotext");
}

// The text pdftotext reads from the saved document, spaces and line ends collapsed.
std::string SavedText(TTessoran& lib, const std::string& name) {
  // Saving must report 1. The file is then read with -raw, which keeps the strings in
  // content-stream order, and the final dash sends the text to standard output.
  const fs::path pdf = Scratch(name);
  EXPECT_EQ(lib.SaveToFile(pdf.string()), 1);
  std::string text = CommandOutput("timeout 60 pdftotext -raw '" + pdf.string() + "' -");
  std::string out;
  // Marks of direction that pdftotext puts around right-to-left runs are not text.
  for (const std::string mark : {"\u202B", "\u202C"})
    for (size_t at; (at = text.find(mark)) != std::string::npos;) text.erase(at, mark.size());
  // Form feeds, which pdftotext writes after each page, are dropped, and each newline becomes one
  // space before trailing spaces are cut. For example, "From the file\nFrom bytes\n\f" becomes
  // "From the file From bytes".
  for (char c : text)
    if (c != '\f') out += (c == '\n' ? ' ' : c);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The selected font's top dictionary as PDF text after a save and reload.
std::string SavedFontDictionary(TTessoran& lib) {
  // Reloading the saved bytes into a separate document checks what was written, not the library's
  // objects in memory. An empty string comes back when the reload fails or the reference does not
  // resolve, so the callers' find checks fail and print that empty text.
  TPDFDocument doc;
  if (!doc.LoadFromString(lib.SaveToString())) return std::string();
  // FontReference is text such as "5 0 R". The parser turns it into a reference, and ResolveObject
  // follows it to the dictionary in the reloaded file.
  TPDFObject* resolved = tessoran::ResolveObject(doc.Parser().Parse(lib.FontReference()));
  return resolved ? resolved->ToText() : std::string();
}

TEST(FontsTest, InstalledFamiliesEmbeddedAndNot) {
  TTessoran lib;
  lib.SetUnicodeText(1);
  // The second argument chooses embedding: 1 here embeds the face's program, and 0 further down
  // writes the font without one. A result of 0 means the family could not be loaded, which the
  // test treats as the font being absent.
  const int32_t embedded = lib.AddTrueTypeFont(kFamily, 1);
  if (embedded == 0) GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
  EXPECT_EQ(lib.SelectedFont(), embedded);
  EXPECT_EQ(lib.FontType(), 9);
  EXPECT_NE(lib.FontName().find("DejaVuSans"), std::string::npos);
  EXPECT_EQ(lib.FontSize(), 12);
  // Latin, Cyrillic and Arabic in one face, shaped; a character the face lacks is refused.
  EXPECT_EQ(lib.DrawText(50, 700, "Grüße Привет"), 1);
  EXPECT_EQ(lib.DrawText(50, 680, "مرحبا"), 1);
  EXPECT_EQ(lib.DrawText(50, 660, "\xF0\x9F\x80\x84"), 0);  // a mahjong tile

  // Without embedding: WinAnsi widths from the installed bold face, no program.
  const int32_t plain = lib.AddTrueTypeFont(std::string(kFamily) + ",Bold", 0);
  // A style is asked for after a comma in the family name. Ids grow with each font added, so the
  // plain font's id exceeds the embedded one's.
  ASSERT_GT(plain, embedded);
  EXPECT_EQ(lib.FontType(), 2);
  EXPECT_EQ(lib.FontName(), "DejaVuSans-Bold");
  // Widths come from the installed face, so a wide letter measures more than a narrow one even
  // without an embedded program.
  EXPECT_GT(lib.CharWidth('W'), lib.CharWidth('i'));
  EXPECT_EQ(lib.DrawText(50, 640, "Plain bold"), 1);
  EXPECT_EQ(lib.DrawText(50, 620, "Привет"), 0);  // WinAnsiEncoding has no Cyrillic
  const std::string dict = SavedFontDictionary(lib);
  EXPECT_NE(dict.find("/Subtype /TrueType"), std::string::npos) << dict;
  EXPECT_NE(dict.find("/Encoding /WinAnsiEncoding"), std::string::npos) << dict;

  // Names that are not installed families or styles give nothing.
  const int32_t count = lib.FontCount();
  // The empty name and a style with no family fail just like an unknown family or style, and none
  // of them adds a font, as the unchanged count shows.
  for (const char* name : {"No Such Family 42", "DejaVu Sans,Heavy", ",Bold", ""})
    EXPECT_EQ(lib.AddTrueTypeFont(name, 1), 0) << name;
  EXPECT_EQ(lib.FontCount(), count);

  // Everything above runs without poppler; only the read-back below is skipped.
  if (!HavePoppler()) GTEST_SKIP() << "pdftotext not installed";
  const std::string text = SavedText(lib, "families.pdf");
  EXPECT_NE(text.find("Grüße Привет"), std::string::npos) << text;
  EXPECT_NE(text.find("مرحبا"), std::string::npos) << text;
  EXPECT_NE(text.find("Plain bold"), std::string::npos) << text;
  // Scratch gives the same path for the same name, so pdffonts reads the file SavedText just
  // wrote. "CID TrueType" in its list shows the embedded face was written as a CID font.
  const std::string fonts = CommandOutput("timeout 60 pdffonts '" + Scratch("families.pdf").string() + "'");
  EXPECT_NE(fonts.find("CID TrueType"), std::string::npos) << fonts;
}

TEST(FontsTest, FontFileAndPackagedBytesAreOneProgramEach) {
  // fc-match prints the file fontconfig picks for the pattern. The check for an existing .ttf
  // keeps a substituted face or another format from being used.
  std::string path = CommandOutput("timeout 60 fc-match -f '%{file}' 'DejaVu Sans:style=Book'");
  if (path.empty() || !fs::exists(path) || fs::path(path).extension() != ".ttf")
    GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
  TTessoran lib;
  const int32_t fromFile = lib.AddTrueTypeFontFromFile(path);
  ASSERT_GT(fromFile, 0);
  EXPECT_EQ(lib.FontType(), 9);
  EXPECT_EQ(lib.DrawText(50, 700, "From the file"), 1);
  const std::string fileRef = lib.FontReference();
  // A second add of the same file is not refused: it returns the next id, fromFile + 1.
  EXPECT_EQ(lib.AddTrueTypeFontFromFile(path), fromFile + 1);
  EXPECT_EQ(lib.FontReference(), fileRef);  // the same file: one font dictionary

  const std::string bytes = ReadFileBytes(path);
  const int32_t packaged = lib.AddPackagedFont(bytes);
  ASSERT_GT(packaged, 0);
  const std::string packagedRef = lib.FontReference();
  // The same bytes given twice behave like the same file given twice: a new id, but the old
  // dictionary.
  EXPECT_EQ(lib.AddPackagedFont(bytes), packaged + 1);
  EXPECT_EQ(lib.FontReference(), packagedRef);
  EXPECT_EQ(lib.DrawText(50, 680, "From bytes"), 1);
  // Text that is not a font and empty bytes both give 0, as does a path in the scratch directory
  // where no file was written.
  for (const std::string& bad : {std::string("not a font"), std::string()}) EXPECT_EQ(lib.AddPackagedFont(bad), 0);
  EXPECT_EQ(lib.AddTrueTypeFontFromFile(Scratch("missing.ttf").string()), 0);

  // The program embedded is the subset of the glyphs drawn, a TrueType program of its own.
  const fs::path program = Scratch("program.ttf");
  // SaveFontToFile writes the program of the selected font, which is the packaged one added last
  // and used for "From bytes".
  ASSERT_EQ(lib.SaveFontToFile(program.string()), 1);
  const std::string subset = ReadFileBytes(program);
  ASSERT_GE(subset.size(), 4u);
  // The bytes 00 01 00 00 are the version tag that opens a TrueType sfnt file. The size check asks
  // for less than a quarter of the installed file, which holds only if the unused glyphs were left
  // out.
  EXPECT_EQ(subset.substr(0, 4), std::string("\x00\x01\x00\x00", 4));
  EXPECT_LT(subset.size(), bytes.size() / 4);
  if (HavePoppler()) {
    EXPECT_EQ(SavedText(lib, "files.pdf"), "From the file From bytes");
  }
}

TEST(FontsTest, Type1ProgramsEmbedWithTheirThreeLengths) {
  // GTEST_SKIP returns from the whole test, so when the .pfb file is missing the text form is not
  // tried either.
  for (const char* path : {kType1Pfb, kType1Text}) {
    if (!fs::exists(path)) GTEST_SKIP() << path << " not installed (fonts-urw-base35)";
    SCOPED_TRACE(path);
    TTessoran lib;
    const int32_t font = lib.AddType1Font(path);
    ASSERT_GT(font, 0);
    EXPECT_EQ(lib.FontType(), 5);
    EXPECT_EQ(lib.FontName(), "NimbusSans-Regular");
    // Widths are in thousandths of the text size and come from the font's own metrics.
    EXPECT_EQ(lib.CharWidth('A'), 667);  // the font's own metrics, as its AFM says
    EXPECT_EQ(lib.CharWidth(' '), 278);
    EXPECT_EQ(lib.DrawText(50, 700, "Type one text"), 1);

    // FontFile keeps clear text, binary eexec part and trailer with their lengths.
    TPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromString(lib.SaveToString()));
    TPDFObject* dict = tessoran::ResolveObject(doc.Parser().Parse(lib.FontReference()));
    ASSERT_TRUE(dict && dict->AsDictionary());
    TPDFDictionary* descriptor = dict->AsDictionary()->GetDictionary(pdfkey::kFontDescriptor);
    ASSERT_TRUE(descriptor);
    TPDFStream* file = descriptor->GetStream(pdfkey::kFontFile);
    ASSERT_TRUE(file);
    std::string data;
    ASSERT_TRUE(file->DecodeData(data));
    // A missing length reads as -1, which makes the sum check below fail rather than pass by
    // chance.
    const int32_t l1 = file->Dict->GetInteger(pdfkey::kLength1, -1);
    const int32_t l2 = file->Dict->GetInteger(pdfkey::kLength2, -1);
    const int32_t l3 = file->Dict->GetInteger(pdfkey::kLength3, -1);
    // The three lengths must cover the decoded stream exactly. The 20-byte window asks that eexec
    // sit at the end of the clear part, and cleartomark must lie in the trailer past Length1 +
    // Length2.
    EXPECT_EQ(static_cast<size_t>(l1 + l2 + l3), data.size());
    EXPECT_EQ(data.substr(0, 2), "%!");
    EXPECT_NE(data.substr(static_cast<size_t>(l1) - 20, 20).find("eexec"), std::string::npos);
    EXPECT_NE(data.substr(static_cast<size_t>(l1 + l2)).find("cleartomark"), std::string::npos);

    if (HavePoppler()) {
      EXPECT_EQ(SavedText(lib, "type1.pdf"), "Type one text");
    }
  }
}

TEST(FontsTest, SplittingType1Programs) {
  const std::string clear = "%!PS-AdobeFont-1.0: Test\n/FontName /Test def\ncurrentfile eexec\n";
  const std::string binary = std::string("\x01\x80\xFF\x00\x0D", 5);
  const std::string trailer = std::string(64, '0') + "\ncleartomark\n";
  // Builds one PFB segment: the 0x80 marker, the segment type (1 for text, 2 for binary), the data
  // length as four little-endian bytes, then the data. The 5-byte binary part becomes 80 02 05 00
  // 00 00 followed by its bytes.
  auto segment = [](unsigned char type, const std::string& data) {
    std::string out{static_cast<char>(0x80), static_cast<char>(type)};
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((data.size() >> (8 * i)) & 0xFF));
    return out + data;
  };
  // The closing 80 03 ends the PFB file after its text, binary and text segments.
  const std::string pfb = segment(1, clear) + segment(2, binary) + segment(1, trailer) + "\x80\x03";
  // The same five binary bytes are written as hexadecimal with a space and a line break. The
  // splitter must turn them back into bytes, because the checks compare the middle part with
  // binary.
  const std::string pfaHex = clear + "01 80ff\n000D\n" + trailer;
  // Here the raw binary follows the text head directly, with a newline before the trailer. The
  // checks look only at the first binary.size() bytes after Length1, so Length2 may include that
  // newline or not.
  const std::string pfaBinary = clear + binary + "\n" + trailer;
  struct TCase {
    const char* Name;
    std::string Bytes;
    bool Ok;
  };
  // The huge segment's length bytes FF FF FF 7F read little-endian as 0x7FFFFFFF, far more than
  // the bytes that follow. The last case's four bytes open a TrueType file, not a PostScript one.
  const TCase cases[] = {
      {"pfb", pfb, true},
      {"pfa with hexadecimal", pfaHex, true},
      {"text head, binary body", pfaBinary, true},
      {"pfb cut short", pfb.substr(0, pfb.size() / 2), false},
      {"pfb with a huge segment length", segment(1, clear) + std::string("\x80\x02\xFF\xFF\xFF\x7F", 6), false},
      {"no eexec", "%!PS-AdobeFont-1.0\n" + trailer, false},
      {"not PostScript", "\x00\x01\x00\x00", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TType1Program out;
    ASSERT_EQ(SplitType1Program(c.Bytes, out), c.Ok);
    if (!c.Ok) continue;
    // For every accepted form, the clear part must come back byte for byte and the binary part
    // must follow it, which ties all three encodings to one result.
    EXPECT_EQ(out.Data.substr(0, out.Length1), clear);
    EXPECT_EQ(out.Data.substr(out.Length1, binary.size()), binary);
    EXPECT_EQ(out.Length1 + out.Length2 + out.Length3, out.Data.size());
    EXPECT_NE(out.Data.substr(out.Length1 + out.Length2).find("cleartomark"), std::string::npos);
  }
}

TEST(FontsTest, Type3SubsetDrawsItsCharactersOnly) {
  TTessoran lib;
  lib.SetUnicodeText(1);
  const int32_t font = lib.AddSubsettedFont(kFamily, "Héllo Привет");
  // The && stops after its first operand when the subset font was made, so the plain font is added
  // only when the subset failed. If that fails too, the family is absent; if it works, the assert
  // below reports the subset failure.
  if (font == 0 && lib.AddTrueTypeFont(kFamily, 0) == 0) GTEST_SKIP() << "DejaVu Sans is not installed";
  ASSERT_GT(font, 0);
  // Selecting by id makes sure the checks below look at the subset font.
  ASSERT_EQ(lib.SelectFont(font), 1);
  EXPECT_EQ(lib.FontType(), 6);
  // Windows-1252 characters keep their codes; the others take free ones from 128 on.
  EXPECT_EQ(lib.GetSubsetString(), " HloПриветé");
  EXPECT_EQ(lib.DrawText(50, 700, "Привет Héllo"), 1);
  EXPECT_EQ(lib.DrawText(50, 680, "Hex"), 0);  // "x" is not in the subset
  EXPECT_EQ(lib.AddSubsettedFont(kFamily, ""), 0);
  EXPECT_EQ(lib.AddSubsettedFont("No Such Family 42", "abc"), 0);
  const std::string dict = SavedFontDictionary(lib);
  EXPECT_NE(dict.find("/Subtype /Type3"), std::string::npos) << dict;
  // The glyph name ends in the letter's Unicode value in hexadecimal, 041F here.
  EXPECT_NE(dict.find("/Kavo041F"), std::string::npos) << dict;  // П
  if (HavePoppler()) {
    EXPECT_EQ(SavedText(lib, "type3.pdf"), "Привет Héllo");
  }
}

// Two pages sharing one TrueType font with an uncompressed program, and a form font.
fixture::TBuilt FontsDocument(const std::string& trailerExtra = "/Root 1 0 R") {
  // Object 3 has no /Resources, so its /F1 comes from the page tree node, object 2. Object 4 names
  // /F1 itself and the form's Helvetica as /F2. The program in object 7 is 16 bytes of plain text:
  // "not a real font" and a newline.
  return fixture::Classic(
      {{1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [] /DR << /Font << /Helv 9 0 R >> >> >> >>"},
       {2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /Resources << /Font << /F1 5 0 R >> >> >>"},
       {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 8 0 R >>"},
       {4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /Font << /F1 5 0 R /F2 9 0 R >> >> >>"},
       {5,
        "<< /Type /Font /Subtype /TrueType /BaseFont /Test /FirstChar 65 /LastChar 66 /Widths [500 600] "
        "/FontDescriptor 6 0 R >>"},
       {6, "<< /Type /FontDescriptor /FontName /Test /Flags 32 /FontFile2 7 0 R >>"},
       {7, "<< /Length 16 >>\nstream\nnot a real font\nendstream"},
       {8, "<< /Length 22 >>\nstream\nBT /F1 12 Tf (AB) Tj ET\nendstream"},
       {9, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"}},
      trailerExtra);
}

TEST(FontsTest, FontsFoundInADocumentAndChangedThere) {
  TTessoran lib;
  ASSERT_EQ(lib.LoadFromString(FontsDocument().Bytes), 1);
  EXPECT_EQ(lib.HasFontResources(), 1);  // inherited from the tree
  // The two dictionaries are objects 5 and 9. Object 5 is named both from the tree and from page
  // 4, yet it is counted once.
  EXPECT_EQ(lib.FindFonts(), 2);
  EXPECT_EQ(lib.FindFonts(), 0);  // each dictionary once
  ASSERT_EQ(lib.FontCount(), 2);
  ASSERT_EQ(lib.SelectFont(1), 1);
  EXPECT_EQ(lib.FontName(), "Test");
  EXPECT_EQ(lib.FontReference(), "5 0 R");
  EXPECT_EQ(lib.FontType(), 3);
  // /FirstChar 65 with /Widths [500 600] gives 'A' (65) a width of 500 and 'B' (66) the second
  // entry, 600.
  EXPECT_EQ(lib.CharWidth('B'), 600);
  EXPECT_EQ(lib.FontID(2), 2);
  // Only two fonts were found, so id 3 gives 0.
  EXPECT_EQ(lib.FontID(3), 0);

  const fs::path program = Scratch("found.bin");
  EXPECT_EQ(lib.SaveFontToFile(program.string()), 1);
  // The program is written as stored, without any check that it is a font.
  EXPECT_EQ(ReadFileBytes(program), "not a real font\n");
  // 32 | 2 = 34 is accepted and appears in the saved file as /Flags 34.
  EXPECT_EQ(lib.SetFontFlags(32 | 2), 1);
  // Refused: 4 | 32 sets both the Symbolic and Nonsymbolic bits of the PDF font flags, 0 sets
  // neither, and 1 << 20 and -1 are refused as well.
  for (int32_t flags : {4 | 32, 0, 1 << 20, -1}) EXPECT_EQ(lib.SetFontFlags(flags), 0) << flags;
  // Code 1 is the one that yields /Encoding /MacRomanEncoding in the saved file; -1 and 3 are
  // refused.
  EXPECT_EQ(lib.SetFontEncoding(1), 1);
  for (int32_t encoding : {-1, 3}) EXPECT_EQ(lib.SetFontEncoding(encoding), 0) << encoding;
  // The first call filters the uncompressed program of font 5. The second finds nothing left to
  // compress and returns 0.
  EXPECT_EQ(lib.CompressFonts(1), 1);
  EXPECT_EQ(lib.CompressFonts(1), 0);    // filtered now
  EXPECT_EQ(lib.ReplaceFonts(1, 2), 3);  // the tree's /F1, page 2's own and page 1's from SelectFont
  const std::string saved = lib.SaveToString();
  // The descriptor still points at its program, but no resource names object 5 as /F1 after the
  // replacement.
  EXPECT_NE(saved.find("/FontFile2 7 0 R"), std::string::npos);
  EXPECT_NE(saved.find("/Flags 34"), std::string::npos);
  EXPECT_NE(saved.find("/Encoding /MacRomanEncoding"), std::string::npos);
  EXPECT_EQ(saved.find("/F1 5 0 R"), std::string::npos);
  TTessoran reread;
  ASSERT_EQ(reread.LoadFromString(saved), 1);
  reread.FindFonts();
  ASSERT_EQ(reread.SelectFont(1), 1);
  // Every /F1 now names object 9, so the first font found in the reread file is Helvetica.
  EXPECT_EQ(reread.FontName(), "Helvetica");

  // A standard font has neither a program, a descriptor nor another encoding to take.
  lib.AddStandardFont(12);
  EXPECT_EQ(lib.SaveFontToFile(program.string()), 0);
  EXPECT_EQ(lib.SetFontFlags(32), 0);
  EXPECT_EQ(lib.SetFontEncoding(2), 0);
  EXPECT_EQ(lib.ReplaceFonts(1, 1), 0);
  // Replacing with an id no font has also gives 0.
  EXPECT_EQ(lib.ReplaceFonts(1, 99), 0);
}

TEST(FontsTest, DocumentsThatRefuseChangesGainNoFont) {
  TTessoran locked;
  // Adding an /Encrypt entry and an /ID to the default trailer gives a document that loads and can
  // be read but, as the checks below require, takes no change.
  ASSERT_EQ(locked.LoadFromString(FontsDocument("/Root 1 0 R /Encrypt << /Filter /FooSecurity /V 2 /R 3 >> "
                                                "/ID [<00112233445566778899aabbccddeeff> "
                                                "<00112233445566778899aabbccddeeff>]")
                                      .Bytes),
            1);
  EXPECT_EQ(locked.FindFonts(), 2);  // reading is allowed
  const std::string before = locked.SaveToString();
  // The calls run while the vector is built, in the order listed, because a braced list evaluates
  // its elements left to right. Each must return 0.
  const std::vector<std::pair<const char*, int32_t>> calls = {
      {"AddTrueTypeFont", locked.AddTrueTypeFont(kFamily, 1)},
      {"AddTrueTypeFont plain", locked.AddTrueTypeFont(kFamily, 0)},
      {"AddTrueTypeFontFromFile", locked.AddTrueTypeFontFromFile(kType1Pfb)},
      {"AddPackagedFont", locked.AddPackagedFont("bytes")},
      {"AddType1Font", locked.AddType1Font(kType1Pfb)},
      {"AddSubsettedFont", locked.AddSubsettedFont(kFamily, "abc")},
      {"AddStandardFont", locked.AddStandardFont(4)},
      {"SelectFont", locked.SelectFont(1)},
      {"ReplaceFonts", locked.ReplaceFonts(1, 2)},
      {"CompressFonts", locked.CompressFonts(1)},
      {"SetFontEncoding", locked.SetFontEncoding(2)},
      {"SetFontFlags", locked.SetFontFlags(32)},
  };
  for (const auto& [name, result] : calls) EXPECT_EQ(result, 0) << name;
  EXPECT_EQ(locked.FontCount(), 2);
  // The saved bytes must match the save taken before the calls, so no refused call left anything
  // in the document.
  EXPECT_EQ(locked.SaveToString(), before);
}

}  // namespace
