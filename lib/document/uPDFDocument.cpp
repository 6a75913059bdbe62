// The document's object store: slots, lookup, numbering of new objects, catalog and
// information dictionary access, and the document's life cycle.
#include "uPDFDocument.h"
#include "uPDFNames.h"

#include <filesystem>

#include "uPDFFontFallback.h"
#include "uPDFForm.h"
#include "uPDFStandardSecurity.h"
#include "uPDFTextUtils.h"

namespace {

// Packs the object number into the high 32 bits and the generation into the low 32; going through
// uint32_t keeps a negative generation from sign-extending into the number's half, so (5, 0) gives
// 0x0000000500000000 and (5, -1) differs only in the low word.
uint64_t SlotKey(int32_t num, int32_t gen) {
  return (uint64_t{static_cast<uint32_t>(num)} << 32) | static_cast<uint32_t>(gen);
}

}  // namespace

// Init must run first: Clear reads Parser_->Precision and takes its new trailer from the parser,
// which Init creates.
TPDFDocument::TPDFDocument() {
  Init();
  Clear();
}

TPDFDocument::~TPDFDocument() {
  // The form is dropped before the members below are destroyed, since its records point into the
  // pool; the swap file is removed with an error_code, so a failed removal never throws from the
  // destructor.
  DropForm();
  CloseSwapStream();
  if (!SwapFileName_.empty()) {
    std::error_code ec;
    std::filesystem::remove(SwapFileName_, ec);
  }
  // Slots hold values of the pool; drop them before the pool goes.
  Store_.clear();
  Index_.clear();
}

void TPDFDocument::Init() {
  ++Revision_;
  DropForm();
  FontFallback_.reset();
  CloseSwapStream();
  SwapFileName_.clear();
  SwapReadPos_ = 0;
  Source_.Clear();
  Store_.clear();
  Index_.clear();
  // Forgotten before Parser_ is replaced, because the trailer dictionary belongs to the old
  // parser's pool.
  Trailer_.Forget();  // goes with the pool
  Parser_ = std::make_unique<TPDFStructure>();
  Parser_->DecodeLimit = DecodeLimit_;
  Parser_->OnLookupIndirect = [this](TPDFIndRef*, int32_t num, int32_t gen) { return LookupIndirect(num, gen); };
  // Objects the parser creates as indirect ones become store slots through AddObject, and their
  // numbers are handed back through num and gen.
  Parser_->OnNewIndirect = [this](void*, TPDFObject* obj, int32_t& num, int32_t& gen) {
    TPDFIndObj* slot = AddObject(obj);
    num = slot->ObjNum;
    gen = slot->GenNum;
  };
  ReplacePageTree(std::make_unique<TPDFPageTree>());
  // The handler is only created when none exists, so a handler set through SetSecurityHandler
  // survives Init and is only reset.
  if (!Security_) Security_ = std::make_unique<TPDFStandardSecurity>();
  Security_->Reset();
  XRefItems_.clear();
  Recorded_.clear();
  ObjStm_ = {};
  Highest_ = 0;
  HighestStale_ = false;
  Linearized = false;
}

void TPDFDocument::SetDecodeLimit(size_t bytes) {
  // A limit of 0 selects kDefaultDecodeLimit.
  DecodeLimit_ = bytes ? bytes : kDefaultDecodeLimit;
  Parser_->DecodeLimit = DecodeLimit_;
}

void TPDFDocument::Clear() {
  ++Revision_;
  DropForm();
  FontFallback_.reset();
  Store_.clear();
  Index_.clear();
  Highest_ = 0;
  HighestStale_ = false;
  // Parser_->Reset would lose the precision setting, so it is saved here and restored after the
  // reset.
  const int32_t precision = Parser_->Precision;
  Trailer_.Forget();  // goes with the pool's objects
  Parser_->Reset();
  Parser_->Precision = precision;
  Trailer_.Reset(Parser_->NewDictionary());
  Source_.Clear();
  // The painter of the old page tree may point at a font; the tree goes first.
  ReplacePageTree(std::make_unique<TPDFPageTree>());
  // Styles drop their font pointers before Fonts_ frees the fonts, so no style keeps a dangling
  // font.
  for (const auto& font : Fonts_) TextStyles_.ForgetFont(font.get());
  Fonts_.clear();
  // Their colour space objects went with the store.
  SeparationColors_.clear();
  TransparencyStates_.clear();
  JavaScriptMode = 0;
  Security_->Reset();
  ObjStm_ = {};
  Linearized = false;
  Modified_ = false;
  HasMembers_ = false;
  HeaderOffset_ = 0;
  Repaired_ = false;
  ScanSawPages_ = false;
  Unreadable_ = false;
  DroppedObjects_ = false;
  // -1 means there is no source cross-reference section for an incremental update to build on.
  NewestSection_ = -1;
  NewestIsStream_ = false;
  SourceRewritten_ = false;
  SourceEncryptText_.clear();
  LinearizationNum_ = 0;
  RemovedSource_.clear();
}

void TPDFDocument::SetSecurityHandler(std::unique_ptr<TPDFSecurityHandler> handler) {
  if (!handler) handler = std::make_unique<TPDFStandardSecurity>();
  Security_ = std::move(handler);
  Security_->Reset();
}

void TPDFDocument::ReplacePageTree(std::unique_ptr<TPDFPageTree> tree) {
  // The new tree continues the old tree's revision.
  if (PageTree_) tree->ContinueRevision(*PageTree_);
  PageTree_ = std::move(tree);
}

void TPDFDocument::RebuildPageTree() {
  ReplacePageTree(std::make_unique<TPDFPageTree>(GetPagesRoot()));
  PageTree_->OnPageReached = [this](int32_t num, int32_t gen) { DecryptReachable(num, gen); };
  PageTree_->OnRemoveObject = [this](int32_t num, int32_t gen) { RemoveObject(num, gen); };
  PageTree_->TrailerSource = [this] { return Trailer_.Get(); };
}

// ---- store ----

void TPDFDocument::IndexSlot(TPDFIndObj* slot) {
  // The first slot in store order wins a lookup.
  Index_.emplace(SlotKey(slot->ObjNum, slot->GenNum), slot);
  // Highest_ is only kept up to date while it is not stale; once stale, HighestObjectNumber
  // rescans the store.
  if (!HighestStale_ && slot->ObjNum > Highest_) Highest_ = slot->ObjNum;
}

TPDFIndObj* TPDFDocument::AppendSlot(std::unique_ptr<TPDFIndObj> slot) {
  TPDFIndObj* p = slot.get();
  Store_.push_back(std::move(slot));
  IndexSlot(p);
  return p;
}

TPDFIndObj* TPDFDocument::FindObject(int32_t num, int32_t gen) const {
  auto it = Index_.find(SlotKey(num, gen));
  return it == Index_.end() ? nullptr : it->second;
}

int32_t TPDFDocument::HighestObjectNumber() const {
  // Lazy rescan: removing object 9 when 9 was the highest marks it stale, and this call then
  // finds, for example, 8 among the remaining slots.
  if (HighestStale_) {
    Highest_ = 0;
    for (const auto& slot : Store_)
      if (slot->ObjNum > Highest_) Highest_ = slot->ObjNum;
    HighestStale_ = false;
  }
  return Highest_;
}

TPDFObject* TPDFDocument::LookupIndirect(int32_t num, int32_t gen) {
  TPDFIndObj* slot = FindObject(num, gen);
  if (!slot) return nullptr;
  TPDFObject* value = slot->GetValue();
  // Whatever is reached through a reference is in plain form, once the key is known.
  if (value && !slot->Decrypted) slot->EnsureDecrypted();
  return value;
}

void TPDFDocument::SetSize(int32_t size) {
  // An existing numeric /Size is changed in place; anything else is replaced by a new number.
  TPDFObject* v = Trailer_->GetValue(pdfkey::kSize, false);
  if (v && v->Kind() == TPDFKind::Numeric)
    static_cast<TPDFNumeric*>(v)->Value = size;
  else
    Trailer_->SetValue(pdfkey::kSize, Parser_->NewNumber(size));
}

TPDFIndObj* TPDFDocument::AddObject(TPDFObject* value) {
  TPDFObject* size = Trailer_->GetValue(pdfkey::kSize, false);
  if (!size || size->Kind() != TPDFKind::Numeric) SetSize(1);
  // With objects 1..9 in the store, the new object is 10, generation 0, and /Size becomes 11; a
  // number freed from the top is reused, because the highest is recomputed after removals.
  const int32_t num = HighestObjectNumber() + 1;
  auto slot = std::make_unique<TPDFIndObj>(this, num, 0);
  slot->SetValue(value);
  // A new value is plain; in an encrypted document the writer encrypts it.
  slot->Decrypted = true;
  TPDFIndObj* p = AppendSlot(std::move(slot));
  SetSize(num + 1);
  return p;
}

TPDFIndRef* TPDFDocument::AddObjectRef(TPDFObject* value) {
  TPDFIndObj* slot = AddObject(value);
  return Parser_->NewReference(slot->ObjNum, slot->GenNum);
}

void TPDFDocument::RemoveObject(int32_t num, int32_t gen) {
  auto it = Index_.find(SlotKey(num, gen));
  if (it == Index_.end()) return;
  TPDFIndObj* slot = it->second;
  // An incremental update marks the number free.
  if (slot->FromSource) RemovedSource_.emplace_back(num, gen);
  Index_.erase(it);
  if (num >= Highest_) HighestStale_ = true;
  // Linear search keeps the order of the other slots, which is the writer's order; the value is
  // released only after the slot has left the store.
  for (auto s = Store_.begin(); s != Store_.end(); ++s) {
    if (s->get() == slot) {
      std::unique_ptr<TPDFIndObj> gone = std::move(*s);
      Store_.erase(s);
      gone->ReleaseValue();
      break;
    }
  }
}

void TPDFDocument::ParseAll() {
  // Indexes are used, and the size is re-read on every pass, so the loop stays valid and reaches
  // new slots should a parse append to Store_.
  for (size_t i = 0; i < Store_.size(); ++i) Store_[i]->GetValue();
}

// ---- catalog and information dictionary ----

TPDFDictionary* TPDFDocument::GetCatalog() {
  TPDFObject* root = Trailer_->GetValue(pdfkey::kRoot, true);
  if (root && root->Kind() == TPDFKind::Dictionary) return static_cast<TPDFDictionary*>(root);
  TPDFDictionary* catalog = Parser_->NewDictionary();
  // The new catalog becomes an indirect object, and /Root is set to a reference to it.
  Trailer_->SetValue(pdfkey::kRoot, AddObjectRef(catalog));
  return catalog;
}

// GetCatalog always returns a dictionary, so this call never dereferences a null catalog; the
// result is null when /Pages is not a dictionary.
TPDFDictionary* TPDFDocument::GetPagesRoot() { return GetCatalog()->GetDictionary(pdfkey::kPages); }

TPDFIndObj* TPDFDocument::GetInfoObject() {
  // Only a reference counts; a missing or direct /Info is replaced by a new object, while a
  // reference to an absent slot yields null.
  TPDFObject* info = Trailer_->GetValue(pdfkey::kInfo, false);
  if (info && info->Kind() == TPDFKind::IndRef) {
    auto* ref = static_cast<TPDFIndRef*>(info);
    return FindObject(ref->RefNum, ref->RefGen);
  }
  TPDFIndObj* slot = AddObject(Parser_->NewDictionary());
  Trailer_->SetValue(pdfkey::kInfo, Parser_->NewReference(slot->ObjNum, slot->GenNum));
  return slot;
}

TPDFDictionary* TPDFDocument::GetInfoDictionary() {
  TPDFIndObj* slot = GetInfoObject();
  if (!slot) return nullptr;
  // Decrypted before its value is used, because the Info dictionary is not reached through
  // LookupIndirect.
  slot->EnsureDecrypted();
  TPDFObject* value = slot->GetValue();
  return value ? value->AsDictionary() : nullptr;
}
