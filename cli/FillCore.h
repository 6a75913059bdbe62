// The steps of "tessoran fill" that one form and a batch of rows share: titles matched to
// fields, values checked against them, then set. Each step answers "" or the problem.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "TTessoran.h"

struct TAssignment {
  std::string Title;
  std::vector<std::string> Values;  // several only for a multiple-selection list; none clears a list
  std::vector<int32_t> Indexes;     // the fields with that title
};

// Every full title of the selected document's fields with the fields that carry it.
using TTitleIndex = std::unordered_map<std::string, std::vector<int32_t>>;
TTitleIndex IndexTitles(TTessoran& lib);

// Fills a.Indexes from the index; unknown titles are an error, or with ignoreUnknown are
// taken out of the list and named in ignored.
std::string MatchTitles(TTessoran& lib, const TTitleIndex& index, std::vector<TAssignment>& assignments, bool ignoreUnknown,
                        std::vector<std::string>& ignored);
// Checks that each title names one field (several widgets of one field count as one).
std::string CheckOneField(TTessoran& lib, const TAssignment& a);
// Checks each value against its field (states, options, characters the fonts have).
std::string CheckValues(TTessoran& lib, const std::vector<TAssignment>& assignments);
// Sets the values and, unless viewerAppearances, draws the appearances.
std::string ApplyAssignments(TTessoran& lib, const std::vector<TAssignment>& assignments, bool viewerAppearances);

std::string Quoted(const std::string& text);
