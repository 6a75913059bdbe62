/*
 * Owns the PDF objects of a document in a pool. Each object is built in a block rounded up to 16
 * bytes, cut from a fixed-size chunk, and freed blocks go onto per-size free lists for reuse. Each
 * object sits in Objects_ at its Slot_. Free leaves a null hole there, and Compact closes the
 * holes only when ObjectAt needs indexes that count live objects. Thirty common key names are
 * looked up through SharedCache_, which Free and Reset clear of freed names.
 */
#include "uPDFStructure.h"
#include "uPDFNames.h"

#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define TESSORAN_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define TESSORAN_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define TESSORAN_POISON(p, n) ((void)(p), (void)(n))
#define TESSORAN_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

// The same thirty names, in the same order, as kSharedViews below.
const char* const kSharedKeyList[30] = {
    "MediaBox", "Length",   "CropBox",   "Type",    "Subtype",  "Name",     "Pages",           "Page",
    "Parent",   "Font",     "Contents",  "BaseFont", "PDF",     "Text",     "ImageB",          "ImageC",
    "ImageI",   "Resources", "ProcSet",  "ExtGState", "Type1",  "TrueType", "WinAnsiEncoding", "Filter",
    "FlateDecode", "Annot", "URI",       "Goto",    "XYZ",      "Kavo"};

namespace {
constexpr std::string_view kSharedViews[30] = {
    "MediaBox", "Length",    "CropBox", "Type",      "Subtype", "Name",     "Pages",           "Page",
    "Parent",   "Font",      "Contents", "BaseFont", "PDF",     "Text",     "ImageB",          "ImageC",
    "ImageI",   "Resources", "ProcSet", "ExtGState", "Type1",   "TrueType", "WinAnsiEncoding", "Filter",
    "FlateDecode", "Annot",  "URI",     "Goto",      "XYZ",     "Kavo"};

// Cheap checks reject most text before the linear scan: "Length" gives 1, while "ID" (two bytes)
// and "length" (lower case) give -1.
int SharedIndex(std::string_view text) {
  // Every shared key starts with an upper-case letter and is 3 to 15 bytes long.
  if (text.size() < 3 || text.size() > 15 || text[0] < 'A' || text[0] > 'Z') return -1;
  for (int i = 0; i < 30; ++i)
    if (kSharedViews[i] == text) return i;
  return -1;
}
}  // namespace

int TPDFStructure::SharedSlot(std::string_view text) const { return SharedIndex(text); }

bool tessoran::IsSharedKey(std::string_view name) { return SharedIndex(name) >= 0; }

TPDFStructure::TPDFStructure() { Reset(); }

TPDFStructure::~TPDFStructure() { DestroyAll(); }

// Objects are destroyed in place but not deallocated one by one; their chunks are released whole,
// after being unpoisoned. The free lists point into those chunks, so they are cleared, and setting
// ChunkUsed_ to kChunkSize makes the next Allocate start a new chunk.
void TPDFStructure::DestroyAll() {
  for (TPDFObject* obj : Objects_) {
    if (!obj) continue;
    try {
      obj->~TPDFObject();
    } catch (...) {
      // One object failing to free must not keep the others alive.
    }
  }
  Objects_.clear();
  for (auto& c : Chunks_) TESSORAN_UNPOISON(c.get(), kChunkSize);
  Chunks_.clear();
  ChunkUsed_ = kChunkSize;
  std::memset(FreeBlocks_, 0, sizeof(FreeBlocks_));
}

void* TPDFStructure::Allocate(size_t size) {
  // The size class is the rounded size divided by 16, so a 40-byte object takes 48 bytes in class
  // 3. The first pointer-sized bytes of a free block hold the link to the next free block.
  size = (size + 15) & ~size_t(15);
  size_t cls = size / 16;
  if (cls < kSizeClasses && FreeBlocks_[cls]) {
    void* p = FreeBlocks_[cls];
    TESSORAN_UNPOISON(p, size);
    FreeBlocks_[cls] = *static_cast<void**>(p);
    return p;
  }
  // A block that does not fit in the rest of the current chunk takes a new chunk; the tail of the
  // old chunk is left unused.
  if (ChunkUsed_ + size > kChunkSize) {
    Chunks_.emplace_back(new unsigned char[kChunkSize]);
    TESSORAN_POISON(Chunks_.back().get(), kChunkSize);
    ChunkUsed_ = 0;
  }
  void* p = Chunks_.back().get() + ChunkUsed_;
  TESSORAN_UNPOISON(p, size);
  ChunkUsed_ += size;
  return p;
}

void TPDFStructure::Deallocate(void* p, size_t size) {
  size = (size + 15) & ~size_t(15);
  size_t cls = size / 16;
  // Blocks of a class beyond kSizeClasses are not reused and stay in their chunk until DestroyAll.
  if (cls >= kSizeClasses) return;
  *static_cast<void**>(p) = FreeBlocks_[cls];
  FreeBlocks_[cls] = p;
  // A dangling pointer to a freed object then shows under AddressSanitizer.
  TESSORAN_POISON(static_cast<char*>(p) + sizeof(void*), size - sizeof(void*));
}

void TPDFStructure::Reset() {
  DestroyAll();
  // Unlike DestroyAll alone, Reset also gives back the slot vector's memory and forgets the
  // shared-name cache, whose names are gone.
  Objects_.shrink_to_fit();
  Live_ = 0;
  Holes_ = 0;
  Precision = 4;
  std::memset(SharedCache_, 0, sizeof(SharedCache_));
}

void TPDFStructure::Register(TPDFObject* obj) {
  // With fewer than 100 spare slots, reserves room for 1000 plus half the current size more. For
  // example, 2000 objects in a capacity of 2050 grow the capacity to 4000.
  if (Objects_.capacity() - Objects_.size() < 100) Objects_.reserve(Objects_.size() + 1000 + Objects_.size() / 2);
  obj->Owner = this;
  obj->Slot_ = Objects_.size();
  Objects_.push_back(obj);
  ++Live_;
}

void TPDFStructure::Reserve(int n) {
  if (n > 0) Objects_.reserve(Objects_.size() + static_cast<size_t>(n));
}

void TPDFStructure::Compact() {
  if (Holes_ == 0) return;
  // Keeps the live objects in creation order and renumbers their Slot_.
  size_t w = 0;
  for (TPDFObject* obj : Objects_) {
    if (!obj) continue;
    obj->Slot_ = w;
    Objects_[w++] = obj;
  }
  Objects_.resize(w);
  Holes_ = 0;
}

TPDFObject* TPDFStructure::ObjectAt(int i) {
  // i counts live objects only, so the bound is Live_, and the holes are closed before indexing.
  if (i < 0 || static_cast<size_t>(i) >= Live_) return nullptr;
  Compact();
  return Objects_[static_cast<size_t>(i)];
}

template <class T, class... A>
T* TPDFStructure::Make(A&&... args) {
  static_assert(sizeof(T) <= kChunkSize && alignof(T) <= 16);
  void* mem = Allocate(sizeof(T));
  T* obj;
  try {
    // The object is built in pool memory. If its constructor throws, the block goes back to its
    // free list and the object is never registered.
    obj = new (mem) T(this, std::forward<A>(args)...);
  } catch (...) {
    Deallocate(mem, sizeof(T));
    throw;
  }
  Register(obj);
  return obj;
}

TPDFNull* TPDFStructure::NewNull() { return Make<TPDFNull>(); }
TPDFBoolean* TPDFStructure::NewBoolean(bool b) { return Make<TPDFBoolean>(b); }
TPDFNumeric* TPDFStructure::NewNumber(double v) { return Make<TPDFNumeric>(v); }
TPDFString* TPDFStructure::NewString(std::string_view bytes, bool hex) {
  return Make<TPDFString>(TBytes(bytes), hex);
}
TPDFArray* TPDFStructure::NewArray() { return Make<TPDFArray>(); }
TPDFDictionary* TPDFStructure::NewDictionary() { return Make<TPDFDictionary>(); }
TPDFIndRef* TPDFStructure::NewReference(int32_t num, int32_t gen) { return Make<TPDFIndRef>(num, gen); }

// Always makes a new object, even when an equal name exists; SharedName reuses an existing one.
TPDFName* TPDFStructure::NewName(std::string_view text) {
  return Make<TPDFName>(TBytes(text));
}

TPDFArray* TPDFStructure::NewArrayOf(const std::vector<TPDFObject*>& objects) {
  TPDFArray* a = NewArray();
  a->Reserve(static_cast<int>(objects.size()));
  for (TPDFObject* o : objects) a->Add(o);
  return a;
}

TPDFArray* TPDFStructure::NewIntegerArray(const std::vector<int32_t>& values) {
  TPDFArray* a = NewArray();
  a->Reserve(static_cast<int>(values.size()));
  for (int32_t v : values) a->Add(NewNumber(v));
  return a;
}

TPDFArray* TPDFStructure::NewRealArray(const std::vector<double>& values) {
  TPDFArray* a = NewArray();
  a->Reserve(static_cast<int>(values.size()));
  for (double v : values) a->Add(NewNumber(v));
  return a;
}

TPDFStream* TPDFStructure::NewStream(TBytes bytes) {
  TPDFStream* s = Make<TPDFStream>();
  s->Data = std::move(bytes);
  // /Length is set from the data given here.
  s->Dict->SetValue(pdfkey::kLength, NewNumber(static_cast<double>(s->Data.size())));
  return s;
}

TPDFName* TPDFStructure::FindName(std::string_view text) {
  int s = SharedSlot(text);
  if (s >= 0) {
    // A cached name is compared with the text again before it is used. On a miss the pool is
    // scanned, and the first matching name, or null, is cached.
    TPDFName* cached = SharedCache_[s];
    if (cached && cached->Value == text) return cached;
  }
  // Freed slots are skipped rather than compacted: a fill sets keys between releases, and
  // compacting the whole pool for each was most of its cost.
  for (TPDFObject* obj : Objects_) {
    if (obj && obj->Kind() == TPDFKind::Name && static_cast<TPDFName*>(obj)->Value == text) {
      auto* name = static_cast<TPDFName*>(obj);
      if (s >= 0) SharedCache_[s] = name;
      return name;
    }
  }
  if (s >= 0) SharedCache_[s] = nullptr;
  return nullptr;
}

TPDFName* TPDFStructure::SharedName(std::string_view text) {
  TPDFName* name = nullptr;
  // Only the thirty shared keys look for an existing name; any other text gets a new one. Either
  // way the name is marked Shared, so Release never frees it.
  if (SharedSlot(text) >= 0) name = FindName(text);
  if (!name) name = NewName(text);
  name->Shared = true;
  return name;
}

void TPDFStructure::Free(TPDFObject* obj) {
  if (obj->Kind() == TPDFKind::Name) {
    for (auto& c : SharedCache_)
      if (c == obj) c = nullptr;
  }
  // A freed container no longer holds its children.
  switch (obj->Kind()) {
    case TPDFKind::Array:
      for (TPDFObject* item : static_cast<TPDFArray*>(obj)->Items()) Unhold(item);
      break;
    case TPDFKind::Dictionary:
      for (auto& [k, v] : static_cast<TPDFDictionary*>(obj)->Entries()) {
        Unhold(k);
        Unhold(v);
      }
      break;
    case TPDFKind::Stream:
      Unhold(static_cast<TPDFStream*>(obj)->Dict);
      break;
    default:
      break;
  }
  Objects_[obj->Slot_] = nullptr;
  ++Holes_;
  --Live_;
  size_t size = 0;
  // The kind is read before the destructor runs. Each size has to equal the sizeof that Make used,
  // so that Deallocate returns the block to the class it came from.
  switch (obj->Kind()) {
    case TPDFKind::Null: size = sizeof(TPDFNull); break;
    case TPDFKind::Boolean: size = sizeof(TPDFBoolean); break;
    case TPDFKind::Numeric: size = sizeof(TPDFNumeric); break;
    case TPDFKind::String: size = sizeof(TPDFString); break;
    case TPDFKind::Name: size = sizeof(TPDFName); break;
    case TPDFKind::Array: size = sizeof(TPDFArray); break;
    case TPDFKind::Dictionary: size = sizeof(TPDFDictionary); break;
    case TPDFKind::Stream: size = sizeof(TPDFStream); break;
    case TPDFKind::IndRef: size = sizeof(TPDFIndRef); break;
  }
  obj->~TPDFObject();
  Deallocate(obj, size);
}

void TPDFStructure::Release(TPDFObject* obj) {
  // Objects from another pool, objects already freed (their slot empty or reused), shared names
  // and held objects are all ignored without notice.
  if (!obj || obj->Owner != this) return;
  if (obj->Slot_ >= Objects_.size() || Objects_[obj->Slot_] != obj) return;
  if (obj->Kind() == TPDFKind::Name && static_cast<TPDFName*>(obj)->Shared) return;
  if (obj->HoldCount_ > 0) return;
  Free(obj);
}

void TPDFStructure::ShiftReferences(int32_t delta, bool zeroGeneration) {
  // Every reference in the pool is shifted, whether reachable or not: with a delta of 10, 5 0 R
  // becomes 15 0 R.
  for (TPDFObject* obj : Objects_) {
    if (obj && obj->Kind() == TPDFKind::IndRef) {
      auto* r = static_cast<TPDFIndRef*>(obj);
      r->RefNum += delta;
      if (zeroGeneration) r->RefGen = 0;
    }
  }
}
