// Copies pages of one document to the end of another (page extraction, page copying and the
// merging of whole documents).
//
// Each listed page becomes a new page object of the target with every entry of the source page
// except /Parent, and with the /Resources, /MediaBox, /CropBox and /Rotate it inherits from its
// ancestors, so that it looks as it did. The new pages hang under one new intermediate /Pages
// node appended to the target's root. Whatever the pages reach is copied once (TPDFObjectCopier),
// renumbered densely after the target's highest number. References to source pages that are not
// copied, and to the source's page-tree nodes, become null; a link or action whose destination
// page was not copied loses its destination (the annotation stays). A page listed twice gets two
// page objects that share their content and resources; annotations stay on the first (an
// annotation belongs to one page). The source's form comes along (TPDFFormMerge): the fields of
// both documents survive, renamed where their names clash.
//
// Refused, with the target unchanged: a source that is encrypted and was not opened with its
// password, a target that cannot take changes, a source without pages, a list that names no page
// of the source or more than kMaxPages.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "uPDFPageList.h"

class TPDFDocument;

class TPDFPageCopy {
 public:
  // Pages one copy makes at most (a list can repeat ranges).
  static constexpr int64_t kMaxPages = 1000000;

  TPDFPageCopy(TPDFDocument& target, TPDFDocument& source);

  // Called with (pages done, pages to do) while copying.
  std::function<void(int64_t done, int64_t total)> Progress;
  // The source is freed afterwards: its stream data are moved, not copied.
  bool SourceIsDiscarded = false;

  // Appends the pages of the ranges (ParsePageList); false, and Error says why, when refused.
  bool Copy(const std::vector<TPDFPageRange>& ranges);
  // Every page of the source.
  bool CopyAll();
  // Why the last copy was refused, as a sentence for the user.
  const std::string& Error() const { return Error_; }
  int32_t PagesCopied() const { return PagesCopied_; }
  // Fields of the source renamed because their names were taken in the target.
  int FieldsRenamed() const { return FieldsRenamed_; }

 private:
  TPDFDocument& Target_;
  TPDFDocument& Source_;
  std::string Error_;
  int32_t PagesCopied_ = 0;
  int FieldsRenamed_ = 0;
};
