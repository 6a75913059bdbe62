// PDF object values and the pool that owns them.
//
// Every value is created by, registered in and owned by one TPDFStructure. Containers
// (arrays, dictionaries, streams) hold plain pointers to their children and never free
// them: only the pool frees objects, through Release (when nothing holds the object any
// more), Reset or its destructor. Indirect references stay numbers and resolve through the
// pool's OnLookupIndirect callback, which the owning document provides.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "uPDFFilters.h"

class TPDFStructure;
class TPDFName;
class TPDFArray;
class TPDFDictionary;
class TPDFStream;
class TPDFIndRef;

// Byte strings: any bytes, not terminated.
using TBytes = std::string;

enum class TPDFKind : uint8_t { Null, Boolean, Numeric, String, Name, Array, Dictionary, Stream, IndRef };

class TPDFObject {
 public:
  explicit TPDFObject(TPDFStructure* owner) : Owner(owner) {}
  virtual ~TPDFObject() = default;
  TPDFObject(const TPDFObject&) = delete;
  TPDFObject& operator=(const TPDFObject&) = delete;

  TPDFStructure* Owner;
  bool IsIndirect = false;
  int32_t ObjNum = 0;
  int32_t GenNum = 0;

  virtual TPDFKind Kind() const = 0;
  // Appends the object's PDF text to out.
  virtual void AppendText(std::string& out) const = 0;
  std::string ToText() const;
  virtual void ReleaseTree();
  virtual void ShiftNumbers(int32_t delta) {}
  virtual bool RefersTo(const TPDFObject* obj) const { return false; }
  void SetIndirect(int32_t num, int32_t gen);

  bool Is(TPDFKind k) const { return Kind() == k; }
  TPDFName* AsName();
  TPDFArray* AsArray();
  TPDFDictionary* AsDictionary();
  TPDFStream* AsStream();
  TPDFIndRef* AsIndRef();

 private:
  friend class TPDFStructure;
  // Number of container places (item, key, value, stream dictionary, store slot) that hold
  // this object; Release frees only objects that nothing holds.
  uint32_t HoldCount_ = 0;
  size_t Slot_ = 0;
};

// Non-owning pointer to a pool object held by a container.
using TPDFObjectPtr = TPDFObject*;

class TPDFNull final : public TPDFObject {
 public:
  using TPDFObject::TPDFObject;
  TPDFKind Kind() const override { return TPDFKind::Null; }
  void AppendText(std::string& out) const override;
};

class TPDFBoolean final : public TPDFObject {
 public:
  TPDFBoolean(TPDFStructure* owner, bool v) : TPDFObject(owner), Value(v) {}
  bool Value;
  void SetValue(bool b) { Value = b; }
  TPDFKind Kind() const override { return TPDFKind::Boolean; }
  void AppendText(std::string& out) const override;
};

// The fraction digits the parser keeps of a real number.
constexpr int kParsedFractionDigits = 9;

class TPDFNumeric final : public TPDFObject {
 public:
  TPDFNumeric(TPDFStructure* owner, double v) : TPDFObject(owner), Value(v) {}
  double Value;
  // A number read from a file is written back with every digit the reader kept, whatever the
  // precision of numbers the library makes: a save must not round what nobody changed.
  bool Parsed = false;
  void SetValue(double x) {
    Value = x;
    Parsed = false;
  }
  // Nearest integer, ties to even (the floating-point unit's default rounding).
  int32_t AsInteger() const;
  TPDFKind Kind() const override { return TPDFKind::Numeric; }
  void AppendText(std::string& out) const override;
};

class TPDFString final : public TPDFObject {
 public:
  TPDFString(TPDFStructure* owner, TBytes v, bool hex) : TPDFObject(owner), Value(std::move(v)), Hex(hex) {}
  TBytes Value;
  bool Hex;
  TPDFKind Kind() const override { return TPDFKind::String; }
  void AppendText(std::string& out) const override;
};

class TPDFName final : public TPDFObject {
 public:
  TPDFName(TPDFStructure* owner, TBytes v) : TPDFObject(owner), Value(std::move(v)) {}
  TBytes Value;  // without the slash, # escapes decoded
  bool Shared = false;
  TPDFKind Kind() const override { return TPDFKind::Name; }
  void AppendText(std::string& out) const override;
};

class TPDFArray final : public TPDFObject {
 public:
  using TPDFObject::TPDFObject;
  TPDFKind Kind() const override { return TPDFKind::Array; }
  void AppendText(std::string& out) const override;
  void ReleaseTree() override;
  void ShiftNumbers(int32_t delta) override;
  bool RefersTo(const TPDFObject* obj) const override;

  int Count() const { return static_cast<int>(Items_.size()); }
  TPDFObject* ItemAt(int i) const;
  void Add(TPDFObject* obj);
  void Insert(int i, TPDFObject* obj);
  void Delete(int i);
  void SetItem(int i, TPDFObject* obj);
  void Move(int from, int to);
  int IndexOfText(const TPDFObject* obj) const;
  bool ContainsText(std::string_view text) const;
  void Remove(const TPDFObject* obj, bool byText);
  // Deletes every item for which drop is true, in one pass; the number deleted.
  int RemoveIf(const std::function<bool(const TPDFObject* item)>& drop);
  void Clear();
  void Reserve(int n);
  // Resolved item: a reference item is looked up one level.
  TPDFObject* ItemResolved(int i) const;
  double NumberAt(int i, double def = 0) const;
  const std::vector<TPDFObjectPtr>& Items() const { return Items_; }

 private:
  std::vector<TPDFObjectPtr> Items_;
};

class TPDFDictionary final : public TPDFObject {
 public:
  using Entry = std::pair<TPDFName*, TPDFObjectPtr>;  // both non-owning

  using TPDFObject::TPDFObject;
  TPDFKind Kind() const override { return TPDFKind::Dictionary; }
  void AppendText(std::string& out) const override;
  void ReleaseTree() override;
  void ShiftNumbers(int32_t delta) override;
  bool RefersTo(const TPDFObject* obj) const override;

  int IndexOf(std::string_view key) const;
  void SetEntry(TPDFName* key, TPDFObject* value);
  void SetValue(std::string_view key, TPDFObject* value);
  // SetValue for a key the caller knows is absent (a name just made unique): no search, so that
  // filling a dictionary with many entries stays linear.
  void AppendValue(std::string_view key, TPDFObject* value);
  TPDFObject* GetValue(std::string_view key, bool resolve = false) const;
  int32_t GetInteger(std::string_view key, int32_t def) const;
  TBytes GetText(std::string_view key) const;
  TBytes GetType() const;
  int Count() const { return static_cast<int>(Entries_.size()); }
  Entry EntryAt(int i) const;
  // Takes the entry out of the dictionary and lets go of its key and value, which stay in the
  // pool: for a value that lives on elsewhere (moved to another dictionary, or also referred
  // to from another place).
  void RemoveKey(std::string_view key);
  // Takes the entry out and also gives back to the pool what nothing else holds: a dictionary
  // or array value with its items (never the objects its references name), and the key unless
  // it is a shared name. For entries that are gone for good.
  void DeleteKey(std::string_view key);
  void Clear();
  void Assign(const TPDFDictionary* other);

  // Typed reads over resolved values: nothing, or the default, for a missing key or
  // another type.
  TPDFDictionary* GetDictionary(std::string_view key) const;
  TPDFArray* GetArray(std::string_view key) const;
  TPDFStream* GetStream(std::string_view key) const;
  double GetNumber(std::string_view key, double def) const;
  bool Contains(std::string_view key) const { return IndexOf(key) >= 0; }
  void Reserve(int n) { Entries_.reserve(Entries_.size() + static_cast<size_t>(n > 0 ? n : 0)); }
  const std::vector<Entry>& Entries() const { return Entries_; }

 private:
  // Large dictionaries (a page's resources after thousands of flattened fields, a name table)
  // look keys up through an index built on first use; small ones scan, which is faster.
  static constexpr size_t kIndexedFrom = 16;
  using TKeyIndex = std::unordered_map<std::string_view, int>;
  void IndexEntry(int i) const;
  void DropIndex() { Index_.reset(); }

  std::vector<Entry> Entries_;
  mutable std::unique_ptr<TKeyIndex> Index_;  // key text (held by the entry's name) -> last entry
};

class TPDFStream final : public TPDFObject {
 public:
  explicit TPDFStream(TPDFStructure* owner);
  TPDFKind Kind() const override { return TPDFKind::Stream; }
  void AppendText(std::string& out) const override;
  void ReleaseTree() override;
  void ShiftNumbers(int32_t delta) override;
  bool RefersTo(const TPDFObject* obj) const override;

  TPDFDictionary* Dict;  // held, non-owning
  TBytes Data;           // encoded bytes as stored in the file

  void SetRawData(TBytes bytes);
  void SetData(const TBytes& bytes, bool compress);
  // Reads a whole file stream (from position 0) as SetData does.
  bool LoadFromFile(const std::string& path, bool compress);
  void SetDictionary(TPDFDictionary* dict);
  // The bytes after the filters FlateDecode, LZWDecode, ASCII85Decode, ASCIIHexDecode and
  // RunLengthDecode, in list order; any other filter passes the bytes on as they are, so image
  // data stay encoded. A look at the data only: what is written back or handed on comes from
  // DecodeData.
  TBytes DecodedData() const;
  // The bytes after every filter of the list, abbreviated names (ISO 32000-1, Table 94)
  // included. False, with out empty, when a filter is one the library does not decode (DCT,
  // JPX, JBIG2, CCITT fax, an unknown name, unsupported parameters) or its output would pass
  // the decode ceiling: the caller must then leave the stream as it is. Damaged data give the
  // bytes before the damage.
  bool DecodeData(TBytes& out) const;
};

class TPDFIndRef final : public TPDFObject {
 public:
  TPDFIndRef(TPDFStructure* owner, int32_t num, int32_t gen) : TPDFObject(owner), RefGen(gen), RefNum(num) {}
  int32_t RefGen;
  int32_t RefNum;
  TPDFKind Kind() const override { return TPDFKind::IndRef; }
  void AppendText(std::string& out) const override;
  void ShiftNumbers(int32_t delta) override { RefNum += delta; }
  // The referenced value, or nothing without a lookup or when the lookup finds nothing.
  TPDFObject* Resolve() const;
};

namespace tessoran {

// Resolves obj one level when it is a reference; nothing stays nothing.
TPDFObject* ResolveObject(TPDFObject* obj);

}  // namespace tessoran

class TPDFStructure {
 public:
  // Resolves a reference: (reference, object number, generation) -> value or nothing.
  using TLookupIndirect = std::function<TPDFObject*(TPDFIndRef* ref, int32_t num, int32_t gen)>;
  // Makes obj a new indirect object of the document; returns its number and generation.
  using TNewIndirect = std::function<void(void* sender, TPDFObject* obj, int32_t& num, int32_t& gen)>;

  TPDFStructure();
  ~TPDFStructure();
  TPDFStructure(const TPDFStructure&) = delete;
  TPDFStructure& operator=(const TPDFStructure&) = delete;

  TLookupIndirect OnLookupIndirect;
  TNewIndirect OnNewIndirect;
  int32_t Precision = 4;
  // Output ceiling of each decode of this pool's streams (see uPDFFilters.h).
  size_t DecodeLimit = kDefaultDecodeLimit;

  void Reset();
  void Register(TPDFObject* obj);
  void Reserve(int n);
  int Count() const { return static_cast<int>(Live_); }
  TPDFObject* ObjectAt(int i);

  TPDFNull* NewNull();
  TPDFBoolean* NewBoolean(bool b);
  TPDFNumeric* NewNumber(double v);
  TPDFName* NewName(std::string_view text);
  TPDFString* NewString(std::string_view bytes, bool hex = false);
  TPDFArray* NewArray();
  TPDFDictionary* NewDictionary();
  TPDFIndRef* NewReference(int32_t num, int32_t gen);
  TPDFArray* NewArrayOf(const std::vector<TPDFObject*>& objects);
  TPDFArray* NewIntegerArray(const std::vector<int32_t>& values);
  TPDFArray* NewRealArray(const std::vector<double>& values);
  TPDFStream* NewStream(TBytes bytes);

  TPDFName* SharedName(std::string_view text);
  TPDFName* FindName(std::string_view text);
  void Release(TPDFObject* obj);
  void ShiftReferences(int32_t delta, bool zeroGeneration);

  // First object of text (after whitespace and comments), or nothing. When end is given
  // it receives the position just behind the object.
  TPDFObject* Parse(std::string_view text, size_t* end = nullptr);

  // Hold bookkeeping for containers and for the document store, which keeps parsed values
  // outside any container.
  static void Hold(TPDFObject* obj) {
    if (obj) ++obj->HoldCount_;
  }
  static void Unhold(TPDFObject* obj) {
    if (obj && obj->HoldCount_ > 0) --obj->HoldCount_;
  }

 private:
  template <class T, class... A>
  T* Make(A&&... args);
  void Compact();
  void Free(TPDFObject* obj);
  void DestroyAll();
  int SharedSlot(std::string_view text) const;
  void* Allocate(size_t size);
  void Deallocate(void* p, size_t size);

  // Objects live in chunks owned by the pool: parsing creates many small objects, and one
  // allocation per object would dominate its cost. Freed blocks are reused by size class.
  static constexpr size_t kChunkSize = 64 * 1024;
  static constexpr size_t kSizeClasses = 16;
  std::vector<std::unique_ptr<unsigned char[]>> Chunks_;
  size_t ChunkUsed_ = kChunkSize;
  void* FreeBlocks_[kSizeClasses] = {};

  std::vector<TPDFObject*> Objects_;  // owned; freed slots are null until compacted
  size_t Live_ = 0;
  size_t Holes_ = 0;
  // Per shared key name: the first name object of the pool with that text (a cache of
  // FindName, checked before use).
  TPDFName* SharedCache_[30] = {};
};

// One hold on an object of a pool for as long as the holder lives: the Hold/Unhold pair of
// TPDFStructure as a type. Reset holds the new object before it lets go of the old one and
// returns the old one, which the caller may then release. Forget drops the pointer without
// unholding, for an object whose pool is being reset or replaced.
template <class T>
class TPDFHeld {
 public:
  TPDFHeld() = default;
  explicit TPDFHeld(T* obj) : Obj_(obj) { TPDFStructure::Hold(Obj_); }
  ~TPDFHeld() { TPDFStructure::Unhold(Obj_); }
  TPDFHeld(const TPDFHeld&) = delete;
  TPDFHeld& operator=(const TPDFHeld&) = delete;

  T* Reset(T* obj = nullptr) {
    TPDFStructure::Hold(obj);
    T* old = Obj_;
    Obj_ = obj;
    TPDFStructure::Unhold(old);
    return old;
  }
  void Forget() { Obj_ = nullptr; }
  T* Get() const { return Obj_; }
  T* operator->() const { return Obj_; }
  operator T*() const { return Obj_; }

 private:
  T* Obj_ = nullptr;
};

// The names that are interned as dictionary keys, one object per pool.
extern const char* const kSharedKeyList[30];

namespace tessoran {

bool IsSharedKey(std::string_view name);

}  // namespace tessoran
