// The form filler window over a form of 4,096 text fields (form4096.pdf, spread over 100
// pages, most widgets without /P so the page of each is searched): the time from Open to a
// filled, painted list, on Qt's offscreen platform. The set-up generates the file once into
// bench-data/ (git-ignored). Wall time, since the user waits for the window.
//
// BM_OpenForm4096: a fresh window opens the file (load, 4,096 x 14 field reads, list filled,
// events processed). BM_ShowVisibleItem4096: the table read again and the list refilled on an
// open document.
//
// The page beside the list, over the corpus form with the most fields (manifest.tsv's
// acroform-nodes): BM_OpenLargestFormFirstPage, a fresh window opens it and its first page is
// drawn and painted (goal: under 1 s); BM_OpenLongestFileFirstPage the same for the file with
// the most pages. BM_StepRows, one iteration per row for 300 rows: the
// next row selected and the events processed, as a user moving down the list (goal: under
// 50 ms a step; the page is drawn once the selection rests). BM_StepRowsAndDraw: the same with
// every step waiting for its page to be drawn, the cost when the user pauses on each row. Also
// over form4096.pdf, whose rows run through 100 pages.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <QApplication>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>

#include "TFieldListModel.h"
#include "TForm1.h"
#include "TFormDialogs.h"
#include "TPageView.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kFields = 4096;

fs::path Form4096() {
  static const fs::path file = [] {
    const fs::path d = fs::path(TESSORAN_SOURCE_DIR) / "bench-data";
    if (!fs::exists(d / "form4096.pdf")) {
      const std::string command = "/usr/bin/python3 '" TESSORAN_GEN_SCRIPT "' '" + d.string() + "' >/dev/null";
      if (std::system(command.c_str()) != 0) return fs::path();
    }
    return d / "form4096.pdf";
  }();
  return file;
}

// Answers nothing; a message would mean the file did not open as expected.
class TSilentDialogs : public TFormDialogs {
 public:
  int Messages = 0;
  QString OpenFileName(QWidget*, const QString&, const QString&) override { return {}; }
  QString SaveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
  void ShowMessage(QWidget*, const QString&) override { ++Messages; }
  QString InputBox(QWidget*, const QString&, const QString&, const QString& d) override { return d; }
  bool ChooseColor(QWidget*, int32_t&) override { return false; }
  bool PasswordBox(QWidget*, const QString&, const QString&, QString&) override { return false; }
  bool ShellOpen(QWidget*, const QString&) override { return false; }
  TUnsavedChoice AskUnsaved(QWidget*, const QString&) override { return TUnsavedChoice::Discard; }
};

void BM_OpenForm4096(benchmark::State& state) {
  const fs::path file = Form4096();
  if (!fs::exists(file)) {
    state.SkipWithError("form4096.pdf not generated (needs python3-pikepdf)");
    return;
  }
  const QString path = QString::fromStdString(file.string());
  TSilentDialogs dialogs;
  for (auto _ : state) {
    state.PauseTiming();
    auto form = std::make_unique<TForm1>(&dialogs);
    form->show();
    QApplication::processEvents();
    state.ResumeTiming();

    const bool opened = form->OpenFile(path);
    QApplication::processEvents();

    state.PauseTiming();
    if (!opened || dialogs.Messages != 0 || form->ListModel()->RowCount() != kFields)
      state.SkipWithError("the list does not hold 4,096 rows");
    form.reset();
    state.ResumeTiming();
  }
  state.counters["rows"] = kFields;
}
BENCHMARK(BM_OpenForm4096)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_ShowVisibleItem4096(benchmark::State& state) {
  const fs::path file = Form4096();
  if (!fs::exists(file)) {
    state.SkipWithError("form4096.pdf not generated (needs python3-pikepdf)");
    return;
  }
  TSilentDialogs dialogs;
  TForm1 form(&dialogs);
  form.show();
  if (!form.OpenFile(QString::fromStdString(file.string()))) state.SkipWithError("open failed");
  for (auto _ : state) {
    form.ShowVisibleItemClick();
    QApplication::processEvents();
  }
  if (form.ListModel()->RowCount() != kFields) state.SkipWithError("the list does not hold 4,096 rows");
}
BENCHMARK(BM_ShowVisibleItem4096)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The corpus file whose manifest features give the largest number after key ("acroform-nodes=",
// "pages="); empty without the corpus.
fs::path CorpusFileWithMost(const std::string& key) {
  const fs::path corpus(TESSORAN_CORPUS_DIR);
  std::ifstream manifest(corpus / "manifest.tsv");
  std::string line;
  std::string best;
  long most = 0;
  while (std::getline(manifest, line)) {
    std::istringstream cells(line);
    std::string name, cell;
    std::getline(cells, name, '\t');
    while (std::getline(cells, cell, '\t')) {
      const size_t at = cell.find(key);
      if (at == std::string::npos) continue;
      const long number = std::strtol(cell.c_str() + at + key.size(), nullptr, 10);
      if (number > most && fs::exists(corpus / name)) {
        most = number;
        best = name;
      }
    }
  }
  return best.empty() ? fs::path() : corpus / best;
}

fs::path LargestCorpusForm() {
  static const fs::path file = CorpusFileWithMost("acroform-nodes=");
  return file;
}

constexpr int kSteps = 300;

void OpenFirstPage(benchmark::State& state, const fs::path& file) {
  if (file.empty()) {
    state.SkipWithError("no corpus form found");
    return;
  }
  state.SetLabel(file.filename().string());
  TSilentDialogs dialogs;
  for (auto _ : state) {
    state.PauseTiming();
    auto form = std::make_unique<TForm1>(&dialogs);
    form->resize(form->PreferredSize());  // a desktop's size, not the offscreen screen's
    form->show();
    QApplication::processEvents();
    state.ResumeTiming();

    const bool opened = form->OpenFile(QString::fromStdString(file.string()));
    form->PageView()->DrawNow();
    form->PageView()->Canvas()->repaint();
    QApplication::processEvents();

    state.PauseTiming();
    if (!opened || form->PageView()->Picture().isNull()) state.SkipWithError("the first page was not drawn");
    state.counters["rows"] = form->ListModel()->RowCount();
    state.counters["pages"] = form->PageView()->PageCount();
    form.reset();
    state.ResumeTiming();
  }
}
void BM_OpenLargestFormFirstPage(benchmark::State& state) { OpenFirstPage(state, LargestCorpusForm()); }
BENCHMARK(BM_OpenLargestFormFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
// The corpus file with the most pages (its page boxes are read at Open).
void BM_OpenLongestFileFirstPage(benchmark::State& state) { OpenFirstPage(state, CorpusFileWithMost("pages=")); }
BENCHMARK(BM_OpenLongestFileFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// One step per iteration through the first 300 rows (round again on a shorter list).
void StepRows(benchmark::State& state, const fs::path& file, bool drawEach) {
  if (file.empty() || !fs::exists(file)) {
    state.SkipWithError("no form to open");
    return;
  }
  TSilentDialogs dialogs;
  TForm1 form(&dialogs);
  form.resize(form.PreferredSize());
  form.show();
  if (!form.OpenFile(QString::fromStdString(file.string())) || form.ListModel()->RowCount() == 0) {
    state.SkipWithError("open failed");
    return;
  }
  QApplication::processEvents();
  TPageView* view = form.PageView();
  const int rows = form.ListModel()->RowCount();
  const int32_t drawsBefore = view->DrawCount();
  int row = 0;
  int pageChanges = 0;
  for (auto _ : state) {
    const int32_t page = view->Page();
    form.FieldList()->selectRow(row);
    if (drawEach) view->DrawNow();
    QApplication::processEvents();
    if (view->Page() != page) ++pageChanges;
    row = (row + 1) % rows;
  }
  // What the user waits for once the selection rests (outside the timed steps).
  const auto rest = std::chrono::steady_clock::now();
  view->DrawNow();
  view->Canvas()->repaint();
  state.counters["settle_ms"] =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - rest).count();
  state.counters["page_changes"] = pageChanges;
  state.counters["draws"] = view->DrawCount() - drawsBefore;
  state.counters["page_px"] = view->Canvas()->width();
  state.SetLabel(file.filename().string());
}

void BM_StepRows(benchmark::State& state) { StepRows(state, LargestCorpusForm(), false); }
BENCHMARK(BM_StepRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kSteps);
void BM_StepRowsAndDraw(benchmark::State& state) { StepRows(state, LargestCorpusForm(), true); }
BENCHMARK(BM_StepRowsAndDraw)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kSteps);
void BM_StepRows4096(benchmark::State& state) { StepRows(state, Form4096(), false); }
BENCHMARK(BM_StepRows4096)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kSteps);
void BM_StepRowsAndDraw4096(benchmark::State& state) { StepRows(state, Form4096(), true); }
BENCHMARK(BM_StepRowsAndDraw4096)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kSteps);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The window keeps recent files in the settings: the user's stay untouched.
  QTemporaryDir settings;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
