// The form filler window over a form of 4,096 text fields (form4096.pdf, spread over 100
// pages, most widgets without /P so the page of each is searched): the time from Open to a
// filled, painted list, on Qt's offscreen platform. The set-up generates the file once into
// bench-data/ (git-ignored). Wall time, since the user waits for the window.
//
// BM_OpenForm4096: a fresh window opens the file (load, 4,096 x 14 field reads, list filled,
// events processed). BM_ShowVisibleItem4096: the table read again and the list refilled on an
// open document.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include "TFieldListModel.h"
#include "TForm1.h"
#include "TFormDialogs.h"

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
