/*
 * Builds the form in two phases. First come every check and the decoding of all content streams,
 * with the document untouched. After BeginChange succeeds, the new stream object is created with
 * its dictionary and resources, and the page's unshared content streams are emptied. The helpers
 * read inherited attributes by following /Parent links with a depth limit, read a box of four
 * numbers, and collect the page's content streams together with the references that named them.
 * Those references later decide which streams other pages share.
 */
#include "uPDFPageCapture.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "uPDFDocument.h"
#include "uPDFNames.h"

using namespace tessoran;
using namespace pdfkey;

namespace {

constexpr int kBoxItems = 4;

// key of page, or of its nearest ancestor that has it (not resolved).
TPDFObject* OwnOrInherited(TPDFDictionary* page, std::string_view key) {
  if (TPDFObject* v = page->GetValue(key, false)) return v;
  TPDFDictionary* node = page->GetDictionary(kParent);
  // The loop stops at a missing /Parent, at a parent that is the page itself, or after
  // kMaxTreeDepth steps, so a looping chain ends.
  for (int32_t depth = 0; node && node != page && depth < TPDFPageTree::kMaxTreeDepth; ++depth) {
    if (TPDFObject* v = node->GetValue(key, false)) return v;
    node = node->GetDictionary(kParent);
  }
  return nullptr;
}

// The four numbers of a box value, or false.
bool BoxNumbers(TPDFObject* value, double (&box)[kBoxItems]) {
  TPDFObject* v = ResolveObject(value);
  TPDFArray* a = v ? v->AsArray() : nullptr;
  // The box must be an array of exactly four items, each a finite number once references are
  // followed.
  if (!a || a->Count() != kBoxItems) return false;
  for (int i = 0; i < kBoxItems; ++i) {
    TPDFObject* item = a->ItemResolved(i);
    if (!item || item->Kind() != TPDFKind::Numeric) return false;
    box[i] = static_cast<TPDFNumeric*>(item)->Value;
    if (!std::isfinite(box[i])) return false;
  }
  return true;
}

// The page's content streams in order; false when /Contents holds something that is no stream.
bool ContentStreams(TPDFDictionary* page, std::vector<TPDFStream*>& streams, std::vector<TPDFIndRef*>& refs) {
  TPDFObject* contents = page->GetValue(kContents, false);
  // A page with no /Contents has empty content, which is not an error.
  if (!contents) return true;
  auto take = [&](TPDFObject* item) {
    // A reference is recorded before it is resolved, even when it leads to null. Null or missing
    // values add no stream.
    if (item && item->Kind() == TPDFKind::IndRef) refs.push_back(static_cast<TPDFIndRef*>(item));
    TPDFObject* v = ResolveObject(item);
    if (!v || v->Kind() == TPDFKind::Null) return true;
    TPDFStream* s = v->AsStream();
    if (!s) return false;
    streams.push_back(s);
    return true;
  };
  TPDFObject* resolved = ResolveObject(contents);
  // An array is taken item by item; any other value is taken as the single content item.
  if (TPDFArray* a = resolved ? resolved->AsArray() : nullptr) {
    for (int i = 0; i < a->Count(); ++i)
      if (!take(a->ItemAt(i))) return false;
    return true;
  }
  return take(contents);
}

}  // namespace

bool tessoran::CaptureCurrentPage(TPDFDocument& doc, int32_t boxMode, TPDFCapturedPage& captured, std::string* why) {
  auto fail = [why](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  TPDFPageTree& tree = doc.PageTree();
  tree.FlushDrawing();
  TPDFDictionary* page = tree.CurrentPageDictionary();
  if (!page) return fail("there is no page to capture");
  double box[kBoxItems];
  // The crop box is tried only in crop-box mode. When it is missing or malformed, the media box is
  // used.
  bool haveBox = boxMode == kCaptureCropBox && BoxNumbers(OwnOrInherited(page, kCropBox), box);
  if (!haveBox) haveBox = BoxNumbers(OwnOrInherited(page, kMediaBox), box);
  if (!haveBox) return fail("the page has no box of four numbers");
  std::vector<TPDFStream*> streams;
  std::vector<TPDFIndRef*> refs;
  if (!ContentStreams(page, streams, refs)) return fail("the page's content is not made of streams");
  // A newline follows each stream's data, so the last token of one stream is not joined to the
  // first token of the next.
  TBytes text = "q\n";
  for (TPDFStream* s : streams) {
    TBytes data;
    if (!s->DecodeData(data)) return fail("the page's content cannot be decoded");
    text += data;
    text.push_back('\n');
  }
  text += "Q\n";
  // The document is changed only from here on, so every failure above leaves it as it was.
  if (!doc.BeginChange()) return fail(TPDFDocument::ChangeBlockMessage(doc.ChangeBlock()));

  TPDFStructure& pool = doc.Parser();
  TPDFStream* form = pool.NewStream({});
  form->SetData(text, true);
  TPDFDictionary* dict = form->Dict;
  dict->SetValue(kType, pool.NewName(kTypeXObject));
  dict->SetValue(kSubtype, pool.NewName(kSubtypeForm));
  dict->SetValue(kFormType, pool.NewNumber(1));
  dict->SetValue(kBBox, pool.NewRealArray({box[0], box[1], box[2], box[3]}));
  TPDFObject* resources = OwnOrInherited(page, kResources);
  // An indirect /Resources is shared through a new reference. A direct dictionary is copied by
  // reparsing its text, falling back to an empty dictionary. With neither, the form gets a
  // dictionary holding only the /ProcSet list.
  if (resources && resources->Kind() == TPDFKind::IndRef) {
    auto* ref = static_cast<TPDFIndRef*>(resources);
    dict->SetValue(kResources, pool.NewReference(ref->RefNum, ref->RefGen));
  } else if (resources && resources->AsDictionary()) {
    TPDFObject* copy = pool.Parse(resources->ToText());
    dict->SetValue(kResources, copy ? copy : pool.NewDictionary());
  } else {
    TPDFDictionary* plain = pool.NewDictionary();
    TPDFArray* procSets = pool.NewArray();
    for (std::string_view p : kProcSets) procSets->Add(pool.NewName(p));
    plain->SetValue(kProcSet, procSets);
    dict->SetValue(kResources, plain);
  }
  if (TPDFObject* group = page->GetValue(kGroup, true)) {
    TPDFObject* copy = pool.Parse(group->ToText());
    if (copy) dict->SetValue(kGroup, copy);
  }
  TPDFIndObj* slot = doc.AddObject(form);

  // The page's streams are emptied, unless another page shows them too.
  std::unordered_set<int32_t> shared;
  const int32_t current = tree.CurrentPage();
  const int32_t count = tree.Count();
  for (int32_t i = 1; i <= count; ++i) {
    if (i == current) continue;
    TPDFDictionary* other = tree.FindPage(i);
    if (!other || other == page) continue;
    std::vector<TPDFStream*> ignored;
    std::vector<TPDFIndRef*> otherRefs;
    ContentStreams(other, ignored, otherRefs);
    for (const TPDFIndRef* r : otherRefs) shared.insert(r->RefNum);
  }
  for (const TPDFIndRef* r : refs) {
    if (shared.count(r->RefNum)) continue;
    TPDFObject* v = ResolveObject(const_cast<TPDFIndRef*>(r));
    if (TPDFStream* s = v ? v->AsStream() : nullptr) {
      // An emptied stream also loses /Filter and /DecodeParms, so its empty data is not read as
      // filtered data.
      s->SetRawData({});
      s->Dict->DeleteKey(kFilter);
      s->Dict->DeleteKey(kDecodeParms);
    }
  }
  // FindPage in the loop above moves the tree's current page, so the captured page is selected
  // again.
  tree.SelectPage(current);

  captured.ObjNum = slot->ObjNum;
  captured.GenNum = slot->GenNum;
  captured.ResourceName = doc.NewResourceName(kCapturedPagePrefix);
  // Width and height are the box's absolute spans, and the offsets are its lower-left corner: box
  // [612 792 0 0] gives 612 by 792 at offset (0, 0).
  captured.Width = std::fabs(box[2] - box[0]);
  captured.Height = std::fabs(box[3] - box[1]);
  captured.XOffset = std::min(box[0], box[2]);
  captured.YOffset = std::min(box[1], box[3]);
  return true;
}
