// Copies objects of one document into another, with every reference translated to the copy of
// the object it names.
//
// Each source object is copied once: the first reference met takes a new object number of the
// target at once (numbers are dense, highest + 1 onwards) and the object waits in a queue until
// Finish copies it, so objects that refer to each other (a page and its annotations, parent and
// child fields) end the copy, and a long chain of references costs no stack. Source objects
// can be mapped beforehand to a target object (pages the caller builds itself) or to null
// (pages and page-tree nodes that are not copied, whose references would otherwise drag the
// whole source along). A reference to an object the source does not hold becomes null.
//
// The source must be readable: an encrypted source is decrypted object by object as it is
// copied, which needs its key (the caller checks TPDFDocument::ChangeBlock first).
#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "uPDFStructure.h"

class TPDFDocument;
class TPDFIndObj;

class TPDFObjectCopier {
 public:
  TPDFObjectCopier(TPDFDocument& target, TPDFDocument& source);

  // Stream data are moved out of the source instead of copied, for a source that is freed
  // afterwards (a merge): the source's streams are left empty.
  bool TakeStreamData = false;

  // References to (num, gen) of the source become references to targetNum (generation 0).
  void MapTo(int32_t num, int32_t gen, int32_t targetNum);
  // References to (num, gen) of the source become null.
  void MapToNull(int32_t num, int32_t gen);
  // The target number (num, gen) maps to: -1 for null, 0 when not mapped yet.
  int32_t Mapped(int32_t num, int32_t gen) const;

  // A copy of value in the target's pool; the objects it refers to are numbered now and copied
  // by Finish. Nothing stays nothing.
  TPDFObject* Copy(const TPDFObject* value);
  // Copies every object queued so far, and those they reach.
  void Finish();
  // Source objects copied (or queued) so far.
  size_t ObjectsCopied() const { return Queue_.size(); }

 private:
  TPDFObject* CopyScalar(const TPDFObject* value);
  TPDFObject* Translate(const TPDFIndRef* ref);
  static uint64_t Key(int32_t num, int32_t gen) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(num)) << 32) | static_cast<uint32_t>(gen);
  }

  TPDFDocument& Target_;
  TPDFDocument& Source_;
  TPDFStructure& Pool_;  // the target's
  static constexpr int32_t kNull = -1;
  std::unordered_map<uint64_t, int32_t> Map_;
  std::vector<std::pair<TPDFIndObj*, TPDFIndObj*>> Queue_;  // (source slot, target slot)
  size_t Done_ = 0;
};
