// Cost of encryption on opening a large document and reading one field-like string: the
// many-objects.pdf of the document benchmarks (20,000 pages, about 240,000 objects) against a
// qpdf-made RC4 128-bit copy of it (both in bench-data/, which git ignores). Decryption is lazy,
// so the two should cost about the same; decrypting what page 1 reaches is measured apart.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "uPDFDocument.h"

namespace fs = std::filesystem;

namespace {

constexpr char kUser[] = "user";

fs::path DataDir() {
  static const fs::path dir = [] {
    fs::path d = fs::path(TESSORAN_SOURCE_DIR) / "bench-data";
    if (!fs::exists(d / "many-objects.pdf")) {
      const std::string command = "/usr/bin/python3 '" TESSORAN_GEN_SCRIPT "' '" + d.string() + "' >/dev/null";
      if (std::system(command.c_str()) != 0) return fs::path();
    }
    if (!fs::exists(d / "many-objects-rc4.pdf")) {
      const std::string command = "timeout 600 qpdf --allow-weak-crypto --encrypt " + std::string(kUser) +
                                  " owner 128 --use-aes=n -- '" + (d / "many-objects.pdf").string() + "' '" +
                                  (d / "many-objects-rc4.pdf").string() + "'";
      if (std::system(command.c_str()) != 0) return fs::path();
    }
    return d;
  }();
  return dir;
}

// The value of the first field of the form, reached through references from the trailer.
TBytes FirstFieldValue(TPDFDocument& doc) {
  TPDFDictionary* form = doc.GetCatalog()->GetDictionary("AcroForm");
  TPDFArray* fields = form ? form->GetArray("Fields") : nullptr;
  TPDFObject* first = fields && fields->Count() > 0 ? fields->ItemResolved(0) : nullptr;
  TPDFDictionary* field = first ? first->AsDictionary() : nullptr;
  return field ? field->GetText("V") : TBytes();
}

void OpenRead(benchmark::State& state, const char* name, const char* password, bool reachFirstPage) {
  const fs::path in = DataDir() / name;
  if (!fs::exists(in)) {
    state.SkipWithError("input not generated (needs python3-pikepdf and qpdf)");
    return;
  }
  for (auto _ : state) {
    TPDFDocument doc;
    if (!doc.LoadFromFile(in.string(), password)) state.SkipWithError("load failed");
    if (FirstFieldValue(doc) != "value 0") state.SkipWithError("field not read");
    if (reachFirstPage) {
      TPDFDictionary* root = doc.GetPagesRoot();
      TPDFArray* kids = root ? root->GetArray("Kids") : nullptr;
      TPDFIndRef* page = kids && kids->Count() > 0 ? kids->ItemAt(0)->AsIndRef() : nullptr;
      if (page) doc.DecryptReachable(page->RefNum, page->RefGen);
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(in)));
}

void BM_OpenReadFieldPlain(benchmark::State& state) { OpenRead(state, "many-objects.pdf", "", false); }
void BM_OpenReadFieldRC4(benchmark::State& state) { OpenRead(state, "many-objects-rc4.pdf", kUser, false); }
void BM_OpenReachFirstPageRC4(benchmark::State& state) { OpenRead(state, "many-objects-rc4.pdf", kUser, true); }

BENCHMARK(BM_OpenReadFieldPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenReadFieldRC4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenReachFirstPageRC4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
