// Every form of the corpus filled in the real window: each text field changed through the
// value editor to a text in one of the scripts of kScripts, each choice field to its last
// option and each check box or radio group to a state through the sub-name tree, one field's
// alignment, font size and colour changed through the popup menu, Save; pypdf then reads every
// value back and qpdf --check finds nothing worse than in the original.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <sstream>

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include "AppTestSupport.h"
#include "CorpusTruth.h"
#include "TFieldColumns.h"
#include "TLibraryText.h"
#include "TTessoran.h"

namespace fs = std::filesystem;

namespace {

constexpr int kQpdfClean = 0;

// Latin with accents, Greek, Cyrillic, Arabic, Hebrew, Chinese, Japanese.
const QString kScripts[] = {QStringLiteral("\u0141\u00F3d\u017A"), QStringLiteral("\u0395\u03BB\u03BB\u03AC\u03B4\u03B1"),
                            QStringLiteral("\u041C\u043E\u0441\u043A\u0432\u0430"), QStringLiteral("\u0645\u0631\u062D\u0628\u0627"),
                            QStringLiteral("\u05E9\u05DC\u05D5\u05DD"), QStringLiteral("\u5317\u4EAC"),
                            QStringLiteral("\u6771\u4EAC\u3072\u3089")};

// Chooses a sub-name of the row's field in the tree, as a click does: a choice field's last
// option, a button's first state that is not "Off". Its value (the option's export value or
// the state), or empty when there is none or the field refused it (a read-only field).
QString ChooseInTree(TForm1& form, int row) {
  form.FieldList()->selectRow(row);
  form.FieldListClick();
  const QTreeWidgetItem* root = form.SubNameTree()->topLevelItem(0);
  const bool choice = form.Table().Record(form.ListModel()->FieldIndexAt(row)).FieldType == kFieldTypeChoice;
  QTreeWidgetItem* chosen = nullptr;
  for (int c = 0; root && c < root->childCount(); ++c) {
    QTreeWidgetItem* node = root->child(c);
    if (choice || (!chosen && node->data(0, Qt::UserRole).toString() != QLatin1String("Off"))) chosen = node;
  }
  if (!chosen) return {};
  form.SubNameTree()->setCurrentItem(chosen);
  form.SubNameTreeClick();
  const QString value = chosen->data(0, Qt::UserRole).toString();
  return form.Table().Record(form.ListModel()->FieldIndexAt(row)).Value == value ? value : QString();
}
constexpr int kQpdfWarnings = 3;

std::string Quoted(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// qpdf --check's exit status, within a time limit.
int QpdfCheck(const fs::path& file, const std::string& password) {
  const std::string command = "timeout 60 qpdf --password=" + Quoted(password) + " --check " +
                              Quoted(file.string()) + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char c = text[++i];
    out += c == 't' ? '\t' : c == 'r' ? '\r' : c == 'n' ? '\n' : c;
  }
  return out;
}

// Field name -> value as pypdf reads them (UTF-8).
std::map<std::string, std::string> PypdfValues(const fs::path& file, const std::string& password) {
  std::map<std::string, std::string> values;
  const std::string command = "timeout 90 /usr/bin/python3 " + Quoted(TESSORAN_SOURCE_DIR "/tests/app/read_form_values.py") +
                              " " + Quoted(file.string()) + " " + Quoted(password) + " 2>/dev/null";
  std::stringstream lines(testsupport::CommandOutput(command));
  std::string line;
  while (std::getline(lines, line)) {
    const size_t tab = line.find('\t');
    if (tab != std::string::npos) values[Unescape(line.substr(0, tab))] = Unescape(line.substr(tab + 1));
  }
  return values;
}

class CorpusFillTest : public apptest::TWindowTest {
 protected:
  CorpusFillTest() : TWindowTest("corpus-fill") {}
};

// A value the standard keystroke script accepts; empty for other scripts.
QString KeystrokeValue(const std::string& script) {
  if (script.rfind("AFNumber_Keystroke", 0) == 0 || script.rfind("AFPercent_Keystroke", 0) == 0) return QStringLiteral("12");
  if (script.rfind("AFDate_KeystrokeEx", 0) == 0) return QStringLiteral("2024-03-05");
  if (script.rfind("AFSpecial_Keystroke(", 0) == 0) {
    static const char* const kSpecial[] = {"12345", "123456789", "5551234567", "123456789"};
    const int kind = script.size() > 20 ? script[20] - '0' : -1;
    return kind >= 0 && kind <= 3 ? QString::fromLatin1(kSpecial[kind]) : QString();
  }
  return {};
}

TEST_F(CorpusFillTest, EveryTextFieldArrivesInTheSavedFile) {
  REQUIRE_CORPUS();
  int filled = 0, skipped = 0, values = 0;
  for (const testsupport::TCorpusRow& row : testsupport::CorpusSweep()) {
    if (!row.Has("form")) continue;
    SCOPED_TRACE(row.File);
    const fs::path source = testsupport::CorpusDir() / row.File;
    const std::string password = row.UserPassword();
    Dialogs = apptest::TScriptedDialogs();
    if (!password.empty()) Dialogs.PasswordAnswers = {QString::fromStdString(password)};
    TForm1 form(&Dialogs);
    if (!form.OpenFile(QString::fromStdString(source.string())) || form.Table().Count() == 0) {
      ++skipped;  // damaged, unsupported encryption, or no fields
      continue;
    }
    // Every text field through the editor; the first one also centred, 13 pt and red.
    std::map<std::string, std::string> expected;  // title -> value, as the apply step sends them
    int firstText = 0;
    for (int r = 0; r < form.ListModel()->RowCount(); ++r) {
      const int32_t index = form.ListModel()->FieldIndexAt(r);
      if (form.Table().Record(index).FieldType != kFieldTypeText) continue;
      form.FieldList()->selectRow(r);
      // A field with a standard keystroke script refuses other text: it gets a value it takes.
      const QString accepted = KeystrokeValue(form.Library()->GetFormFieldJavaScript(index, "K"));
      form.ValueEditor()->setPlainText(!accepted.isEmpty() ? accepted
                                                           : kScripts[index % std::size(kScripts)] + QStringLiteral(" v%1").arg(index));
      if (firstText == 0) {
        firstText = index;
        apptest::MenuAction(form.PopupMenu(), "&Center")->trigger();
        Dialogs.InputAnswers = {QStringLiteral("13")};
        apptest::MenuAction(form.PopupMenu(), "&Font Size")->trigger();
        Dialogs.ColorAnswers = {0x0000FF};
        apptest::MenuAction(form.PopupMenu(), "&Color")->trigger();
      }
    }
    // Choices and states through the sub-name tree; pypdf reads a state as a name.
    std::map<int32_t, std::string> chosen;  // field index -> value as pypdf reads it
    for (int r = 0; r < form.ListModel()->RowCount(); ++r) {
      const int32_t index = form.ListModel()->FieldIndexAt(r);
      const int32_t type = form.Table().Record(index).FieldType;
      if (form.Table().Record(index).SubCount == 0 ||
          (type != kFieldTypeChoice && type != kFieldTypeCheckBox && type != kFieldTypeRadioButton))
        continue;
      const QString value = ChooseInTree(form, r);
      if (!value.isEmpty()) chosen[index] = (type == kFieldTypeChoice ? "" : "/") + value.toStdString();
    }
    const fs::path out = Dir / ("filled-" + row.File);
    Dialogs.SaveAnswers = {QString::fromStdString(out.string())};
    form.SaveClick();
    ASSERT_TRUE(Dialogs.Messages.isEmpty()) << Dialogs.Messages.join(u'\n').toStdString();
    ASSERT_TRUE(fs::exists(out));
    ++filled;
    // Read after the save: a calculated field shows the value the save computed.
    for (int32_t i = 1; i <= form.Table().Count(); ++i) {
      const TFieldRecord& record = form.Table().Record(i);
      const auto choice = chosen.find(i);
      expected[record.Title.toStdString()] = record.FieldType == kFieldTypeText ? record.Value.toStdString()
                                             : choice != chosen.end()          ? choice->second
                                                                               : "";
    }

    const int before = QpdfCheck(source, password);
    const int after = QpdfCheck(out, password);
    EXPECT_TRUE(after == kQpdfClean || (after == kQpdfWarnings && before != kQpdfClean))
        << "qpdf --check: " << before << " before, " << after << " after";

    // pypdf's fields of the original must all be there; those the window filled, with their
    // value. (Widgets with an empty /T of their own are fields here, not to pypdf.)
    const std::map<std::string, std::string> original = PypdfValues(source, password);
    const std::map<std::string, std::string> read = PypdfValues(out, password);
    for (const auto& entry : original) EXPECT_EQ(read.count(entry.first), 1u) << entry.first;
    for (const auto& [title, value] : expected) {
      // Only titles whose last record was given a value: the apply step sets values by title.
      if (value.empty() || !original.count(title)) continue;
      const auto found = read.find(title);
      ASSERT_NE(found, read.end()) << title;
      EXPECT_EQ(found->second, value) << title;
      ++values;
    }
    if (firstText != 0) {
      TTessoran saved;
      ASSERT_EQ(saved.LoadFromFile(out.string()), 1);
      if (!password.empty()) saved.SetPassword(password);
      EXPECT_EQ(saved.GetFormFieldAlignment(firstText), 1);
      EXPECT_EQ(saved.GetFormFieldTextSize(firstText), 13.0);
      EXPECT_EQ(saved.GetFormFieldColor(firstText, 1), 1.0);
      EXPECT_EQ(saved.GetFormFieldColor(firstText, 3), 0.0);
    }
    fs::remove(out);
  }
  std::printf("forms filled: %d (%d text values read back), skipped: %d\n", filled, values, skipped);
  EXPECT_GT(filled, 0);
}

}  // namespace
