// Page-list texts ("1-3,5,9-12"): which pages of a document to copy or extract, in order.
//
// Only the characters "0123456789,-" of the text count. A run of digits lists that page; "-"
// followed by a number n lists every page from the one after the last number given up to n
// (from page 1 when no number came before), nothing when n is not above it; "," separates;
// 0 and a "-" without a number after it list nothing. So "2-4,3-6" lists 2, 3, 4, 3, 4, 5, 6
// and "7-" lists 7 alone. Pages beyond the document's last page are left out (a range is cut
// there), and digit runs too long for a number count as a number beyond every page.
//
// The result is a list of ranges, never of single numbers, so "1-999999999" costs one range,
// and the text is read once from left to right.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TPDFPageRange {
  int32_t First = 0;  // 1-based, First <= Last
  int32_t Last = 0;
};

namespace tessoran {

// The pages text lists among 1..pageCount, in the order of the text, repetitions kept;
// neighbouring ranges that continue each other are joined.
std::vector<TPDFPageRange> ParsePageList(std::string_view text, int32_t pageCount);
// How many pages the ranges list (repetitions counted).
int64_t ListedPageCount(const std::vector<TPDFPageRange>& ranges);
// The list with each range left open at its end ("9-") closed at pageCount, which
// ParsePageList reads as the single page before the dash.
std::string CloseOpenRanges(std::string_view text, int32_t pageCount);

}  // namespace tessoran
