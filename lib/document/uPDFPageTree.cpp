// Page tree: counting, finding and selecting pages, the page cache, and page size.
#include "uPDFPageTree.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "uPDFAnnots.h"
#include "uPDFNames.h"
#include "uPDFPageTreeUtil.h"

using namespace pdfkey;

TPDFPageTree::TPDFPageTree() : Annots_(std::make_unique<TPDFAnnots>()) {
  Painter_.OnChange = [this](TPDFPainter&) { OnPainterChange(); };
}

TPDFPageTree::TPDFPageTree(TPDFDictionary* root) : TPDFPageTree() {
  Root_ = root;
  if (!root) return;
  Parser_ = root->Owner;
  if (Parser_) Painter_.SetPrecision(Parser_->Precision);
  SelectPage(1);
}

TPDFPageTree::~TPDFPageTree() = default;

int32_t TPDFPageTree::Count() {
  if (!Root_) return 0;
  const int64_t n = std::max<int64_t>(0, pagetree::NodeCount(Root_));
  const size_t cached = static_cast<size_t>(std::min<int64_t>(n, kMaxCachedPages));
  if (Cache_.size() != cached) Cache_.resize(cached);
  return static_cast<int32_t>(n);
}

// ---- finding pages ----

void TPDFPageTree::ForgetCursor() { Cursor_ = TCursor{}; }

bool TPDFPageTree::Locate(int32_t n, TPDFPageLocation& loc, TPath* path) {
  if (!Root_ || n < 1) return false;
  // The next page in order continues the last walk: every node on the way there covers it.
  if (!path && Cursor_.Valid && n > Cursor_.N && n <= Cursor_.Limit)
    return LocateFrom(Cursor_.Node, Cursor_.Index + 1, Cursor_.N, Cursor_.Limit, true, n, loc, nullptr);
  return LocateFrom(Root_, 0, 0, pagetree::NodeCount(Root_), true, n, loc, path);
}

// Walks from node's /Kids element start with c pages counted before it. A /Pages element is
// skipped by its /Count when page n lies behind it, else the walk continues inside it only;
// only indirect elements count. regular stays true while no node was passed over without
// counting, which is what makes the end of this walk a valid start for the next page.
bool TPDFPageTree::LocateFrom(TPDFDictionary* node, int32_t start, int64_t c, int64_t limit, bool regular,
                              int32_t n, TPDFPageLocation& loc, TPath* path) {
  ForgetCursor();
  for (int32_t depth = 0; depth < kMaxTreeDepth; ++depth) {
    TPDFArray* kids = node->GetArray(kKids);
    if (!kids) return false;
    if (path) path->push_back(node);
    TPDFDictionary* next = nullptr;
    for (int32_t i = std::max(start, 0); i < kids->Count(); ++i) {
      TPDFIndRef* ref = nullptr;
      TPDFDictionary* dict = pagetree::KidAt(kids, i, &ref);
      if (!dict) continue;
      if (pagetree::HasType(dict, kPages)) {
        const int64_t kc = pagetree::NodeCount(dict);
        if (c + kc < n) {
          c += kc;
          continue;
        }
        if (dict->GetArray(kKids)) {
          next = dict;
          limit = std::min(limit, c + kc);
          break;
        }
        regular = false;
      } else if (pagetree::HasType(dict, kPage)) {
        if (c + 1 == n) {
          loc = {dict, ref, kids, node, i};
          if (regular) Cursor_ = {true, node, i, n, limit};
          return true;
        }
        ++c;
      }
    }
    if (!next) return false;
    node = next;
    start = 0;
  }
  return false;
}

TPDFDictionary* TPDFPageTree::FindPage(int32_t n) {
  if (n < 1 || n > Count()) return nullptr;
  TPDFPageLocation loc;
  if (!Locate(n, loc, nullptr)) return nullptr;
  StoreInCache(n, loc);
  return loc.Page;
}

void TPDFPageTree::StoreInCache(int32_t n, const TPDFPageLocation& loc) {
  const size_t i = static_cast<size_t>(n - 1);
  if (n >= 1 && i < Cache_.size()) Cache_[i] = {loc.Page, loc.Ref, loc.Kids, loc.Parent, loc.Index};
}

void TPDFPageTree::ClearCache() {
  Cache_.clear();
  ForgetCursor();
  ++Revision_;
}

// ---- selecting pages ----

void TPDFPageTree::SetCurrentReference(const TPDFPageLocation& loc) {
  CurrentRef_ = loc.Ref;
  CurrentKids_ = loc.Kids;
  Parent_ = loc.Parent;
  CurrentNum_ = loc.Ref ? loc.Ref->RefNum : 0;
  CurrentGen_ = loc.Ref ? loc.Ref->RefGen : 0;
}

void TPDFPageTree::SelectPage(int32_t n) {
  FlushDrawing();
  SizeCached_ = false;
  const int32_t count = Count();
  if (n < 1 || n > count) n = CurrentPage_;
  Prepared_ = false;
  TPDFPageLocation loc;
  bool found = false;
  if (n >= 1 && n <= count) {
    const size_t i = static_cast<size_t>(n - 1);
    if (i < Cache_.size() && Cache_[i].Page) {
      const TCacheEntry& e = Cache_[i];
      loc = {e.Page, e.Ref, e.Kids, e.Parent, e.Index};
      found = true;
    } else if (Locate(n, loc, nullptr)) {
      StoreInCache(n, loc);
      found = true;
    }
  }
  if (!found) {
    // The current page number stays; there is no page to draw on or to read.
    Unselect();
    return;
  }
  SetCurrentReference(loc);
  Page_ = loc.Page;
  CurrentPage_ = n;
  if (TPDFArray* annots = Page_->GetArray(kAnnots))
    Annots_->SetArray(annots);
  else
    Annots_->Reset();
  PrepareDrawing();
}

void TPDFPageTree::Unselect() {
  Page_ = nullptr;
  CurrentRef_ = nullptr;
  CurrentKids_ = nullptr;
  Parent_ = nullptr;
  CurrentNum_ = CurrentGen_ = 0;
  ContentStreams_.clear();
  DrawTarget_ = nullptr;
  Drawable_ = ReuseLast_ = DrawingDirty_ = false;
  Annots_->Reset();
  LoadPainter({});
}

TPDFIndRef* TPDFPageTree::CurrentPageRef() const {
  if (!Page_ || !Page_->IsIndirect || !Parser_) return nullptr;
  return Parser_->NewReference(Page_->ObjNum, Page_->GenNum);
}

void TPDFPageTree::ReportCurrentPage() {
  if (Page_ && OnPageReached) OnPageReached(CurrentNum_, CurrentGen_);
}

// ---- page size ----

void TPDFPageTree::ComputeSize() {
  SizeCached_ = true;
  CachedWidth_ = CachedHeight_ = 0;
  if (!Page_) return;
  TPDFArray* box = nullptr;
  TPDFDictionary* node = Page_;
  for (int32_t depth = 0; node && !box && depth <= kMaxTreeDepth; ++depth) {
    box = node->GetArray(kMediaBox);
    node = node->GetDictionary(kParent);
  }
  if (box) {
    pagetree::BoxSize(box, CachedWidth_, CachedHeight_);
    return;
  }
  double w = kDefaultWidth, h = kDefaultHeight;
  if (TPDFArray* rootBox = Root_ ? Root_->GetArray(kMediaBox) : nullptr) pagetree::BoxSize(rootBox, w, h);
  if (Parser_) Page_->SetValue(kMediaBox, Parser_->NewRealArray({0, 0, w, h}));
  CachedWidth_ = w;
  CachedHeight_ = h;
}

double TPDFPageTree::PageWidth() {
  if (!SizeCached_) ComputeSize();
  return CachedWidth_;
}

double TPDFPageTree::PageHeight() {
  if (!SizeCached_) ComputeSize();
  return CachedHeight_;
}

void TPDFPageTree::SetPageWidth(double w) {
  if (!Page_ || !Parser_) return;
  const double h = PageHeight();
  Page_->SetValue(kMediaBox, Parser_->NewRealArray({0, 0, w, h}));
  Page_->SetValue(kCropBox, Parser_->NewRealArray({0, 0, w, h}));
  CachedWidth_ = w;
}

void TPDFPageTree::SetPageHeight(double h) {
  if (!Page_ || !Parser_) return;
  const double w = PageWidth();
  Page_->SetValue(kMediaBox, Parser_->NewRealArray({0, 0, w, h}));
  Page_->SetValue(kCropBox, Parser_->NewRealArray({0, 0, w, h}));
  CachedHeight_ = h;
}

// The value of key on the nearest ancestor of page that has it, resolved.
TPDFObject* TPDFPageTree::Inherited(TPDFDictionary* page, std::string_view key) const {
  TPDFDictionary* node = page ? page->GetDictionary(kParent) : nullptr;
  for (int32_t depth = 0; node && node != page && depth < kMaxTreeDepth; ++depth) {
    if (TPDFObject* v = node->GetValue(key, true)) return v;
    node = node->GetDictionary(kParent);
  }
  return nullptr;
}
