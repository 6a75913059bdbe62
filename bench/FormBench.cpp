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
// BM_FillEveryField: every field of form4096.pdf set (library-drawn appearances) and the
// document saved: the cost of drawing 4,096 appearances. BM_FillGenerated/N: the same over a
// generated form of N fields (see BM_FlattenAll), to show the growth. For scale, pdftk
// fill_form of the same 4,096 values (an XFDF) is timed by hand.
// BM_FlattenAll/N: a generated form of N text fields with appearances (100 to a page) flattened
// in one call; BM_FlattenOneByOne/N the same field by field from the last, for comparison.
//
// The wall time of the command-line tool against pdftk and pypdf: bench/compare_fields.py.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>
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

// A form of n text fields, 100 to a page, each with /P and one shared appearance stream.
std::string GeneratedForm(int32_t n) {
  const int32_t pages = (n + 99) / 100;
  std::vector<std::string> objects;  // object k + 1
  auto add = [&objects](std::string body) {
    objects.push_back(std::move(body));
    return static_cast<int32_t>(objects.size());
  };
  add("");  // 1 catalog, filled in below
  add("");  // 2 page tree root
  add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");  // 3
  add("<< /Length 8 /BBox [0 0 100 20] >>\nstream\n(x) Tj  \nendstream");                 // 4
  const int32_t firstPage = static_cast<int32_t>(objects.size()) + 1;
  const int32_t firstField = firstPage + pages;
  std::string kids, fields;
  for (int32_t p = 0; p < pages; ++p) {
    std::string annots;
    for (int32_t f = p * 100; f < std::min(n, p * 100 + 100); ++f) annots += std::to_string(firstField + f) + " 0 R ";
    add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + annots + "] >>");
    kids += std::to_string(firstPage + p) + " 0 R ";
  }
  for (int32_t f = 0; f < n; ++f) {
    const int32_t y = 20 + (f % 100) * 7;
    add("<< /Type /Annot /Subtype /Widget /FT /Tx /T (f" + std::to_string(f) + ") /V (v) /P " +
        std::to_string(firstPage + f / 100) + " 0 R /Rect [10 " + std::to_string(y) + " 110 " + std::to_string(y + 6) +
        "] /DA (/Helv 0 Tf 0 g) /AP << /N 4 0 R >> >>");
    fields += std::to_string(firstField + f) + " 0 R ";
  }
  objects[0] = "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + fields + "] /DR << /Font << /Helv 3 0 R >> >> >> >>";
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
  std::string out = "%PDF-1.7\n";
  std::vector<size_t> offsets;
  for (size_t k = 0; k < objects.size(); ++k) {
    offsets.push_back(out.size());
    out += std::to_string(k + 1) + " 0 obj\n" + objects[k] + "\nendobj\n";
  }
  const size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  char line[32];
  for (size_t o : offsets) {
    std::snprintf(line, sizeof(line), "%010zu 00000 n \n", o);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

void BM_FlattenAll(benchmark::State& state) {
  const std::string bytes = GeneratedForm(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    auto lib = std::make_unique<TTessoran>();
    if (!lib->LoadFromString(bytes) || lib->FormFieldCount() != state.range(0)) return state.SkipWithError("load failed");
    state.ResumeTiming();
    if (!lib->FlattenFormFields() || lib->FormFieldCount() != 0) return state.SkipWithError("not flattened");
    state.PauseTiming();
    lib.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}

void BM_FlattenOneByOne(benchmark::State& state) {
  const std::string bytes = GeneratedForm(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    auto lib = std::make_unique<TTessoran>();
    if (!lib->LoadFromString(bytes)) return state.SkipWithError("load failed");
    state.ResumeTiming();
    for (int32_t i = lib->FormFieldCount(); i >= 1; --i) lib->FlattenFormField(i);
    state.PauseTiming();
    lib.reset();
    state.ResumeTiming();
  }
}

// Loads the form, gives every field a value (drawing its appearance) and saves.
void FillEveryFieldOf(benchmark::State& state, const std::string& bytes) {
  for (auto _ : state) {
    state.PauseTiming();
    auto lib = std::make_unique<TTessoran>();
    if (!lib->LoadFromString(bytes)) return state.SkipWithError("load failed");
    state.ResumeTiming();
    lib->SetNeedAppearances(0);
    const int32_t count = lib->FormFieldCount();
    for (int32_t i = 1; i <= count; ++i) lib->SetFormFieldValue(i, "Value " + std::to_string(i));
    benchmark::DoNotOptimize(lib->SaveToString().size());
    state.PauseTiming();
    lib.reset();
    state.ResumeTiming();
  }
}

void BM_FillEveryField(benchmark::State& state) {
  const std::string& bytes = FormBytes();
  if (bytes.empty()) return state.SkipWithError("form4096.pdf not generated (needs python3-pikepdf)");
  FillEveryFieldOf(state, bytes);
}

// The same on a generated form of N fields, to show that drawing grows linearly.
void BM_FillGenerated(benchmark::State& state) {
  FillEveryFieldOf(state, GeneratedForm(static_cast<int32_t>(state.range(0))));
  state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_OpenAndReadForm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadForm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageByPageSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillEveryField)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillGenerated)->Arg(1024)->Arg(4096)->Arg(16384)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_FlattenAll)->Arg(5000)->Arg(20000)->Arg(50000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_FlattenOneByOne)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
