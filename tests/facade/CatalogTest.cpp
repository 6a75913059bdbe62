// Document actions, scripts, catalog settings, embedded files, optional content and the
// transparency and separation colours of drawing, through the library object: what each
// writes, the refusals, name trees with /Kids, documents shared objects, inherited page
// entries, and that reading changes nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../document/PdfFixture.h"
#include "TTessoran.h"
#include "TestSupport.h"
#include "uPDFCatalogSettings.h"
#include "uPDFDocument.h"
#include "uPDFNames.h"

namespace fs = std::filesystem;

namespace {

// A clock whose two readings are constants, so two libraries built with it write the same values
// wherever a save uses the clock; EmbeddedFiles and ReadersChangeNothing compare whole saves byte
// for byte and rely on that.
TTessoran::TClock FixedClock() {
  return {[] { return std::string("D:20240102030405+01'00'"); }, [] { return 45000.5; }};
}

// A one-page document (page 3 below the root 2) with the catalog's extra entries, the root's
// extra entries and extra objects.
std::string Document(const std::string& catalogExtra, std::vector<fixture::TObject> extra = {},
                     const std::string& rootExtra = "", const std::string& pageExtra = "") {
  // Objects 1, 2 and 3 are always the catalog, the page root and the page, so every caller numbers
  // its extra objects from 4. The extra strings are pasted inside the dictionaries as they stand,
  // so each must be whole key/value pairs.
  std::vector<fixture::TObject> objects = {
      {1, "<< /Type /Catalog /Pages 2 0 R " + catalogExtra + " >>"},
      {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 " + rootExtra + " >>"},
      {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + pageExtra + " >>"}};
  // Extra objects follow the three fixed ones in the order given.
  for (auto& o : extra) objects.push_back(o);
  // Only the serialized bytes are returned, so callers load them through LoadFromString.
  return fixture::Classic(objects).Bytes;
}

// The document lib saves, loaded again.
std::unique_ptr<TPDFDocument> Saved(TTessoran& lib) {
  // The save is parsed by a separate TPDFDocument, so checks see what the written file holds
  // rather than the library's state in memory.
  auto doc = std::make_unique<TPDFDocument>();
  // A failed load is recorded but the document is still returned, so the ASSERTs that follow on
  // its lookups fail instead of the test stopping here.
  EXPECT_TRUE(doc->LoadFromString(lib.SaveToString()));
  return doc;
}

// The text of a value on one line, single spaces, none inside brackets.
std::string Text(TPDFObject* value) {
  // A missing value reads as "", so an absent key compares equal to an empty expectation rather
  // than crashing.
  if (!value) return "";
  std::string text;
  // Example: "[ 1  2 ]\n" keeps '[', skips the space after it, keeps '1' and one space, skips the
  // second space, keeps '2' and a space, drops that space when ']' arrives, and turns '\n' into a
  // trailing space that the loop below removes, giving "[1 2]". Leading spaces are skipped because
  // text is still empty.
  for (char c : value->ToText()) {
    if (c == '\n') c = ' ';
    if (c == ' ' && (text.empty() || text.back() == ' ' || text.back() == '[')) continue;
    if (c == ']' && !text.empty() && text.back() == ' ') text.pop_back();
    text += c;
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The catalog is read as the trailer's /Root entry.
TPDFDictionary* Catalog(TPDFDocument& doc) { return doc.Trailer()->GetDictionary(pdfkey::kRoot); }

TPDFDictionary* FirstPage(TPDFDocument& doc) {
  // Page numbers start at 1 here; a missing page gives null rather than a dictionary.
  TPDFObject* page = doc.PageTree().FindPage(1);
  return page ? page->AsDictionary() : nullptr;
}

// Mode 0 keeps /JS as a direct string, 1 writes an uncompressed stream and 2 a compressed one.
// Mode 7 is still accepted (returns 1) and behaves like 0.
TEST(CatalogTest, ScriptsAreStoredAsTheModeSays) {
  struct {
    int32_t Mode;
    bool Stream;
    bool Compressed;
  } cases[] = {{0, false, false}, {1, true, false}, {2, true, true}, {7, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Mode);
    TTessoran lib;
    // Each case uses a fresh library, so the mode is set before the script that it governs.
    EXPECT_EQ(lib.SetJavaScriptMode(c.Mode), 1);
    ASSERT_EQ(lib.SetOpenActionJavaScript("app.alert('hi');"), 1);
    EXPECT_EQ(lib.GetOpenActionJavaScript(), "app.alert('hi');");
    auto doc = Saved(lib);
    TPDFDictionary* action = Catalog(*doc)->GetDictionary(pdfkey::kOpenAction);
    ASSERT_TRUE(action);
    EXPECT_EQ(Text(action->GetValue(pdfkey::kActionType)), "/JavaScript");
    TPDFObject* js = action->GetValue(pdfkey::kJS);
    ASSERT_TRUE(js);
    // A stream can only be held through an indirect reference, so an indirect /JS is how the
    // stream modes show in the saved file.
    EXPECT_EQ(js->Kind() == TPDFKind::IndRef, c.Stream);
    if (c.Stream) {
      TPDFStream* stream = action->GetStream(pdfkey::kJS);
      ASSERT_TRUE(stream);
      // Compression shows as a /Filter entry; DecodedData must give the script back either way.
      EXPECT_EQ(stream->Dict->Contains(pdfkey::kFilter), c.Compressed);
      EXPECT_EQ(stream->DecodedData(), "app.alert('hi');");
    }
  }
}

TEST(CatalogTest, OpenActionMenuAndDestination) {
  TTessoran lib;
  lib.NewPage();
  ASSERT_EQ(lib.SetOpenActionMenu("FullScreen"), 1);
  // A named menu action is written whole as the catalog's /OpenAction.
  EXPECT_EQ(Text(Catalog(*Saved(lib))->GetValue(pdfkey::kOpenAction)), "<< /Type /Action /S /Named /N /FullScreen >>");
  // GetOpenActionDestination returns 0 when there is no destination handle.
  EXPECT_EQ(lib.GetOpenActionDestination(), 0) << "a named action has no destination";
  struct {
    int32_t Page, Zoom, Result;
    int32_t Type;  // GetDestType of what reads back
  } cases[] = {{2, -1, 1, 2},   {1, -2, 1, 3}, {2, 150, 1, 1}, {1, -3, 0, 0},
               {1, 1601, 0, 0}, {3, 0, 0, 0},  {0, 0, 0, 0}};
  // NewPage on a fresh library gives it two pages, so pages 1 and 2 are accepted while 3 and 0 are
  // refused. Zoom -1, -2 and 150 are accepted with the types shown; -3 and 1601 are refused.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Page) + " " + std::to_string(c.Zoom));
    TTessoran doc;
    doc.NewPage();
    EXPECT_EQ(doc.SetOpenActionDestination(c.Page, c.Zoom), c.Result);
    const int32_t dest = doc.GetOpenActionDestination();
    // A successful set must leave a destination handle and a refused one none; 0 means none.
    EXPECT_EQ(dest != 0, c.Result == 1);
    // A refused case has no destination to inspect.
    if (!dest) continue;
    EXPECT_EQ(doc.GetDestPage(dest), c.Page);
    EXPECT_EQ(doc.GetDestType(dest), c.Type);
    if (c.Zoom > 0) {
      // Only a positive zoom is checked as a value, read back through index 5 as the same number,
      // so 150 reads as 150.
      EXPECT_DOUBLE_EQ(doc.GetDestValue(dest, 5), c.Zoom);
    }
  }
}

TEST(CatalogTest, DocumentAndPageEvents) {
  struct {
    const char* Key;
    int32_t Document, Page;
  } cases[] = {{"DC", 1, 0}, {"WS", 1, 0}, {"DS", 1, 0}, {"WP", 1, 0}, {"DP", 1, 0},
               {"O", 0, 1},  {"C", 0, 1},  {"XX", 0, 0}, {"", 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Key);
    TTessoran lib;
    EXPECT_EQ(lib.DocJavaScriptAction(c.Key, "d();"), c.Document);
    EXPECT_EQ(lib.GetDocJavaScript(c.Key), c.Document ? "d();" : "");
    EXPECT_EQ(lib.PageJavaScriptAction(c.Key, "p();"), c.Page);
    EXPECT_EQ(lib.GetPageJavaScript(c.Key), c.Page ? "p();" : "");
  }
}

TEST(CatalogTest, PageEventsKeepTheOtherEvents) {
  // An indirect /AA with a close event and an open action that has its own /Next.
  TTessoran lib;
  // The page's /AA is object 4, held indirectly; its open action is a URI action whose /Next
  // points to object 5.
  ASSERT_EQ(lib.LoadFromString(Document("",
                                        {{4,
                                          "<< /C << /S /JavaScript /JS (close();) >> /O << /S /URI /URI (x) "
                                          "/Next 5 0 R >> >>"},
                                         {5, "<< /S /JavaScript /JS (next();) >>"}},
                                        "", "/AA 4 0 R")),
            1);
  // Setting the open event replaces only the O entry; the close script must still read back.
  ASSERT_EQ(lib.PageJavaScriptAction("O", "open();"), 1);
  EXPECT_EQ(lib.GetPageJavaScript("O"), "open();");
  EXPECT_EQ(lib.GetPageJavaScript("C"), "close();");
  // A named menu action then replaces the O entry again, dropping both the JavaScript set above
  // and the URI action with its /Next.
  ASSERT_EQ(lib.SetPageActionMenu("NextPage"), 1);
  auto doc = Saved(lib);
  TPDFDictionary* aa = FirstPage(*doc)->GetDictionary(pdfkey::kAA);
  ASSERT_TRUE(aa);
  EXPECT_EQ(Text(aa->GetValue("O")), "<< /Type /Action /S /Named /N /NextPage >>");
  // The saved string escapes its parentheses, so the expected text has backslashes even though the
  // loaded close script had none.
  EXPECT_EQ(Text(aa->GetValue("C")), "<< /S /JavaScript /JS (close\\(\\);) >>");
  // An empty menu name is refused.
  EXPECT_EQ(lib.SetPageActionMenu(""), 0);
}

// A /Names /JavaScript tree of two kids; "b" maps to a direct dictionary.
std::string ScriptTree() {
  // Kid 5 covers a..b and kid 6 covers m..z. "a" points to object 7; "m" and "z" both share object
  // 8, whose /JS is stream 9 holding the eight bytes "stream()".
  return Document("/Names << /JavaScript 4 0 R >>",
                  {{4, "<< /Kids [5 0 R 6 0 R] >>"},
                   {5, "<< /Limits [(a) (b)] /Names [(a) 7 0 R (b) << /S /JavaScript /JS (bee();) /Extra 1 >>] >>"},
                   {6, "<< /Limits [(m) (z)] /Names [(m) 8 0 R (z) 8 0 R] >>"},
                   {7, "<< /S /JavaScript /JS (ay();) >>"},
                   {8, "<< /S /JavaScript /JS 9 0 R >>"},
                   {9, "<< /Length 8 >>\nstream\nstream()\nendstream"}});
}

TEST(CatalogTest, DocumentLevelScriptsInTreesWithKids) {
  TTessoran lib;
  ASSERT_EQ(lib.LoadFromString(ScriptTree()), 1);
  // The count adds the leaves across both kids: 2 + 2 = 4.
  EXPECT_EQ(lib.GlobalJavaScriptCount(), 4);
  const char* names[] = {"a", "b", "m", "z"};
  // Indices are 1-based in tree order a, b, m, z; index 5 is past the end and gives "".
  for (int i = 0; i < 4; ++i) EXPECT_EQ(lib.GlobalJavaScriptPackageName(i + 1), names[i]);
  EXPECT_EQ(lib.GlobalJavaScriptPackageName(5), "");
  EXPECT_EQ(lib.GetGlobalJavaScript("b"), "bee();");
  // "z" gets its script through the shared object 8 and the stream 9 it refers to.
  EXPECT_EQ(lib.GetGlobalJavaScript("z"), "stream()");
  // An absent name gives "".
  EXPECT_EQ(lib.GetGlobalJavaScript("q"), "");

  // A present name, held as a direct dictionary, gets the script in place: no second key.
  ASSERT_EQ(lib.AddGlobalJavaScript("b", "bee2();"), 1);
  // Replacing "b" in place leaves the count at 4.
  EXPECT_EQ(lib.GlobalJavaScriptCount(), 4);
  EXPECT_EQ(lib.GetGlobalJavaScript("b"), "bee2();");
  // A new name goes into the kid whose range is nearest below it, whose /Limits then grow.
  ASSERT_EQ(lib.AddGlobalJavaScript("c", "see();"), 1);
  ASSERT_EQ(lib.AddGlobalJavaScript("zz", "zz();"), 1);
  // 4 + 2 new names = 6. "c" is third because kid 5 now holds a, b, c in order.
  EXPECT_EQ(lib.GlobalJavaScriptCount(), 6);
  EXPECT_EQ(lib.GlobalJavaScriptPackageName(3), "c");
  EXPECT_EQ(lib.GetGlobalJavaScript("c"), "see();");
  EXPECT_EQ(lib.GetGlobalJavaScript("zz"), "zz();");
  auto doc = Saved(lib);
  // Object numbers survive the save, so the kids are looked up as objects 5 and 6 to see their
  // grown /Limits.
  EXPECT_EQ(Text(doc->LookupIndirect(5, 0)->AsDictionary()->GetValue(pdfkey::kLimits)), "[(a) (c)]");
  EXPECT_EQ(Text(doc->LookupIndirect(6, 0)->AsDictionary()->GetValue(pdfkey::kLimits)), "[(m) (zz)]");
}

TEST(CatalogTest, DocumentLevelScriptsInANewDocument) {
  TTessoran lib;
  // A new document has no /JavaScript tree, so the count is 0.
  EXPECT_EQ(lib.GlobalJavaScriptCount(), 0);
  // An empty package name is refused.
  EXPECT_EQ(lib.AddGlobalJavaScript("", "x();"), 0);
  ASSERT_EQ(lib.AddGlobalJavaScript("pkg", "one();"), 1);
  // The second add with the same name replaces the first, so the count stays 1 and "two();" reads
  // back.
  ASSERT_EQ(lib.AddGlobalJavaScript("pkg", "two();"), 1);
  EXPECT_EQ(lib.GlobalJavaScriptCount(), 1);
  EXPECT_EQ(lib.GlobalJavaScriptPackageName(1), "pkg");
  EXPECT_EQ(lib.GetGlobalJavaScript("pkg"), "two();");
}

TEST(CatalogTest, PageLayoutModeAndViewerPreferences) {
  struct {
    int32_t Code, Layout, Mode;
  } cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 0, 0}, {-1, 0, 0}};
  for (const auto& c : cases) {
    TTessoran lib;
    EXPECT_EQ(lib.SetPageLayout(c.Code), 1);
    EXPECT_EQ(lib.SetPageMode(c.Code), 1);
    EXPECT_EQ(lib.GetPageLayout(), c.Layout);
    EXPECT_EQ(lib.GetPageMode(), c.Mode);
  }
  struct {
    int32_t Option, Value, Result;
    const char* Entry;
  } prefs[] = {{1, 1, 1, "/HideToolbar true"},
               {2, 0, 1, "/HideMenubar false"},
               {6, 1, 1, "/DisplayDocTitle true"},
               {7, 2, 1, "/NonFullScreenPageMode /UseThumbs"},
               {1, 2, 0, ""},
               {7, 3, 0, ""},
               {8, 0, 0, ""},
               {0, 1, 0, ""}};
  for (const auto& p : prefs) {
    SCOPED_TRACE(p.Entry);
    // An indirect preferences dictionary keeps its other entries and its object.
    TTessoran lib;
    // The preferences dictionary is object 4, held indirectly, with an entry the library did not
    // set.
    ASSERT_EQ(lib.LoadFromString(Document("/ViewerPreferences 4 0 R", {{4, "<< /Direction /R2L >>"}})), 1);
    EXPECT_EQ(lib.SetViewerPreferences(p.Option, p.Value), p.Result);
    auto doc = Saved(lib);
    // Whatever the result, the catalog still refers to object 4 rather than to a new or inlined
    // dictionary.
    EXPECT_EQ(Text(Catalog(*doc)->GetValue(pdfkey::kViewerPreferences)), "4 0 R");
    const std::string prefsText = Text(doc->LookupIndirect(4, 0));
    // The existing /Direction entry survives every call, accepted or refused.
    EXPECT_NE(prefsText.find("/Direction /R2L"), std::string::npos);
    // The written entry is checked only when the call was accepted; refused cases check only that
    // nothing was lost.
    if (p.Result) {
      EXPECT_NE(prefsText.find(p.Entry), std::string::npos) << prefsText;
    }
  }
}

TEST(CatalogTest, CatalogInformationRefusesStructuralKeys) {
  struct {
    const char* Key;
    int32_t Result;
  } cases[] = {{"Pages", 0}, {"Lang", 0},       {"Leg", 0},    {"Type", 0},       {"", 0},
               {"AF", 0},    {"Collection", 0}, {"DSS", 0},    {"Extensions", 0}, {"Requirements", 0},
               {"MyKey", 1}, {"Text", 1},       {"Shared", 1}, {"Structure", 0},  {"Number", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Key);
    TTessoran lib;
    // /Shared is a stream that /Other refers to as well; /Structure a dictionary of a later
    // version's kind; /Number no text either.
    ASSERT_EQ(lib.LoadFromString(Document("/Text (old) /Shared 4 0 R /Other 4 0 R /Structure << /A 1 >> /Number 5",
                                          {{4, "<< /Length 3 >>\nstream\nold\nendstream"}})),
              1);
    // The value has an explicit length of 3, so its NUL byte is part of it; the read-back must
    // keep all three bytes.
    EXPECT_EQ(lib.SetCatalogInformation(c.Key, std::string("v\0\xE9", 3)), c.Result);
    if (c.Result) {
      EXPECT_EQ(lib.GetCatalogInformation(c.Key), std::string("v\0\xE9", 3));
    }
    auto doc = Saved(lib);
    // The stream keeps its data whatever happened to the key that named it.
    EXPECT_EQ(doc->LookupIndirect(4, 0)->AsStream()->DecodedData(), "old");
    // A refused /Structure stays the dictionary it was.
    EXPECT_EQ(Text(Catalog(*doc)->GetValue("Structure")), "<< /A 1 >>");
  }
  TTessoran lib;
  ASSERT_EQ(lib.LoadFromString(Document("/Text (old) /Stream 4 0 R", {{4, "<< /Length 3 >>\nstream\nraw\nendstream"}})),
            1);
  // GetCatalogInformation reads a string entry as its text and a stream entry as its data.
  EXPECT_EQ(lib.GetCatalogInformation("Text"), "old");
  EXPECT_EQ(lib.GetCatalogInformation("Stream"), "raw");
  // A structural key reads as "".
  EXPECT_EQ(lib.GetCatalogInformation("Pages"), "");
}

TEST(CatalogTest, CustomData) {
  // One library serves every case, so entries stored by earlier cases stay in place for later
  // ones.
  TTessoran lib;
  struct {
    const char* Key;
    int32_t Location, Storage, Result;
  } cases[] = {{"Author", 1, 0, 0}, {"Auth", 1, 0, 0},  {"Mine", 1, 0, 1}, {"Cat", 2, 0, 1}, {"Packed", 2, 2, 1},
               {"Plain", 2, 1, 1},  {"Pages", 2, 1, 0}, {"Mine", 3, 0, 0}, {"", 1, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Key);
    EXPECT_EQ(lib.StoreCustomData(c.Key, "data", c.Location, c.Storage), c.Result);
    // A refused store leaves nothing to retrieve at that location. "Mine" at location 3 therefore
    // reads "" although location 1 holds it.
    EXPECT_EQ(lib.RetrieveCustomData(c.Key, c.Location), c.Result ? "data" : "");
  }
  auto doc = Saved(lib);
  TPDFStream* packed = Catalog(*doc)->GetStream("Packed");
  ASSERT_TRUE(packed);
  EXPECT_TRUE(packed->Dict->Contains(pdfkey::kFilter));
  EXPECT_EQ(packed->DecodedData(), "data");
  TPDFStream* plain = Catalog(*doc)->GetStream("Plain");
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->Dict->Contains(pdfkey::kFilter));
  // GetCustomInformation finds what location 1 stored under "Mine".
  EXPECT_EQ(lib.GetCustomInformation("Mine"), "data");
}

TEST(CatalogTest, EncryptedDocumentsRefuseAndReportIt) {
  TTessoran lib;
  // The document is encrypted with an owner password and an empty user password.
  ASSERT_EQ(lib.Encrypt("owner", "", TTessoran::Permissions(1, 1, 1, 1, 1, 1, 1, 1), 1), 1);
  EXPECT_EQ(lib.SetCatalogInformation("MyKey", "v"), 0);
  EXPECT_EQ(lib.StoreCustomData("MyKey", "v", 2, 1), 0);
  EXPECT_EQ(lib.StoreCustomData("Mine", "v", 1, 0), 0);
  EXPECT_EQ(lib.SetDocumentMetadata("<x/>"), 0);
  EXPECT_EQ(lib.SetInformation(2, "Title"), 0);
  // The error code is the one left by the last refused call, SetInformation.
  EXPECT_EQ(lib.LastErrorCode(), TTessoran::kErrorInfoEncrypted);
  // The identifier can still be read from an encrypted document.
  EXPECT_EQ(lib.GetDocumentIdentifier(0, 1).size(), 32u);

  // Without /ID, reading the identifier of an encrypted document leaves it without one: a new
  // /ID would change the key the file decrypts with.
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromString(lib.SaveToString()));
  // /ID is removed from the reparsed copy, not from lib, so the library's own document is
  // untouched.
  doc.Trailer()->DeleteKey(pdfkey::kID);
  EXPECT_EQ(tessoran::DocumentIdentifier(doc, 0, true), "");
  EXPECT_FALSE(doc.Trailer()->Contains(pdfkey::kID));
}

TEST(CatalogTest, InformationKeysAndVersions) {
  struct {
    int32_t Key;
    const char* Value;
    int32_t Result, Error;
  } cases[] = {{2, "A title", 1, 0}, {6, "Producer", 1, 0}, {0, "1.3", 1, 0},
               {0, "1.6", 0, 0},     {7, "x", 0, 202},      {-1, "x", 0, 202}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Key);
    TTessoran lib;
    EXPECT_EQ(lib.SetInformation(c.Key, c.Value), c.Result);
    // Successful calls leave the error code at 0.
    EXPECT_EQ(lib.LastErrorCode(), c.Error);
    if (c.Result) {
      EXPECT_EQ(lib.GetInformation(c.Key), c.Value);
    }
  }
}

TEST(CatalogTest, MetadataAndIdentifier) {
  TTessoran lib;
  const std::string id = lib.GetDocumentIdentifier(0, 1);
  // Part 0 with the second argument 1 gives 32 characters, all uppercase hex digits.
  ASSERT_EQ(id.size(), 32u);
  EXPECT_EQ(id.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  // With the second argument 0 the same part is 16 characters, and part 2 gives "".
  EXPECT_EQ(lib.GetDocumentIdentifier(0, 0).size(), 16u);
  EXPECT_EQ(lib.GetDocumentIdentifier(2, 1), "");
  ASSERT_EQ(lib.SetDocumentMetadata("<x:xmpmeta/>"), 1);
  // A second set replaces the first metadata.
  ASSERT_EQ(lib.SetDocumentMetadata("<x:xmpmeta>2</x:xmpmeta>"), 1);
  EXPECT_EQ(lib.GetDocumentMetadata(), "<x:xmpmeta>2</x:xmpmeta>");
  auto doc = Saved(lib);
  TPDFStream* meta = Catalog(*doc)->GetStream(pdfkey::kMetadata);
  ASSERT_TRUE(meta);
  EXPECT_EQ(Text(meta->Dict->GetValue(pdfkey::kSubtype)), "/XML");
  // The metadata is saved as an uncompressed stream with /Subtype /XML.
  EXPECT_FALSE(meta->Dict->Contains(pdfkey::kFilter));
}

TEST(CatalogTest, PageRotationCountsInheritedRotation) {
  struct {
    const char* Root;
    int32_t Angle, Result, Read;
  } cases[] = {{"/Rotate 90", 0, 1, 0}, {"/Rotate 90", -90, 1, 270}, {"", 450, 1, 90},
               {"", 45, 0, 0},          {"/Rotate 270", 1, 0, 270},  {"/Rotate -90", 180, 1, 180}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Root) + " " + std::to_string(c.Angle));
    TTessoran lib;
    ASSERT_EQ(lib.LoadFromString(Document("", {}, c.Root)), 1);
    // Cases with angle 0 or a refusal only read, checking that the rotation is unchanged.
    if (c.Angle == 0 || c.Result == 0) {
      const int32_t before = lib.PageRotation();
      if (c.Angle != 0) {
        EXPECT_EQ(lib.RotatePage(c.Angle), 0);
      }
      EXPECT_EQ(lib.PageRotation(), before);
      // The expected reading is 0 without a root /Rotate. With one it is Read, except that Read 0
      // stands for the inherited 90 of the first case. Example: "/Rotate 270" with angle 1 expects
      // 270.
      EXPECT_EQ(before, std::string(c.Root).empty() ? 0 : c.Read == 0 ? 90 : c.Read);
      continue;
    }
    EXPECT_EQ(lib.RotatePage(c.Angle), 1);
    EXPECT_EQ(lib.PageRotation(), c.Read);
  }
}

// Resources inherited from the root: a font the page's content uses.
std::string InheritedResources() {
  // The font lives only in the page root's /Resources; the page itself has none.
  return Document("", {{4, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}},
                  "/Resources << /Font << /F1 4 0 R >> >>");
}

TEST(CatalogTest, TransparencyIsOneStateEnteredBesideInheritedResources) {
  TTessoran lib;
  ASSERT_EQ(lib.LoadFromString(InheritedResources()), 1);
  // Values above 100 or below 0 are refused.
  EXPECT_EQ(lib.SetTransparency(101), 0);
  EXPECT_EQ(lib.SetTransparency(-1), 0);
  ASSERT_EQ(lib.SetTransparency(25), 1);
  // Setting the same transparency twice must not add a second state.
  ASSERT_EQ(lib.SetTransparency(25), 1);
  auto doc = Saved(lib);
  TPDFDictionary* resources = FirstPage(*doc)->GetDictionary(pdfkey::kResources);
  ASSERT_TRUE(resources);
  // Writing the state into the page's own /Resources must not hide the inherited font.
  EXPECT_TRUE(resources->GetDictionary(pdfkey::kFont) && resources->GetDictionary(pdfkey::kFont)->Contains("F1"))
      << "the inherited font stays usable";
  TPDFDictionary* states = resources->GetDictionary(pdfkey::kExtGState);
  ASSERT_TRUE(states);
  ASSERT_EQ(states->Count(), 1);
  const std::string name = std::string(states->EntryAt(0).first->Value);
  EXPECT_EQ(name.rfind("KavoGS", 0), 0u);
  // A transparency of 25 is written as opacity 0.75 for both fill (/ca) and stroke (/CA).
  EXPECT_EQ(Text(states->GetValue(name, true)), "<< /Type /ExtGState /SMask /None /ca 0.75 /CA 0.75 >>");
  int states75 = 0;
  // Counting ExtGState dictionaries across every object shows there is exactly one, held as an
  // indirect object, after the two identical calls.
  for (int i = 0; i < doc->ObjectCount(); ++i) {
    TPDFObject* v = doc->ObjectAt(i)->GetValue();
    if (v && v->AsDictionary() && v->AsDictionary()->GetType() == pdfkey::kExtGState) ++states75;
  }
  EXPECT_EQ(states75, 1);
}

TEST(CatalogTest, SeparationColours) {
  TTessoran lib;
  ASSERT_EQ(lib.LoadFromString(InheritedResources()), 1);
  // A name is required; so is an existing separation before a Sep setter can use it.
  EXPECT_EQ(lib.AddSeparationColor("", 0, 0, 0, 1), 0) << "an empty name cannot be written";
  EXPECT_EQ(lib.SetFillColorSep("Gold", 0.5), 0);
  ASSERT_EQ(lib.AddSeparationColor("Gold", 0, 0.2, 0.8, 0), 1);
  // Adding a name that exists is refused.
  EXPECT_EQ(lib.AddSeparationColor("Gold", 0, 0, 0, 1), 0);
  EXPECT_EQ(lib.SetFillColorSep("gold", 0.5), 0) << "names are case-sensitive";
  EXPECT_EQ(lib.SetFillColorSep("Gold", 0.5), 1);
  EXPECT_EQ(lib.SetLineColorSep("Gold", 1), 1);
  EXPECT_EQ(lib.SetTextColorSep("Gold", 1), 1);
  EXPECT_EQ(lib.SetTextHighlightColorSep("Gold", 1), 1);
  EXPECT_EQ(lib.SetTextUnderlineColorSep("Gold", 1), 1);
  lib.AddStandardFont(0);
  lib.SetTextSize(10);
  // Drawing text uses the colour, and the page resources must then hold it alongside the inherited
  // font.
  ASSERT_EQ(lib.DrawText(10, 10, "x"), 1);
  auto doc = Saved(lib);
  TPDFDictionary* resources = FirstPage(*doc)->GetDictionary(pdfkey::kResources);
  ASSERT_TRUE(resources);
  EXPECT_TRUE(resources->GetDictionary(pdfkey::kFont)->Contains("F1"));
  TPDFDictionary* spaces = resources->GetDictionary(pdfkey::kColorSpace);
  ASSERT_TRUE(spaces);
  // The five setters share the one colour space entry.
  ASSERT_EQ(spaces->Count(), 1);
  const std::string name = std::string(spaces->EntryAt(0).first->Value);
  EXPECT_EQ(Text(spaces->GetValue(name, true)).rfind("[/Separation /Gold /DeviceCMYK", 0), 0u);
}

TEST(CatalogTest, OptionalContentGroupsAndOptionalLayers) {
  TTessoran lib;
  ASSERT_EQ(lib.LoadFromString(InheritedResources()), 1);
  EXPECT_EQ(lib.OptionalContentGroupCount(), 0);
  // With no groups, SetLayerOptional is refused and group 1 has no name.
  EXPECT_EQ(lib.SetLayerOptional(1), 0);
  EXPECT_EQ(lib.GetOptionalContentGroupName(1), "");
  lib.AddStandardFont(0);
  lib.SetTextSize(10);
  // Text drawn before a group exists is what SetLayerOptional later wraps.
  ASSERT_EQ(lib.DrawText(10, 10, "before"), 1);
  const int32_t group = lib.NewOptionalContentGroup("Notes");
  ASSERT_NE(group, 0);
  // Creating a group raises the version to 1.5.
  EXPECT_EQ(lib.GetInformation(0), "1.5");
  EXPECT_NE(lib.NewOptionalContentGroup("Other"), 0);
  EXPECT_EQ(lib.OptionalContentGroupCount(), 2);
  EXPECT_EQ(lib.GetOptionalContentGroupID(1), group);
  // GetOptionalContentGroupID takes a 1-based index; an index past the count gives 0.
  EXPECT_EQ(lib.GetOptionalContentGroupID(3), 0);
  EXPECT_EQ(lib.GetOptionalContentGroupName(group), "Notes");
  ASSERT_EQ(lib.SetLayerOptional(group), 1);
  // Drawing after it keeps the wrapper: the painter took the wrapped text.
  ASSERT_EQ(lib.DrawText(10, 30, "after"), 1);
  auto doc = Saved(lib);
  TPDFDictionary* page = FirstPage(*doc);
  TPDFDictionary* resources = page->GetDictionary(pdfkey::kResources);
  ASSERT_TRUE(resources && resources->GetDictionary(pdfkey::kProperties));
  EXPECT_TRUE(resources->GetDictionary(pdfkey::kFont)->Contains("F1"));
  TPDFDictionary* properties = resources->GetDictionary(pdfkey::kProperties);
  ASSERT_EQ(properties->Count(), 1);
  const std::string name = std::string(properties->EntryAt(0).first->Value);
  EXPECT_EQ(name.rfind("KavoOCG", 0), 0u);
  std::string content;
  TPDFObject* contents = page->GetValue(pdfkey::kContents, true);
  // /Contents may be one stream or an array; array items are resolved and joined in order, so
  // offsets compare across streams.
  if (TPDFArray* a = contents ? contents->AsArray() : nullptr) {
    for (int i = 0; i < a->Count(); ++i)
      if (TPDFStream* s = a->ItemResolved(i)->AsStream()) content += s->DecodedData();
  } else if (TPDFStream* s = contents ? contents->AsStream() : nullptr) {
    content = s->DecodedData();
  }
  // The wrapper must open before the earlier text and close before the later text, so the later
  // drawing lands outside it.
  const size_t open = content.find("q /OC /" + name + " BDC");
  const size_t before = content.find("(before)");
  const size_t close = content.find("EMC Q");
  const size_t after = content.find("(after)");
  ASSERT_NE(open, std::string::npos) << content;
  EXPECT_LT(open, before);
  EXPECT_LT(before, close);
  EXPECT_LT(close, after) << content;
  TPDFDictionary* oc = Catalog(*doc)->GetDictionary(pdfkey::kOCProperties);
  ASSERT_TRUE(oc);
  EXPECT_EQ(oc->GetArray(pdfkey::kOCGs)->Count(), 2);
  // Both groups appear in /OCGs and in the default configuration's /Order.
  EXPECT_EQ(oc->GetDictionary(pdfkey::kOCDefault)->GetArray(pdfkey::kOrder)->Count(), 2);
}

TEST(CatalogTest, EmbeddedFiles) {
  // The directory name carries the process id, so parallel runs do not share files.
  const fs::path dir = fs::temp_directory_path() / ("tessoran-embed-" + std::to_string(getpid()));
  fs::create_directories(dir);
  // The explicit length 4 keeps the NUL byte in the file's data.
  testsupport::WriteFileBytes(dir / "data.bin", std::string("A\0B\xFF", 4));
  TTessoran lib(FixedClock());
  // The untouched save is compared after the refusals below; FixedClock keeps both saves alike.
  const std::string untouched = lib.SaveToString();
  EXPECT_EQ(lib.EmbedFile("missing", (dir / "none.bin").string(), ""), 0);
  // A missing file, a directory and an empty title are each refused.
  EXPECT_EQ(lib.EmbedFile("dir", dir.string(), ""), 0);
  EXPECT_EQ(lib.EmbedFile("", (dir / "data.bin").string(), ""), 0);
  EXPECT_EQ(lib.SaveToString(), untouched) << "a refused file leaves nothing behind";
  ASSERT_EQ(lib.EmbedFile("Data", (dir / "data.bin").string(), "application/octet-stream"), 1);
  // A second file under a title that exists is refused, leaving one file.
  EXPECT_EQ(lib.EmbedFile("Data", (dir / "data.bin").string(), ""), 0);
  EXPECT_EQ(lib.EmbeddedFileCount(), 1);
  EXPECT_EQ(lib.EmbeddedFileTitle(1), "Data");
  // The file name comes from the path, separate from the title "Data".
  EXPECT_EQ(lib.EmbeddedFileName(1), "data.bin");
  EXPECT_EQ(lib.GetEmbeddedFileContent(1), std::string("A\0B\xFF", 4));
  // Index 2 is past the count and gives "".
  EXPECT_EQ(lib.GetEmbeddedFileContent(2), "");
  fs::remove_all(dir);
}

TEST(CatalogTest, ReadersChangeNothing) {
  // Every reader on documents with and without the entries, with trees of kids, loops and
  // wrong types: the saved file is the one saved without reading.
  const std::string documents[] = {
      ScriptTree(), InheritedResources(),
      Document("/OpenAction [3 0 R /Fit] /PageMode /Bogus /AA 5 /OCProperties << /OCGs [4 0 R 7] >> /Names 6 0 R",
               {{4, "<< /Type /OCG /Name (G) >>"}, {6, "<< /EmbeddedFiles << /Kids [6 0 R] >> /JavaScript 4 >>"}}),
      Document("/Names << /EmbeddedFiles << /Names [(f) << /F (f.txt) /EF << /F 4 0 R >> >>] >> >>",
               {{4, "<< /Length 2 >>\nstream\nhi\nendstream"}})};
  for (const std::string& bytes : documents) {
    TTessoran plain(FixedClock()), read(FixedClock());
    ASSERT_EQ(plain.LoadFromString(bytes), 1);
    ASSERT_EQ(read.LoadFromString(bytes), 1);
    read.GetOpenActionJavaScript();
    // GetDestPage is also called with 0 when there is no destination.
    read.GetDestPage(read.GetOpenActionDestination());
    for (const char* key : {"DC", "WS", "O", "C"}) read.GetDocJavaScript(key), read.GetPageJavaScript(key);
    // The loop runs one index past the count, probing an out-of-range name.
    for (int32_t i = 1; i <= read.GlobalJavaScriptCount() + 1; ++i)
      read.GetGlobalJavaScript(read.GlobalJavaScriptPackageName(i));
    read.GetPageLayout();
    read.GetPageMode();
    read.GetDocumentIdentifier(0, 1);
    read.GetDocumentIdentifier(1, 0);
    read.GetCatalogInformation("MyKey");
    read.RetrieveCustomData("Mine", 1);
    read.GetDocumentMetadata();
    read.PageRotation();
    for (int32_t i = 1; i <= read.OptionalContentGroupCount(); ++i)
      read.GetOptionalContentGroupName(read.GetOptionalContentGroupID(i));
    for (int32_t i = 1; i <= read.EmbeddedFileCount(); ++i) read.GetEmbeddedFileContent(i), read.EmbeddedFileName(i);
    // Parsed objects are written anew: both documents parse everything before the save.
    read.CheckObjects();
    plain.CheckObjects();
    // Any entry a reader added or repaired would make the two saves differ.
    EXPECT_EQ(read.SaveToString(), plain.SaveToString());
  }
}

// Everything set through the library, read back by pypdf from the saved file, which qpdf finds
// sound.
TEST(CatalogTest, PeersReadWhatTheLibrarySets) {
  // Both outside tools must be installed, or the test is skipped rather than failed.
  if (std::system("qpdf --version >/dev/null 2>&1") != 0 ||
      std::system("/usr/bin/python3 -c 'import pypdf' 2>/dev/null") != 0)
    GTEST_SKIP() << "qpdf or pypdf missing";
  const fs::path dir = fs::temp_directory_path() / ("tessoran-catalog-" + std::to_string(getpid()));
  fs::create_directories(dir);
  // The explicit length 8 takes the literal's terminating NUL as well, which is why the expected
  // hex below ends in 00.
  const std::string bytes("\x89PNG\0\x01\xFF", 8);
  testsupport::WriteFileBytes(dir / "pic.png", bytes);
  TTessoran lib;
  lib.SetUnicodeText(1);
  ASSERT_EQ(lib.LoadFromString(ScriptTree()), 1);
  // NewPage adds page 2, so the destination on page 2 can be set.
  lib.NewPage();
  ASSERT_EQ(lib.SetOpenActionDestination(2, 150), 1);
  ASSERT_EQ(lib.AddGlobalJavaScript("b", "bee2();"), 1);
  // The mode changes between the two adds, so "b" and "c" are stored under different modes and the
  // peer must read both.
  lib.SetJavaScriptMode(2);
  ASSERT_EQ(lib.AddGlobalJavaScript("c", "see();"), 1);
  ASSERT_EQ(lib.SetPageLayout(2), 1);
  ASSERT_EQ(lib.SetPageMode(1), 1);
  ASSERT_EQ(lib.SetViewerPreferences(4, 1), 1);
  ASSERT_EQ(lib.SetViewerPreferences(7, 2), 1);
  ASSERT_EQ(lib.SetDocumentMetadata("<x:xmpmeta xmlns:x='adobe:ns:meta/'/>"), 1);
  ASSERT_EQ(lib.EmbedFile("Picture ✓", (dir / "pic.png").string(), "image/png"), 1);
  ASSERT_NE(lib.NewOptionalContentGroup("Layer ✓"), 0);
  ASSERT_NE(lib.NewOptionalContentGroup("Second"), 0);
  const fs::path file = dir / "set.pdf";
  ASSERT_EQ(lib.SaveToFile(file.string()), 1);
  // qpdf --check must exit 0 within 60 seconds.
  EXPECT_EQ(std::system(("timeout 60 qpdf --check '" + file.string() + "' >/dev/null 2>&1").c_str()), 0);
  const fs::path out = dir / "peer.json";
  const std::string script = std::string(TESSORAN_SOURCE_DIR) + "/tests/facade/pypdf_catalog.py";
  ASSERT_EQ(
      std::system(
          ("timeout 60 /usr/bin/python3 '" + script + "' '" + file.string() + "' > '" + out.string() + "'").c_str()),
      0);
  const nlohmann::json peer = nlohmann::json::parse(testsupport::ReadFileBytes(out));
  EXPECT_EQ(peer["open_action"]["S"], "/GoTo");
  // Page 2 set through the library appears as 1 in the peer's report, and zoom 150 appears as
  // "1.5" after the left and top values 0 and 792.
  EXPECT_EQ(peer["open_action"]["D"], nlohmann::json::parse(R"([1, "/XYZ", "0", "792", "1.5"])"));
  const nlohmann::json scripts = {
      {"a", "ay();"}, {"b", "bee2();"}, {"c", "see();"}, {"m", "stream()"}, {"z", "stream()"}};
  // The peer sees the whole tree, loaded and added names alike, with "m" and "z" sharing one
  // stream.
  EXPECT_EQ(peer["scripts"], scripts);
  EXPECT_EQ(peer["page_layout"], "/TwoColumnLeft");
  EXPECT_EQ(peer["page_mode"], "/UseOutlines");
  EXPECT_EQ(peer["viewer_preferences"],
            nlohmann::json::parse(R"({"/FitWindow": "True", "/NonFullScreenPageMode": "/UseThumbs"})"));
  EXPECT_EQ(peer["metadata"], "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>");
  ASSERT_EQ(peer["files"].size(), 1u);
  EXPECT_EQ(peer["files"][0]["name"], "Picture ✓");
  EXPECT_EQ(peer["files"][0]["file_name"], "pic.png");
  EXPECT_EQ(peer["files"][0]["bytes"], "89504e470001ff00");
  // The MIME type is written as the file's /Subtype name, which the peer reports as "/image/png".
  EXPECT_EQ(peer["files"][0]["subtype"], "/image/png");
  EXPECT_EQ(peer["groups"], nlohmann::json::parse(R"(["Layer ✓", "Second"])"));
  // Two groups in the /Order array, matching the two created.
  EXPECT_EQ(peer["order"], 2);
  fs::remove_all(dir);
}

}  // namespace
