// Brings the interactive form of a document whose pages are being copied into the target's.
//
// A target without a form takes the source's /AcroForm as it is. Otherwise both forms are
// kept: the source's top-level fields are appended to the target's /Fields (and its /CO to
// the target's), resources of /DR the target lacks are added (the target's own entries win),
// /NeedAppearances becomes true when either form asks for it, and a source /DA that differs
// from the target's goes onto the added top-level fields that have none, so that they keep
// their default appearance.
//
// Renaming rule: a field's full name starts with its top-level field's partial name, so two
// forms can only have a full name in common when they have a top-level partial name in common.
// An added top-level field whose partial name (/T) is already that of a top-level field of the
// target, or of one added before it (compared as text, whatever their encodings), gets the
// suffix "_2" on that partial name, or "_3", "_4", ..., the first that is free; its descendants
// keep their partial names. No field of either form then shares its full name with a field of
// the other, and every value stays with its field. Top-level fields of the source that share a
// name among themselves get one new name together (they were one logical field there).
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "uPDFStructure.h"

class TPDFDocument;
class TPDFObjectCopier;

class TPDFFormMerge {
 public:
  TPDFFormMerge(TPDFDocument& target, TPDFObjectCopier& copier);
  // Copies the source form (its /AcroForm dictionary) through the copier; before its Finish.
  void Add(const TPDFDictionary* sourceForm);
  // Renames the added top-level fields that clash; after the copier's Finish.
  void RenameClashes();
  // Number of fields renamed by RenameClashes.
  int Renamed() const { return Renamed_; }

 private:
  TPDFDictionary* TargetForm();
  void MergeResources(TPDFDictionary* target, const TPDFDictionary* source);

  TPDFDocument& Target_;
  TPDFObjectCopier& Copier_;
  TPDFStructure& Pool_;
  std::unordered_set<std::string> Taken_;  // top-level partial names in use, as UTF-8 (encodings differ)
  std::vector<int32_t> Added_;             // object numbers of the added top-level fields (0: direct)
  std::vector<TPDFObject*> AddedDirect_;   // the same fields when they were direct values
  std::string SourceDA_;                   // the source's /DA when it differs from the target's
  int Renamed_ = 0;
};

namespace tessoran {

// partial with "_" and the number appended, in the partial name's own encoding (UTF-16BE behind
// FE FF, else single bytes).
std::string SuffixedPartialName(const std::string& partial, int number);

}  // namespace tessoran
