// The repair scan over hostile inputs held in memory: many object headers, and long runs of
// "obj" text that hold none. Both must scale linearly (the Complexity line reports it).
// bench/robustness.py measures whole loads and saves of such files, and of decompression
// bombs, with their peak memory.
#include <benchmark/benchmark.h>

#include <string>

#include "uPDFDocument.h"
#include "uPDFRepairScan.h"

using namespace tessoran;

namespace {

// n headers "1 0 obj" of one object redefined again and again.
std::string Headers(int64_t n) {
  std::string s = "%PDF-1.4\n";
  s.reserve(static_cast<size_t>(n) * 8 + 16);
  for (int64_t i = 0; i < n; ++i) s += "1 0 obj\n";
  return s;
}

// n bytes of "obj" text without a single header.
std::string ObjText(int64_t n) {
  std::string s = "%PDF-1.4\n";
  s.reserve(static_cast<size_t>(n) + 16);
  while (static_cast<int64_t>(s.size()) < n) s += "objobjobj";
  return s;
}

void Scan(benchmark::State& state, const std::string& input) {
  for (auto _ : state) {
    TRepairScan scan = ScanForObjects(input, kMaxObjectNumber);
    benchmark::DoNotOptimize(scan.Objects.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(input.size()));
  state.SetComplexityN(static_cast<int64_t>(input.size()));
}

void BM_RepairScanHeaders(benchmark::State& state) { Scan(state, Headers(state.range(0))); }
void BM_RepairScanObjText(benchmark::State& state) { Scan(state, ObjText(state.range(0))); }

BENCHMARK(BM_RepairScanHeaders)->RangeMultiplier(4)->Range(1 << 14, 1 << 20)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_RepairScanObjText)->RangeMultiplier(4)->Range(1 << 22, 1 << 28)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
