/*
 * Opens one PDF file for editing through page handles. A handle is a page's object number, stored
 * with its generation in Pages_. Each call turns the handle back into the page dictionary through
 * FindObject and a /Type /Page check, so a handle does not depend on the page's position. Page
 * numbers are recomputed from the dictionary each time by walking /Parent links. Each edit first
 * asks BeginChange. Captured pages become form XObjects whose numbers are kept in Captured_, and
 * DrawCapturedPage places them on pages. Append writes the changes after the opened file's
 * content, while SaveAs writes a whole new file.
 */
#include "uPDFDirectAccess.h"
#include "uPDFNames.h"

#include <cmath>
#include <filesystem>
#include <string>

#include "uPDFPageTree.h"
#include "uPDFParser.h"
#include "uPDFTextUtils.h"

using namespace tessoran;

namespace {

constexpr double kNewPageWidth = 612;
constexpr double kNewPageHeight = 792;
constexpr int32_t kQuarterTurn = 90;
constexpr int32_t kFullTurn = 360;
constexpr std::string_view kCapturedName = "KavoCap";  // + a number: a captured page in a page's resources
// Digits after the point in the cm operands that place a captured page.
constexpr int kCaptureDecimals = 5;

// The four numbers of a box array, or false when it has fewer or one is not a number.
bool BoxNumbers(TPDFObject* value, double (&box)[4]) {
  // A box needs four finite numbers. NaN or infinity rejects it too, so that scales computed from
  // it stay finite.
  TPDFArray* a = value ? value->AsArray() : nullptr;
  if (!a || a->Count() < 4) return false;
  for (int i = 0; i < 4; ++i) {
    TPDFObject* v = a->ItemResolved(i);
    if (!v || v->Kind() != TPDFKind::Numeric || !std::isfinite(static_cast<TPDFNumeric*>(v)->Value)) return false;
    box[i] = static_cast<TPDFNumeric*>(v)->Value;
  }
  return true;
}

}  // namespace

std::unique_ptr<TPDFDirectAccess> TPDFDirectAccess::Open(const std::string& path, std::string_view password, std::string& why) {
  std::error_code ec;
  // Checked first, so that a missing path gets its own message before the loader runs.
  if (!std::filesystem::is_regular_file(path, ec)) {
    why = "no such file";
    return nullptr;
  }
  std::unique_ptr<TPDFDirectAccess> access(new TPDFDirectAccess());
  access->Path_ = path;
  TPDFDocument& doc = access->Doc_;
  if (!doc.LoadFromFile(path, password)) {
    why = doc.FailureReason();
    return nullptr;
  }
  // A document whose changes are blocked is refused at open. A wrong password gets its own
  // message; any other block gets the document's message for it.
  switch (doc.ChangeBlock()) {
    case TPDFChangeBlock::None: break;
    case TPDFChangeBlock::PasswordRequired: why = "the password does not open the file"; return nullptr;
    default: why = TPDFDocument::ChangeBlockMessage(doc.ChangeBlock()); return nullptr;
  }
  if (!doc.GetPagesRoot()) {
    why = "the file has no page tree";
    return nullptr;
  }
  return access;
}

int32_t TPDFDirectAccess::PageCount() { return Doc_.PageTree().Count(); }

int32_t TPDFDirectAccess::Handle(int32_t n) {
  TPDFPageTree& tree = Doc_.PageTree();
  // SelectPage may not reach n, so the current page is compared with n before its object number is
  // used.
  tree.SelectPage(n);
  if (tree.CurrentPage() != n || !tree.CurrentPageDictionary()) return 0;
  const int32_t num = tree.CurrentPageObjNum();
  if (num <= 0) return 0;  // a page that is no indirect object cannot be named
  // The generation is recorded too, so that Page later finds exactly this object.
  Pages_[num] = tree.CurrentPageGenNum();
  return num;
}

int32_t TPDFDirectAccess::FindPage(int32_t n) {
  // Page numbers are 1-based; anything outside 1..PageCount gives no handle.
  if (n < 1 || n > PageCount()) return 0;
  return Handle(n);
}

TPDFDictionary* TPDFDirectAccess::Page(int32_t page) {
  const auto it = Pages_.find(page);
  if (it == Pages_.end()) return nullptr;
  TPDFIndObj* slot = Doc_.FindObject(it->first, it->second);
  TPDFObject* value = slot ? slot->GetValue() : nullptr;
  TPDFDictionary* dict = value ? value->AsDictionary() : nullptr;
  // A handle whose object is gone, has another generation, or is no longer a /Type /Page
  // dictionary gives null. Every caller treats that as failure.
  return dict && dict->GetType() == pdfkey::kPage ? dict : nullptr;
}

TPDFObject* TPDFDirectAccess::Inherited(TPDFDictionary* page, std::string_view key) {
  TPDFDictionary* node = page;
  // The depth cap ends the walk on a /Parent cycle.
  for (int depth = 0; node && depth < TPDFPageTree::kMaxTreeDepth; ++depth) {
    if (TPDFObject* value = node->GetValue(key, true)) return value;
    node = node->GetDictionary(pdfkey::kParent);
  }
  return nullptr;
}

double TPDFDirectAccess::BoxDimension(int32_t page, int index) {
  TPDFDictionary* dict = Page(page);
  if (!dict) return 0;
  TPDFObject* box = Inherited(dict, pdfkey::kMediaBox);
  TPDFArray* a = box ? box->AsArray() : nullptr;
  // Without a usable /MediaBox the page tree's default size is returned; an unknown handle gives 0
  // instead.
  if (!a || a->Count() < 4) return index == 0 ? TPDFPageTree::kDefaultWidth : TPDFPageTree::kDefaultHeight;
  auto number = [a](int i) {
    TPDFObject* v = a->ItemResolved(i);
    return v && v->Kind() == TPDFKind::Numeric ? static_cast<TPDFNumeric*>(v)->Value : 0.0;
  };
  // Index 0 compares the x values (items 2 and 0) and index 1 the y values (items 3 and 1). fabs
  // accepts reversed corners, so [0 842 595 0] gives a height of 842.
  return std::fabs(number(index + 2) - number(index));
}

double TPDFDirectAccess::PageWidth(int32_t page) { return BoxDimension(page, 0); }
double TPDFDirectAccess::PageHeight(int32_t page) { return BoxDimension(page, 1); }

bool TPDFDirectAccess::SetPageSize(int32_t page, double width, double height) {
  TPDFDictionary* dict = Page(page);
  // Written as !(width > 0) so that NaN is refused along with zero and negative sizes.
  if (!dict || !(width > 0) || !(height > 0) || !Doc_.BeginChange()) return false;
  TPDFStructure& pool = Doc_.Parser();
  // Both boxes are set on the page itself as [0 0 width height], which overrides any inherited
  // ones.
  for (const std::string_view key : {pdfkey::kMediaBox, pdfkey::kCropBox}) {
    TPDFArray* box = pool.NewArray();
    for (double v : {0.0, 0.0, width, height}) box->Add(pool.NewNumber(v));
    dict->SetValue(key, box);
  }
  return true;
}

int32_t TPDFDirectAccess::NewPages(int32_t count) {
  if (count < 1 || !Doc_.BeginChange()) return 0;
  TPDFPageTree& tree = Doc_.PageTree();
  const int32_t before = tree.Count();
  // Inserting at Count + 1 appends the pages after the last one.
  tree.InsertPages(before + 1, count, kNewPageWidth, kNewPageHeight);
  const int32_t after = tree.Count();
  // Returns the new page count, or 0 when the tree did not grow.
  return after > before ? after : 0;
}

// The new page is the last one, so its handle comes from PageCount.
int32_t TPDFDirectAccess::NewPage() { return NewPages(1) ? Handle(PageCount()) : 0; }

int32_t TPDFDirectAccess::PageNumberOf(int32_t page) {
  TPDFDictionary* dict = Page(page);
  return dict ? PageNumber(dict) : 0;
}

int32_t TPDFDirectAccess::PageNumber(TPDFDictionary* page) {
  // Counted up the /Parent chain: the pages before the node in each parent's /Kids.
  TPDFDictionary* root = Doc_.GetPagesRoot();
  // Kept in 64 bits because /Count values from the file are summed and may exceed int32_t.
  int64_t before = 0;
  TPDFDictionary* node = page;
  for (int depth = 0; node && depth < TPDFPageTree::kMaxTreeDepth; ++depth) {
    if (node == root) break;
    TPDFDictionary* parent = node->GetDictionary(pdfkey::kParent);
    TPDFArray* kids = parent ? parent->GetArray(pdfkey::kKids) : nullptr;
    if (!kids) return 0;
    int i = 0;
    for (; i < kids->Count(); ++i) {
      TPDFObject* kid = kids->ItemResolved(i);
      if (kid == node) break;
      TPDFDictionary* k = kid ? kid->AsDictionary() : nullptr;
      // A /Pages sibling adds its /Count, clamped at 0; any other dictionary adds one page. For
      // example, if the root's /Kids are a /Pages node with /Count 3 and then the page, 3 pages
      // come before it and it is number 4.
      if (k) before += k->GetType() == pdfkey::kPages ? std::max(0.0, k->GetNumber(pdfkey::kCount, 0)) : 1;
    }
    // The node is missing from its parent's /Kids, so the page is detached and numbered 0.
    if (i == kids->Count()) return 0;
    node = parent;
  }
  // The walk must end at the root. Hitting the depth cap, or a count at or past the page total,
  // gives 0.
  if (node != root || before >= PageCount()) return 0;
  const auto n = static_cast<int32_t>(before + 1);
  // Counts that do not add up: the walk from the root decides.
  return Doc_.PageTree().FindPage(n) == page ? n : 0;
}

bool TPDFDirectAccess::HidePage(int32_t page) {
  TPDFDictionary* dict = Page(page);
  const int32_t n = dict ? PageNumber(dict) : 0;
  if (n < 1 || !Doc_.BeginChange()) return false;
  TPDFPageTree& tree = Doc_.PageTree();
  // RemoveCurrentPage acts on the selected page, so page n is selected first.
  tree.SelectPage(n);
  tree.RemoveCurrentPage();
  // The cache is cleared so that the recheck walks the changed tree.
  tree.ClearCache();
  // The dictionary still resolves by handle, but success requires that it can no longer be
  // numbered from the root.
  return PageNumber(dict) == 0;
}

bool TPDFDirectAccess::MovePage(int32_t page, int32_t position) {
  TPDFDictionary* dict = Page(page);
  const int32_t n = dict ? PageNumber(dict) : 0;
  if (n < 1 || !Doc_.BeginChange()) return false;
  Doc_.PageTree().MovePage(n, position);
  Doc_.PageTree().ClearCache();
  // Success means the page is still in the tree after the move.
  return PageNumber(dict) > 0;
}

int32_t TPDFDirectAccess::PageRotation(int32_t page) {
  TPDFDictionary* dict = Page(page);
  TPDFObject* rotate = dict ? Inherited(dict, pdfkey::kRotate) : nullptr;
  if (!rotate || rotate->Kind() != TPDFKind::Numeric) return 0;
  const double value = static_cast<TPDFNumeric*>(rotate)->Value;
  if (!std::isfinite(value)) return 0;
  // Rounded to the nearest quarter turn and brought into 0..270. -90 gives quarters -1, and ((-1 %
  // 4) + 4) % 4 = 3, so 270; 100 rounds to one quarter, so 90.
  const auto quarters = static_cast<int64_t>(std::llround(value / kQuarterTurn));
  return static_cast<int32_t>(((quarters % 4) + 4) % 4) * kQuarterTurn;
}

bool TPDFDirectAccess::RotatePage(int32_t page, int32_t angle, bool relative) {
  TPDFDictionary* dict = Page(page);
  if (!dict || angle % kQuarterTurn != 0 || !Doc_.BeginChange()) return false;
  // Summed in 64 bits, so a large angle plus the current rotation cannot overflow. Relative 180 on
  // a page at 270 gives 450, stored as 90.
  const int64_t total = (relative ? PageRotation(page) : 0) + int64_t{angle};
  const auto normal = static_cast<int32_t>(((total % kFullTurn) + kFullTurn) % kFullTurn);
  // The result always goes on the page itself, so it overrides an inherited /Rotate.
  dict->SetValue(pdfkey::kRotate, Doc_.Parser().NewNumber(normal));
  return true;
}

TBytes TPDFDirectAccess::PageContent(int32_t page) {
  TPDFDictionary* dict = Page(page);
  if (!dict) return {};
  // Pending drawing is flushed into the page first, so the returned content includes it.
  Doc_.PageTree().FlushDrawing();
  // The find succeeds here: Page returned a dictionary, so the handle is in Pages_.
  const auto it = Pages_.find(page);
  // The objects the page reaches are decrypted before their streams are decoded.
  Doc_.DecryptReachable(it->first, it->second);
  TPDFObject* contents = dict->GetValue(pdfkey::kContents, true);
  std::vector<TPDFStream*> streams;
  if (TPDFArray* a = contents ? contents->AsArray() : nullptr) {
    for (int i = 0; i < a->Count(); ++i) {
      TPDFObject* item = a->ItemResolved(i);
      if (TPDFStream* s = item ? item->AsStream() : nullptr) streams.push_back(s);
    }
  } else if (TPDFStream* s = contents ? contents->AsStream() : nullptr) {
    streams.push_back(s);
  }
  TBytes text;
  for (TPDFStream* s : streams) {
    TBytes data;
    // A stream that cannot be decoded is skipped; the others still contribute.
    if (!s->DecodeData(data)) continue;
    text += data;
    // A newline after each stream keeps the last operator of one stream from joining the first of
    // the next.
    if (text.empty() || text.back() != '\n') text.push_back('\n');
  }
  return text;
}

TPDFIndRef* TPDFDirectAccess::NewStreamObject(const TBytes& data, TPDFDictionary* dict) {
  TPDFStream* stream = Doc_.Parser().NewStream(TBytes());
  if (dict) stream->SetDictionary(dict);
  // The data is always compressed. dict, when given, becomes the stream's dictionary.
  stream->SetData(data, true);
  return Doc_.AddObjectRef(stream);
}

int32_t TPDFDirectAccess::CapturePage(int32_t page, bool cropBox) {
  TPDFDictionary* dict = Page(page);
  double box[4];
  // Everything is checked before anything changes: a failed capture loses nothing.
  const bool boxed = dict && ((cropBox && BoxNumbers(Inherited(dict, pdfkey::kCropBox), box)) ||
                              BoxNumbers(Inherited(dict, pdfkey::kMediaBox), box));
  // A zero width or height would make DrawCapturedPage divide by zero when it computes the form's
  // scale.
  if (!boxed || PageNumber(dict) < 1 || box[2] == box[0] || box[3] == box[1] || !Doc_.BeginChange()) return 0;
  const TBytes content = PageContent(page);  // also decrypts what the page reaches
  TPDFStructure& pool = Doc_.Parser();
  TPDFDictionary* form = pool.NewDictionary();
  form->SetValue(pdfkey::kType, pool.NewName(pdfkey::kXObject));
  form->SetValue(pdfkey::kSubtype, pool.NewName(pdfkey::kSubtypeForm));
  form->SetValue(pdfkey::kFormType, pool.NewNumber(1));
  TPDFArray* bbox = pool.NewArray();
  // /BBox keeps the box corners as found, so the form shows the same area of the page's coordinate
  // space.
  for (double v : box) bbox->Add(pool.NewNumber(v));
  form->SetValue(pdfkey::kBBox, bbox);
  if (TPDFObject* resources = Inherited(dict, pdfkey::kResources); resources && resources->AsDictionary())
    if (TPDFObject* copy = pool.Parse(resources->ToText())) form->SetValue(pdfkey::kResources, copy);
  TPDFIndRef* ref = NewStreamObject(content, form);
  // Capturing removes the page from the tree; the form's number is recorded only when that
  // succeeds.
  if (!HidePage(page)) return 0;
  // The generation is kept so that Captured finds exactly this object later.
  Captured_[ref->RefNum] = ref->RefGen;
  return ref->RefNum;
}

TPDFStream* TPDFDirectAccess::Captured(int32_t captured) {
  const auto it = Captured_.find(captured);
  if (it == Captured_.end()) return nullptr;
  TPDFIndObj* slot = Doc_.FindObject(it->first, it->second);
  TPDFObject* value = slot ? slot->GetValue() : nullptr;
  return value ? value->AsStream() : nullptr;
}

bool TPDFDirectAccess::DrawCapturedPage(int32_t captured, double left, double top, double width, double height,
                                        int32_t page) {
  TPDFStream* form = Captured(captured);
  TPDFDictionary* dict = Page(page);
  const int32_t n = dict ? PageNumber(dict) : 0;
  double box[4];
  // The form must still be a stream with a usable /BBox, and all four placement values must be
  // finite.
  if (!form || n < 1 || !BoxNumbers(form->Dict->GetValue(pdfkey::kBBox, true), box) || box[2] == box[0] ||
      box[3] == box[1] || !std::isfinite(left) || !std::isfinite(top) || !std::isfinite(width) ||
      !std::isfinite(height) || !Doc_.BeginChange())
    return false;
  // Maps the form's /BBox onto the rectangle whose upper-left corner is (left, top). With /BBox [0
  // 0 612 792], left 0, top 792, width 306 and height 396: sx = sy = 0.5, tx = 0 and ty = 396, so
  // the form fills the upper-left quarter.
  const double sx = width / (box[2] - box[0]);
  const double sy = height / (box[3] - box[1]);
  const double tx = left - box[0] * sx;
  const double ty = top - height - box[1] * sy;

  // The page's own resources: a copy of the inherited ones when it has none, so that its
  // content keeps finding its fonts and images.
  TPDFPageTree& tree = Doc_.PageTree();
  tree.SelectPage(n);
  // OwnResources is asked for only when selecting n really made this dictionary current.
  TPDFDictionary* resources = tree.CurrentPageDictionary() == dict ? tree.OwnResources() : nullptr;
  if (!resources) return false;
  TPDFStructure& pool = Doc_.Parser();
  TPDFDictionary* xobjects = resources->GetDictionary(pdfkey::kXObject);
  if (!xobjects) {
    xobjects = pool.NewDictionary();
    resources->SetValue(pdfkey::kXObject, xobjects);
  }
  std::string name;
  int64_t highest = 0;
  for (const auto& [key, value] : xobjects->Entries()) {
    if (!key || !value) continue;
    // An entry that already points at this form is reused, so drawing one form twice on a page
    // adds only one name.
    if (value->Kind() == TPDFKind::IndRef && static_cast<TPDFIndRef*>(value)->RefNum == captured) name = key->Value;
    const std::string_view k = key->Value;
    int32_t number = 0;
    // Tracks the highest number after the prefix. If the prefix followed by 1 and by 4 are
    // present, a new entry gets 5.
    if (k.substr(0, kCapturedName.size()) == kCapturedName && ParseInt32(k.substr(kCapturedName.size()), number))
      highest = std::max<int64_t>(highest, number);
  }
  if (name.empty()) {
    name = std::string(kCapturedName) + std::to_string(highest + 1);
    xobjects->SetValue(name, pool.NewReference(captured, Captured_[captured]));
  }

  // The content so far between q and Q, then the drawing.
  TPDFArray* contents = pool.NewArray();
  // old is read unresolved to see whether /Contents itself is a reference; resolved tells an array
  // from a single stream.
  TPDFObject* old = dict->GetValue(pdfkey::kContents, false);
  TPDFObject* resolved = dict->GetValue(pdfkey::kContents, true);
  if (TPDFArray* a = resolved ? resolved->AsArray() : nullptr) {
    // Only the indirect references in the array are copied into the new array.
    for (int i = 0; i < a->Count(); ++i)
      if (TPDFObject* item = a->ItemAt(i); item && item->Kind() == TPDFKind::IndRef)
        contents->Add(
            pool.NewReference(static_cast<TPDFIndRef*>(item)->RefNum, static_cast<TPDFIndRef*>(item)->RefGen));
  } else if (old && old->Kind() == TPDFKind::IndRef) {
    contents->Add(pool.NewReference(static_cast<TPDFIndRef*>(old)->RefNum, static_cast<TPDFIndRef*>(old)->RefGen));
  }
  std::string drawing;
  // The q stream in front and the Q before the drawing enclose the old content. A graphics state
  // that the old content leaves changed then does not move or clip the placed form.
  if (contents->Count() > 0) {
    contents->Insert(0, NewStreamObject("q\n", nullptr));
    drawing = "Q\n";
  }
  drawing += "q " + FormatFixed(sx, kCaptureDecimals) + " 0 0 " + FormatFixed(sy, kCaptureDecimals) + " " +
             FormatFixed(tx, kCaptureDecimals) + " " + FormatFixed(ty, kCaptureDecimals) + " cm /" + name + " Do Q\n";
  // The drawing comes last, so it paints over the page's existing content.
  contents->Add(NewStreamObject(drawing, nullptr));
  // /Contents becomes a new direct array.
  dict->SetValue(pdfkey::kContents, contents);
  return true;
}

TBytes TPDFDirectAccess::Information(std::string_view key) {
  // Reading must not create an information dictionary.
  TPDFObject* info = Doc_.Trailer()->GetValue(pdfkey::kInfo, false);
  // The reference is resolved by hand, so that its object can be decrypted before its strings are
  // read.
  if (info && info->Kind() == TPDFKind::IndRef) {
    auto* ref = static_cast<TPDFIndRef*>(info);
    TPDFIndObj* slot = Doc_.FindObject(ref->RefNum, ref->RefGen);
    if (!slot) return {};
    slot->EnsureDecrypted();
    info = slot->GetValue();
  }
  TPDFDictionary* dict = info ? info->AsDictionary() : nullptr;
  if (!dict) return {};
  TPDFObject* value = dict->GetValue(key, true);
  if (TPDFStream* s = value ? value->AsStream() : nullptr) {
    TBytes data;
    // A stream value comes back decoded, or empty when decoding fails.
    return s->DecodeData(data) ? data : TBytes();
  }
  return value && value->Kind() == TPDFKind::String ? static_cast<TPDFString*>(value)->Value : TBytes();
}

bool TPDFDirectAccess::SetInformation(std::string_view key, std::string_view pdfText) {
  if (key.empty() || !Doc_.BeginChange()) return false;
  // A file without /Info gets one.
  TPDFIndObj* slot = Doc_.GetInfoObject();
  if (!slot) return false;
  slot->EnsureDecrypted();
  TPDFObject* value = slot->GetValue();
  TPDFDictionary* dict = value ? value->AsDictionary() : nullptr;
  if (!dict) return false;
  // pdfText's bytes are stored unchanged in a new string object.
  dict->SetValue(key, Doc_.Parser().NewString(pdfText));
  return true;
}

bool TPDFDirectAccess::Append(std::string& why) {
  // Written to the path given to Open, after the file's present content.
  if (!Doc_.SaveIncrementalToFile(Path_)) {
    why = Doc_.FailureReason();
    return false;
  }
  return true;
}

bool TPDFDirectAccess::SaveAs(const std::string& path, std::string& why) {
  if (!Doc_.SaveToFile(path)) {
    why = Doc_.FailureReason();
    return false;
  }
  return true;
}
