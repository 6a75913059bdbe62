// The corpus manifest and the facts truth.json records per file, for file-based tests.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"

namespace testsupport {

struct TCorpusRow {
  std::string File;
  std::string Category;  // comma list: form, encrypted, broken, ...
  bool MayFail = false;  // damaged input the library does not repair: loading may fail
  std::string Passwords;  // "user=...;owner=..." where known
  std::string Features;   // "pages=3,encrypt=V2/R3/128,..."
  // The user password of "user=...;owner=..."; empty when none is known.
  std::string UserPassword() const {
    const size_t at = Passwords.rfind("user=", 0) == 0 ? 0 : Passwords.find(";user=");
    if (at == std::string::npos) return {};
    const size_t begin = Passwords.find('=', at) + 1;
    return Passwords.substr(begin, Passwords.find(';', begin) - begin);
  }
  bool Has(const std::string& category) const { return ("," + Category + ",").find("," + category + ",") != std::string::npos; }
};

inline std::vector<TCorpusRow> CorpusManifest() {
  std::vector<TCorpusRow> rows;
  std::ifstream in(CorpusDir() / "manifest.tsv");
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<std::string> cols;
    std::stringstream ss(line);
    std::string col;
    while (std::getline(ss, col, '\t')) cols.push_back(col);
    if (cols.size() < 9) continue;
    rows.push_back({cols[0], cols[5], cols[8].find("load may fail") != std::string::npos, cols[7], cols[6]});
  }
  return rows;
}

// The rows a long sweep checks in the default test run: every kSweepStride-th row of each
// category, or every row when TESSORAN_CORPUS_SWEEP=full is in the environment.
constexpr int kSweepStride = 3;

inline std::vector<TCorpusRow> CorpusSweep() {
  const char* sweep = std::getenv("TESSORAN_CORPUS_SWEEP");
  std::vector<TCorpusRow> rows = CorpusManifest();
  if (sweep && std::string(sweep) == "full") return rows;
  std::map<std::string, int> seen;
  std::vector<TCorpusRow> sample;
  for (TCorpusRow& row : rows)
    if (seen[row.Category]++ % kSweepStride == 0) sample.push_back(std::move(row));
  return sample;
}

// qpdf's page count per file from truth.json (files qpdf could not count are missing),
// extracted with python3 since the tests have no JSON reader of their own.
inline std::map<std::string, int> CorpusPageCounts() {
  std::map<std::string, int> counts;
  const std::string command =
      "timeout 120 /usr/bin/python3 -c \"import json,sys; t=json.load(open(sys.argv[1]))['files']\n"
      "for k,v in t.items():\n n=v.get('qpdf',{}).get('npages')\n if isinstance(n,int): print(k+'\\t'+str(n))\" '" +
      (CorpusDir() / "truth.json").string() + "'";
  std::stringstream ss(CommandOutput(command));
  std::string line;
  while (std::getline(ss, line)) {
    const size_t tab = line.find('\t');
    if (tab != std::string::npos) counts[line.substr(0, tab)] = std::atoi(line.c_str() + tab + 1);
  }
  return counts;
}

}  // namespace testsupport
