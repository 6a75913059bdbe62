/*
 * Implements the object model of one structure: base conversions, and the arrays, dictionaries and
 * streams that hold other objects by pointer. Containers pair TPDFStructure::Hold and Unhold
 * around each slot they fill or empty, and call the owner's Release for what they drop, releasing
 * while still held and letting go afterwards. Dictionaries find keys by a backward scan or, once
 * large enough, by a lazily built hash index of views into the key names' text; every edit either
 * updates that index or drops it. Streams own a dictionary and keep its /Length in step with the
 * bytes set through SetRawData. Value lookups can resolve indirect references through the owner's
 * OnLookupIndirect callback.
 */
#include <cmath>
#include <fstream>
#include <iterator>

#include "uPDFFilters.h"
#include "uPDFNames.h"
#include "uPDFStructure.h"

using namespace tessoran;

// ---- base ----

std::string TPDFObject::ToText() const {
  std::string out;
  AppendText(out);
  return out;
}

// Only the object itself goes to its owner. The containers below have their own ReleaseTree, which
// also releases what they hold.
void TPDFObject::ReleaseTree() { Owner->Release(this); }

void TPDFObject::SetIndirect(int32_t num, int32_t gen) {
  ObjNum = num;
  GenNum = gen;
  IsIndirect = true;
}

// Checked downcasts give null when the kind differs; references are not resolved here.
TPDFName* TPDFObject::AsName() { return Kind() == TPDFKind::Name ? static_cast<TPDFName*>(this) : nullptr; }
TPDFArray* TPDFObject::AsArray() { return Kind() == TPDFKind::Array ? static_cast<TPDFArray*>(this) : nullptr; }
TPDFDictionary* TPDFObject::AsDictionary() {
  return Kind() == TPDFKind::Dictionary ? static_cast<TPDFDictionary*>(this) : nullptr;
}
TPDFStream* TPDFObject::AsStream() { return Kind() == TPDFKind::Stream ? static_cast<TPDFStream*>(this) : nullptr; }
TPDFIndRef* TPDFObject::AsIndRef() { return Kind() == TPDFKind::IndRef ? static_cast<TPDFIndRef*>(this) : nullptr; }

int32_t TPDFNumeric::AsInteger() const {
  double r = std::nearbyint(Value);
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) return r > 0 ? INT32_MAX : INT32_MIN;
  return static_cast<int32_t>(r);
}

// Null without an owner or a lookup callback; otherwise the callback decides, and it receives this
// reference with its number and generation.
TPDFObject* TPDFIndRef::Resolve() const {
  if (!Owner || !Owner->OnLookupIndirect) return nullptr;
  return Owner->OnLookupIndirect(const_cast<TPDFIndRef*>(this), RefNum, RefGen);
}

TPDFObject* tessoran::ResolveObject(TPDFObject* obj) {
  if (obj && obj->Kind() == TPDFKind::IndRef) return static_cast<TPDFIndRef*>(obj)->Resolve();
  return obj;
}

// ---- array ----

TPDFObject* TPDFArray::ItemAt(int i) const {
  if (i < 0 || i >= Count()) return nullptr;
  return Items_[static_cast<size_t>(i)];
}

TPDFObject* TPDFArray::ItemResolved(int i) const { return ResolveObject(ItemAt(i)); }

// A reference in the slot is resolved first; an index out of range or a value that is not a number
// gives def.
double TPDFArray::NumberAt(int i, double def) const {
  TPDFObject* o = ItemResolved(i);
  return o && o->Kind() == TPDFKind::Numeric ? static_cast<TPDFNumeric*>(o)->Value : def;
}

// Every slot holds what it points to; Delete, SetItem, RemoveIf and Clear undo this.
void TPDFArray::Add(TPDFObject* obj) {
  TPDFStructure::Hold(obj);
  Items_.push_back(obj);
}

// i may equal Count() to append; any other index out of range is ignored.
void TPDFArray::Insert(int i, TPDFObject* obj) {
  if (i < 0 || i > Count()) return;
  TPDFStructure::Hold(obj);
  Items_.insert(Items_.begin() + i, obj);
}

// Release runs before the erase and the Unhold, while the array still holds item.
void TPDFArray::Delete(int i) {
  if (i < 0 || i >= Count()) return;
  TPDFObject* item = Items_[static_cast<size_t>(i)];
  Owner->Release(item);
  Items_.erase(Items_.begin() + i);
  TPDFStructure::Unhold(item);
}

// One pass partitions the items and keeps their order, so survivors keep their relative positions.
// Returns how many items went, 0 without touching Items_.
int TPDFArray::RemoveIf(const std::function<bool(const TPDFObject* item)>& drop) {
  std::vector<TPDFObjectPtr> kept;
  std::vector<TPDFObjectPtr> dropped;
  kept.reserve(Items_.size());
  for (TPDFObject* item : Items_) (drop(item) ? dropped : kept).push_back(item);
  if (dropped.empty()) return 0;
  Items_.swap(kept);
  // As Delete: released while still held (so only what nothing else holds goes), then let go.
  for (TPDFObject* item : dropped) Owner->Release(item);
  for (TPDFObject* item : dropped) TPDFStructure::Unhold(item);
  return static_cast<int>(dropped.size());
}

// Holds the new object before letting go of the old one, so setting a slot to the object it
// already has keeps that object alive.
void TPDFArray::SetItem(int i, TPDFObject* obj) {
  if (i < 0 || i >= Count()) return;
  TPDFObject*& slot = Items_[static_cast<size_t>(i)];
  TPDFObject* old = slot;
  Owner->Release(old);
  TPDFStructure::Hold(obj);
  slot = obj;
  TPDFStructure::Unhold(old);
}

// The erase and then the insert into the shorter vector leave the item at index to of the result:
// moving 0 to 2 in [a b c] gives [b c a].
void TPDFArray::Move(int from, int to) {
  if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to) return;
  TPDFObject* item = Items_[static_cast<size_t>(from)];
  Items_.erase(Items_.begin() + from);
  Items_.insert(Items_.begin() + to, item);
}

// Compares serialized text, not identity, and scans from the end, so the last equal item wins;
// gives -1 for null or no match.
int TPDFArray::IndexOfText(const TPDFObject* obj) const {
  if (!obj) return -1;
  std::string text = obj->ToText();
  for (int i = Count() - 1; i >= 0; --i)
    if (Items_[static_cast<size_t>(i)] && Items_[static_cast<size_t>(i)]->ToText() == text) return i;
  return -1;
}

bool TPDFArray::ContainsText(std::string_view text) const {
  for (TPDFObject* item : Items_)
    if (item && item->ToText() == text) return true;
  return false;
}

// Deletes at most one item: the first that is obj itself or, with byText, serializes the same.
void TPDFArray::Remove(const TPDFObject* obj, bool byText) {
  if (!obj) return;
  std::string text = byText ? obj->ToText() : std::string();
  for (int i = 0; i < Count(); ++i) {
    TPDFObject* item = Items_[static_cast<size_t>(i)];
    if (item == obj || (byText && item && item->ToText() == text)) {
      Delete(i);
      return;
    }
  }
}

// Every item is released before any is let go, and Items_ is already empty when the unholds run.
void TPDFArray::Clear() {
  for (TPDFObject* item : Items_) Owner->Release(item);
  std::vector<TPDFObjectPtr> old;
  old.swap(Items_);
  for (TPDFObject* item : old) TPDFStructure::Unhold(item);
}

// n counts items beyond those present; n <= 0 does nothing.
void TPDFArray::Reserve(int n) {
  if (n > 0) Items_.reserve(Items_.size() + static_cast<size_t>(n));
}

// Items get Release, not ReleaseTree, so nested containers go to the owner as they are, and the
// array itself goes last.
void TPDFArray::ReleaseTree() {
  for (size_t i = 0; i < Items_.size(); ++i) Owner->Release(Items_[i]);
  Owner->Release(this);
}

void TPDFArray::ShiftNumbers(int32_t delta) {
  for (TPDFObject* item : Items_)
    if (item) item->ShiftNumbers(delta);
}

// Counts direct identity only, so an object nested deeper or named by a reference does not count.
bool TPDFArray::RefersTo(const TPDFObject* obj) const {
  for (TPDFObject* item : Items_)
    if (item == obj) return true;
  return false;
}

// ---- dictionary ----

int TPDFDictionary::IndexOf(std::string_view key) const {
  // Below kIndexedFrom entries a backward scan finds the last entry with the key, which matters
  // for duplicates added by AppendValue. The index is filled in entry order, so the same last
  // entry wins there too.
  if (Entries_.size() >= kIndexedFrom) {
    if (!Index_) {
      Index_ = std::make_unique<TKeyIndex>();
      Index_->reserve(Entries_.size());
      for (int i = 0; i < Count(); ++i) IndexEntry(i);
    }
    const auto it = Index_->find(key);
    return it == Index_->end() ? -1 : it->second;
  }
  for (int i = Count() - 1; i >= 0; --i) {
    const TPDFName* k = Entries_[static_cast<size_t>(i)].first;
    if (k && k->Value == key) return i;
  }
  return -1;
}

// emplace never overwrites, so without the erase an older position for the same key would stay,
// with its view into another name's text.
void TPDFDictionary::IndexEntry(int i) const {
  const TPDFName* k = Entries_[static_cast<size_t>(i)].first;
  if (!k) return;
  // The index keeps a view of the key text of the entry it names, never of a name that left.
  Index_->erase(k->Value);
  Index_->emplace(k->Value, i);
}

// Replaces, in place, the entry IndexOf finds, keeping its position. The new key and value are
// held before the old ones are let go, so reusing either keeps it alive. The index is refreshed
// because its view must now point at the new key's text.
void TPDFDictionary::SetEntry(TPDFName* key, TPDFObject* value) {
  if (!key) return;
  int i = IndexOf(key->Value);
  TPDFStructure::Hold(key);
  TPDFStructure::Hold(value);
  if (i >= 0) {
    Entry& e = Entries_[static_cast<size_t>(i)];
    Entry old = e;
    e = {key, value};
    if (Index_) IndexEntry(i);
    TPDFStructure::Unhold(old.first);
    TPDFStructure::Unhold(old.second);
  } else {
    Entries_.emplace_back(key, value);
    if (Index_) IndexEntry(Count() - 1);
  }
}

// A dictionary is never stored directly in itself; the key name is the owner's shared name for the
// text.
void TPDFDictionary::SetValue(std::string_view key, TPDFObject* value) {
  if (value == this) return;
  SetEntry(Owner->SharedName(key), value);
}

// Adds another entry even when the key exists; lookups then see this newest entry.
void TPDFDictionary::AppendValue(std::string_view key, TPDFObject* value) {
  if (value == this) return;
  TPDFName* name = Owner->SharedName(key);
  if (!name) return;
  TPDFStructure::Hold(name);
  TPDFStructure::Hold(value);
  Entries_.emplace_back(name, value);
  if (Index_) IndexEntry(Count() - 1);
}

// resolve follows an indirect reference through the owner; an absent key gives null.
TPDFObject* TPDFDictionary::GetValue(std::string_view key, bool resolve) const {
  int i = IndexOf(key);
  if (i < 0) return nullptr;
  TPDFObject* v = Entries_[static_cast<size_t>(i)].second;
  return resolve ? ResolveObject(v) : v;
}

int32_t TPDFDictionary::GetInteger(std::string_view key, int32_t def) const {
  TPDFObject* v = GetValue(key, true);
  if (v && v->Kind() == TPDFKind::Numeric) return static_cast<TPDFNumeric*>(v)->AsInteger();
  return def;
}

double TPDFDictionary::GetNumber(std::string_view key, double def) const {
  TPDFObject* v = GetValue(key, true);
  if (v && v->Kind() == TPDFKind::Numeric) return static_cast<TPDFNumeric*>(v)->Value;
  return def;
}

// Names and strings both give their bytes; any other value, or no entry, gives empty bytes.
TBytes TPDFDictionary::GetText(std::string_view key) const {
  TPDFObject* v = GetValue(key, true);
  if (!v) return {};
  if (v->Kind() == TPDFKind::Name) return static_cast<TPDFName*>(v)->Value;
  if (v->Kind() == TPDFKind::String) return static_cast<TPDFString*>(v)->Value;
  return {};
}

// /Type is read unresolved, so a type given by reference reads as empty.
TBytes TPDFDictionary::GetType() const {
  TPDFObject* v = GetValue(pdfkey::kType, false);
  if (v && v->Kind() == TPDFKind::Name) return static_cast<TPDFName*>(v)->Value;
  return {};
}

TPDFDictionary* TPDFDictionary::GetDictionary(std::string_view key) const {
  TPDFObject* v = GetValue(key, true);
  return v ? v->AsDictionary() : nullptr;
}

TPDFArray* TPDFDictionary::GetArray(std::string_view key) const {
  TPDFObject* v = GetValue(key, true);
  return v ? v->AsArray() : nullptr;
}

TPDFStream* TPDFDictionary::GetStream(std::string_view key) const {
  TPDFObject* v = GetValue(key, true);
  return v ? v->AsStream() : nullptr;
}

TPDFDictionary::Entry TPDFDictionary::EntryAt(int i) const {
  if (i < 0 || i >= Count()) return {nullptr, nullptr};
  return Entries_[static_cast<size_t>(i)];
}

// Unlinks without releasing, so the entry is only let go. The index is dropped because every later
// position shifts down by one.
void TPDFDictionary::RemoveKey(std::string_view key) {
  int i = IndexOf(key);
  if (i < 0) return;
  Entry e = Entries_[static_cast<size_t>(i)];
  Entries_.erase(Entries_.begin() + i);
  DropIndex();
  TPDFStructure::Unhold(e.first);
  TPDFStructure::Unhold(e.second);
}

// Only dictionary and array values have their trees released, and only non-shared key names are
// released. Other values are just let go by RemoveKey.
void TPDFDictionary::DeleteKey(std::string_view key) {
  int i = IndexOf(key);
  if (i < 0) return;
  DropIndex();  // the key's name may be released below
  Entry e = Entries_[static_cast<size_t>(i)];
  if (e.second && (e.second->Kind() == TPDFKind::Dictionary || e.second->Kind() == TPDFKind::Array))
    e.second->ReleaseTree();
  if (e.first && !IsSharedKey(e.first->Value)) Owner->Release(e.first);
  // The releases above may not touch this dictionary's entries, but look the key up again
  // rather than trust the index.
  RemoveKey(key);
}

// Releases every key and value before any is let go; Entries_ and the index are emptied before the
// unholds.
void TPDFDictionary::Clear() {
  for (auto& [k, v] : Entries_) {
    Owner->Release(k);
    Owner->Release(v);
  }
  std::vector<Entry> old;
  old.swap(Entries_);
  DropIndex();
  for (auto& [k, v] : old) {
    TPDFStructure::Unhold(k);
    TPDFStructure::Unhold(v);
  }
}

// Within one owner the entries are shared, with the new ones held before the old ones are let go,
// so entries common to both stay alive. Across owners, other is serialized and parsed into this
// owner, and the copy is assigned through the first branch. An unparsable copy leaves this
// dictionary unchanged.
void TPDFDictionary::Assign(const TPDFDictionary* other) {
  if (!other || other == this) return;
  if (other->Owner == Owner) {
    std::vector<Entry> old;
    old.swap(Entries_);
    Entries_ = other->Entries_;
    DropIndex();
    for (auto& [k, v] : Entries_) {
      TPDFStructure::Hold(k);
      TPDFStructure::Hold(v);
    }
    for (auto& [k, v] : old) {
      TPDFStructure::Unhold(k);
      TPDFStructure::Unhold(v);
    }
    return;
  }
  TPDFObject* copy = Owner->Parse(other->ToText());
  if (copy && copy->Kind() == TPDFKind::Dictionary) Assign(static_cast<TPDFDictionary*>(copy));
}

// Unlike the array, entries are released through their own ReleaseTree, keys included.
void TPDFDictionary::ReleaseTree() {
  for (size_t i = 0; i < Entries_.size(); ++i) {
    if (Entries_[i].first) Entries_[i].first->ReleaseTree();
    if (Entries_[i].second) Entries_[i].second->ReleaseTree();
  }
  Owner->Release(this);
}

// Keys are names and are left alone; only values get delta.
void TPDFDictionary::ShiftNumbers(int32_t delta) {
  for (auto& [k, v] : Entries_)
    if (v) v->ShiftNumbers(delta);
}

// Counts direct pointers only, matching a key name as well as a value.
bool TPDFDictionary::RefersTo(const TPDFObject* obj) const {
  for (auto& [k, v] : Entries_)
    if (k == obj || v == obj) return true;
  return false;
}

// ---- stream ----

TPDFStream::TPDFStream(TPDFStructure* owner) : TPDFObject(owner), Dict(owner->NewDictionary()) {
  TPDFStructure::Hold(Dict);
}

// /Length follows Data: a direct number is updated in place, and anything else, absent or a
// reference, is replaced by a new number. Data of 1024 bytes gives /Length 1024.
void TPDFStream::SetRawData(TBytes bytes) {
  Data = std::move(bytes);
  TPDFObject* len = Dict->GetValue(pdfkey::kLength, false);
  if (len && len->Kind() == TPDFKind::Numeric)
    static_cast<TPDFNumeric*>(len)->Value = static_cast<double>(Data.size());
  else
    Dict->SetValue(pdfkey::kLength, Owner->NewNumber(static_cast<double>(Data.size())));
}

// /Filter is deleted before it is set, so a previous filter name or array has its tree released
// rather than just being replaced. Compressed data gets /FlateDecode.
void TPDFStream::SetData(const TBytes& bytes, bool compress) {
  if (compress) {
    SetRawData(Deflate(bytes));
    Dict->DeleteKey(pdfkey::kFilter);
    Dict->SetValue(pdfkey::kFilter, Owner->SharedName(pdfkey::kFlateDecode));
  } else {
    SetRawData(bytes);
    Dict->DeleteKey(pdfkey::kFilter);
  }
}

// Returns false only when the file cannot be opened; an empty file leaves the data as it was.
bool TPDFStream::LoadFromFile(const std::string& path, bool compress) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  TBytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!bytes.empty()) SetData(bytes, compress);
  SetRawData(std::move(Data));
  return true;
}

// Follows the same order as SetItem: release the old dictionary, hold the new one, then let go of
// the old. Null or the current dictionary is ignored.
void TPDFStream::SetDictionary(TPDFDictionary* dict) {
  if (!dict || dict == Dict) return;
  TPDFDictionary* old = Dict;
  Owner->Release(old);
  TPDFStructure::Hold(dict);
  Dict = dict;
  TPDFStructure::Unhold(old);
}

// The dictionary's tree goes first, then the stream itself.
void TPDFStream::ReleaseTree() {
  if (Dict) Dict->ReleaseTree();
  Owner->Release(this);
}

void TPDFStream::ShiftNumbers(int32_t delta) {
  if (Dict) Dict->ShiftNumbers(delta);
}

// Looks only at the dictionary's direct entries; data bytes hold no objects.
bool TPDFStream::RefersTo(const TPDFObject* obj) const { return Dict && Dict->RefersTo(obj); }
