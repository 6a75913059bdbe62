// Pages of the selected document: counting, selecting, adding, deleting, moving, hiding,
// cloning, and page size.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "TTessoran.h"
#include "uPDFDocument.h"
#include "uPDFNames.h"

namespace {

// This limit caps both NewPages and the total number of pages ClonePages would add.
constexpr int32_t kMaxNewPages = 99999;     // NewPages, ClonePages
constexpr int32_t kMaxInsertedPages = 9999; // InsertPages
// There are 72 points per inch and 25.4 mm per inch, so A4's 210 mm becomes about 595.28 points.
constexpr double kPointsPerMillimetre = 72.0 / 25.4;

// This is one named paper size; InPoints tells SetPageSize whether to scale by
// kPointsPerMillimetre.
struct TPaperSize {
  const char* Name;
  double Width;   // millimetres, or points when InPoints
  double Height;
  bool InPoints;
};

// ISO 216 A and B series, ISO 269 C series, and the North American sizes.
constexpr TPaperSize kPaperSizes[] = {
    {"A0", 841, 1189, false},  {"A1", 594, 841, false},   {"A2", 420, 594, false},   {"A3", 297, 420, false},
    {"A4", 210, 297, false},   {"A5", 148, 210, false},   {"A6", 105, 148, false},   {"A7", 74, 105, false},
    {"A8", 52, 74, false},     {"A9", 37, 52, false},     {"A10", 26, 37, false},    {"B0", 1000, 1414, false},
    {"B1", 707, 1000, false},  {"B2", 500, 707, false},   {"B3", 353, 500, false},   {"B4", 250, 353, false},
    {"B5", 176, 250, false},   {"B6", 125, 176, false},   {"B7", 88, 125, false},    {"B8", 62, 88, false},
    {"B9", 44, 62, false},     {"B10", 31, 44, false},    {"C0", 917, 1297, false},  {"C1", 648, 917, false},
    {"C2", 458, 648, false},   {"C3", 324, 458, false},   {"C4", 229, 324, false},   {"C5", 162, 229, false},
    {"C6", 114, 162, false},   {"C7", 81, 114, false},    {"C8", 57, 81, false},     {"C9", 40, 57, false},
    {"C10", 28, 40, false},    {"Letter", 612, 792, true}, {"Legal", 612, 1008, true}, {"Tabloid", 792, 1224, true},
    {"Ledger", 1224, 792, true}, {"Executive", 522, 756, true}, {"Statement", 396, 612, true},
    {"Folio", 612, 936, true},
};

// The match is ASCII case-insensitive with equal lengths, so "a4" matches "A4" but "A4 " does not.
// Bytes go through unsigned char because std::tolower needs non-negative values.
bool SameName(const std::string& a, const char* b) {
  std::string_view v(b);
  if (a.size() != v.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(v[i]))) return false;
  return true;
}

}  // namespace

int32_t TTessoran::PageCount() {
  return Guarded(0, [&] { return Doc().PageTree().Count(); });
}

// Unlike PageCount, this reads the tree without Guarded.
int32_t TTessoran::SelectedPage() { return Doc().PageTree().CurrentPage(); }

// The selected font goes on the page now current (SelectFont sets the size to 12); a size
// above 0 in keepSize is set again afterwards.
void TTessoran::SelectFontOnPage(double keepSize) {
  // Without a current font nothing happens, so the new page gets no font resource.
  if (!CurrentFont()) return;
  TPDFPageTree& tree = Doc().PageTree();
  tree.AddFontResource(*SelectedFont_);
  // The font is set at 12 and then at keepSize when that is positive. Callers that pass 0, such as
  // NewPage, leave it at 12.
  tree.Painter().SetFont(SelectedFont_, 12);
  if (keepSize > 0) tree.Painter().SetFont(SelectedFont_, keepSize);
}

int32_t TTessoran::SelectPage(int32_t n) {
  return Guarded(0, [&] {
    TPDFDocument& doc = Doc();
    TPDFPageTree& tree = doc.PageTree();
    // The current page is reported before the selection moves away, but only when the security is
    // handled and a password was accepted.
    if (doc.SecurityState() == TPDFSecurityState::Handled && doc.Security().PasswordAccepted())
      tree.ReportCurrentPage();
    // The font size is read before switching pages, so SelectFontOnPage can restore it on the new
    // page.
    const double size = tree.Painter().FontSize();
    tree.SelectPage(n);
    SelectFontOnPage(size);
    // It succeeds only when the tree really lands on n and that page has a dictionary.
    return n >= 1 && tree.CurrentPage() == n && tree.CurrentPageDictionary() ? 1 : 0;
  });
}

double TTessoran::NewPageWidth() {
  const double w = Doc().PageTree().PageWidth();
  // When the current page has no positive width, the tree's default is used.
  return w > 0 ? w : TPDFPageTree::kDefaultWidth;
}

double TTessoran::NewPageHeight() {
  const double h = Doc().PageTree().PageHeight();
  return h > 0 ? h : TPDFPageTree::kDefaultHeight;
}

int32_t TTessoran::NewPage() {
  return Changing(0, [&] {
    TPDFPageTree& tree = Doc().PageTree();
    const int32_t count = tree.Count();
    // The page is appended at count + 1; on success the new count, which is the new page's number,
    // is returned.
    tree.InsertPages(count + 1, 1, NewPageWidth(), NewPageHeight());
    SelectFontOnPage(0);
    return tree.Count() == count + 1 ? count + 1 : 0;
  });
}

int32_t TTessoran::NewPages(int32_t pages) {
  // The requested count is checked before any change is made.
  if (pages < 1 || pages > kMaxNewPages) return 0;
  return Changing(0, [&] {
    TPDFPageTree& tree = Doc().PageTree();
    const int32_t count = tree.Count();
    tree.InsertPages(count + 1, pages, NewPageWidth(), NewPageHeight());
    SelectFontOnPage(0);
    return tree.Count() == count + pages ? count + pages : 0;
  });
}

int32_t TTessoran::InsertPages(int32_t start, int32_t pages) {
  if (pages < 1 || pages > kMaxInsertedPages) return 0;
  return Changing(0, [&] {
    TPDFPageTree& tree = Doc().PageTree();
    const int32_t count = tree.Count();
    // Start may be count + 1, which appends at the end.
    if (start < 1 || start > count + 1) return 0;
    tree.InsertPages(start, pages, NewPageWidth(), NewPageHeight());
    SelectFontOnPage(0);
    // It returns the new total page count, not the position of the inserted pages.
    return tree.Count() == count + pages ? count + pages : 0;
  });
}

int32_t TTessoran::DeletePages(int32_t start, int32_t pages) {
  return Changing(0, [&] {
    TPDFPageTree& tree = Doc().PageTree();
    const int32_t count = tree.Count();
    if (start < 1 || start > count || pages < 1) return 0;
    // Only pages that exist, and never the last one left.
    pages = std::min(pages, count - start + 1);
    if (pages >= count) pages = count - 1;
    if (pages < 1) return 0;
    tree.DeletePages(start, pages);
    tree.ClearCache();
    // After deletion the cache is cleared and page 1 is selected.
    SelectPage(1);
    const int32_t left = tree.Count();
    // It returns the number of pages left.
    return left < count ? left : 0;
  });
}

int32_t TTessoran::MovePage(int32_t newPosition) {
  return Changing(0, [&] {
    TPDFPageTree& tree = Doc().PageTree();
    const int32_t current = tree.CurrentPage();
    // Moving a page onto its own position, or out of range, returns 0.
    if (newPosition == current || newPosition < 1 || newPosition > tree.Count()) return 0;
    TPDFDictionary* page = tree.CurrentPageDictionary();
    if (!page) return 0;
    tree.MovePage(current, newPosition);
    tree.ClearCache();
    SelectPage(newPosition);
    // Success means the same dictionary is now current at newPosition.
    return tree.CurrentPageDictionary() == page ? 1 : 0;
  });
}

int32_t TTessoran::HidePage() {
  return Changing(0, [&] {
    TPDFPageTree& tree = Doc().PageTree();
    const int32_t count = tree.Count();
    const int32_t current = tree.CurrentPage();
    // The last remaining page is never hidden.
    if (count < 2 || !tree.CurrentPageDictionary()) return 0;
    tree.RemoveCurrentPage();
    tree.ClearCache();
    // Selection stays at the same position, or at the new last page if the hidden page was last.
    SelectPage(std::min(current, tree.Count()));
    return tree.Count() == count - 1 ? 1 : 0;
  });
}

int32_t TTessoran::ClonePages(int32_t start, int32_t end, int32_t copies) {
  return Changing(0, [&] {
    TPDFPageTree& tree = Doc().PageTree();
    const int32_t count = tree.Count();
    if (start < 1 || end > count || start > end || copies < 1) return 0;
    // The product is computed in int64. For example, 1000 pages times 100 copies is 100000, which
    // exceeds 99999 and returns 0.
    if (static_cast<int64_t>(end - start + 1) * copies > kMaxNewPages) return 0;
    tree.ClonePages(start, end, copies);
    SelectFontOnPage(0);
    const int32_t now = tree.Count();
    // It returns the new page count when pages were added, else 0.
    return now > count ? now : 0;
  });
}

double TTessoran::PageWidth() {
  // The tree's width is in points; UnitFactor turns it into user units.
  return Guarded(0.0, [&] { return Doc().PageTree().PageWidth() * UnitFactor(); });
}

double TTessoran::PageHeight() {
  return Guarded(0.0, [&] { return Doc().PageTree().PageHeight() * UnitFactor(); });
}

int32_t TTessoran::SetPageDimensions(double width, double height) {
  return Changing(0, [&] {
    TPDFPageTree& tree = Doc().PageTree();
    const double w = FromUnits(width), h = FromUnits(height);
    // The !(w > 0) form also rejects NaN, which a plain w <= 0 would let through.
    if (!tree.CurrentPageDictionary() || !(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) return 0;
    const double oldW = tree.PageWidth(), oldH = tree.PageHeight();
    tree.SetPageWidth(w);
    tree.SetPageHeight(h);
    // Unless both values read back exactly, the old width and height are restored and 0 is
    // returned.
    if (tree.PageWidth() == w && tree.PageHeight() == h) return 1;
    tree.SetPageWidth(oldW);
    tree.SetPageHeight(oldH);
    return 0;
  });
}

int32_t TTessoran::SetPageSize(const std::string& name) {
  for (const TPaperSize& paper : kPaperSizes) {
    if (!SameName(name, paper.Name)) continue;
    const double scale = paper.InPoints ? 1 : kPointsPerMillimetre;
    // The size is converted with ToUnits because SetPageDimensions converts back with FromUnits.
    // Ledger is the one landscape entry, at 1224 x 792.
    return SetPageDimensions(ToUnits(paper.Width * scale), ToUnits(paper.Height * scale));
  }
  return 0;
}

// ---- page boxes, rotation, transparency group, compression ----

namespace {

// Box numbers are 0 media, 1 crop, 2 bleed, 3 trim and 4 art; only 0 and 1 are looked up in
// ancestors.
constexpr std::string_view kBoxKeys[] = {pdfkey::kMediaBox, pdfkey::kCropBox, pdfkey::kBleedBox, pdfkey::kTrimBox,
                                         pdfkey::kArtBox};
constexpr int32_t kMediaBoxIndex = 0;
constexpr int32_t kCropBoxIndex = 1;
// These are the `dimension` values of GetPageBox, 0 to 5.
enum TBoxDimension : int32_t { kBoxLeft, kBoxTop, kBoxWidth, kBoxHeight, kBoxRight, kBoxBottom };
// These are the `colorSpace` values of SetPageTransparencyGroup, 0 to 2.
constexpr std::string_view kGroupSpaces[] = {pdfkey::kDeviceRGB, pdfkey::kDeviceCMYK, pdfkey::kDeviceGray};

// The box array of page: its own, or for the inheritable media and crop boxes an ancestor's.
TPDFArray* BoxArray(TPDFDictionary* page, int32_t box) {
  if (!page) return nullptr;
  if (TPDFArray* own = page->GetArray(kBoxKeys[box])) return own;
  // Bleed, trim and art boxes are not inherited.
  if (box > kCropBoxIndex) return nullptr;
  TPDFDictionary* node = page->GetDictionary(pdfkey::kParent);
  // The depth limit and the node != page check stop the walk on cyclic /Parent chains.
  for (int32_t depth = 0; node && node != page && depth < TPDFPageTree::kMaxTreeDepth; ++depth) {
    if (TPDFArray* a = node->GetArray(kBoxKeys[box])) return a;
    node = node->GetDictionary(pdfkey::kParent);
  }
  return nullptr;
}

// The box as it applies, normalised (x1 <= x2, y1 <= y2); false without any.
bool EffectiveBox(TPDFDictionary* page, int32_t box, double (&r)[4]) {
  // It falls back from a later box to crop, then media. For example, box 3 tries 3, 1, 0; box 1
  // tries 1, 0; box 0 tries only 0.
  for (int32_t b = box; b >= 0; b = b > kCropBoxIndex ? kCropBoxIndex : b - 1) {
    TPDFArray* a = BoxArray(page, b);
    // Box arrays that do not have exactly four entries are skipped, and the next fallback is
    // tried.
    if (!a || a->Count() != 4) continue;
    for (int i = 0; i < 4; ++i) r[i] = a->NumberAt(i);
    if (r[0] > r[2]) std::swap(r[0], r[2]);
    if (r[1] > r[3]) std::swap(r[1], r[3]);
    return true;
  }
  return false;
}

// Flate-compresses the page's content streams that have no filter.
void CompressContents(TPDFDictionary* page) {
  TPDFObject* contents = page ? page->GetValue(pdfkey::kContents, true) : nullptr;
  auto compress = [](TPDFObject* item) {
    TPDFStream* s = item ? item->AsStream() : nullptr;
    // Streams that already have a filter, or that hold no data, are left alone.
    if (!s || s->Dict->Contains(pdfkey::kFilter) || s->Data.empty()) return;
    const TBytes plain = s->Data;
    s->SetData(plain, true);
  };
  // /Contents is either an array of streams or a single stream.
  if (TPDFArray* a = contents ? contents->AsArray() : nullptr) {
    for (int i = 0; i < a->Count(); ++i) compress(a->ItemResolved(i));
  } else {
    compress(contents);
  }
}

}  // namespace

int32_t TTessoran::SetCropBox(double left, double top, double width, double height) {
  return Changing(0, [&] {
    TPDFPageTree& tree = Doc().PageTree();
    TPDFDictionary* page = tree.CurrentPageDictionary();
    const double x = FromUnitsX(left), y = FromUnitsY(top), w = FromUnits(width), h = FromUnits(height);
    if (!page || !(w > 0) || !(h > 0) || !std::isfinite(x + y + w + h)) return 0;
    // A top-left and size becomes a PDF rectangle [x, y-h, x+w, y]. For example, x 10, y 800, w
    // 100 and h 50 give [10 750 110 800].
    page->SetValue(pdfkey::kCropBox, Doc().Parser().NewRealArray({x, y - h, x + w, y}));
    return 1;
  });
}

double TTessoran::GetPageBox(int32_t box, int32_t dimension) {
  return Guarded(0.0, [&] {
    if (box < 0 || box >= static_cast<int32_t>(std::size(kBoxKeys))) return 0.0;
    double r[4];
    if (!EffectiveBox(Doc().PageTree().CurrentPageDictionary(), box, r)) return 0.0;
    switch (dimension) {
      case kBoxLeft: return ToUnitsX(r[0]);
      // Because the box is normalised, top is always r[3] and bottom r[1].
      case kBoxTop: return ToUnitsY(r[3]);
      case kBoxWidth: return ToUnits(r[2] - r[0]);
      case kBoxHeight: return ToUnits(r[3] - r[1]);
      case kBoxRight: return ToUnitsX(r[2]);
      case kBoxBottom: return ToUnitsY(r[1]);
      default: return 0.0;
    }
  });
}

int32_t TTessoran::HasPageBox(int32_t box) {
  return Guarded(0, [&] {
    if (box < 0 || box >= static_cast<int32_t>(std::size(kBoxKeys))) return 0;
    // Unlike GetPageBox, there is no fallback to the crop or media box; only an own or inherited
    // array counts.
    return BoxArray(Doc().PageTree().CurrentPageDictionary(), box) ? 1 : 0;
  });
}

int32_t TTessoran::SetPageTransparencyGroup(int32_t colorSpace, int32_t isolated, int32_t knockout) {
  if (colorSpace < 0 || colorSpace >= static_cast<int32_t>(std::size(kGroupSpaces))) return 0;
  return Changing(0, [&] {
    TPDFDictionary* page = Doc().PageTree().CurrentPageDictionary();
    if (!page) return 0;
    TPDFStructure& pool = Doc().Parser();
    TPDFDictionary* group = pool.NewDictionary();
    group->SetValue(pdfkey::kType, pool.NewName(pdfkey::kGroup));
    group->SetValue(pdfkey::kGroupType, pool.NewName(pdfkey::kGroupTransparency));
    group->SetValue(pdfkey::kGroupColorSpace, pool.NewName(kGroupSpaces[colorSpace]));
    group->SetValue(pdfkey::kGroupIsolated, pool.NewBoolean(isolated != 0));
    group->SetValue(pdfkey::kGroupKnockout, pool.NewBoolean(knockout != 0));
    // Any existing /Group on the page is replaced.
    page->SetValue(pdfkey::kGroup, group);
    return 1;
  });
}

int32_t TTessoran::CompressPage() {
  return Changing(0, [&] {
    TPDFPageTree& tree = Doc().PageTree();
    // Drawing is flushed first, so pending operators are in the streams before they are
    // compressed.
    tree.FlushDrawing();
    CompressContents(tree.CurrentPageDictionary());
    return 1;
  });
}

int32_t TTessoran::CompressContent() {
  return Changing(0, [&] {
    TPDFPageTree& tree = Doc().PageTree();
    tree.FlushDrawing();
    const int32_t current = tree.CurrentPage();
    // Each page is found by number; afterwards the page that was current is selected again.
    for (int32_t i = 1; i <= tree.Count(); ++i) CompressContents(tree.FindPage(i));
    tree.SelectPage(current);
    return 1;
  });
}
