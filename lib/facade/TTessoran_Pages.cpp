// Pages of the selected document: counting, selecting, adding, deleting, moving, hiding,
// cloning, and page size.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "TTessoran.h"
#include "uPDFDocument.h"

namespace {

constexpr int32_t kMaxNewPages = 99999;     // NewPages, ClonePages
constexpr int32_t kMaxInsertedPages = 9999; // InsertPages
constexpr double kPointsPerMillimetre = 72.0 / 25.4;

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

int32_t TTessoran::SelectedPage() { return Doc().PageTree().CurrentPage(); }

// The selected font goes on the page now current (SelectFont sets the size to 12); a size
// above 0 in keepSize is set again afterwards.
void TTessoran::SelectFontOnPage(double keepSize) {
  if (!CurrentFont()) return;
  TPDFPageTree& tree = Doc().PageTree();
  tree.AddFontResource(*SelectedFont_);
  tree.Painter().SetFont(SelectedFont_, 12);
  if (keepSize > 0) tree.Painter().SetFont(SelectedFont_, keepSize);
}

int32_t TTessoran::SelectPage(int32_t n) {
  return Guarded(0, [&] {
    TPDFDocument& doc = Doc();
    TPDFPageTree& tree = doc.PageTree();
    if (doc.SecurityState() == TPDFSecurityState::Handled && doc.Security().PasswordAccepted())
      tree.ReportCurrentPage();
    const double size = tree.Painter().FontSize();
    tree.SelectPage(n);
    SelectFontOnPage(size);
    return n >= 1 && tree.CurrentPage() == n && tree.CurrentPageDictionary() ? 1 : 0;
  });
}

double TTessoran::NewPageWidth() {
  const double w = Doc().PageTree().PageWidth();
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
    tree.InsertPages(count + 1, 1, NewPageWidth(), NewPageHeight());
    SelectFontOnPage(0);
    return tree.Count() == count + 1 ? count + 1 : 0;
  });
}

int32_t TTessoran::NewPages(int32_t pages) {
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
    if (start < 1 || start > count + 1) return 0;
    tree.InsertPages(start, pages, NewPageWidth(), NewPageHeight());
    SelectFontOnPage(0);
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
    SelectPage(1);
    const int32_t left = tree.Count();
    return left < count ? left : 0;
  });
}

int32_t TTessoran::MovePage(int32_t newPosition) {
  return Changing(0, [&] {
    TPDFPageTree& tree = Doc().PageTree();
    const int32_t current = tree.CurrentPage();
    if (newPosition == current || newPosition < 1 || newPosition > tree.Count()) return 0;
    TPDFDictionary* page = tree.CurrentPageDictionary();
    if (!page) return 0;
    tree.MovePage(current, newPosition);
    tree.ClearCache();
    SelectPage(newPosition);
    return tree.CurrentPageDictionary() == page ? 1 : 0;
  });
}

int32_t TTessoran::HidePage() {
  return Changing(0, [&] {
    TPDFPageTree& tree = Doc().PageTree();
    const int32_t count = tree.Count();
    const int32_t current = tree.CurrentPage();
    if (count < 2 || !tree.CurrentPageDictionary()) return 0;
    tree.RemoveCurrentPage();
    tree.ClearCache();
    SelectPage(std::min(current, tree.Count()));
    return tree.Count() == count - 1 ? 1 : 0;
  });
}

int32_t TTessoran::ClonePages(int32_t start, int32_t end, int32_t copies) {
  return Changing(0, [&] {
    TPDFPageTree& tree = Doc().PageTree();
    const int32_t count = tree.Count();
    if (start < 1 || end > count || start > end || copies < 1) return 0;
    if (static_cast<int64_t>(end - start + 1) * copies > kMaxNewPages) return 0;
    tree.ClonePages(start, end, copies);
    SelectFontOnPage(0);
    const int32_t now = tree.Count();
    return now > count ? now : 0;
  });
}

double TTessoran::PageWidth() {
  return Guarded(0.0, [&] { return Doc().PageTree().PageWidth() * UnitFactor(); });
}

double TTessoran::PageHeight() {
  return Guarded(0.0, [&] { return Doc().PageTree().PageHeight() * UnitFactor(); });
}

int32_t TTessoran::SetPageDimensions(double width, double height) {
  return Changing(0, [&] {
    TPDFPageTree& tree = Doc().PageTree();
    const double w = FromUnits(width), h = FromUnits(height);
    if (!tree.CurrentPageDictionary() || !(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) return 0;
    const double oldW = tree.PageWidth(), oldH = tree.PageHeight();
    tree.SetPageWidth(w);
    tree.SetPageHeight(h);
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
    return SetPageDimensions(ToUnits(paper.Width * scale), ToUnits(paper.Height * scale));
  }
  return 0;
}
