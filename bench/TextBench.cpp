// Drawing text on many pages and saving, with an embedded TrueType font against a standard
// font: BM_DrawLines/<font>/<pages> draws 100 lines on each page (100,000 lines on 1,000
// pages) and saves to memory. Goals: time grows linearly with the pages (compare /100 with
// /1000), and the embedded font (shaped, subset, with ToUnicode) stays within 3x the standard
// font's time for the same lines.
#include <benchmark/benchmark.h>

#include <string>

#include "TTessoran.h"

namespace {

constexpr int kLinesPerPage = 100;
enum TFontKind { kStandard = 0, kEmbedded = 1 };

void BM_DrawLines(benchmark::State& state) {
  const bool embedded = state.range(0) == kEmbedded;
  const int pages = static_cast<int>(state.range(1));
  size_t bytes = 0;
  for (auto _ : state) {
    TTessoran lib;
    lib.SetUnicodeText(1);
    const int32_t font = embedded ? lib.AddTrueTypeFont("DejaVu Sans", 1) : lib.AddStandardFont(4);
    if (font == 0) {
      state.SkipWithError("DejaVu Sans is not installed");
      return;
    }
    for (int p = 1; p <= pages; ++p) {
      if (p > 1) lib.NewPage();
      lib.SelectFont(font);
      lib.SetTextSize(7);
      for (int line = 0; line < kLinesPerPage; ++line) {
        const std::string text = "Line " + std::to_string(line + 1) + " of page " + std::to_string(p) +
                                 ": the quick brown fox jumps over the lazy dog 0123456789";
        if (!lib.DrawText(20, 780 - line * 7.5, text)) {
          state.SkipWithError("DrawText failed");
          return;
        }
      }
    }
    bytes = lib.SaveToString().size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["lines"] = static_cast<double>(pages) * kLinesPerPage;
  state.counters["pdf_bytes"] = static_cast<double>(bytes);
  state.counters["lines_per_s"] =
      benchmark::Counter(static_cast<double>(pages) * kLinesPerPage, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_DrawLines)
    ->ArgNames({"embedded", "pages"})
    ->Args({kStandard, 100})
    ->Args({kEmbedded, 100})
    ->Args({kStandard, 1000})
    ->Args({kEmbedded, 1000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK_MAIN();
