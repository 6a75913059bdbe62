// Helpers of the window tests: dialogs that answer from a script, and small form PDFs.
#pragma once

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

#include "../document/PdfFixture.h"
#include "TFormDialogs.h"
#include "TestSupport.h"

// Readable failure messages for Qt text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace apptest {

// Answers the window's questions from queues; records what it was asked and told.
class TScriptedDialogs : public TFormDialogs {
 public:
  std::deque<QString> OpenAnswers;  // empty: cancelled
  QStringList Messages;
  QStringList OpenFilters;
  QStringList ShellOpened;

  QString OpenFileName(QWidget*, const QString& filter) override {
    OpenFilters.append(filter);
    if (OpenAnswers.empty()) return {};
    QString answer = OpenAnswers.front();
    OpenAnswers.pop_front();
    return answer;
  }
  QString SaveFileName(QWidget*, const QString&, const QString&) override { return {}; }
  void ShowMessage(QWidget*, const QString& text) override { Messages.append(text); }
  QString InputBox(QWidget*, const QString&, const QString&, const QString& defaultText) override {
    return defaultText;
  }
  bool ChooseColor(QWidget*, int32_t&) override { return false; }
  bool ShellOpen(QWidget*, const QString& path) override {
    ShellOpened.append(path);
    return true;
  }
};

// A one-page document with /AcroForm 5 0 R over fieldObjects (numbered from 10 on, listed by
// the caller in /Fields and /Annots as "N 0 R" texts). Object 4 is Helvetica, /DR names it Helv.
inline std::string FormPdf(const std::vector<fixture::TObject>& fieldObjects, const std::string& fields,
                           const std::string& annots) {
  std::vector<fixture::TObject> objects = {
      {1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 5 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
      {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + annots + "] >>"},
      {4, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"},
      {5, "<< /Fields [" + fields + "] /DR << /Font << /Helv 4 0 R >> >> /DA (/Helv 0 Tf 0 g) >>"},
  };
  objects.insert(objects.end(), fieldObjects.begin(), fieldObjects.end());
  return fixture::Classic(objects).Bytes;
}

// A text field merged with its widget on page 1.
inline fixture::TObject TextField(int num, const std::string& title, const std::string& value,
                                  const std::string& extra = "/F 4 /DA (/Helv 12 Tf 0 g)") {
  return {num, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (" + title + ") /V (" + value +
                   ") /Rect [50 700 250 720] /P 3 0 R " + extra + " >>"};
}

// A scratch folder for one test, removed first.
inline std::filesystem::path ScratchFolder(const std::string& name) {
  std::filesystem::path p =
      std::filesystem::temp_directory_path() / ("tarvex-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p;
}

inline QString WriteFile(const std::filesystem::path& p, const std::string& bytes) {
  testsupport::WriteFileBytes(p, bytes);
  return QString::fromStdString(p.string());
}

}  // namespace apptest
