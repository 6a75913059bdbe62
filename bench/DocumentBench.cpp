// Open + save unchanged of large generated PDFs (the set-up makes them once into bench-data/,
// which git ignores): big-images.pdf (100 MB, 400 pages) and many-objects.pdf (20,000 pages,
// about 240,000 objects). For wall time and peak memory against cp and qpdf use the
// bench_open_save program under /usr/bin/time.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "uPDFDocument.h"

namespace fs = std::filesystem;

namespace {

fs::path DataDir() {
  static const fs::path dir = [] {
    fs::path d = fs::path(TESSORAN_SOURCE_DIR) / "bench-data";
    if (!fs::exists(d / "many-objects.pdf") || !fs::exists(d / "big-images.pdf")) {
      const std::string command = "/usr/bin/python3 '" TESSORAN_GEN_SCRIPT "' '" + d.string() + "' >/dev/null";
      if (std::system(command.c_str()) != 0) return fs::path();
    }
    return d;
  }();
  return dir;
}

void OpenSave(benchmark::State& state, const char* name) {
  const fs::path in = DataDir() / name;
  if (!fs::exists(in)) {
    state.SkipWithError("input not generated (needs python3-pikepdf)");
    return;
  }
  const std::string out = (fs::temp_directory_path() / ("tessoran-bench-" + std::string(name))).string();
  for (auto _ : state) {
    TPDFDocument doc;
    if (!doc.LoadFromFile(in.string())) state.SkipWithError("load failed");
    doc.StampModDate();
    if (!doc.SaveToFile(out)) state.SkipWithError("save failed");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(in)));
  fs::remove(out);
}

void BM_OpenSaveBigImages(benchmark::State& state) { OpenSave(state, "big-images.pdf"); }
void BM_OpenSaveManyObjects(benchmark::State& state) { OpenSave(state, "many-objects.pdf"); }

BENCHMARK(BM_OpenSaveBigImages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSaveManyObjects)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
