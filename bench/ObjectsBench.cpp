// Parser throughput over the object texts of real PDF files, and inflate throughput against
// a plain zlib loop over the same data.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "uPDFFilters.h"
#include "uPDFStructure.h"

using namespace tessoran;

namespace {

// Object texts ("N G obj" up to "stream" or "endobj") of every corpus file, repeated until
// there are at least 8 MB.
const std::vector<std::string>& ObjectTexts() {
  // Built once, on the first call, and shared by every benchmark; an absent corpus directory
  // yields an empty list, which the benchmarks treat as "corpus not found".
  static std::vector<std::string> texts = [] {
    std::vector<std::string> out;
    size_t total = 0;
    std::vector<std::string> once;
    std::filesystem::path dir = TESSORAN_CORPUS_DIR;
    if (!std::filesystem::exists(dir)) return out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
      if (e.path().extension() != ".pdf") continue;
      std::ifstream in(e.path(), std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      size_t p = 0;
      // Each text starts after " obj" and stops at "endobj" or at an earlier "stream", so stream
      // data is never included; texts of 64 KB or more are dropped, and the scan resumes at that
      // end.
      while ((p = bytes.find(" obj", p)) != std::string::npos) {
        size_t start = p + 4;
        size_t end = bytes.find("endobj", start);
        // An object with no "endobj" after it ends the scan of this file.
        if (end == std::string::npos) break;
        size_t s = bytes.find("stream", start);
        if (s != std::string::npos && s < end) end = s;
        if (end - start < 64 * 1024) once.push_back(bytes.substr(start, end - start));
        p = end;
      }
    }
    // The size is checked only after a full pass over every text, so the list can pass 8 MiB
    // (8,388,608 bytes) by up to one pass.
    while (total < (8u << 20) && !once.empty())
      for (const auto& t : once) {
        out.push_back(t);
        total += t.size();
      }
    return out;
  }();
  return texts;
}

void BM_ParseObjects(benchmark::State& state) {
  const auto& texts = ObjectTexts();
  if (texts.empty()) {
    state.SkipWithError("corpus not found");
    return;
  }
  size_t bytes = 0;
  for (const auto& t : texts) bytes += t.size();
  for (auto _ : state) {
    // A fresh structure each iteration, so every iteration parses into an empty pool.
    TPDFStructure pool;
    for (const auto& t : texts) benchmark::DoNotOptimize(pool.Parse(t));
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_ParseObjects)->Unit(benchmark::kMillisecond);

std::string CompressedSample(size_t& rawSize) {
  std::string raw;
  for (const auto& t : ObjectTexts()) raw += t;
  if (raw.empty())
    for (int i = 0; i < 200000; ++i) raw += "BT /F1 12 Tf 72 " + std::to_string(i % 700) + " Td (Line) Tj ET\n";
  rawSize = raw.size();
  return Deflate(raw);
}

void BM_Inflate(benchmark::State& state) {
  size_t rawSize = 0;
  // Static, so compression runs once and its cost stays out of every run.
  static const std::string z = CompressedSample(rawSize);
  for (auto _ : state) benchmark::DoNotOptimize(Inflate(z));
  // Throughput counts inflated bytes, measured by one more call outside the timed loop.
  state.SetBytesProcessed(static_cast<int64_t>(Inflate(z).size()) * state.iterations());
}
BENCHMARK(BM_Inflate)->Unit(benchmark::kMillisecond);

// Reference: one zlib inflate call into a buffer already of the right size.
void BM_InflatePlainZlib(benchmark::State& state) {
  size_t rawSize = 0;
  static const std::string z = CompressedSample(rawSize);
  // The output buffer is the exact inflated size, so the single Z_FINISH call has room to finish.
  static const size_t outSize = Inflate(z).size();
  std::string out(outSize, '\0');
  for (auto _ : state) {
    // Zeroed allocator fields make zlib use its default allocation.
    z_stream zs{};
    inflateInit(&zs);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(z.data()));
    zs.avail_in = static_cast<uInt>(z.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    inflate(&zs, Z_FINISH);
    // Set-up and tear-down run each iteration, so their cost is timed as well.
    inflateEnd(&zs);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(outSize) * state.iterations());
}
BENCHMARK(BM_InflatePlainZlib)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
