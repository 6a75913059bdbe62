// Pages of bench-data/form4096.pdf (100 pages, 4,096 text fields; made by the set-up,
// git-ignored) drawn through the library object, as a window showing them would ask.
//
// BM_PagePreview: one page after the other at 100 dpi as raw RGB (kPreviewPpm): the document
// is handed to the renderer once, so each call costs one page's drawing.
// BM_PagePreviewAfterChange: a field's value changed before each preview, so each call also
// writes the changed document for the renderer.
// BM_PageText: one page's text after the other.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "TTessoran.h"

namespace fs = std::filesystem;

namespace {

constexpr double kDpi = 100;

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

template <class F>
void EachPage(benchmark::State& state, F&& call) {
  TTessoran lib;
  if (FormBytes().empty() || !lib.LoadFromString(FormBytes())) {
    state.SkipWithError("bench-data/form4096.pdf cannot be made or loaded");
    return;
  }
  const int32_t pages = lib.PageCount();
  int32_t page = 0;
  int64_t bytes = 0;
  for (auto _ : state) {
    lib.SelectPage(page % pages + 1);
    const std::string out = call(lib, page);
    if (out.empty()) {
      state.SkipWithError("nothing came back");
      return;
    }
    bytes += static_cast<int64_t>(out.size());
    ++page;
  }
  state.SetBytesProcessed(bytes);
}

void BM_PagePreview(benchmark::State& state) {
  EachPage(state, [](TTessoran& lib, int32_t) { return lib.GetPagePreview(kDpi, TTessoran::kPreviewPpm); });
}
BENCHMARK(BM_PagePreview)->Unit(benchmark::kMillisecond);

void BM_PagePreviewAfterChange(benchmark::State& state) {
  EachPage(state, [](TTessoran& lib, int32_t n) {
    lib.SetFormFieldValue(1, "value " + std::to_string(n));
    return lib.GetPagePreview(kDpi, TTessoran::kPreviewPpm);
  });
}
BENCHMARK(BM_PagePreviewAfterChange)->Unit(benchmark::kMillisecond);

void BM_PageText(benchmark::State& state) {
  EachPage(state, [](TTessoran& lib, int32_t) { return lib.GetPageText(TTessoran::kTextReading); });
}
BENCHMARK(BM_PageText)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
