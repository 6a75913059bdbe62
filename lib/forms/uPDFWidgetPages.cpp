#include "uPDFWidgetPages.h"

#include <algorithm>

#include "uPDFNames.h"
#include "uPDFPageTree.h"

namespace {

uint64_t Key(int32_t num, int32_t gen) {
  return (uint64_t{static_cast<uint32_t>(num)} << 32) | static_cast<uint32_t>(gen);
}

}  // namespace

int32_t TPDFWidgetPages::PageOf(TPDFPageTree& pages, int32_t num, int32_t gen) {
  if (!Built_ || Tree_ != &pages || Revision_ != pages.Revision()) Build(pages);
  const auto it = FirstPage_.find(Key(num, gen));
  return it == FirstPage_.end() ? 0 : it->second;
}

// Pages in page order, as FindPage numbers them; a reference keeps the first page it is on.
void TPDFWidgetPages::Build(TPDFPageTree& pages) {
  FirstPage_.clear();
  const int32_t count = std::min(pages.Count(), kMaxIndexedPages);
  for (int32_t n = 1; n <= count; ++n) {
    const TPDFDictionary* page = pages.FindPage(n);
    const TPDFArray* annots = page ? page->GetArray(pdfkey::kAnnots) : nullptr;
    if (!annots) continue;
    for (const TPDFObject* item : annots->Items()) {
      if (!item || item->Kind() != TPDFKind::IndRef) continue;
      const auto* ref = static_cast<const TPDFIndRef*>(item);
      FirstPage_.emplace(Key(ref->RefNum, ref->RefGen), n);
    }
  }
  Built_ = true;
  Tree_ = &pages;
  // Finding pages may parse objects but changes nothing; read the revision after the walk.
  Revision_ = pages.Revision();
}
