// Page tree: the current page's content streams and drawing, layers, inherited attributes,
// resources and the widget references of its /Annots.
#include <algorithm>
#include <climits>
#include <cmath>

#include "uPDFAnnots.h"
#include "uPDFContentState.h"
#include "uPDFFont.h"
#include "uPDFNames.h"
#include "uPDFPageTree.h"
#include "uPDFPageTreeUtil.h"

using namespace tessoran;

using namespace pdfkey;

namespace pagetree {

// The /Type value is looked up with resolution, so a name reached through a reference also
// matches; a null dictionary, a missing /Type or a /Type that is not a name gives false.
bool HasType(const TPDFDictionary* dict, std::string_view type) {
  TPDFObject* v = dict ? dict->GetValue(kType, true) : nullptr;
  return v && v->Kind() == TPDFKind::Name && static_cast<TPDFName*>(v)->Value == type;
}

// Only reference items can yield a dictionary, so a direct dictionary in /Kids gives null. *ref is
// filled as soon as the item is a reference, even when that reference then resolves to nothing or
// to a non-dictionary.
TPDFDictionary* KidAt(const TPDFArray* kids, int32_t i, TPDFIndRef** ref) {
  TPDFObject* item = kids->ItemAt(i);
  if (!item || item->Kind() != TPDFKind::IndRef) return nullptr;
  if (ref) *ref = static_cast<TPDFIndRef*>(item);
  TPDFObject* value = static_cast<TPDFIndRef*>(item)->Resolve();
  return value ? value->AsDictionary() : nullptr;
}

int64_t NodeCount(const TPDFDictionary* node) {
  TPDFObject* v = node ? node->GetValue(kCount, true) : nullptr;
  if (!v || v->Kind() != TPDFKind::Numeric) return 0;
  return static_cast<TPDFNumeric*>(v)->AsInteger();
}

void SetNodeCount(TPDFDictionary* node, int64_t value) {
  // /Count is held to the 32-bit range, so 3000000000 is written as 2147483647. A numeric /Count,
  // reached directly or through a reference, is changed in place; anything else is replaced by a
  // new number.
  value = std::clamp<int64_t>(value, INT32_MIN, INT32_MAX);
  TPDFObject* v = node->GetValue(kCount, true);
  if (v && v->Kind() == TPDFKind::Numeric)
    static_cast<TPDFNumeric*>(v)->Value = static_cast<double>(value);
  else
    node->SetValue(kCount, node->Owner->NewNumber(static_cast<double>(value)));
}

void BoxSize(const TPDFArray* box, double& width, double& height) {
  auto at = [box](int i) {
    TPDFObject* v = box->ItemResolved(i);
    return v && v->Kind() == TPDFKind::Numeric ? static_cast<TPDFNumeric*>(v)->Value : 0.0;
  };
  // fabs makes the order of the corners irrelevant: [0 0 612 792] and [612 792 0 0] both give 612
  // by 792.
  width = std::fabs(at(2) - at(0));
  height = std::fabs(at(3) - at(1));
}

bool IsLibraryMade(const TPDFStream* stream) {
  TPDFObject* v = stream->Dict->GetValue(kLibraryContentKey, true);
  return v && v->Kind() == TPDFKind::Name && static_cast<TPDFName*>(v)->Value == kLibraryContentName;
}

bool HasDrawableFilter(const TPDFStream* stream) {
  TPDFObject* filter = stream->Dict->GetValue(kFilter, true);
  // A stream without /Filter is drawable. Otherwise the filter is compared by its text form, so
  // only these exact spellings pass and any other filter or filter chain fails.
  if (!filter) return true;
  const TBytes text = filter->ToText();
  return text == "/FlateDecode" || text == "[ /FlateDecode ]" || text == "[ /ASCII85Decode /FlateDecode ]";
}

TBytes DrawableText(const TPDFStream* stream) {
  TBytes text;
  stream->DecodeData(text);
  return text;
}

}  // namespace pagetree

// ---- drawing ----

void TPDFPageTree::LoadPainter(std::string_view text) {
  // OnPainterChange returns early while Loading_ is set, so reloading the painter is never taken
  // for drawing. Afterwards the painter matches its stream, which is why nothing is left dirty.
  Loading_ = true;
  Painter_.Reset();
  Painter_.SetContent(text);
  Loading_ = false;
  DrawingDirty_ = false;
}

// The last stream is drawn into only when all of these hold: it is library-made or UnsafeLayers is
// set; it is within kMaxReusedStreamBytes or the layers were combined; and it has a filter form
// whose text FlushDrawing may write back unfiltered.
bool TPDFPageTree::IsReusable(TPDFObject* last) const {
  TPDFStream* stream = last ? last->AsStream() : nullptr;
  if (!stream) return false;
  if (!UnsafeLayers && !pagetree::IsLibraryMade(stream)) return false;
  if (!LayersCombined_ && stream->Data.size() > kMaxReusedStreamBytes) return false;
  return pagetree::HasDrawableFilter(stream);
}

// Looks at the page's content streams without changing the page: the painter starts from the
// last stream's text when drawing will continue it, empty when drawing will get a new stream.
void TPDFPageTree::PrepareDrawing() {
  ContentStreams_.clear();
  DrawTarget_ = nullptr;
  Drawable_ = false;
  TPDFObject* contents = Page_->GetValue(kContents, true);
  TPDFObject* last = nullptr;
  // repairs stays true when /Contents is missing, is a single stream, or is an array holding
  // non-streams. Drawable_ then stays false, so the first drawing goes through MakeDrawable.
  bool repairs = true;  // /Contents must change before it can be drawn into
  if (TPDFArray* a = contents ? contents->AsArray() : nullptr) {
    repairs = false;
    for (int i = 0; i < a->Count(); ++i) {
      TPDFObject* item = a->ItemResolved(i);
      if (TPDFStream* s = item ? item->AsStream() : nullptr)
        ContentStreams_.push_back(s);
      else
        repairs = true;
    }
    // last is the resolved last element even when it is not a stream; IsReusable then rejects it.
    if (a->Count() > 0) last = a->ItemResolved(a->Count() - 1);
  } else if (TPDFStream* s = contents ? contents->AsStream() : nullptr) {
    ContentStreams_.push_back(s);
    last = s;
  }
  ReuseLast_ = IsReusable(last);
  if (ReuseLast_) {
    DrawTarget_ = static_cast<TPDFStream*>(last);
    Drawable_ = !repairs;
  }
  // When the last stream is reused, the painter starts from its decoded text, so new operations
  // continue it. Otherwise the painter starts empty and a new stream is appended on the first
  // drawing.
  LoadPainter(ReuseLast_ ? std::string_view(pagetree::DrawableText(DrawTarget_)) : std::string_view());
  Prepared_ = true;
}

void TPDFPageTree::OnPainterChange() {
  // The first real change makes /Contents drawable, appending a new library-made stream when the
  // last one cannot be reused. The page is marked dirty only when there is a target that
  // FlushDrawing can write into.
  if (Loading_ || !Page_) return;
  MakeDrawable(true);
  DrawingDirty_ = DrawTarget_ != nullptr;
}

void TPDFPageTree::FlushDrawing() {
  // The dirty flag is cleared before the target check, so a missing target does not leave the page
  // dirty forever.
  if (!DrawingDirty_) return;
  DrawingDirty_ = false;
  if (!DrawTarget_) return;
  // Copying the painter's whole text on every drawing operation would make drawing on a
  // page quadratic; the stream is brought up to date whenever it is read.
  DrawTarget_->SetRawData(Painter_.Content());
  // The data just written is the painter's plain text, so the old filter and its parameters must
  // go; otherwise a reader would try to decode plain text.
  DrawTarget_->Dict->DeleteKey(kFilter);
  DrawTarget_->Dict->DeleteKey(kDecodeParms);
}

TPDFIndRef* TPDFPageTree::NewIndirect(TPDFObject* value) {
  // OnNewIndirect fills in num and gen for the value. Without that callback no object number can
  // be given, and callers get null.
  if (!Parser_ || !Parser_->OnNewIndirect) return nullptr;
  int32_t num = 0, gen = 0;
  Parser_->OnNewIndirect(this, value, num, gen);
  return Parser_->NewReference(num, gen);
}

// ref must point to a variable. It receives null when the stream could not be made indirect, and
// the stream is returned either way.
TPDFStream* TPDFPageTree::NewContentStream(bool libraryMade, TPDFIndRef** ref) {
  TPDFStream* stream = Parser_->NewStream(TBytes());
  if (libraryMade) stream->Dict->SetValue(kLibraryContentKey, Parser_->NewName(kLibraryContentName));
  *ref = NewIndirect(stream);
  return stream;
}

TPDFArray* TPDFPageTree::ContentsArray(bool create) {
  TPDFObject* raw = Page_->GetValue(kContents, false);
  TPDFObject* resolved = ResolveObject(raw);
  if (TPDFArray* a = resolved ? resolved->AsArray() : nullptr) return a;
  if (!create) return nullptr;
  TPDFArray* a = Parser_->NewArray();
  // A reference to a stream is kept as the array's only element. A direct stream is first made
  // indirect. Anything else, including a missing /Contents, leaves an empty array, which then
  // replaces /Contents.
  if (raw && raw->Kind() == TPDFKind::IndRef && resolved && resolved->AsStream()) {
    a->Add(raw);  // a single stream becomes an array holding its reference
  } else if (raw && raw->AsStream()) {
    if (TPDFIndRef* ref = NewIndirect(raw)) a->Add(ref);
  }
  Page_->SetValue(kContents, a);
  return a;
}

// Makes /Contents an array of references to streams ending with the drawing stream: the
// last stream when it may be drawn into, else a new library-made one (when
// appendIfNotReusable); elements that are not streams become new empty streams.
void TPDFPageTree::MakeDrawable(bool appendIfNotReusable) {
  // Once Drawable_ is set, this does nothing until PrepareDrawing clears it again. Without
  // OnNewIndirect, /Contents is left untouched.
  if (Drawable_ || !Page_ || !Parser_ || !Parser_->OnNewIndirect) return;
  TPDFArray* contents = ContentsArray(true);
  TPDFIndRef* ref = nullptr;
  // Reusability is judged on the array's current last element, before anything is appended.
  const bool reusable = contents->Count() > 0 && IsReusable(contents->ItemResolved(contents->Count() - 1));
  if (!reusable && appendIfNotReusable) {
    NewContentStream(true, &ref);
    if (ref) contents->Add(ref);
  }
  ContentStreams_.clear();
  // Non-stream elements are replaced in place by empty streams that are not library-made, so
  // ContentStreams_ stays index for index with the array.
  for (int i = 0; i < contents->Count(); ++i) {
    TPDFObject* item = contents->ItemResolved(i);
    TPDFStream* stream = item ? item->AsStream() : nullptr;
    if (!stream) {
      stream = NewContentStream(false, &ref);
      if (ref) contents->SetItem(i, ref);
    }
    ContentStreams_.push_back(stream);
  }
  DrawTarget_ = ContentStreams_.empty() ? nullptr : ContentStreams_.back();
  Drawable_ = true;
}

const std::vector<TPDFStream*>& TPDFPageTree::ContentStreams() {
  // Flushing first means the returned streams hold everything drawn so far. MakeDrawable may
  // append a stream, so the list matches the array.
  FlushDrawing();
  MakeDrawable(true);
  return ContentStreams_;
}

int32_t TPDFPageTree::SelectedLayer() {
  if (!Page_) return 0;
  MakeDrawable(true);
  auto it = std::find(ContentStreams_.begin(), ContentStreams_.end(), DrawTarget_);
  // Layer numbers start at 1. A target that is the third of four streams gives 3; no target gives
  // 0.
  return it == ContentStreams_.end() ? 0 : static_cast<int32_t>(it - ContentStreams_.begin()) + 1;
}

void TPDFPageTree::NewLayer() {
  if (!Page_ || !Parser_ || !Parser_->OnNewIndirect) return;
  // Pending drawing must reach the old target before DrawTarget_ moves to the new stream.
  FlushDrawing();
  // false: no extra stream is appended here, since a new one follows anyway.
  MakeDrawable(false);
  TPDFIndRef* ref = nullptr;
  TPDFStream* stream = NewContentStream(true, &ref);
  // Without a reference the layer is not added and the painter keeps the old target's text.
  if (!ref) return;
  ContentsArray(true)->Add(ref);
  ContentStreams_.push_back(stream);
  DrawTarget_ = stream;
  LoadPainter({});
}

bool TPDFPageTree::IsolateContent() {
  if (!Page_ || !Parser_ || !Parser_->OnNewIndirect) return false;
  FlushDrawing();
  TPDFObject* contents = Page_->GetValue(kContents, true);
  std::vector<TPDFStream*> streams;
  if (TPDFArray* a = contents ? contents->AsArray() : nullptr) {
    for (int i = 0; i < a->Count(); ++i)
      if (TPDFObject* item = a->ItemResolved(i); item && item->AsStream()) streams.push_back(item->AsStream());
  } else if (TPDFStream* s = contents ? contents->AsStream() : nullptr) {
    streams.push_back(s);
  }
  if (streams.empty()) return false;
  // The streams of a page form one content stream (7.8.2): a state set in one holds in the next.
  TBytes text;
  // A stream that fails to decode does not stop the isolation. Only a fully decoded text that
  // LeavesGraphicsState rejects ends it early.
  bool decoded = true;
  for (const TPDFStream* s : streams) {
    TBytes data;
    decoded = decoded && s->DecodeData(data);
    text += data;
    // A newline separates the streams, so operators at the end of one stream and the start of the
    // next do not run together.
    text.push_back('\n');
  }
  if (decoded && !LeavesGraphicsState(text)) return false;
  MakeDrawable(false);
  TPDFIndRef* ref = nullptr;
  // The page becomes a "q" stream, the old streams, then a new layer whose painter begins with
  // "Q". For example, streams A and B become [q] A B [Q ...], so a state the old content leaves
  // behind is undone before later drawing.
  TPDFStream* open = NewContentStream(false, &ref);
  if (!ref) return false;
  open->SetRawData("q\n");
  ContentsArray(true)->Insert(0, ref);
  ContentStreams_.insert(ContentStreams_.begin(), open);
  NewLayer();
  LoadPainter("Q\n");
  // Setting the dirty flag makes the next flush write the "Q" even if nothing else is drawn.
  DrawingDirty_ = true;
  return true;
}

int32_t TPDFPageTree::Rotation() const {
  if (!Page_) return 0;
  const TPDFObject* rotate = Page_->GetValue(kRotate, true);
  if (!rotate) rotate = Inherited(Page_, kRotate);
  if (!rotate || rotate->Kind() != TPDFKind::Numeric) return 0;
  const double value = static_cast<const TPDFNumeric*>(rotate)->Value;
  if (!std::isfinite(value)) return 0;
  // The angle is rounded to quarter turns and brought into 0 to 270. 450 gives 5 % 4 = 1, so 90.
  // -90 gives -1, then (-1 + 4) % 4 = 3, so 270.
  const int64_t quarters = std::llround(value / 90) % 4;
  return static_cast<int32_t>((quarters + 4) % 4) * 90;
}

void TPDFPageTree::CombineLayers() {
  if (!Page_ || !Parser_ || !Parser_->OnNewIndirect) return;
  FlushDrawing();
  // A stream the library cannot decode would be written back as garbage: the page keeps its
  // layers, untouched.
  TPDFObject* contents0 = Page_->GetValue(kContents, true);
  // Non-stream items count as decodable; only a stream whose decoding fails keeps the page's
  // layers as they are.
  auto decodable = [](TPDFObject* item) {
    TPDFStream* s = item ? item->AsStream() : nullptr;
    TBytes scratch;
    return !s || s->DecodeData(scratch);
  };
  if (TPDFArray* a = contents0 ? contents0->AsArray() : nullptr) {
    for (int i = 0; i < a->Count(); ++i)
      if (!decodable(a->ItemResolved(i))) return;
  } else if (!decodable(contents0)) {
    return;
  }
  // MakeDrawable(true) may append an empty stream, which is then joined along with the rest.
  MakeDrawable(true);
  TPDFArray* contents = ContentsArray(true);
  if (ContentStreams_.empty()) return;
  TBytes text = "q\n";
  for (size_t i = 0; i < ContentStreams_.size(); ++i) {
    // The streams are joined with single spaces, and the whole text is wrapped in q ... Q so that
    // no state set by the old layers leaks into later drawing.
    if (i > 0) text.push_back(' ');
    TBytes data;
    ContentStreams_[i]->DecodeData(data);
    text += data;
  }
  text += "\nQ\n";
  TPDFStream* first = ContentStreams_.front();
  first->SetRawData(text);
  first->Dict->DeleteKey(kFilter);
  first->Dict->DeleteKey(kDecodeParms);
  // Marking the combined stream library-made lets IsReusable accept it. LayersCombined_ lifts its
  // size limit.
  first->Dict->SetValue(kLibraryContentKey, Parser_->NewName(kLibraryContentName));
  while (contents->Count() > 1) contents->Delete(contents->Count() - 1);
  ContentStreams_.resize(1);
  DrawTarget_ = first;
  LayersCombined_ = true;
  // Further drawing continues the combined text; what was drawn before sits inside q ... Q.
  LoadPainter(text);
  Painter_.MarkAllDirty();
}

// ---- attributes and resources ----

TPDFObject* TPDFPageTree::IndependentCopy(TPDFObject* value) {
  if (!value || !Parser_) return nullptr;
  // Parsing the value's text builds new objects, so changing the copy leaves the inherited
  // original alone. Text that cannot be parsed gives a null object, so the key still gets a value.
  TPDFObject* copy = Parser_->Parse(value->ToText());
  return copy ? copy : Parser_->NewNull();
}

void TPDFPageTree::LocalizeInherited() {
  if (!Page_) return;
  // Only keys the page lacks are copied. SizeCached_ is cleared because the page's boxes may now
  // be its own.
  for (std::string_view key : {kResources, kMediaBox, kCropBox, kRotate}) {
    if (Page_->Contains(key)) continue;
    if (TPDFObject* value = Inherited(Page_, key)) Page_->SetValue(key, IndependentCopy(value));
  }
  SizeCached_ = false;
}

TPDFDictionary* TPDFPageTree::OwnResources() {
  if (!Page_ || !Parser_) return nullptr;
  if (TPDFDictionary* own = Page_->GetDictionary(kResources)) return own;
  // A page of its own resources no longer inherits its parent's: take a copy of them along.
  TPDFObject* inherited = Inherited(Page_, kResources);
  // Only an inherited dictionary is copied; anything else gives the page a new empty /Resources.
  TPDFObject* copy = inherited && inherited->AsDictionary() ? IndependentCopy(inherited) : nullptr;
  TPDFDictionary* resources = copy ? copy->AsDictionary() : nullptr;
  if (!resources) resources = Parser_->NewDictionary();
  Page_->SetValue(kResources, resources);
  return resources;
}

void TPDFPageTree::AddFontResource(const TPDFFont& font) {
  TPDFDictionary* resources = OwnResources();
  if (!resources || font.ResourceName.empty()) return;
  TPDFDictionary* fonts = resources->GetDictionary(kFont);
  if (!fonts) {
    fonts = Parser_->NewDictionary();
    resources->SetValue(kFont, fonts);
  }
  // The entry is read unresolved so that the stored reference itself is compared. A FontObjNum of
  // 0 never matches. When the font has neither a reference nor a top dictionary, the entry is left
  // as it was.
  TPDFObject* entry = fonts->GetValue(font.ResourceName, false);
  if (entry && entry->Kind() == TPDFKind::IndRef) {
    auto* ref = static_cast<TPDFIndRef*>(entry);
    if (font.FontObjNum != 0 && ref->RefNum == font.FontObjNum && ref->RefGen == font.FontObjGen) return;
  }
  if (TPDFIndRef* ref = font.NewReference())
    fonts->SetValue(font.ResourceName, ref);
  else if (font.TopDictionary)
    fonts->SetValue(font.ResourceName, font.TopDictionary);
}

// ---- widget references ----

TPDFArray* TPDFPageTree::AnnotsArray(bool create) {
  if (!Page_) return nullptr;
  // A new array is also handed to Annots_, and Revision_ is raised whenever /Annots changes.
  if (TPDFArray* a = Page_->GetArray(kAnnots)) return a;
  if (!create || !Parser_) return nullptr;
  TPDFArray* a = Parser_->NewArray();
  Page_->SetValue(kAnnots, a);
  Annots_->SetArray(a);
  ++Revision_;
  return a;
}

void TPDFPageTree::AddFieldWidget(TPDFObject* widgetRef) {
  if (!widgetRef || widgetRef->Kind() != TPDFKind::IndRef) return;
  TPDFArray* annots = AnnotsArray(true);
  // Duplicates are found by text form, such as "12 0 R". The widget is added as a new reference
  // with the same numbers, not as the caller's object.
  if (!annots || annots->ContainsText(widgetRef->ToText())) return;
  auto* ref = static_cast<TPDFIndRef*>(widgetRef);
  annots->Add(Parser_->NewReference(ref->RefNum, ref->RefGen));
  ++Revision_;
}

void TPDFPageTree::RemoveFieldWidgets(TPDFObject* fieldRef, TPDFDictionary* field) {
  TPDFArray* annots = AnnotsArray(false);
  if (!annots) return;
  // Revision_ is raised even when nothing matches.
  ++Revision_;
  auto removeAll = [annots](TPDFObject* ref) {
    if (!ref) return;
    const TBytes text = ref->ToText();
    // The loop walks from the back so that deleting an item shifts none still to be visited; every
    // matching copy is removed.
    for (int i = annots->Count() - 1; i >= 0; --i) {
      TPDFObject* item = annots->ItemAt(i);
      if (item && item->ToText() == text) annots->Delete(i);
    }
  };
  removeAll(fieldRef);
  // References in the field's /Kids are removed too, so the widgets below a field go along with
  // it.
  if (TPDFArray* kids = field ? field->GetArray(kKids) : nullptr)
    for (TPDFObject* kid : kids->Items())
      if (kid && kid->Kind() == TPDFKind::IndRef) removeAll(kid);
}

// ---- layers ----

bool TPDFPageTree::PendingLayer() const { return Page_ && !Drawable_ && !ReuseLast_; }

int32_t TPDFPageTree::LayerCount() const {
  if (!Page_) return 0;
  // A pending layer counts as one more: two streams and a pending layer give 3.
  return static_cast<int32_t>(ContentStreams_.size()) + (PendingLayer() ? 1 : 0);
}

int32_t TPDFPageTree::DrawingLayer() const {
  if (!Page_) return 0;
  // A pending layer is the last one, so its number is LayerCount.
  if (PendingLayer() || !DrawTarget_) return LayerCount();
  auto it = std::find(ContentStreams_.begin(), ContentStreams_.end(), DrawTarget_);
  return it == ContentStreams_.end() ? 0 : static_cast<int32_t>(it - ContentStreams_.begin()) + 1;
}

bool TPDFPageTree::DrawingLayerIsLibraryMade() const {
  if (!Page_) return false;
  // A pending layer will be appended by MakeDrawable(true) as a library-made stream, hence true.
  if (PendingLayer() || !DrawTarget_) return true;
  return pagetree::IsLibraryMade(DrawTarget_);
}

bool TPDFPageTree::SelectLayer(int32_t n) {
  if (!Page_ || !Parser_ || !Parser_->OnNewIndirect || n < 1 || n > LayerCount()) return false;
  FlushDrawing();
  // Selecting the pending layer only flushes; nothing else changes.
  if (n > static_cast<int32_t>(ContentStreams_.size())) return true;  // the pending layer
  TPDFStream* target = ContentStreams_[static_cast<size_t>(n - 1)];
  TBytes text;
  // When decoding fails, false is returned before the target or painter changes.
  if (!target->DecodeData(text)) return false;
  MakeDrawable(false);
  DrawTarget_ = target;
  LoadPainter(text);
  return true;
}

// /Contents as an array of references to streams, one per layer; nothing without a page.
TPDFArray* TPDFPageTree::NormalizedContents() {
  if (!Page_ || !Parser_ || !Parser_->OnNewIndirect) return nullptr;
  FlushDrawing();
  MakeDrawable(false);
  TPDFArray* contents = ContentsArray(true);
  // Null when the array's length differs from ContentStreams_, since 1-based layer positions would
  // then point at the wrong elements.
  return contents && contents->Count() == static_cast<int32_t>(ContentStreams_.size()) ? contents : nullptr;
}

bool TPDFPageTree::MoveLayer(int32_t from, int32_t to) {
  const int32_t streams = static_cast<int32_t>(ContentStreams_.size());
  // Bounds are checked against the existing streams, so the pending layer can be neither moved nor
  // deleted.
  if (!Page_ || from < 1 || to < 1 || from > streams || to > streams) return false;
  TPDFArray* contents = NormalizedContents();
  if (!contents) return false;
  contents->Move(from - 1, to - 1);
  // PrepareDrawing rereads /Contents, and the painter loads the new last stream's text when that
  // stream is reusable.
  PrepareDrawing();
  return true;
}

bool TPDFPageTree::DeleteLayer(int32_t n) {
  if (!Page_ || n < 1 || n > static_cast<int32_t>(ContentStreams_.size())) return false;
  TPDFArray* contents = NormalizedContents();
  if (!contents) return false;
  contents->Delete(n - 1);
  PrepareDrawing();
  return true;
}

void TPDFPageTree::Reprepare() {
  if (!Page_) return;
  FlushDrawing();
  PrepareDrawing();
}

// ---- layer content ----

std::string TPDFPageTree::LayerContent() {
  if (!Page_) return {};
  // The painter's text may be ahead of the stream until the next flush.
  return Painter_.Content();
}

void TPDFPageTree::SetLayerContent(std::string_view text) {
  if (!Page_ || !Parser_) return;
  // MakeDrawable(true) runs first so that a target exists for the new text.
  MakeDrawable(true);
  // The painter holds what the next flush writes: the new text must be its content, or the
  // next drawing operation would write the old text back.
  Loading_ = true;
  Painter_.SetContent(text);
  Painter_.MarkAllDirty();
  Loading_ = false;
  // The text is flushed at once, so the stream holds it right away.
  DrawingDirty_ = DrawTarget_ != nullptr;
  FlushDrawing();
}

void TPDFPageTree::AddResource(std::string_view category, std::string_view name, int32_t num, int32_t gen) {
  TPDFDictionary* resources = OwnResources();
  if (!resources || name.empty()) return;
  TPDFDictionary* entries = resources->GetDictionary(category);
  if (!entries) {
    entries = Parser_->NewDictionary();
    resources->SetValue(category, entries);
  }
  TPDFObject* entry = entries->GetValue(name, false);
  // The entry is read unresolved. A direct value is left alone, and so is a reference to the same
  // object; a reference to another object is replaced.
  if (entry) {
    TPDFIndRef* ref = entry->AsIndRef();
    if (!ref || (ref->RefNum == num && ref->RefGen == gen)) return;
  }
  entries->SetValue(name, Parser_->NewReference(num, gen));
}
