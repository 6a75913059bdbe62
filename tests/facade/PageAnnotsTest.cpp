// Links and notes added to the selected page through the library object: what each writes,
// shared /Annots arrays, the refusals, and how peers read the result.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../document/PdfFixture.h"
#include "CorpusTruth.h"
#include "TTessoran.h"
#include "TestSupport.h"
#include "uPDFAnnots.h"
#include "uPDFDocument.h"
#include "uPDFNames.h"

namespace fs = std::filesystem;

namespace {

// Both lambdas return constants, so anything the library stamps from this clock is the same on
// every run. The text one is what the note's last-modified entry is compared against verbatim
// below.
TTessoran::TClock FixedClock() {
  return {[] { return std::string("D:20240102030405+01'00'"); }, [] { return 45000.5; }};
}

// Selects page and returns its index-th annotation, counting from 1, resolved from a reference if
// need be. It gives nullptr when the page has no /Annots array, the position is past the end or
// the item is not a dictionary. Several callers below dereference the result without checking.
TPDFDictionary* Annot(TPDFDocument& doc, int page, int index) {
  doc.PageTree().SelectPage(page);
  TPDFArray* annots = doc.PageTree().Annots().Array();
  TPDFObject* item = annots ? annots->ItemResolved(index - 1) : nullptr;
  return item ? item->AsDictionary() : nullptr;
}

TEST(PageAnnotsTest, LinksAndNotesWriteWhatViewersFollow) {
  TTessoran lib(FixedClock());
  // The new library object starts with one page, and NewPages returns the total afterwards: 1 + 2
  // = 3.
  ASSERT_EQ(lib.NewPages(2), 3);
  ASSERT_EQ(lib.SelectPage(1), 1);
  // Each adder returns the 1-based position the annotation takes on the selected page, so these
  // five return 1 to 5 in call order. The trailing 1 here yields the border [ 0 0 1 ] checked
  // below, while the web link's trailing 0 yields [ 0 0 0 ].
  EXPECT_EQ(lib.AddLinkToPage(10, 10, 100, 20, 3, 50, 1), 1);
  EXPECT_EQ(lib.AddLinkToWeb(10, 40, 100, 20, "https://example.org/a?b=c", 0), 2);
  // Remote page 2 and top 30 become [ 1 /XYZ null 30 null ], and the 1 after them gives /NewWindow
  // true; both are checked below.
  EXPECT_EQ(lib.AddLinkToFile(10, 70, 100, 20, "C:\\docs\\other.pdf", 2, 30, 1, 0), 3);
  EXPECT_EQ(lib.AddLinkToJavaScript(10, 100, 100, 20, "app.alert('hi');", 0), 4);
  // Icon 2 is written as /Help and the colour components 1, 0.5 and 0 as [ 1 0.5 0 ]. The note
  // also gets a pop-up annotation, which takes position 6.
  EXPECT_EQ(lib.AddNoteAnnotation(200, 200, 2, 150, 80, "Ann", "A note", 1, 0.5, 0, 1), 5);
  EXPECT_EQ(lib.AnnotationCount(), 6);  // the note's pop-up too
  // Properties are read by the same 1-based position: 5 is the note, and 1 is the page link, whose
  // left and width come back exactly as passed.
  EXPECT_EQ(lib.GetAnnotStrProperty(5, kAnnotContents), "A note");
  EXPECT_EQ(lib.GetAnnotStrProperty(5, kAnnotAuthor), "Ann");
  EXPECT_DOUBLE_EQ(lib.GetAnnotDblProperty(1, kAnnotLeft), 10);
  EXPECT_DOUBLE_EQ(lib.GetAnnotDblProperty(1, kAnnotWidth), 100);

  TPDFDocument doc;
  // Reading the saved bytes with the lower-level document class checks what was actually written,
  // not the library object's own view of it.
  ASSERT_TRUE(doc.LoadFromString(lib.SaveToString()));
  TPDFDictionary* toPage = Annot(doc, 1, 1);
  ASSERT_TRUE(toPage);
  TPDFDictionary* page3 = doc.PageTree().FindPage(3);
  TPDFArray* dest = toPage->GetArray(pdfkey::kDest);
  ASSERT_TRUE(dest && page3);
  // Pointer equality shows that the first destination item refers to the page-3 dictionary itself,
  // not to a page number.
  EXPECT_EQ(dest->ItemResolved(0), page3);
  // The expected text reuses that item's own text, so the check does not depend on which object
  // number page 3 received.
  EXPECT_EQ(dest->ToText(), "[ " + dest->ItemAt(0)->ToText() + " /XYZ null 50 null ]");
  EXPECT_EQ(toPage->GetValue(pdfkey::kBorder)->ToText(), "[ 0 0 1 ]");
  TPDFDictionary* page1 = doc.PageTree().FindPage(1);
  // /P must point back to the page that holds the link.
  EXPECT_EQ(toPage->GetDictionary(pdfkey::kP), page1);

  EXPECT_EQ(Annot(doc, 1, 2)->GetDictionary(pdfkey::kA)->GetValue(pdfkey::kURI)->ToText(),
            "(https://example.org/a?b=c)");
  EXPECT_EQ(Annot(doc, 1, 2)->GetValue(pdfkey::kBorder)->ToText(), "[ 0 0 0 ]");
  TPDFDictionary* remote = Annot(doc, 1, 3)->GetDictionary(pdfkey::kA);
  // The Windows path is rewritten in PDF file-specification form: backslashes become slashes, and
  // the drive letter becomes a leading path component.
  EXPECT_EQ(remote->GetValue(pdfkey::kLaunchFile)->ToText(), "(/C/docs/other.pdf)");
  // The remote page is written zero-based, so page 2 from the call appears as 1.
  EXPECT_EQ(remote->GetValue(pdfkey::kGoToDest)->ToText(), "[ 1 /XYZ null 30 null ]");
  EXPECT_EQ(remote->GetValue(pdfkey::kNewWindow)->ToText(), "true");
  TPDFDictionary* note = Annot(doc, 1, 5);
  EXPECT_EQ(note->GetValue(pdfkey::kTextIcon)->ToText(), "/Help");
  EXPECT_EQ(note->GetValue(pdfkey::kAnnotColor)->ToText(), "[ 1 0.5 0 ]");
  EXPECT_EQ(note->GetValue(pdfkey::kLastModified)->ToText(), "(D:20240102030405+01'00')");
  // The note's /Popup and the pop-up's /Parent must resolve to each other's very dictionaries, the
  // pair sitting at positions 5 and 6.
  EXPECT_EQ(note->GetDictionary(pdfkey::kPopup), Annot(doc, 1, 6));
  EXPECT_EQ(Annot(doc, 1, 6)->GetDictionary(pdfkey::kParent), note);

  // Peers see the links where they were drawn.
  const std::string path =
      (fs::temp_directory_path() / ("tessoran-links-" + std::to_string(getpid()) + ".pdf")).string();
  ASSERT_EQ(lib.SaveToFile(path), 1);
  // qpdf --check must exit 0 on the saved file. The timeout limits each peer run to 60 seconds.
  EXPECT_EQ(std::system(("timeout 60 qpdf --check '" + path + "' >/dev/null 2>&1").c_str()), 0);
  // pdfinfo -url lists the URI links it finds. The web address must be among them, and the full
  // listing is printed if it is not.
  const std::string links = testsupport::CommandOutput("timeout 60 pdfinfo -url '" + path + "' 2>/dev/null");
  EXPECT_NE(links.find("https://example.org/a?b=c"), std::string::npos) << links;
  fs::remove(path);
}

TEST(PageAnnotsTest, SharedAnnotsStayOnTheirPagesAndRefusalsAddNothing) {
  // Both pages name one indirect /Annots array holding a direct annotation.
  const std::string file =
      fixture::Classic({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                        {2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>"},
                        {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots 5 0 R >>"},
                        {4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots 5 0 R >>"},
                        {5, "[ << /Type /Annot /Subtype /Square /Rect [0 0 10 10] >> ]"}})
          .Bytes;
  TTessoran lib;
  ASSERT_EQ(lib.LoadFromString(file), 1);
  ASSERT_EQ(lib.SelectPage(1), 1);
  // CheckPageAnnots returns 1 on page 1, whose /Annots array is shared with page 2. The link then
  // lands at position 2, after the existing square.
  EXPECT_EQ(lib.CheckPageAnnots(), 1);
  EXPECT_EQ(lib.AddLinkToWeb(0, 0, 10, 10, "https://example.org", 0), 2);
  ASSERT_EQ(lib.SelectPage(2), 1);
  // Page 2 still counts one annotation, so the link went into an array that belongs to page 1
  // alone rather than into the shared one.
  EXPECT_EQ(lib.AnnotationCount(), 1);

  // Each call runs, in order, while the braced list is built, and all of them run on page 2 of two
  // pages. Every one must return 0 and the count must stay 1. The cases cover pages outside 1..2,
  // options 2, a zero or NaN size, empty text, remote page 0, icon 7 and a colour component above
  // 1.
  struct {
    const char* label;
    int32_t result;
  } refusals[] = {
      {"page 0", lib.AddLinkToPage(0, 0, 10, 10, 0, 0, 0)},
      {"page past the last", lib.AddLinkToPage(0, 0, 10, 10, 3, 0, 0)},
      {"options 2", lib.AddLinkToWeb(0, 0, 10, 10, "x", 2)},
      {"zero width", lib.AddLinkToWeb(0, 0, 0, 10, "x", 0)},
      {"NaN height", lib.AddLinkToWeb(0, 0, 10, std::nan(""), "x", 0)},
      {"empty address", lib.AddLinkToWeb(0, 0, 10, 10, "", 0)},
      {"remote page 0", lib.AddLinkToFile(0, 0, 10, 10, "a.pdf", 0, 0, 0, 0)},
      {"empty script", lib.AddLinkToJavaScript(0, 0, 10, 10, "", 0)},
      {"icon 7", lib.AddNoteAnnotation(0, 0, 7, 10, 10, "", "", 0, 0, 0, 0)},
      {"colour above 1", lib.AddNoteAnnotation(0, 0, 0, 10, 10, "", "", 2, 0, 0, 0)},
  };
  for (const auto& r : refusals) EXPECT_EQ(r.result, 0) << r.label;
  EXPECT_EQ(lib.AnnotationCount(), 1);

  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromString(lib.SaveToString()));
  doc.PageTree().SelectPage(2);
  // The shared array, still reached through page 2, holds only the square.
  EXPECT_EQ(doc.PageTree().Annots().Count(), 1);
  doc.PageTree().SelectPage(1);
  // Page 1 now has a two-item array of its own, holding the square and the new link.
  TPDFArray* own = doc.PageTree().CurrentPageDictionary()->GetArray(pdfkey::kAnnots);
  ASSERT_TRUE(own && own->Count() == 2);
  EXPECT_EQ(own->ItemAt(0)->Kind(), TPDFKind::IndRef);  // the direct annotation became an object

  // A document that cannot take changes gets nothing.
  TTessoran locked;
  // The trailer's /Encrypt entry makes this a document that refuses changes, even though loading
  // it still returns 1.
  ASSERT_EQ(locked.LoadFromString(fixture::Classic({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                                                    {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                                                    {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>"}},
                                                   "/Root 1 0 R /Encrypt << /Filter /FooSecurity /V 2 /R 3 >> "
                                                   "/ID [<00112233445566778899aabbccddeeff> "
                                                   "<00112233445566778899aabbccddeeff>]")
                                      .Bytes),
            1);
  EXPECT_EQ(locked.CheckPageAnnots(), 0);
  EXPECT_EQ(locked.AddLinkToWeb(0, 0, 10, 10, "https://example.org", 0), 0);
  EXPECT_EQ(locked.AddNoteAnnotation(0, 0, 0, 10, 10, "", "", 0, 0, 0, 0), 0);
  const fs::path svg = fs::temp_directory_path() / ("tessoran-locked-" + std::to_string(::getpid()) + ".svg");
  // The SVG is a valid minimal file, so the stamp's refusal below comes from the document, not the
  // file.
  testsupport::WriteFileBytes(svg, "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 1 1'/>");
  EXPECT_EQ(locked.AddSVGAnnotationFromFile(0, 100, 10, 10, svg.string()), 0);
  fs::remove(svg);
  // The annots check, the link, the note and the stamp all returned 0, and nothing was added.
  EXPECT_EQ(locked.AnnotationCount(), 0);
}

// A stamp drawn from an SVG file shows its drawing where it was placed; files outside the
// supported subset add nothing.
TEST(PageAnnotsTest, SvgStampsShowTheirDrawing) {
  const fs::path dir = fs::temp_directory_path() / ("tessoran-svg-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // A black disc on the left half and a red square on the right.
  testsupport::WriteFileBytes(dir / "good.svg",
                              "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100'>"
                              "<circle cx='50' cy='50' r='40'/><rect x='120' y='10' width='80' height='80' fill='red'/>"
                              "</svg>");
  testsupport::WriteFileBytes(dir / "text.svg",
                              "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'><text>Hi</text></svg>");
  TTessoran lib;
  lib.SetOrigin(1);  // top-left, so the box's top is measured from the page top
  // Three refusals come before one success: a <text> element outside the supported subset, a file
  // that does not exist, and a zero width. None of them adds an annotation.
  EXPECT_EQ(lib.AddSVGAnnotationFromFile(100, 100, 200, 100, (dir / "text.svg").string()), 0);
  EXPECT_EQ(lib.AddSVGAnnotationFromFile(100, 100, 200, 100, (dir / "missing.svg").string()), 0);
  EXPECT_EQ(lib.AddSVGAnnotationFromFile(100, 100, 0, 100, (dir / "good.svg").string()), 0);
  EXPECT_EQ(lib.AnnotationCount(), 0);
  // A 200 x 100 box for a 200 x 100 viewBox places the drawing at scale 1, with its origin at page
  // point (100, 100) measured from the top.
  ASSERT_EQ(lib.AddSVGAnnotationFromFile(100, 100, 200, 100, (dir / "good.svg").string()), 1);
  EXPECT_EQ(lib.AnnotationCount(), 1);
  const fs::path pdf = dir / "stamp.pdf";
  ASSERT_EQ(lib.SaveToFile(pdf.string()), 1);
  // Empty output from pdftoppm -v is taken to mean it is not installed, and the pixel checks are
  // skipped.
  if (testsupport::CommandOutput("timeout 60 pdftoppm -v 2>&1").empty()) GTEST_SKIP() << "pdftoppm not installed";
  // 72 dpi: a pixel a point; the page is 612 x 792 with the box at x 100..300, y 100..200 from the top.
  ASSERT_EQ(
      std::system(
          ("timeout 60 pdftoppm -r 72 -singlefile '" + pdf.string() + "' '" + (dir / "page").string() + "'").c_str()),
      0);
  // At -r 72 with -singlefile, the page is written as page.ppm with one pixel per point: a header
  // followed by 612 * 792 * 3 RGB bytes. Taking the last that many bytes skips the header without
  // parsing it.
  const std::string ppm = testsupport::ReadFileBytes(dir / "page.ppm");
  ASSERT_GT(ppm.size(), 612u * 792 * 3);
  const std::string pixels = ppm.substr(ppm.size() - 612u * 792 * 3);
  // Gives the byte offset of pixel (x, y), counted row by row from the top-left. For (150, 150) it
  // is (150 * 612 + 150) * 3 = 275850.
  auto at = [&](int x, int y) {
    const size_t i = (static_cast<size_t>(y) * 612 + static_cast<size_t>(x)) * 3;
    return std::array<int, 3>{static_cast<unsigned char>(pixels[i]), static_cast<unsigned char>(pixels[i + 1]),
                              static_cast<unsigned char>(pixels[i + 2])};
  };
  // The circle centre (50, 50) in the viewBox maps to page point (150, 150). The square spans x
  // 120..200 and y 10..90, which is page x 220..300 and y 110..190, and that range contains (260,
  // 150).
  EXPECT_EQ(at(150, 150), (std::array<int, 3>{0, 0, 0}));        // the disc's centre
  EXPECT_EQ(at(260, 150), (std::array<int, 3>{255, 0, 0}));      // the square
  // (105, 105) maps to (5, 5), about 64 units from the centre, so it lies outside the radius of
  // 40. (50, 50) lies outside the box altogether.
  EXPECT_EQ(at(105, 105), (std::array<int, 3>{255, 255, 255}));  // outside the disc, inside the box
  EXPECT_EQ(at(50, 50), (std::array<int, 3>{255, 255, 255}));
  fs::remove_all(dir);
}

}  // namespace
