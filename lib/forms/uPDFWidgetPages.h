// Which page a widget sits on, for fields without /P: the first page, in page order, whose
// /Annots array holds a reference to the widget.
//
// Asking every page for every field costs pages x annotations per field; this index walks the
// pages once and answers from a table. It is built on first use and built again whenever the
// page tree's revision has moved on (pages inserted, deleted or moved, a page's /Annots changed
// through the page tree), so its answers are those of the page-by-page search.
#pragma once

#include <cstdint>
#include <unordered_map>

class TPDFPageTree;

class TPDFWidgetPages {
 public:
  // Pages beyond this are not searched: a /Count this high comes from damaged or hostile
  // input, where each missing page still costs a walk from the root.
  static constexpr int32_t kMaxIndexedPages = 1 << 21;

  // The first page (1-based) whose /Annots (resolved, an array) holds an item "num gen R";
  // 0 when none does.
  int32_t PageOf(TPDFPageTree& pages, int32_t num, int32_t gen);
  // Forget the table; the next question builds it again.
  void Invalidate() { Built_ = false; }

 private:
  void Build(TPDFPageTree& pages);

  bool Built_ = false;
  const TPDFPageTree* Tree_ = nullptr;
  uint64_t Revision_ = 0;
  std::unordered_map<uint64_t, int32_t> FirstPage_;  // (num, gen) -> page
};
