// Outlines and page labels over generated documents (made in memory by the set-up).
//
// BM_CountOutline: OutlineCount of an outline of N top-level items, each with one child.
// BM_WalkOutline: every item of that outline visited through GetFirstOutline,
// GetFirstChildOutline and GetNextOutline, with its title read. BM_LabelEveryPage: the label of
// every page of an N-page document with three label ranges. s/item and s/page stay flat when
// the work is linear.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "TTessoran.h"

namespace {

// A classic file from object bodies (objects[num], num from 1).
std::string Classic(const std::vector<std::string>& objects) {
  std::string bytes = "%PDF-1.4\n";
  std::vector<size_t> offsets(objects.size(), 0);
  for (size_t n = 1; n < objects.size(); ++n) {
    offsets[n] = bytes.size();
    bytes += std::to_string(n) + " 0 obj\n" + objects[n] + "\nendobj\n";
  }
  const size_t xref = bytes.size();
  bytes += "xref\n0 " + std::to_string(objects.size()) + "\n0000000000 65535 f \n";
  char entry[32];
  for (size_t n = 1; n < objects.size(); ++n) {
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offsets[n]);
    bytes += entry;
  }
  return bytes + "trailer\n<< /Size " + std::to_string(objects.size()) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
}

std::string Ref(size_t n) { return std::to_string(n) + " 0 R"; }

// Pages 4..; outline root 3 with n top-level items (each with a child), or none.
std::string Generate(int pages, int items, const std::string& catalogExtra) {
  std::vector<std::string> objects(4);
  std::string kids;
  for (int i = 0; i < pages; ++i) {
    kids += Ref(objects.size()) + " ";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  }
  objects[2] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
  const size_t first = objects.size();
  for (int i = 0; i < items; ++i) {
    const size_t self = first + 2 * static_cast<size_t>(i), child = self + 1;
    std::string item = "<< /Title (Item " + std::to_string(i) + ") /Parent 3 0 R /First " + Ref(child) + " /Last " +
                       Ref(child) + " /Count 1 /Dest [4 0 R /Fit]";
    if (i > 0) item += " /Prev " + Ref(self - 2);
    if (i + 1 < items) item += " /Next " + Ref(self + 2);
    objects.push_back(item + " >>");
    objects.push_back("<< /Title (Child) /Parent " + Ref(self) + " >>");
  }
  objects[3] = items ? "<< /Type /Outlines /First " + Ref(first) + " /Last " + Ref(first + 2 * (items - 1)) +
                           " /Count " + std::to_string(2 * items) + " >>"
                     : "<< >>";
  objects[1] = "<< /Type /Catalog /Pages 2 0 R /Outlines 3 0 R " + catalogExtra + " >>";
  return Classic(objects);
}

void BM_CountOutline(benchmark::State& state) {
  const std::string bytes = Generate(1, static_cast<int>(state.range(0)), "");
  for (auto _ : state) {
    TTessoran lib;
    lib.LoadFromString(bytes);
    benchmark::DoNotOptimize(lib.OutlineCount());
  }
  state.counters["s/item"] = benchmark::Counter(static_cast<double>(2 * state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_WalkOutline(benchmark::State& state) {
  const std::string bytes = Generate(1, static_cast<int>(state.range(0)), "");
  for (auto _ : state) {
    TTessoran lib;
    lib.LoadFromString(bytes);
    size_t titles = 0;
    for (int32_t item = lib.GetFirstOutline(); item; item = lib.GetNextOutline(item)) {
      titles += lib.OutlineTitle(item).size();
      titles += lib.OutlineTitle(lib.GetFirstChildOutline(item)).size();
    }
    benchmark::DoNotOptimize(titles);
  }
  state.counters["s/item"] = benchmark::Counter(static_cast<double>(2 * state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_LabelEveryPage(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  const std::string bytes =
      Generate(pages, 0, "/PageLabels << /Nums [0 << /S /r >> 10 << /S /D >> " + std::to_string(pages / 2) + " << /S /A /P (x-) >>] >>");
  for (auto _ : state) {
    TTessoran lib;
    lib.LoadFromString(bytes);
    size_t length = 0;
    for (int32_t p = 1; p <= pages; ++p) length += lib.GetPageLabel(p).size();
    benchmark::DoNotOptimize(length);
  }
  state.counters["s/page"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_CountOutline)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkOutline)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabelEveryPage)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
