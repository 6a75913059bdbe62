// Reading a large form the way the form filler does, over bench-data/form4096.pdf (4,096 text
// fields on 100 pages, nine in ten without /P; made by the set-up, git-ignored).
//
// BM_OpenAndReadForm: load the file, FormFieldCount, then for every field the fourteen getters
// of the form filler in its order (title, page, sub count, alignment, description, max length,
// printable, font name, text size, type, tab order, colour components 3, 2, 1, visible, value).
// BM_ReadForm: the same on a freshly loaded document, the load not timed.
// BM_PageByPageSearch: for scale, the page of every field without /P found by asking each page
// in turn for its /Annots (text forms compared), which the widget-page index replaces.
//
// The wall time of the command-line tool against pdftk and pypdf: bench/compare_fields.py.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "FormReading.h"
#include "TTessoran.h"
#include "uPDFDocument.h"
#include "uPDFField.h"
#include "uPDFForm.h"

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

void BM_OpenAndReadForm(benchmark::State& state) {
  const std::string& bytes = FormBytes();
  if (bytes.empty()) return state.SkipWithError("form4096.pdf not generated (needs python3-pikepdf)");
  for (auto _ : state) {
    TTessoran lib;
    if (!lib.LoadFromString(bytes)) return state.SkipWithError("load failed");
    benchmark::DoNotOptimize(ReadLikeTheFormFiller(lib));
  }
}

void BM_ReadForm(benchmark::State& state) {
  const std::string& bytes = FormBytes();
  if (bytes.empty()) return state.SkipWithError("form4096.pdf not generated (needs python3-pikepdf)");
  int32_t fields = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto lib = std::make_unique<TTessoran>();
    if (!lib->LoadFromString(bytes)) return state.SkipWithError("load failed");
    state.ResumeTiming();
    benchmark::DoNotOptimize(ReadLikeTheFormFiller(*lib));
    fields = lib->FormFieldCount();
    state.PauseTiming();
    lib.reset();
    state.ResumeTiming();
  }
  state.counters["fields"] = fields;
}

void BM_PageByPageSearch(benchmark::State& state) {
  const std::string& bytes = FormBytes();
  if (bytes.empty()) return state.SkipWithError("form4096.pdf not generated (needs python3-pikepdf)");
  for (auto _ : state) {
    state.PauseTiming();
    TPDFDocument doc;
    if (!doc.LoadFromString(bytes) || !doc.LoadForm()) return state.SkipWithError("load failed");
    state.ResumeTiming();
    TPDFForm& form = *doc.Form();
    int64_t found = 0;
    for (int32_t i = 0; i < form.Count(); ++i) {
      TPDFField& field = *form.FieldAt(i);
      if (field.PageNumber() != -1) continue;
      const std::string ref = field.Ref()->ToText();
      for (int32_t n = 1; n <= doc.PageTree().Count(); ++n) {
        const TPDFDictionary* page = doc.PageTree().FindPage(n);
        const TPDFArray* annots = page ? page->GetArray("Annots") : nullptr;
        if (annots && annots->ContainsText(ref)) {
          found += n;
          break;
        }
      }
    }
    benchmark::DoNotOptimize(found);
  }
}

}  // namespace

BENCHMARK(BM_OpenAndReadForm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadForm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageByPageSearch)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
