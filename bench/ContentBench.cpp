// Text measurement and fitting on a paragraph: GetTextWidth, wrapping and FitTextBox (which
// wraps the whole text once per pass of its size search).
#include <benchmark/benchmark.h>

#include <string>

#include "uPDFFont.h"
#include "uPDFPainter.h"

namespace {

std::string Paragraph(size_t bytes) {
  static const std::string words =
      "The quick brown fox jumps over the lazy dog while the form filler lays out every field value "
      "in its box, measuring each candidate line with the metrics of the standard fonts. ";
  std::string out;
  while (out.size() < bytes) out += words;
  out.resize(bytes);
  return out;
}

struct TFixture {
  TPDFStructure Pool;
  TPDFFont Font{&Pool, "F1"};
  TFixture() { Font.InitStandard(4); }
};

void BM_GetTextWidth(benchmark::State& state) {
  TFixture f;
  TPDFPainter p;
  p.SetFont(&f.Font, 12);
  std::string text = Paragraph(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(p.GetTextWidth(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_GetTextWidth)->Arg(64)->Arg(1000);

void BM_WrapText(benchmark::State& state) {
  TFixture f;
  TPDFPainter p;
  p.SetFont(&f.Font, 12);
  std::string text = Paragraph(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(p.GetWrappedTextLineCount(text, "\r\n", 300));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_WrapText)->Arg(1000)->Arg(100000);

// A multi-line field: the paragraph fitted into 300 x 200 from size 24 (wrapped every pass).
void BM_FitTextBoxWrapped(benchmark::State& state) {
  TFixture f;
  std::string text = Paragraph(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    TPDFPainter p;
    p.SetFont(&f.Font, 24);
    benchmark::DoNotOptimize(p.FitTextBox(text, 1, 10, 500, 300, 200, "\r\n"));
  }
}
BENCHMARK(BM_FitTextBoxWrapped)->Arg(1000)->Arg(10000);

// A single-line field 200 x 20 with the auto size of a form: width search, then height.
void BM_FitTextBoxSingleLine(benchmark::State& state) {
  TFixture f;
  std::string text = Paragraph(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    TPDFPainter p;
    p.SetFont(&f.Font, 16);
    benchmark::DoNotOptimize(p.FitTextBox(text, 3, 2, 18, 196, 16, "\r"));
  }
}
BENCHMARK(BM_FitTextBoxSingleLine)->Arg(20)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
