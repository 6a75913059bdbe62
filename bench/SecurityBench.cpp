// Cost of encryption on opening a large document and reading one field-like string: the
// many-objects.pdf of the document benchmarks (20,000 pages, about 240,000 objects) against a
// qpdf-made RC4 128-bit copy of it (both in bench-data/, which git ignores). Decryption is lazy,
// so the two should cost about the same; decrypting what page 1 reaches is measured apart.
//
// And the form filler's reading of a large AES-256 form: form4096.pdf (4,096 text fields on 100
// pages) against qpdf-made AES-256 copies, one opening with the empty user password as bank
// and government forms often do (the goal: under 1.5 times the plain file), one whose user
// password is given with SetPassword after the load, as the form filler does.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "FormReading.h"
#include "TTessoran.h"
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
    const struct {
      const char* out;
      const char* in;
      std::string options;
    } copies[] = {{"many-objects-rc4.pdf", "many-objects.pdf", std::string(kUser) + " owner 128 --use-aes=n"},
                  {"form4096-aes256.pdf", "form4096.pdf", "'' owner 256 --print=low --modify=form"},
                  {"form4096-aes256-user.pdf", "form4096.pdf", std::string(kUser) + " owner 256"}};
    for (const auto& c : copies) {
      if (fs::exists(d / c.out)) continue;
      const std::string command = "timeout 600 qpdf --allow-weak-crypto --encrypt " + c.options + " -- '" +
                                  (d / c.in).string() + "' '" + (d / c.out).string() + "'";
      if (std::system(command.c_str()) != 0) return fs::path();
    }
    return d;
  }();
  return dir;
}

std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void OpenReadForm(benchmark::State& state, const char* name, const char* password) {
  const std::string bytes = FileBytes(DataDir() / name);
  if (bytes.empty()) {
    state.SkipWithError("input not generated (needs python3-pikepdf and qpdf)");
    return;
  }
  int32_t fields = 0;
  for (auto _ : state) {
    TTessoran lib;
    if (!lib.LoadFromString(bytes)) return state.SkipWithError("load failed");
    if (*password && lib.SetPassword(password) != 1) return state.SkipWithError("password refused");
    benchmark::DoNotOptimize(ReadLikeTheFormFiller(lib));
    fields = lib.FormFieldCount();
  }
  state.counters["fields"] = fields;
}

void BM_OpenReadFormPlain(benchmark::State& state) { OpenReadForm(state, "form4096.pdf", ""); }
void BM_OpenReadFormAES256(benchmark::State& state) { OpenReadForm(state, "form4096-aes256.pdf", ""); }
void BM_OpenReadFormAES256UserPassword(benchmark::State& state) { OpenReadForm(state, "form4096-aes256-user.pdf", kUser); }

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
BENCHMARK(BM_OpenReadFormPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenReadFormAES256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenReadFormAES256UserPassword)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
