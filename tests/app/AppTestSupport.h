// Helpers of the window tests: dialogs that answer from a script, and small form PDFs.
#pragma once

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "../document/PdfFixture.h"
#include "TFieldListModel.h"
#include "TForm1.h"
#include "TFormDialogs.h"
#include "TestSupport.h"

// Readable failure messages for Qt text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace apptest {

// Answers the window's questions from queues (an empty queue, or an empty optional, answers
// "cancelled"); records what it was asked and told.
class TScriptedDialogs : public TFormDialogs {
 public:
  std::deque<QString> OpenAnswers;
  std::deque<QString> SaveAnswers;
  std::deque<std::optional<QString>> InputAnswers;
  std::deque<std::optional<int32_t>> ColorAnswers;
  std::deque<std::optional<QString>> PasswordAnswers;
  QStringList Messages;
  QStringList OpenFilters;
  QStringList SaveFilters;
  QStringList SaveSuffixes;
  QStringList InputCaptions;
  QStringList InputPrompts;
  QStringList InputDefaults;
  std::vector<int32_t> ColorPresets;
  QStringList PasswordPrompts;
  QStringList ShellOpened;
  // What ShellOpen answers: false as on a desktop without a PDF viewer.
  bool ShellOpenAnswer = true;
  QStringList OpenStarts;
  QStringList SaveSuggestions;
  // "Save the changes?": an empty queue answers Discard, as the window did before it asked.
  std::deque<TUnsavedChoice> UnsavedAnswers;
  QStringList UnsavedAsked;

  QString OpenFileName(QWidget*, const QString& filter, const QString& startFolder) override {
    OpenFilters.append(filter);
    OpenStarts.append(startFolder);
    return Next(OpenAnswers).value_or(QString());
  }
  QString SaveFileName(QWidget*, const QString& filter, const QString& suffix, const QString& suggested) override {
    SaveFilters.append(filter);
    SaveSuffixes.append(suffix);
    SaveSuggestions.append(suggested);
    return Next(SaveAnswers).value_or(QString());
  }
  void ShowMessage(QWidget*, const QString& text) override { Messages.append(text); }
  QString InputBox(QWidget*, const QString& caption, const QString& prompt, const QString& defaultText) override {
    InputCaptions.append(caption);
    InputPrompts.append(prompt);
    InputDefaults.append(defaultText);
    return Next(InputAnswers).value_or(std::nullopt).value_or(defaultText);
  }
  bool ChooseColor(QWidget*, int32_t& color) override {
    ColorPresets.push_back(color);
    const std::optional<int32_t> answer = Next(ColorAnswers).value_or(std::nullopt);
    if (answer) color = *answer;
    return answer.has_value();
  }
  bool PasswordBox(QWidget*, const QString&, const QString& prompt, QString& password) override {
    PasswordPrompts.append(prompt);
    const std::optional<QString> answer = Next(PasswordAnswers).value_or(std::nullopt);
    if (answer) password = *answer;
    return answer.has_value();
  }
  bool ShellOpen(QWidget*, const QString& path) override {
    ShellOpened.append(path);
    return ShellOpenAnswer;
  }
  TUnsavedChoice AskUnsaved(QWidget*, const QString& documentName) override {
    UnsavedAsked.append(documentName);
    return Next(UnsavedAnswers).value_or(TUnsavedChoice::Discard);
  }

 private:
  template <class T>
  static std::optional<T> Next(std::deque<T>& answers) {
    if (answers.empty()) return std::nullopt;
    T answer = answers.front();
    answers.pop_front();
    return answer;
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

// Name (text, red, centred, "Café"), Choice (radio group A/B, colour 0.5 0 1, automatic size),
// Comments (text with a euro sign and a second line).
inline std::string ThreeFields() {
  return FormPdf(
      {TextField(10, "Name", "Caf\\351",
                 "/F 4 /Q 1 /MaxLen 20 /TU (Your name) /DA (/Helv 12 Tf 1 0 0 rg)"),
       {11, "<< /FT /Btn /Ff 49152 /T (Choice) /V /B /DA (/Helv 0 Tf 0.5 0 1 rg) /Kids [12 0 R 13 0 R] >>"},
       {12, "<< /Type /Annot /Subtype /Widget /Parent 11 0 R /Rect [50 650 62 662] /P 3 0 R /F 4 /AS /Off "
            "/AP << /N << /A 20 0 R >> >> >>"},
       {13, "<< /Type /Annot /Subtype /Widget /Parent 11 0 R /Rect [70 650 82 662] /P 3 0 R /F 4 /AS /B "
            "/AP << /N << /B 20 0 R >> >> >>"},
       TextField(14, "Comments", "5 \\240\\rsecond line", "/F 4 /DA (/Helv 9.5 Tf 0 g)"),
       {20, "<< /Length 0 >>\nstream\n\nendstream"}},
      "10 0 R 11 0 R 14 0 R", "10 0 R 12 0 R 13 0 R 14 0 R");
}

// Three text fields; the second is hidden (/F 6) and has no kids.
inline std::string SecondHidden() {
  return FormPdf({TextField(10, "First", "one"), TextField(11, "Hidden", "two", "/F 6"),
                           TextField(12, "Third", "three")},
                          "10 0 R 11 0 R 12 0 R", "10 0 R 11 0 R 12 0 R");
}


// The action captioned caption in menu or one of its sub-menus, or nullptr.
inline QAction* MenuAction(QMenu* menu, const QString& caption) {
  for (QAction* action : menu->actions()) {
    if (action->text() == caption) return action;
    if (action->menu())
      if (QAction* inner = MenuAction(action->menu(), caption)) return inner;
  }
  return nullptr;
}
inline QAction* MenuAction(QMenu* menu, const char* caption) { return MenuAction(menu, QString::fromLatin1(caption)); }

// A window test with a scratch folder and scripted dialogs.
class TWindowTest : public ::testing::Test {
 protected:
  explicit TWindowTest(const std::string& name) : Dir(ScratchFolder(name)) {}
  ~TWindowTest() override { std::filesystem::remove_all(Dir); }

  QString Write(const std::string& name, const std::string& bytes) { return WriteFile(Dir / name, bytes); }
  QString PathOf(const std::string& name) const { return QString::fromStdString((Dir / name).string()); }

  // Clicks the Open button with the dialog answering path.
  void ClickOpen(TForm1& form, const QString& path) {
    Dialogs.OpenAnswers.push_back(path);
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("OpenButton")), Qt::LeftButton);
  }

  // A click on the middle of a list row, as the user makes it.
  static void ClickRow(TForm1& form, int row) {
    QTableView* list = form.FieldList();
    const QRect cell = list->visualRect(list->model()->index(row, 0));
    ASSERT_TRUE(cell.isValid()) << "row " << row << " not on screen";
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  }

  static QStringList Column(const TForm1& form, int column) {
    QStringList cells;
    for (int r = 0; r < form.ListModel()->RowCount(); ++r) cells.append(form.ListModel()->Cell(r, column));
    return cells;
  }

  std::filesystem::path Dir;
  TScriptedDialogs Dialogs;
};

}  // namespace apptest
