// A document's view of its page tree (the catalog's /Pages, ISO 32000-1, 7.7.3).
//
// The tree is not copied into a list: pages are found by walking the PDF objects from the
// root, skipping whole subtrees by their /Count, and remembered in a page cache. One page is
// selected at a time, the current page; it is prepared for drawing: the page tree owns the
// painter that draws on it and the annotation list that reads its /Annots.
//
// Drawing goes into a library-made content stream, one whose dictionary has /LC /Kavo. The
// last content stream of the current page is drawn into when it is such a stream (small and
// Flate-encoded or plain); otherwise a new one is appended. That stream, and the /Contents
// repairs that go with it, are made on the first drawing operation rather than at selection,
// so that looking at a page changes nothing in it. Painter content reaches the stream's data
// when it is read (FlushDrawing): before saving, before another page is selected, and by the
// operations here that read content streams.
//
// Walks over /Kids and /Parent are bounded by kMaxTreeDepth; a cyclic or inconsistent tree
// yields no page where no page can be reached, and never loops.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "uPDFPainter.h"
#include "uPDFStructure.h"

class TPDFAnnots;
class TPDFFont;

// Where FindPage found a page.
struct TPDFPageLocation {
  TPDFDictionary* Page = nullptr;
  TPDFIndRef* Ref = nullptr;         // the /Kids element naming the page
  TPDFArray* Kids = nullptr;         // the /Kids array holding it
  TPDFDictionary* Parent = nullptr;  // the node whose /Kids hold it
  int32_t Index = -1;                // position of Ref in Kids
};

class TPDFPageTree {
 public:
  // Called with a page's (object number, generation).
  using TObjectHook = std::function<void(int32_t num, int32_t gen)>;

  // Real page trees are a few levels deep; a /Kids or /Parent chain deeper than this is a
  // cycle or hostile input and ends the walk.
  static constexpr int32_t kMaxTreeDepth = 256;
  // Nodes and pages one whole-tree walk visits at most: a tree whose nodes share subtrees
  // can describe exponentially many pages with few objects.
  static constexpr int64_t kMaxWalkSteps = int64_t{1} << 24;
  // A library-made stream larger than this (as stored) is not drawn into, so that drawing
  // does not rewrite a large stream uncompressed; CombineLayers lifts the limit.
  static constexpr size_t kMaxReusedStreamBytes = 500000;
  // Page numbers above this are found by walking each time instead of being cached: /Count
  // comes from the file and must not size an allocation by itself.
  static constexpr int32_t kMaxCachedPages = 1 << 21;
  // Page size used when neither the page, its ancestors nor the root give a /MediaBox
  // (US Letter).
  static constexpr double kDefaultWidth = 612;
  static constexpr double kDefaultHeight = 792;

  // An empty tree: no pages.
  TPDFPageTree();
  // A tree over root (the catalog's /Pages); selects page 1. Objects are created through the
  // root's pool (OnNewIndirect).
  explicit TPDFPageTree(TPDFDictionary* root);
  ~TPDFPageTree();
  TPDFPageTree(const TPDFPageTree&) = delete;
  TPDFPageTree& operator=(const TPDFPageTree&) = delete;

  TObjectHook OnPageReached;   // decrypts what a page refers to (encrypted documents)
  TObjectHook OnRemoveObject;  // removes an object from the document's store
  // The document's trailer: DeletePages empties only resources that nothing reachable from
  // it still uses. Without it, reachability starts at the root.
  std::function<TPDFDictionary*()> TrailerSource;
  // Draw into any last content stream, library-made or not.
  bool UnsafeLayers = false;

  TPDFDictionary* Root() const { return Root_; }

  // ---- pages ----
  // The root's /Count (resolved), 0 without a root or when negative.
  int32_t Count();
  // Page n (1-based) by walking from the root; nothing outside 1..Count or when the tree
  // does not lead to it. Sets the current page reference to what was found.
  TPDFDictionary* FindPage(int32_t n);
  // Selects page n and prepares it for drawing; a number outside 1..Count selects the current
  // page again.
  void SelectPage(int32_t n);
  int32_t CurrentPage() const { return CurrentPage_; }
  TPDFDictionary* CurrentPageDictionary() const { return Page_; }
  int32_t CurrentPageObjNum() const { return CurrentNum_; }
  int32_t CurrentPageGenNum() const { return CurrentGen_; }
  // A new reference to the current page; nothing when it is not an indirect object.
  TPDFIndRef* CurrentPageRef() const;
  bool Prepared() const { return Prepared_; }
  // Empties the page cache (and forgets where the last walk ended). The operations here keep
  // it right themselves; code that changes /Kids or /Count directly must call it.
  void ClearCache();
  // Moves on with every change of the pages (ClearCache) or of a page's /Annots made here, so
  // that views over pages and their annotations (the form's widget-page index) know they are
  // stale. Code that changes a page's /Annots directly calls NoteAnnotsChanged.
  uint64_t Revision() const { return Revision_; }
  void NoteAnnotsChanged() { ++Revision_; }
  // A tree that replaces another continues its count, so views over the old one see a change.
  void ContinueRevision(const TPDFPageTree& previous) { Revision_ = previous.Revision_ + 1; }

  // ---- page size (points) ----
  // From the first /MediaBox of the page and its ancestors; without one, from the root's or
  // 612 x 792, which the page then gets as its own /MediaBox. Cached until the next selection.
  double PageWidth();
  double PageHeight();
  // Set /MediaBox and /CropBox to [0 0 w h], the other dimension kept.
  void SetPageWidth(double w);
  void SetPageHeight(double h);

  // ---- structure ----
  // k new pages of w x h points at position p (1..Count + 1); page p is selected.
  void InsertPages(int32_t p, int32_t k, double w, double h);
  // Removes pages first..first + k - 1 from the tree. Their objects stay in the document;
  // their content streams are emptied and resource streams that nothing else in the
  // document refers to get the data "123", so that they cost little when saved.
  void DeletePages(int32_t first, int32_t k);
  // Moves page from to position to (clamped to 1..Count).
  void MovePage(int32_t from, int32_t to);
  // Removes the current page from its /Kids; the page object stays.
  void RemoveCurrentPage();
  // times rounds of copies of pages first..last appended to the root's /Kids, each with its
  // own content streams and a new layer; the first copy is selected.
  void ClonePages(int32_t first, int32_t last, int32_t times);

  // ---- current page content and attributes ----
  // Copies /Resources, /MediaBox, /CropBox and /Rotate the page inherits into the page.
  void LocalizeInherited();
  // Joins all content streams of the page into the first one, wrapped in q ... Q; nothing
  // changes when a stream has a filter the library cannot decode.
  void CombineLayers();
  // Appends a new library-made stream to the page and draws into it from now on.
  void NewLayer();
  // Makes what is drawn from now on start in the graphics state the page begins with: when the
  // page's content leaves that state changed (LeavesGraphicsState), or cannot be decoded, a
  // stream "q" goes before it and drawing continues in a new stream that starts with "Q".
  // False when nothing had to change.
  bool IsolateContent();
  // The current page's /Rotate (inherited) as 0, 90, 180 or 270.
  int32_t Rotation() const;
  // The page's content streams in /Contents order, prepared for drawing.
  const std::vector<TPDFStream*>& ContentStreams();
  // 1-based index of the content stream drawing goes to; 0 without a page.
  int32_t SelectedLayer();
  bool LayersCombined() const { return LayersCombined_; }
  // Writes the painter's content into the drawing stream when it changed since.
  void FlushDrawing();
  TPDFPainter& Painter() { return Painter_; }

  // Layers as the library object numbers them: the page's content streams, then the
  // library-made stream drawing will append on first use when the last stream may not be
  // drawn into (counted, not yet made).
  int32_t LayerCount() const;
  // 1-based index of the layer drawing goes to, without making the pending one; 0 without a
  // page.
  int32_t DrawingLayer() const;
  // Whether drawing goes to a library-made stream (or to the pending one).
  bool DrawingLayerIsLibraryMade() const;
  // Drawing goes to layer n from now on, continuing its decoded text; false for an index out
  // of range or a stream the library cannot decode (nothing changes then).
  bool SelectLayer(int32_t n);
  // Reorder or remove content streams (1..the streams that exist); drawing then goes to the
  // layer page selection would choose. The removed stream stays in the document: another
  // page may share it.
  bool MoveLayer(int32_t from, int32_t to);
  bool DeleteLayer(int32_t n);
  // Prepares the current page again, for a changed UnsafeLayers.
  void Reprepare();

  // The selected layer's content as drawing continues it.
  std::string LayerContent();
  // Replaces the selected layer's content: the drawing stream gets it now, and drawing goes on
  // after it with every pending state operator written again.
  void SetLayerContent(std::string_view text);

  // Enters font under its resource name in the page's /Resources /Font.
  void AddFontResource(const TPDFFont& font);
  // The page's own resources; inherited ones are copied in first, a missing one is created.
  TPDFDictionary* OwnResources();
  // Enters object num gen under name in the category (/XObject, /ExtGState, /ColorSpace,
  // /Properties) of OwnResources, made a dictionary when it is not one: set when the name is
  // missing or names another object; any other value stays.
  void AddResource(std::string_view category, std::string_view name, int32_t num, int32_t gen);

  // ---- annotations ----
  TPDFAnnots& Annots() { return *Annots_; }
  // Appends a widget reference to the page's /Annots (made an array when it is not one)
  // unless an element with the same text is there.
  void AddFieldWidget(TPDFObject* widgetRef);
  // Removes the field's reference and the references of its /Kids from the page's /Annots.
  void RemoveFieldWidgets(TPDFObject* fieldRef, TPDFDictionary* field);
  // Calls OnPageReached with the current page.
  void ReportCurrentPage();

 private:
  struct TWalkPage {
    TPDFDictionary* Page;
    TPDFIndRef* Ref;
    TPDFArray* Kids;
    int32_t Index;  // position of Ref in Kids when walked
    int32_t Node;   // index of the node holding Kids in the walk's node list
  };
  using TPath = std::vector<TPDFDictionary*>;

  bool Locate(int32_t n, TPDFPageLocation& loc, TPath* path);
  bool LocateFrom(TPDFDictionary* node, int32_t start, int64_t c, int64_t limit, bool regular, int32_t n,
                  TPDFPageLocation& loc, TPath* path);
  void SetCurrentReference(const TPDFPageLocation& loc);
  void StoreInCache(int32_t n, const TPDFPageLocation& loc);
  void ForgetCursor();
  void Unselect();
  void PrepareDrawing();
  bool PendingLayer() const;
  TPDFArray* NormalizedContents();
  void LoadPainter(std::string_view text);
  void OnPainterChange();
  TPDFArray* ContentsArray(bool create);
  void MakeDrawable(bool appendIfNotReusable);
  bool IsReusable(TPDFObject* last) const;
  TPDFStream* NewContentStream(bool libraryMade, TPDFIndRef** ref);
  TPDFIndRef* NewIndirect(TPDFObject* value);
  void ComputeSize();
  TPDFObject* Inherited(TPDFDictionary* page, std::string_view key) const;
  TPDFObject* IndependentCopy(TPDFObject* value);
  void AdjustCounts(const TPath& path, int64_t delta);
  void SetParent(TPDFDictionary* page, TPDFDictionary* node);
  TPDFArray* KidsOf(TPDFDictionary* node, bool create);
  std::vector<TWalkPage> WalkPages(int32_t upTo, std::vector<TPDFDictionary*>& nodes, std::vector<int32_t>& parentOf);
  void EmptyUnusedResources(const std::vector<TPDFDictionary*>& deleted);
  TPDFStream* CopyStream(const TPDFStream* source);
  void CopyContents(TPDFDictionary* page);
  TPDFArray* AnnotsArray(bool create);

  TPDFStructure* Parser_ = nullptr;  // the document's pool; none for an empty tree
  TPDFDictionary* Root_ = nullptr;
  uint64_t Revision_ = 0;

  int32_t CurrentNum_ = 0;  // object number and generation of the current page
  int32_t CurrentGen_ = 0;
  TPDFIndRef* CurrentRef_ = nullptr;  // /Kids element and array of the current page
  TPDFArray* CurrentKids_ = nullptr;
  TPDFDictionary* Parent_ = nullptr;
  TPDFDictionary* Page_ = nullptr;
  int32_t CurrentPage_ = 0;

  std::vector<TPDFStream*> ContentStreams_;
  TPDFStream* DrawTarget_ = nullptr;
  bool Drawable_ = false;        // /Contents holds the drawing stream (made on first use)
  bool ReuseLast_ = false;       // the last content stream is the drawing stream
  bool DrawingDirty_ = false;    // painter content not yet in the drawing stream
  bool Prepared_ = false;
  bool LayersCombined_ = false;
  bool Loading_ = false;         // painter notifications while loading it are not drawing
  TPDFPainter Painter_;
  std::unique_ptr<TPDFAnnots> Annots_;

  bool SizeCached_ = false;
  double CachedWidth_ = 0;
  double CachedHeight_ = 0;

  struct TCacheEntry {
    TPDFDictionary* Page = nullptr;
    TPDFIndRef* Ref = nullptr;
    TPDFArray* Kids = nullptr;
    TPDFDictionary* Parent = nullptr;
    int32_t Index = -1;
  };
  std::vector<TCacheEntry> Cache_;  // by page number - 1
  // Where the last successful walk ended, so that the next page in order continues from
  // there instead of walking from the root again.
  struct TCursor {
    bool Valid = false;
    TPDFDictionary* Node = nullptr;
    int32_t Index = -1;  // position of page N in Node's /Kids
    int32_t N = 0;
    int64_t Limit = 0;   // highest page number the walk to Node stays valid for
  } Cursor_;
};
