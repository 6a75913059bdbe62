/*
 * Copies value trees from a source document into the target's pool with an explicit stack,
 * translating each indirect reference through Map_. The first reference to a source object
 * reserves a target object that holds null, and the pair waits in Queue_ until Finish copies the
 * value, which may queue more objects. Map_ is keyed by source (num, gen) and holds a target
 * number or kNull, so Copy can be called many times before Finish and shares objects across calls.
 * Until Finish runs, the reserved target objects hold only null.
 */
#include "uPDFObjectCopy.h"

#include "uPDFDocument.h"
#include "uPDFNames.h"

using namespace tessoran;
using namespace pdfkey;

TPDFObjectCopier::TPDFObjectCopier(TPDFDocument& target, TPDFDocument& source)
    : Target_(target), Source_(source), Pool_(target.Parser()) {}

// The subscript overwrites any earlier mapping for the key; mapping before copying keeps Translate
// from queuing that object.
void TPDFObjectCopier::MapTo(int32_t num, int32_t gen, int32_t targetNum) { Map_[Key(num, gen)] = targetNum; }

void TPDFObjectCopier::MapToNull(int32_t num, int32_t gen) { Map_[Key(num, gen)] = kNull; }

int32_t TPDFObjectCopier::Mapped(int32_t num, int32_t gen) const {
  const auto it = Map_.find(Key(num, gen));
  return it == Map_.end() ? 0 : it->second;
}

// Every target reference has generation 0, whatever the source generation: source 7 2 R mapped to
// 15 becomes 15 0 R.
TPDFObject* TPDFObjectCopier::Translate(const TPDFIndRef* ref) {
  const uint64_t key = Key(ref->RefNum, ref->RefGen);
  const auto it = Map_.find(key);
  if (it != Map_.end())
    return it->second == kNull ? static_cast<TPDFObject*>(Pool_.NewNull()) : Pool_.NewReference(it->second, 0);
  TPDFIndObj* slot = Source_.FindObject(ref->RefNum, ref->RefGen);
  if (!slot) {
    // A source object that is not found is remembered as null, so later references to it need no
    // lookup.
    Map_.emplace(key, kNull);
    return Pool_.NewNull();
  }
  // The number is taken now and the value follows in Finish.
  TPDFIndObj* copy = Target_.AddObject(Pool_.NewNull());
  Map_.emplace(key, copy->ObjNum);
  Queue_.emplace_back(slot, copy);
  return Pool_.NewReference(copy->ObjNum, 0);
}

TPDFObject* TPDFObjectCopier::CopyScalar(const TPDFObject* value) {
  switch (value->Kind()) {
    case TPDFKind::Boolean: return Pool_.NewBoolean(static_cast<const TPDFBoolean*>(value)->Value);
    case TPDFKind::Numeric: {
      const auto* n = static_cast<const TPDFNumeric*>(value);
      TPDFNumeric* copy = Pool_.NewNumber(n->Value);
      copy->Parsed = n->Parsed;
      return copy;
    }
    case TPDFKind::String: {
      const auto* s = static_cast<const TPDFString*>(value);
      return Pool_.NewString(s->Value, s->Hex);
    }
    case TPDFKind::Name: return Pool_.NewName(static_cast<const TPDFName*>(value)->Value);
    // References are the only scalars that lead to other objects; they go through the map.
    case TPDFKind::IndRef: return Translate(static_cast<const TPDFIndRef*>(value));
    // Null and every other kind become the null object.
    default: return Pool_.NewNull();
  }
}

// The root copy is made first; each child copy is linked into its parent as the loop below takes
// it.
TPDFObject* TPDFObjectCopier::Copy(const TPDFObject* value) {
  if (!value) return nullptr;
  // Containers are copied with a stack of their own: nesting as deep as the parser allows
  // costs no recursion.
  struct TFrame {
    const TPDFObject* Source;
    TPDFObject* Copy;
    int Next;
  };
  auto start = [&](const TPDFObject* v, std::vector<TFrame>& stack) -> TPDFObject* {
    switch (v->Kind()) {
      case TPDFKind::Array: {
        TPDFArray* a = Pool_.NewArray();
        a->Reserve(static_cast<const TPDFArray*>(v)->Count());
        stack.push_back({v, a, 0});
        return a;
      }
      case TPDFKind::Dictionary: {
        TPDFDictionary* d = Pool_.NewDictionary();
        d->Reserve(static_cast<const TPDFDictionary*>(v)->Count());
        stack.push_back({v, d, 0});
        return d;
      }
      case TPDFKind::Stream: {
        auto* s = const_cast<TPDFStream*>(static_cast<const TPDFStream*>(v));
        // With TakeStreamData the bytes are moved and the source data cleared; otherwise they are
        // copied. The copy's own dictionary becomes the frame target, so the source keys are added
        // to it.
        TPDFStream* copy = Pool_.NewStream(TakeStreamData ? std::move(s->Data) : s->Data);
        if (TakeStreamData) s->Data.clear();
        // A stream without a dictionary gets no frame and keeps only the dictionary NewStream gave
        // it.
        if (s->Dict) stack.push_back({s->Dict, copy->Dict, 0});
        return copy;
      }
      default: return CopyScalar(v);
    }
  };
  std::vector<TFrame> stack;
  TPDFObject* root = start(value, stack);
  while (!stack.empty()) {
    TFrame& top = stack.back();
    if (const TPDFArray* a =
            top.Source->Kind() == TPDFKind::Array ? static_cast<const TPDFArray*>(top.Source) : nullptr) {
      // A finished container is popped; its copy is already linked into its parent.
      if (top.Next >= a->Count()) {
        stack.pop_back();
        continue;
      }
      const TPDFObject* item = a->ItemAt(top.Next++);
      // target is read from top before start can push frames and move top.
      TPDFArray* target = static_cast<TPDFArray*>(top.Copy);
      // A missing array item becomes null, so the other items keep their positions.
      target->Add(item ? start(item, stack) : Pool_.NewNull());
      continue;
    }
    // Anything on the stack that is not an array is a dictionary: only arrays, dictionaries and
    // stream dictionaries are pushed.
    const auto* d = static_cast<const TPDFDictionary*>(top.Source);
    if (top.Next >= d->Count()) {
      stack.pop_back();
      continue;
    }
    const TPDFDictionary::Entry entry = d->EntryAt(top.Next++);
    auto* target = static_cast<TPDFDictionary*>(top.Copy);
    // An entry missing its key or its value is dropped.
    if (!entry.first || !entry.second) continue;
    // A stream's length is its data's, which NewStream set; a /Length object is not copied.
    if (target->Contains(kLength) && entry.first->Value == kLength) continue;
    TPDFObject* copy = start(entry.second, stack);  // may grow the stack: top is not used after
    target->SetValue(entry.first->Value, copy);
  }
  return root;
}

void TPDFObjectCopier::Finish() {
  // Queue_ grows while it is worked through; indexes stay valid where pointers would not.
  for (; Done_ < Queue_.size(); ++Done_) {
    TPDFIndObj* source = Queue_[Done_].first;
    TPDFIndObj* target = Queue_[Done_].second;
    // Each source object is decrypted before it is read, so the copy holds plain values.
    source->EnsureDecrypted();
    TPDFObject* value = source->GetValue();
    // A source slot that yields no value leaves its target at the null it was made with.
    if (value) target->SetValue(Copy(value));
  }
}
