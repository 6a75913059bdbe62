// Filling text in any script, over bench-data/form4096.pdf (4,096 text fields; made by the
// set-up, git-ignored).
//
// BM_FillOneField/latin and /cjk: load, set one field's value with the library drawing its
// appearance, save: the whole of a "tessoran fill" of one field. The CJK value needs an
// installed font found, shaped, subset and embedded; the goal is at most twice the Latin time.
// BM_FillOneField/cjk100 fills 100 distinct CJK characters and reports, as "font_bytes", how many
// bytes the saved file grew beyond the Latin fill of the same length: the embedded subset font
// with its maps (goal: under 50 KB). /cyrillic100 does the same with 100 distinct letters and
// signs of DejaVu Sans.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "TTessoran.h"

namespace fs = std::filesystem;

namespace {

const std::string& FormBytes() {
  static const std::string bytes = [] {
    const fs::path dir = fs::path(TESSORAN_SOURCE_DIR) / "bench-data";
    if (!fs::exists(dir / "form4096.pdf")) {
      const std::string command = "/usr/bin/python3 '" TESSORAN_GEN_SCRIPT "' '" + dir.string() + "' >/dev/null";
      if (std::system(command.c_str()) != 0) return std::string();
    }
    std::ifstream in(dir / "form4096.pdf", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }();
  return bytes;
}

// count consecutive code points from first, as UTF-8.
std::string Run(char32_t first, int count) {
  std::string out;
  for (char32_t cp = first; cp < first + static_cast<char32_t>(count); ++cp) {
    if (cp < 0x800) {
      out += {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
    } else {
      out += {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
              static_cast<char>(0x80 | (cp & 0x3F))};
    }
  }
  return out;
}

// The saved file after filling field 1 with value; empty when the library refused.
std::string Fill(const std::string& value) {
  TTessoran lib;
  lib.SetUnicodeText(1);
  if (!lib.LoadFromString(FormBytes()) || !lib.SetNeedAppearances(0) || !lib.SetFormFieldValue(1, value)) return {};
  return lib.SaveToString();
}

void BM_FillOneField(benchmark::State& state, const std::string& value) {
  if (FormBytes().empty()) return state.SkipWithError("form4096.pdf not generated (needs python3-pikepdf)");
  size_t saved = 0;
  for (auto _ : state) {
    const std::string bytes = Fill(value);
    if (bytes.empty()) return state.SkipWithError("the value was refused (no installed font?)");
    saved = bytes.size();
  }
  // As many Latin letters, for the size the script's font adds.
  size_t characters = 0;
  for (char c : value) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  const std::string latin = Fill(std::string(characters, 'x'));
  state.counters["font_bytes"] = static_cast<double>(saved) - static_cast<double>(latin.size());
}

}  // namespace

BENCHMARK_CAPTURE(BM_FillOneField, latin, std::string("Filled by the benchmark"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FillOneField, cjk, std::string("\xE5\x8C\x97\xE4\xBA\xAC\xE5\xB8\x82 \xE6\x9D\xB1\xE4\xBA\xAC\xE9\x83\xBD"))
    ->Unit(benchmark::kMillisecond);
// U+4E00.. (CJK ideographs) and U+0410.. (Cyrillic capitals and small letters).
BENCHMARK_CAPTURE(BM_FillOneField, cjk100, Run(0x4E00, 100))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FillOneField, cyrillic100, Run(0x0400, 100))->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
