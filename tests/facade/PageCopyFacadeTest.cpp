// Page copying, extraction, merging and capture through the library object, and the file
// operations that merge and extract (codes 401 to 410, progress).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TTessoran.h"
#include "uPDFDocument.h"
#include "uPDFPageTree.h"

namespace fs = std::filesystem;

namespace {

// A document of pages pages, each showing its number, selected in lib; its handle.
int32_t MakePages(TTessoran& lib, int32_t pages, const std::string& field = "") {
  // NewDocument adds a document, returns its handle and selects it, so the pages, text and field
  // below all go to the new document.
  const int32_t handle = lib.NewDocument();
  EXPECT_NE(handle, 0);
  // The new document starts with one page, so pages - 1 more give pages in all, and NewPages
  // returns that total.
  if (pages > 1) {
    EXPECT_EQ(lib.NewPages(pages - 1), pages);
  }
  // Font 0 is added once and used for every page's text.
  lib.AddStandardFont(0);
  for (int32_t p = 1; p <= pages; ++p) {
    lib.SelectPage(p);
    // PageText later finds this text by searching the decoded content for the literal "(page ".
    lib.DrawText(100, 700, "page " + std::to_string(p));
  }
  if (!field.empty()) {
    lib.SelectPage(1);
    const int32_t index = lib.NewFormField(field, 1);
    // The value embeds the handle, so after a copy or merge each field shows which document it
    // came from.
    EXPECT_GT(index, 0);
    lib.SetFormFieldValue(index, "value of " + field + " " + std::to_string(handle));
  }
  return handle;
}

// All scratch paths live in one per-process directory. An empty name yields the directory itself,
// which a merge failure case below uses as the output path.
fs::path Scratch(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("tessoran-pagecopy-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir / name;
}

// The decoded content of a page of the selected document, as a file of it shows it.
std::string PageContent(TTessoran& lib, int32_t page) {
  // Saves the whole selected document to the same scratch file on every call, then reads back one
  // page's decoded content with an empty password.
  const fs::path file = Scratch("look.pdf");
  EXPECT_EQ(lib.SaveToFile(file.string()), 1);
  return lib.ExtractFilePageContent(file.string(), "", page);
}

// The "page n" text a page of MakePages shows.
std::string PageText(TTessoran& lib, int32_t page) {
  const std::string content = PageContent(lib, page);
  const size_t at = content.find("(page ");
  // For content holding (page 3) Tj, at points at the opening parenthesis, and the substring runs
  // from the next character up to the closing ), giving "page 3". Content without the marker
  // yields an empty string.
  return at == std::string::npos ? "" : content.substr(at + 1, content.find(')', at) - at - 1);
}

}  // namespace

TEST(PageCopyFacadeTest, ExtractPagesCountsAndClamps) {
  struct TCase {
    int32_t First, Count, Result;
    std::vector<std::string> Pages;
  };
  // The pages run 1..6. First 5 with count 10 is clamped to pages 5 and 6 and still succeeds. A
  // negative count, first page 0 and a first page past 6 all fail.
  const TCase cases[] = {{5, 10, 1, {"page 5", "page 6"}},
                         {2, 1, 1, {"page 2"}},
                         {1, 0, 0, {}},  // a count of 0 extracts nothing
                         {3, -2, 0, {}},
                         {0, 2, 0, {}},
                         {7, 1, 0, {}}};
  for (const TCase& c : cases) {
    // A fresh library for each case keeps document counts and selection independent of earlier
    // cases.
    TTessoran lib;
    const int32_t source = MakePages(lib, 6);
    const int32_t before = lib.DocumentCount();
    EXPECT_EQ(lib.ExtractPages(c.First, c.Count), c.Result) << c.First << " " << c.Count;
    // A refusal adds no document and leaves the source selected.
    if (!c.Result) {
      EXPECT_EQ(lib.DocumentCount(), before);
      EXPECT_EQ(lib.SelectedDocument(), source);
      continue;
    }
    // Success adds exactly one document and selects it; it holds only the extracted pages, in
    // order, while the source keeps all 6.
    EXPECT_EQ(lib.DocumentCount(), before + 1);
    ASSERT_EQ(lib.PageCount(), static_cast<int32_t>(c.Pages.size()));
    for (size_t i = 0; i < c.Pages.size(); ++i) EXPECT_EQ(PageText(lib, static_cast<int32_t>(i) + 1), c.Pages[i]);
    ASSERT_EQ(lib.SelectDocument(source), 1);
    EXPECT_EQ(lib.PageCount(), 6);
  }
}

TEST(PageCopyFacadeTest, ExtractPageRangesInListOrder) {
  TTessoran lib;
  const int32_t source = MakePages(lib, 6);
  // Pages follow the list's order, not page order: "3,1" gives page 3 and then page 1, in a new
  // document that becomes selected.
  ASSERT_EQ(lib.ExtractPageRanges("3,1"), 1);
  EXPECT_NE(lib.SelectedDocument(), source);
  ASSERT_EQ(lib.PageCount(), 2);
  EXPECT_EQ(PageText(lib, 1), "page 3");
  EXPECT_EQ(PageText(lib, 2), "page 1");
  // A list that names no page: nothing is added and the source stays selected.
  lib.SelectDocument(source);
  const int32_t count = lib.DocumentCount();
  // "9-12" names no page of a 6-page document, so the call fails, sets failure text and adds no
  // document.
  EXPECT_EQ(lib.ExtractPageRanges("9-12"), 0);
  EXPECT_EQ(lib.DocumentCount(), count);
  EXPECT_EQ(lib.SelectedDocument(), source);
  EXPECT_NE(lib.FailureText(), "");
}

TEST(PageCopyFacadeTest, CopyAndMergeKeepBothForms) {
  TTessoran lib;
  const int32_t a = MakePages(lib, 2, "name");
  const int32_t b = MakePages(lib, 3, "name");
  lib.SelectDocument(a);
  // CopyPageRanges appends the listed pages of the given document to the selected one. Copying a
  // document into itself is refused.
  EXPECT_EQ(lib.CopyPageRanges(a, "1"), 0) << "not into itself";
  // The result is 2 + 2 = 4 pages, and page 3 is b's page 2.
  EXPECT_EQ(lib.CopyPageRanges(b, "2-3"), 1);
  EXPECT_EQ(lib.PageCount(), 4);
  EXPECT_EQ(PageText(lib, 3), "page 2");
  // Merging appends all 3 of b's pages, giving 4 + 3 = 7, with b's page 1 landing at position 5.
  EXPECT_EQ(lib.MergeDocument(b), 1);
  EXPECT_EQ(lib.LastErrorCode(), 0);
  EXPECT_EQ(lib.SelectDocument(b), 0) << "the merged document is gone";
  EXPECT_EQ(lib.PageCount(), 7);
  EXPECT_EQ(PageText(lib, 5), "page 1");
  // Three fields: the document's own and one per copy, each with its value.
  ASSERT_EQ(lib.FormFieldCount(), 3);
  std::vector<std::string> titles;
  for (int32_t i = 1; i <= 3; ++i) titles.push_back(lib.GetFormFieldTitle(i) + "=" + lib.GetFormFieldValue(i));
  const std::string va = "value of name " + std::to_string(a), vb = "value of name " + std::to_string(b);
  // Clashing titles receive _2 and _3 in the order the copies were made, and each copy keeps b's
  // value.
  EXPECT_EQ(titles, (std::vector<std::string>{"name=" + va, "name_2=" + vb, "name_3=" + vb}));
  EXPECT_EQ(lib.MergeDocument(a), 0) << "not with itself";
}

TEST(PageCopyFacadeTest, EncryptedSourceNeedsItsPassword) {
  TTessoran lib;
  const int32_t target = MakePages(lib, 1);
  const int32_t locked = MakePages(lib, 2);
  // Encrypt applies to the selected document, which is the 2-page one made last.
  ASSERT_EQ(lib.Encrypt("owner", "user", TTessoran::Permissions(1, 1, 1, 1, 1, 1, 1, 1), 1), 1);
  lib.SelectDocument(target);
  // Merging from an encrypted document without its password fails with failure text mentioning
  // decrypt, and the target keeps its 1 page.
  EXPECT_EQ(lib.MergeDocument(locked), 0);
  EXPECT_NE(lib.FailureText().find("decrypt"), std::string::npos) << lib.FailureText();
  EXPECT_EQ(lib.PageCount(), 1);
  lib.SelectDocument(locked);
  // The password is set on the encrypted document itself. Afterwards the merge can read it, giving
  // 1 + 2 = 3 pages.
  ASSERT_EQ(lib.SetPassword("user"), 1);
  lib.SelectDocument(target);
  EXPECT_EQ(lib.MergeDocument(locked), 1) << lib.FailureText();
  EXPECT_EQ(lib.PageCount(), 3);
  EXPECT_EQ(PageText(lib, 3), "page 2");
}

TEST(PageCopyFacadeTest, CaptureAndDraw) {
  TTessoran lib;
  MakePages(lib, 1);
  // Capturing takes the page out of its document, so a document's only page cannot be captured. In
  // the 3-page document, page 4 does not exist.
  EXPECT_EQ(lib.CapturePage(1), 0) << "the only page";
  MakePages(lib, 3);
  EXPECT_EQ(lib.CapturePage(4), 0);
  const int32_t captured = lib.CapturePage(2);
  ASSERT_NE(captured, 0);
  // Page 2 was taken out, leaving 2 pages.
  EXPECT_EQ(lib.PageCount(), 2);
  lib.SelectPage(1);
  // An unknown capture handle draws nothing, while the valid handle draws with the same box
  // arguments.
  EXPECT_EQ(lib.DrawCapturedPage(captured + 1000, 0, 400, 306, 396), 0);
  ASSERT_EQ(lib.DrawCapturedPage(captured, 0, 400, 306, 396), 1);
  const std::string content = PageContent(lib, 1);
  // The drawn page appears in the content as a named resource invoked with the Do operator.
  EXPECT_NE(content.find("/KavoXO"), std::string::npos) << content;
  EXPECT_NE(content.find(" Do"), std::string::npos);
  // Optional: the form XObject names the group; unknown handles change nothing.
  const int32_t group = lib.NewOptionalContentGroup("Stamp");
  ASSERT_NE(group, 0);
  // An unknown capture handle and an unknown group handle are each refused before the valid
  // pairing succeeds.
  EXPECT_EQ(lib.SetCapturedPageOptional(captured + 1000, group), 0);
  EXPECT_EQ(lib.SetCapturedPageOptional(captured, group + 1000), 0);
  ASSERT_EQ(lib.SetCapturedPageOptional(captured, group), 1);
  TPDFDocument saved;
  ASSERT_TRUE(saved.LoadFromString(lib.SaveToString()));
  TPDFDictionary* xobjects = nullptr;
  saved.PageTree().SelectPage(1);
  if (TPDFDictionary* page = saved.PageTree().CurrentPageDictionary())
    if (TPDFDictionary* resources = page->GetDictionary("Resources")) xobjects = resources->GetDictionary("XObject");
  ASSERT_NE(xobjects, nullptr);
  bool optional = false;
  // Each XObject entry is resolved if it is a reference. The check passes if any form XObject
  // carries an /OC dictionary whose /Name is Stamp.
  for (const auto& [key, value] : xobjects->Entries()) {
    TPDFObject* resolved = value && value->Kind() == TPDFKind::IndRef ? static_cast<TPDFIndRef*>(value)->Resolve() : value;
    TPDFStream* form = resolved ? resolved->AsStream() : nullptr;
    TPDFDictionary* oc = form ? form->Dict->GetDictionary("OC") : nullptr;
    optional = optional || (oc && oc->GetText("Name") == "Stamp");
  }
  EXPECT_TRUE(optional);
  // Another document does not know the handle.
  MakePages(lib, 1);
  EXPECT_EQ(lib.DrawCapturedPage(captured, 0, 400, 306, 396), 0);
  EXPECT_EQ(lib.SetCapturedPageOptional(captured, group), 0);
}

TEST(PageCopyFacadeTest, FormFieldIconTakesACapturedPage) {
  TTessoran lib;
  MakePages(lib, 2);
  const int32_t captured = lib.CapturePage(2);
  ASSERT_NE(captured, 0);
  const int32_t button = lib.NewFormField("button", 2);
  ASSERT_GT(button, 0);
  // Option 3 and an unknown capture handle are both refused.
  EXPECT_EQ(lib.SetFormFieldIcon(button, 3, captured), 0);
  EXPECT_EQ(lib.SetFormFieldIcon(button, 0, captured + 1), 0);
  // Bounds, a form font and NeedAppearances off are all set before the icon call that is accepted.
  ASSERT_EQ(lib.SetFormFieldBounds(button, 100, 700, 200, 100), 1);
  ASSERT_GT(lib.AddFormFont(1), 0);
  lib.SetNeedAppearances(0);
  EXPECT_EQ(lib.SetFormFieldIcon(button, 0, captured), 1);
  // The button's appearance draws the icon.
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromString(lib.SaveToString()));
  TPDFArray* fields = doc.GetCatalog()->GetDictionary("AcroForm")->GetArray("Fields");
  // The button is the last entry of /Fields. Its /MK must hold /TP 1, and its normal appearance
  // stream must draw the icon resource.
  TPDFDictionary* field = fields->ItemResolved(fields->Count() - 1)->AsDictionary();
  ASSERT_NE(field->GetDictionary("MK"), nullptr);
  EXPECT_EQ(field->GetDictionary("MK")->GetInteger("TP", -1), 1);
  ASSERT_NE(field->GetDictionary("AP"), nullptr);
  TPDFStream* normal = field->GetDictionary("AP")->GetStream("N");
  ASSERT_NE(normal, nullptr);
  EXPECT_NE(normal->DecodedData().find("/KavoXOIcon"), std::string::npos) << normal->DecodedData();
}

TEST(PageCopyFacadeTest, PageBoxesAndRotation) {
  TTessoran lib;
  MakePages(lib, 1);
  // Index 1 (the crop box) is present on a new page. Index 3 is absent, yet box 3 is still
  // reported with the page's width.
  EXPECT_EQ(lib.HasPageBox(1), 1) << "a new page has a crop box";
  EXPECT_EQ(lib.HasPageBox(3), 0);
  EXPECT_DOUBLE_EQ(lib.GetPageBox(3, 2), lib.PageWidth()) << "the trim box defaults to the crop box";
  // With left 10, top 700, width 200 and height 300, GetPageBox returns the left for 0, the top
  // for 1 and the height for 3. For 5 it returns the bottom, 700 - 300 = 400.
  ASSERT_EQ(lib.SetCropBox(10, 700, 200, 300), 1);
  EXPECT_DOUBLE_EQ(lib.GetPageBox(1, 0), 10);
  EXPECT_DOUBLE_EQ(lib.GetPageBox(1, 1), 700);
  EXPECT_DOUBLE_EQ(lib.GetPageBox(1, 3), 300);
  EXPECT_DOUBLE_EQ(lib.GetPageBox(1, 5), 400);
  // A zero width is refused.
  EXPECT_EQ(lib.SetCropBox(10, 700, 0, 300), 0);
  struct TCase {
    int32_t Angle, Result, Rotation;
  };
  // Rotation is set rather than added, and it is normalised to 0..359: -90 gives 270 and 450 gives
  // 90. 45 is not a multiple of 90, so it is refused and 90 remains.
  for (const TCase& c : {TCase{90, 1, 90}, TCase{-90, 1, 270}, TCase{450, 1, 90}, TCase{45, 0, 90}, TCase{0, 1, 0}}) {
    EXPECT_EQ(lib.RotatePage(c.Angle), c.Result) << c.Angle;
    EXPECT_EQ(lib.PageRotation(), c.Rotation) << c.Angle;
  }
  // A first argument of 3 is refused and 0 is accepted. After compressing, the page text must
  // still read back.
  EXPECT_EQ(lib.SetPageTransparencyGroup(3, 0, 0), 0);
  EXPECT_EQ(lib.SetPageTransparencyGroup(0, 1, 0), 1);
  EXPECT_EQ(lib.CompressPage(), 1);
  EXPECT_EQ(PageText(lib, 1), "page 1");
}

TEST(PageCopyFacadeTest, FileMergesReportCodesAndProgress) {
  TTessoran lib;
  MakePages(lib, 2, "a");
  const fs::path a = Scratch("a.pdf"), b = Scratch("b.pdf"), out = Scratch("out.pdf"), junk = Scratch("junk.pdf");
  ASSERT_EQ(lib.SaveToFile(a.string()), 1);
  MakePages(lib, 3, "a");
  ASSERT_EQ(lib.SaveToFile(b.string()), 1);
  std::ofstream(junk) << "not a PDF file";
  std::vector<int32_t> progress;
  // The callback records every progress value reported during the merge. They must never decrease
  // and must end at 100.
  lib.SetProgressCallback([&](int32_t p) { progress.push_back(p); });
  ASSERT_EQ(lib.MergeFiles(a.string(), b.string(), out.string()), 1) << lib.FailureText();
  EXPECT_EQ(lib.LastErrorCode(), 0);
  ASSERT_FALSE(progress.empty());
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(progress.back(), 100);
  ASSERT_EQ(lib.LoadFromFile(out.string()), 1);
  // The merge gives 2 + 3 = 5 pages, with b's first page at page 3. b's field, also titled "a", is
  // renamed a_2.
  EXPECT_EQ(lib.PageCount(), 5);
  EXPECT_EQ(PageText(lib, 3), "page 1");
  EXPECT_EQ(lib.FormFieldCount(), 2);
  EXPECT_EQ(lib.GetFormFieldTitle(2), "a_2");

  struct TCase {
    std::string First, Output;
    int32_t Code;
  };
  // Each failure maps to its own code: a missing input, an input that is not PDF, an output in a
  // folder that does not exist, and an output path that is an existing directory.
  const TCase cases[] = {{Scratch("missing.pdf").string(), out.string(), TTessoran::kErrorInputOpen},
                         {junk.string(), out.string(), TTessoran::kErrorInputNotPDF},
                         {a.string(), (Scratch("no-folder") / "x" / "out.pdf").string(), TTessoran::kErrorOutputWrite},
                         {a.string(), Scratch("").string(), TTessoran::kErrorOutputDelete}};
  for (const TCase& c : cases) {
    EXPECT_EQ(lib.MergeFiles(c.First, b.string(), c.Output), 0) << c.First;
    EXPECT_EQ(lib.LastErrorCode(), c.Code) << c.First;
  }

  // AddToFileList returns the list's new length and accepts the same file twice. FileListItem
  // counts from 1 and gives an empty string past the end.
  EXPECT_EQ(lib.AddToFileList("l", a.string()), 1);
  EXPECT_EQ(lib.AddToFileList("l", b.string()), 2);
  EXPECT_EQ(lib.AddToFileList("l", a.string()), 3);
  EXPECT_EQ(lib.FileListCount("l"), 3);
  EXPECT_EQ(lib.FileListItem("l", 2), b.string());
  EXPECT_EQ(lib.FileListItem("l", 4), "");
  // Merging a, b and a again gives 2 + 3 + 2 = 7 pages.
  ASSERT_EQ(lib.MergeFileListFast("l", out.string()), 1);
  ASSERT_EQ(lib.LoadFromFile(out.string()), 1);
  EXPECT_EQ(lib.PageCount(), 7);
  EXPECT_EQ(lib.ClearFileList("l"), 1);
  EXPECT_EQ(lib.FileListCount("l"), 0);
  // Once cleared, the list is empty, and merging it fails.
  EXPECT_EQ(lib.MergeFileList("l", out.string()), 0);

  // The page list "3,1" taken from the 3-page file b gives 2 pages, in list order.
  ASSERT_EQ(lib.ExtractFilePages(b.string(), "", out.string(), "3,1"), 1);
  ASSERT_EQ(lib.LoadFromFile(out.string()), 1);
  EXPECT_EQ(lib.PageCount(), 2);
  EXPECT_EQ(PageText(lib, 1), "page 3");
  EXPECT_EQ(lib.ExtractFilePages(junk.string(), "", out.string(), "1"), 0);
  EXPECT_EQ(lib.LastErrorCode(), TTessoran::kErrorInputNotPDF);

  std::ifstream inA(a, std::ios::binary), inB(b, std::ios::binary);
  std::ostringstream merged;
  // Streams merge like files, giving 2 + 3 = 5 pages. The file streams are opened in binary mode
  // so that no bytes are translated.
  ASSERT_EQ(lib.MergeStreams(inA, inB, merged), 1) << lib.FailureText();
  ASSERT_EQ(lib.LoadFromString(merged.str()), 1);
  EXPECT_EQ(lib.PageCount(), 5);
  std::istringstream bad("%PDF-1.4 nothing"), good(merged.str());
  // bad holds a PDF header and nothing else, so the merge fails and reports the input as not PDF.
  EXPECT_EQ(lib.MergeStreams(good, bad, merged), 0);
  EXPECT_EQ(lib.LastErrorCode(), TTessoran::kErrorInputNotPDF);
  fs::remove_all(a.parent_path());
}
