// Page selection and drawing over generated documents (made in memory by the set-up).
//
// BM_SelectEveryPage: a document of N pages in a balanced page tree (ten kids per node), each
// page selected once in order, from a fresh load (so every page object is also parsed once);
// s/page is the cost per page. BM_SelectEveryPageFlat: the same over a single /Kids array of
// N pages. BM_ReselectEveryPage: selecting every page again once all are known.
// BM_DrawLinesOnOnePage: N lines of text drawn on one page, then the document saved; s/line
// shows whether drawing stays linear in the page's content size.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "TTessoran.h"
#include "uPDFDocument.h"

namespace {

constexpr int kFanOut = 10;

// A classic file with pages 1..n under a tree of /Pages nodes with fanOut kids each (one node
// holding all pages when fanOut is 0).
std::string GeneratePages(int n, int fanOut) {
  std::vector<std::string> objects(3);  // objects[num]; 1 catalog, 2 root
  objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
  auto add = [&objects](std::string body) {
    objects.push_back(std::move(body));
    return static_cast<int>(objects.size()) - 1;
  };
  // Leaves first: each page with its own small content stream; parents patched in below.
  std::vector<int> level;
  std::vector<int> parentSlot;
  for (int i = 0; i < n; ++i) {
    const std::string text = "BT /F1 12 Tf 72 720 Td (Page " + std::to_string(i + 1) + ") Tj ET";
    const int content = add("<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text + "\nendstream");
    level.push_back(add("PAGE " + std::to_string(content)));
  }
  std::vector<int> counts(level.size(), 1);
  auto node = [&](const std::vector<int>& kids, int count) {
    std::string body = "<< /Type /Pages /Count " + std::to_string(count) + " /Kids [";
    for (int k : kids) {
      body.push_back(' ');
      body += std::to_string(k);
      body += " 0 R";
    }
    body += " ] PARENT >>";
    return body;
  };
  std::vector<int> parentOf(objects.size() + n / 2 + 64, 2);
  while (fanOut > 0 && static_cast<int>(level.size()) > fanOut) {
    std::vector<int> next, nextCounts;
    for (size_t i = 0; i < level.size(); i += static_cast<size_t>(fanOut)) {
      std::vector<int> kids(level.begin() + static_cast<long>(i),
                            level.begin() + static_cast<long>(std::min(level.size(), i + static_cast<size_t>(fanOut))));
      int count = 0;
      for (size_t j = i; j < i + kids.size(); ++j) count += counts[j];
      const int num = add(node(kids, count));
      if (parentOf.size() <= static_cast<size_t>(num)) parentOf.resize(static_cast<size_t>(num) * 2, 2);
      for (int k : kids) parentOf[static_cast<size_t>(k)] = num;
      next.push_back(num);
      nextCounts.push_back(count);
    }
    level = next;
    counts = nextCounts;
  }
  objects[2] = node(level, n);
  for (int k : level) parentOf[static_cast<size_t>(k)] = 2;
  std::string out = "%PDF-1.4\n";
  std::vector<size_t> offsets(objects.size(), 0);
  for (size_t num = 1; num < objects.size(); ++num) {
    std::string body = objects[num];
    const std::string parent = "/Parent " + std::to_string(num == 2 ? 0 : parentOf[num]) + " 0 R";
    if (body.rfind("PAGE ", 0) == 0) {
      body = "<< /Type /Page " + parent + " /MediaBox [0 0 612 792] /Contents " + body.substr(5) + " 0 R >>";
    } else if (size_t at = body.find("PARENT"); at != std::string::npos) {
      body.replace(at, 6, num == 2 ? "" : parent);
    }
    offsets[num] = out.size();
    out += std::to_string(num) + " 0 obj\n" + body + "\nendobj\n";
  }
  const size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size()) + "\n0000000000 65535 f \n";
  char entry[32];
  for (size_t num = 1; num < objects.size(); ++num) {
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offsets[num]);
    out += entry;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size()) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

void SelectEveryPage(benchmark::State& state, int fanOut, bool again) {
  const int n = static_cast<int>(state.range(0));
  const std::string bytes = GeneratePages(n, fanOut);
  for (auto _ : state) {
    state.PauseTiming();
    TPDFDocument doc;
    if (!doc.LoadFromString(bytes) || doc.PageTree().Count() != n) state.SkipWithError("generated file did not load");
    TPDFPageTree& tree = doc.PageTree();
    if (again)
      for (int p = 1; p <= n; ++p) tree.SelectPage(p);
    state.ResumeTiming();
    for (int p = 1; p <= n; ++p) tree.SelectPage(p);
    benchmark::DoNotOptimize(tree.CurrentPageDictionary());
    state.PauseTiming();
    if (tree.CurrentPage() != n) state.SkipWithError("last page not selected");
    state.ResumeTiming();
  }
  state.counters["s/page"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SelectEveryPage(benchmark::State& state) { SelectEveryPage(state, kFanOut, false); }
void BM_SelectEveryPageFlat(benchmark::State& state) { SelectEveryPage(state, 0, false); }
void BM_ReselectEveryPage(benchmark::State& state) { SelectEveryPage(state, kFanOut, true); }

void BM_DrawLinesOnOnePage(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  for (auto _ : state) {
    TTessoran lib;
    lib.AddStandardFont(4);
    lib.SetTextSize(8);
    for (int i = 0; i < lines; ++i) lib.DrawText(20, 780 - (i % 90) * 8, "The quick brown fox jumps over the lazy dog");
    benchmark::DoNotOptimize(lib.SaveToString());
  }
  state.counters["s/line"] =
      benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_SelectEveryPage)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectEveryPageFlat)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReselectEveryPage)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawLinesOnOnePage)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
