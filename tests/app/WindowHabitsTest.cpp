// The habits of a desktop program in the window: focus and keys, the edit stack, the question
// before unsaved edits are lost, the title and save feedback, recent files, fields that limit
// or refuse typing, how the list presents and folds rows, and the preview's private folder.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextCursor>
#include <QTreeWidget>
#include <QUndoStack>

#include "AppTestSupport.h"
#include "TFieldColumns.h"
#include "TFieldListModel.h"
#include "TForm1.h"
#include "TFormTexts.h"
#include "TTessoran.h"

namespace fs = std::filesystem;
using apptest::TextField;

namespace {

// Fields in list order: Name (one line, at most 5 characters), Notes (multiline, described),
// Locked (read-only), Size (combo box: s "Small", l "Large"), Choice (radio group A/B), group
// (a container without a type), group.inner (text), Twice (text with two untitled widgets),
// Twice. and Twice. (its widgets). The page lists Notes before Name, so Notes comes first in
// tab order.
std::string HabitsForm() {
  const std::string da = "/DA (/Helv 12 Tf 0 g)";
  const std::string widget = " /Type /Annot /Subtype /Widget /P 3 0 R /F 4 ";
  return apptest::FormPdf(
      {TextField(10, "Name", "ab", "/F 4 /MaxLen 5 " + da),
       TextField(11, "Notes", "x", "/F 4 /Ff 4096 /TU (Write freely) " + da),
       TextField(12, "Locked", "fixed", "/F 4 /Ff 1 " + da),
       {13, "<<" + widget + "/FT /Ch /Ff 131072 /T (Size) /V (s) /Opt [[(s) (Small)] [(l) (Large)]] " +
                "/Rect [50 500 150 520] " + da + " >>"},
       {14, "<< /FT /Btn /Ff 49152 /T (Choice) /V /B " + da + " /Kids [15 0 R 16 0 R] >>"},
       {15, "<<" + widget + "/Parent 14 0 R /Rect [50 650 62 662] /AS /Off /AP << /N << /A 20 0 R >> >> >>"},
       {16, "<<" + widget + "/Parent 14 0 R /Rect [70 650 82 662] /AS /B /AP << /N << /B 20 0 R >> >> >>"},
       {17, "<< /T (group) /Kids [18 0 R] >>"},
       {18, "<<" + widget + "/FT /Tx /T (inner) /Parent 17 0 R /V (in) /Rect [50 400 250 420] " + da + " >>"},
       {19, "<< /FT /Tx /T (Twice) /V (two) " + da + " /Kids [21 0 R 22 0 R] >>"},
       {21, "<<" + widget + "/Parent 19 0 R /Rect [50 300 250 320] >>"},
       {22, "<<" + widget + "/Parent 19 0 R /Rect [50 200 250 220] >>"},
       {20, "<< /Length 0 >>\nstream\n\nendstream"}},
      "10 0 R 11 0 R 12 0 R 13 0 R 14 0 R 17 0 R 19 0 R",
      "11 0 R 10 0 R 12 0 R 13 0 R 15 0 R 16 0 R 18 0 R 21 0 R 22 0 R");
}

// Field indexes of HabitsForm.
enum : int32_t { kName = 1, kNotes, kLocked, kSize, kChoice, kGroup, kInner, kTwice, kTwiceWidget1, kTwiceWidget2 };

class WindowHabitsTest : public apptest::TWindowTest {
 protected:
  WindowHabitsTest() : TWindowTest("habits") {}

  void SetUp() override {
    Form.show();
    Form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
    Path = Write("habits.pdf", HabitsForm());
    ClickOpen(Form, Path);
    ASSERT_TRUE(Dialogs.Messages.isEmpty()) << Dialogs.Messages.join(u'\n').toStdString();
  }

  int RowOf(int32_t index) const {
    for (int r = 0; r < Form.ListModel()->RowCount(); ++r)
      if (Form.ListModel()->FieldIndexAt(r) == index) return r;
    return -1;
  }
  int32_t SelectedField() const { return Form.ListModel()->FieldIndexAt(Form.SelectedRow()); }
  const TFieldRecord& Record(int32_t index) const { return Form.Table().Record(index); }
  void Click(int32_t index) {
    const int row = RowOf(index);
    ASSERT_GE(row, 0) << index;
    ClickRow(Form, row);
  }
  // The widget that has the keyboard in the window.
  QWidget* Focus() const { return Form.focusWidget(); }
  QVariant Shown(int32_t index, int column, int role = Qt::DisplayRole) const {
    return Form.ListModel()->data(Form.ListModel()->index(RowOf(index), column), role);
  }

  QString Path;
  TForm1 Form{&Dialogs};
};

TEST_F(WindowHabitsTest, SelectingARowPutsTheKeyboardInItsEditor) {
  // Open selects the first row, and the keyboard is there.
  EXPECT_EQ(SelectedField(), kName);
  EXPECT_EQ(Focus(), Form.ValueEditor());
  Click(kNotes);
  EXPECT_EQ(Form.ValueEditor()->toPlainText(), QStringLiteral("x"));
  EXPECT_EQ(Form.ValueEditor()->textCursor().position(), 1);  // typing goes on at the end
  Click(kName);
  EXPECT_EQ(Focus(), Form.ValueEditor());
  Click(kChoice);
  EXPECT_EQ(Focus(), Form.SubNameTree());
  // The chosen sub-name is the current node; arrows and Space choose another.
  EXPECT_EQ(Form.SubNameTree()->currentItem()->text(0), QStringLiteral("B"));
  QTest::keyClick(Form.SubNameTree(), Qt::Key_Up);
  QTest::keyClick(Form.SubNameTree(), Qt::Key_Space);
  EXPECT_EQ(Record(kChoice).Value, QStringLiteral("A"));
  const QTreeWidgetItem* root = Form.SubNameTree()->topLevelItem(0);
  EXPECT_EQ(root->child(0)->checkState(0), Qt::Checked);
  EXPECT_EQ(root->child(1)->checkState(0), Qt::Unchecked);
  QTest::keyClick(Form.SubNameTree(), Qt::Key_Down);
  QTest::keyClick(Form.SubNameTree(), Qt::Key_Return);
  EXPECT_EQ(Record(kChoice).Value, QStringLiteral("B"));
  EXPECT_EQ(root->child(1)->checkState(0), Qt::Checked);
}

// Enter ends a one-line value; a multiline field, or Shift, takes the line break.
TEST_F(WindowHabitsTest, EnterCommitsAOneLineValue) {
  const struct {
    int32_t Field;
    Qt::KeyboardModifiers Modifiers;
    const char* Value;
  } cases[] = {{kName, Qt::NoModifier, "abc"}, {kName, Qt::ShiftModifier, "ab\nc"}, {kNotes, Qt::NoModifier, "x\nc"}};
  for (const auto& c : cases) {
    Click(c.Field);
    QPlainTextEdit* editor = Form.ValueEditor();
    QTest::keyClick(editor, Qt::Key_Return, c.Modifiers);
    QTest::keyClick(editor, Qt::Key_C);
    EXPECT_EQ(Record(c.Field).Value, QString::fromLatin1(c.Value)) << c.Value;
    Form.UndoEdit();
  }
  // Ctrl+Tab types the Tab character that Tab no longer does.
  Click(kNotes);
  QTest::keyClick(Form.ValueEditor(), Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(Record(kNotes).Value, QStringLiteral("x\t"));
  EXPECT_EQ(SelectedField(), kNotes);
  // The typing before Enter and after it are two edits.
  Click(kName);
  QTest::keyClicks(Form.ValueEditor(), QStringLiteral("xy"));
  QTest::keyClick(Form.ValueEditor(), Qt::Key_Return);
  QTest::keyClicks(Form.ValueEditor(), QStringLiteral("z"));
  EXPECT_EQ(Record(kName).Value, QStringLiteral("abxyz"));
  Form.UndoEdit();
  EXPECT_EQ(Record(kName).Value, QStringLiteral("abxy"));
}

TEST_F(WindowHabitsTest, TabFollowsTheFormsTabOrder) {
  Click(kNotes);
  // Choice and Twice have no widget of their own: their first widget's place counts.
  const int32_t forward[] = {kName, kLocked, kSize, kChoice, kInner, kTwice, kNotes};
  for (const int32_t field : forward) {
    QTest::keyClick(Focus(), Qt::Key_Tab);
    EXPECT_EQ(SelectedField(), field);
    EXPECT_EQ(Focus(), Record(field).FieldType == kFieldTypeText ? static_cast<QWidget*>(Form.ValueEditor())
                                                                 : static_cast<QWidget*>(Form.SubNameTree()))
        << field;
  }
  QTest::keyClick(Focus(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(SelectedField(), kTwice);
  QTest::keyClick(Focus(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(SelectedField(), kInner);
}

TEST_F(WindowHabitsTest, UndoAndRedoAcrossTwoFields) {
  Click(kName);
  QTest::keyClicks(Form.ValueEditor(), QStringLiteral("c"));
  QTest::keyClick(Form.ValueEditor(), Qt::Key_Tab);  // to Locked
  Click(kNotes);
  QTest::keyClicks(Form.ValueEditor(), QStringLiteral("yz"));
  Form.AlignmentClick(kAlignmentRight);
  EXPECT_EQ(Form.EditStack()->count(), 3);
  EXPECT_TRUE(Form.windowTitle().startsWith(QStringLiteral("habits.pdf*")));

  const struct {
    Qt::KeyboardModifiers Modifiers;
    Qt::Key Key;
    const char* Name;
    const char* Notes;
    int32_t NotesAlignment;
  } steps[] = {{Qt::ControlModifier, Qt::Key_Z, "abc", "xyz", kAlignmentLeft},
               {Qt::ControlModifier, Qt::Key_Z, "abc", "x", kAlignmentLeft},
               {Qt::ControlModifier, Qt::Key_Z, "ab", "x", kAlignmentLeft},
               {Qt::ControlModifier, Qt::Key_Y, "abc", "x", kAlignmentLeft},
               {Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z, "abc", "xyz", kAlignmentLeft}};
  for (const auto& s : steps) {
    QTest::keyClick(Focus(), s.Key, s.Modifiers);
    EXPECT_EQ(Record(kName).Value, QString::fromLatin1(s.Name));
    EXPECT_EQ(Record(kNotes).Value, QString::fromLatin1(s.Notes));
    EXPECT_EQ(Record(kNotes).Alignment, s.NotesAlignment);
    // The field that changed is shown, in the list and the editor.
    EXPECT_EQ(Form.ListModel()->Cell(RowOf(SelectedField()), kColumnValue), Record(SelectedField()).Value);
    EXPECT_EQ(Form.ValueEditor()->toPlainText(), Record(SelectedField()).Value);
  }
  // Back to the file's values: nothing unsaved.
  Form.UndoEdit();
  Form.UndoEdit();
  EXPECT_EQ(Form.windowTitle(), QStringLiteral("habits.pdf - Tarvex Form Filler"));
  EXPECT_FALSE(Form.HasUnsavedChanges());
  // Open empties the stack.
  Form.RedoEdit();
  ClickOpen(Form, Path);
  EXPECT_EQ(Form.EditStack()->count(), 0);
}

// Close, Open and Show visible item with an unsaved edit ask first; Save saves it, Discard drops
// it, Cancel keeps everything as it was.
TEST_F(WindowHabitsTest, UnsavedEditsAreNotLostSilently) {
  enum TTrigger { kClose, kOpen, kShowVisible };
  const struct {
    TTrigger Trigger;
    TUnsavedChoice Answer;
  } cases[] = {{kClose, TUnsavedChoice::Save},        {kClose, TUnsavedChoice::Discard},
               {kClose, TUnsavedChoice::Cancel},      {kOpen, TUnsavedChoice::Save},
               {kOpen, TUnsavedChoice::Discard},      {kOpen, TUnsavedChoice::Cancel},
               {kShowVisible, TUnsavedChoice::Save},  {kShowVisible, TUnsavedChoice::Discard},
               {kShowVisible, TUnsavedChoice::Cancel}};
  const QString other = Write("other.pdf", apptest::ThreeFields());
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(n);
    apptest::TScriptedDialogs dialogs;
    auto form = std::make_unique<TForm1>(&dialogs);
    form->show();
    ASSERT_TRUE(form->OpenFile(Path));
    ASSERT_TRUE(form->SelectField(kName));
    form->ValueEditor()->setFocus();
    form->ValueEditor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(form->ValueEditor(), QStringLiteral("Z"));
    ASSERT_TRUE(form->HasUnsavedChanges());
    const QString saved = PathOf("saved" + std::to_string(n++) + ".pdf");
    dialogs.UnsavedAnswers.push_back(c.Answer);
    dialogs.SaveAnswers.push_back(saved);
    dialogs.OpenAnswers.push_back(other);

    bool went = false;  // the command went ahead
    switch (c.Trigger) {
      case kClose: went = form->close(); break;
      case kOpen:
        form->OpenClick();
        went = form->Table().Count() == 3;
        break;
      case kShowVisible:
        form->ShowVisibleItemClick();
        went = form->EditStack()->count() == 0;
        break;
    }
    EXPECT_EQ(dialogs.UnsavedAsked, QStringList{QStringLiteral("habits.pdf")});
    EXPECT_EQ(went, c.Answer != TUnsavedChoice::Cancel);
    EXPECT_EQ(QFileInfo::exists(saved), c.Answer == TUnsavedChoice::Save);
    if (c.Answer == TUnsavedChoice::Save) {
      TTessoran file;
      ASSERT_EQ(file.LoadFromFile(saved.toStdString()), 1);
      EXPECT_EQ(file.GetFormFieldValueByTitle("Name"), "abZ");
      EXPECT_EQ(file.GetFormFieldValueByTitle("Notes"), "x");  // untouched
    }
    if (c.Answer == TUnsavedChoice::Cancel) {
      EXPECT_EQ(form->Table().Record(kName).Value, QStringLiteral("abZ"));
      EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("habits.pdf*")));
    }
    if (c.Trigger == kShowVisible && went) {
      EXPECT_EQ(form->Table().Record(kName).Value,
                c.Answer == TUnsavedChoice::Save ? QStringLiteral("abZ") : QStringLiteral("ab"));
    }
    // After a list is read again, the editor shows its selected row, not what it showed before.
    if (went && c.Trigger != kClose) {
      const int32_t index = form->ListModel()->FieldIndexAt(form->SelectedRow());
      ASSERT_GT(index, 0);
      EXPECT_EQ(form->ValueEditor()->toPlainText(), form->Table().Record(index).Value);
    }
  }
}

TEST_F(WindowHabitsTest, TitleSaveFeedbackAndRecentFiles) {
  EXPECT_EQ(Form.windowTitle(), QStringLiteral("habits.pdf - Tarvex Form Filler"));
  EXPECT_EQ(Dialogs.OpenStarts.size(), 1);
  Click(kName);
  QTest::keyClicks(Form.ValueEditor(), QStringLiteral("c"));
  EXPECT_EQ(Form.windowTitle(), QStringLiteral("habits.pdf* - Tarvex Form Filler"));

  // Ctrl+S before any save asks, suggesting a name beside the document.
  const QString filled = PathOf("habits-filled.pdf");
  Dialogs.SaveAnswers.push_back(filled);
  QTest::keyClick(Focus(), Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(Dialogs.SaveSuggestions, QStringList{filled});
  EXPECT_EQ(Form.StatusLabel()->text(), QStringLiteral("Saved to ") + QDir::toNativeSeparators(filled) + u'.');
  EXPECT_EQ(Form.windowTitle(), QStringLiteral("habits-filled.pdf - Tarvex Form Filler"));
  // Ctrl+S again writes the same file without asking.
  QTest::keyClicks(Form.ValueEditor(), QStringLiteral("d"));
  QTest::keyClick(Focus(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(Dialogs.SaveSuggestions.size(), 1);
  TTessoran saved;
  ASSERT_EQ(saved.LoadFromFile(filled.toStdString()), 1);
  EXPECT_EQ(saved.GetFormFieldValueByTitle("Name"), "abcd");
  // Ctrl+P previews.
  Form.SetProgramFolder(QString::fromStdString(Dir.string()));
  QTest::keyClick(Focus(), Qt::Key_P, Qt::ControlModifier);
  ASSERT_EQ(Dialogs.ShellOpened.size(), 1);
  EXPECT_EQ(QFileInfo(Dialogs.ShellOpened[0]).absolutePath(), QString::fromStdString(Dir.string()));
  // Ctrl+Shift+S asks again, and the Open dialog starts in the document's folder.
  QTest::keyClick(Focus(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Dialogs.SaveSuggestions.size(), 2);
  QTest::keyClick(Focus(), Qt::Key_O, Qt::ControlModifier);
  ASSERT_EQ(Dialogs.OpenStarts.size(), 2);
  EXPECT_EQ(Dialogs.OpenStarts[1], QString::fromStdString(Dir.string()));

  // Recent files, newest first, under the Open button.
  ASSERT_GE(Form.RecentFiles().size(), 2);
  EXPECT_EQ(Form.RecentFiles().mid(0, 2), (QStringList{filled, Path}));
  emit Form.RecentMenu()->aboutToShow();
  QList<QAction*> entries = Form.RecentMenu()->actions();
  ASSERT_GE(entries.size(), 2);
  EXPECT_EQ(entries[1]->data().toString(), Path);
  entries[1]->trigger();
  EXPECT_EQ(Form.windowTitle(), QStringLiteral("habits.pdf - Tarvex Form Filler"));
  EXPECT_EQ(Form.Table().Record(kName).Value, QStringLiteral("ab"));
}

TEST_F(WindowHabitsTest, FieldsThatLimitOrRefuseTyping) {
  Click(kName);
  QTest::keyClicks(Form.ValueEditor(), QStringLiteral("cdefg"));
  EXPECT_EQ(Record(kName).Value, QStringLiteral("abcde"));
  EXPECT_EQ(Form.StatusLabel()->text(), QStringLiteral("\"Name\" takes at most 5 characters."));

  const QString refused = QStringLiteral("\"Locked\" is read-only: its value cannot be changed.");
  Click(kLocked);
  EXPECT_TRUE(Form.ValueEditor()->isReadOnly());
  Form.StatusLabel()->clear();
  QTest::keyClicks(Form.ValueEditor(), QStringLiteral("new"));
  QTest::keyClick(Form.ValueEditor(), Qt::Key_Backspace);
  EXPECT_EQ(Record(kLocked).Value, QStringLiteral("fixed"));
  EXPECT_EQ(Form.StatusLabel()->text(), refused);
  Form.StatusLabel()->clear();
  Form.EditClick();
  EXPECT_TRUE(Dialogs.InputCaptions.isEmpty());
  EXPECT_EQ(Form.StatusLabel()->text(), refused);
  EXPECT_EQ(Form.EditStack()->count(), 1);
  // The next field that may change takes its value again.
  Click(kSize);
  Dialogs.InputAnswers.push_back(QStringLiteral("l"));
  Form.EditClick();
  EXPECT_EQ(Record(kSize).Value, QStringLiteral("l"));
  EXPECT_EQ(Shown(kSize, kColumnValue).toString(), QStringLiteral("Large"));
}

// What the list shows: a choice's display text, line ends as a mark, descriptions and whole
// titles as tool tips; containers and repeated widgets folded until "show all".
TEST_F(WindowHabitsTest, ListShowsWhatAPersonFillsIn) {
  EXPECT_EQ(Column(Form, kColumnTitle),
            (QStringList{"Name", "Notes", "Locked", "Size", "Choice", "group.inner", "Twice"}));
  EXPECT_EQ(Shown(kSize, kColumnValue).toString(), QStringLiteral("Small"));
  EXPECT_EQ(Form.ListModel()->Cell(RowOf(kSize), kColumnValue), QStringLiteral("s"));
  EXPECT_EQ(Shown(kNotes, kColumnTitle, Qt::ToolTipRole).toString(), QStringLiteral("Notes\nWrite freely"));
  EXPECT_EQ(Shown(kNotes, kColumnPage, Qt::ToolTipRole).toString(), QStringLiteral("Write freely"));
  EXPECT_EQ(Form.FieldList()->textElideMode(), Qt::ElideMiddle);
  Click(kSize);
  const QTreeWidgetItem* root = Form.SubNameTree()->topLevelItem(0);
  ASSERT_EQ(root->childCount(), 2);
  EXPECT_EQ(root->child(0)->text(0), QStringLiteral("Small"));
  EXPECT_EQ(root->child(0)->checkState(0), Qt::Checked);

  Click(kNotes);
  QTest::keyClick(Form.ValueEditor(), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(Form.ValueEditor(), Qt::Key_Return);
  QTest::keyClicks(Form.ValueEditor(), QStringLiteral("y"));
  EXPECT_EQ(Shown(kNotes, kColumnValue).toString(), QStringLiteral("x\u23CEy"));

  EXPECT_EQ(Form.Folds(), (std::vector<int32_t>{0, 0, 0, 0, 0, kFoldedContainer, 0, 0, kTwice, kTwice}));
  // A widget folded into its field selects its field's row.
  EXPECT_TRUE(Form.SelectField(kTwiceWidget2));
  EXPECT_EQ(SelectedField(), kTwice);
  EXPECT_FALSE(Form.SelectField(kGroup));
  Form.ShowAllAction()->setChecked(true);
  EXPECT_EQ(Form.ListModel()->RowCount(), 10);
  EXPECT_EQ(SelectedField(), kTwice);  // the selection stays
  EXPECT_EQ(Form.ListModel()->Cell(RowOf(kGroup), kColumnFieldType), QStringLiteral("Unknown"));
  EXPECT_EQ(Record(kNotes).Value, QStringLiteral("x\ny"));  // the edit survives the refill
  Form.ShowAllAction()->setChecked(false);
  EXPECT_EQ(Form.ListModel()->RowCount(), 7);
  // Show visible item folds the same rows.
  Dialogs.UnsavedAnswers.push_back(TUnsavedChoice::Discard);
  Form.ShowVisibleItemClick();
  EXPECT_EQ(Column(Form, kColumnTitle),
            (QStringList{"Name", "Notes", "Locked", "Size", "Choice", "group.inner", "Twice"}));
}

// An installed program previews into a folder of its own run; the files go with the window,
// and a desktop without a PDF viewer is named as the reason nothing opens.
TEST_F(WindowHabitsTest, PreviewFolderOfTheRunAndNoViewer) {
  QString folder;
  QString preview;
  {
    apptest::TScriptedDialogs dialogs;
    dialogs.ShellOpenAnswer = false;
    TForm1 form(&dialogs);
    form.SetProgramFolder(PathOf("not-there"));
    ASSERT_TRUE(form.OpenFile(Path));
    form.PreviewClick();
    form.PreviewClick();
    folder = form.PrivatePreviewFolder();
    ASSERT_FALSE(folder.isEmpty());
    ASSERT_EQ(dialogs.ShellOpened.size(), 2);
    EXPECT_NE(dialogs.ShellOpened[0], dialogs.ShellOpened[1]);
    for (const QString& file : dialogs.ShellOpened) {
      EXPECT_EQ(QFileInfo(file).absolutePath(), folder);
      EXPECT_TRUE(QFileInfo::exists(file));
    }
    ASSERT_EQ(dialogs.Messages.size(), 2);
    EXPECT_TRUE(dialogs.Messages[0].startsWith(QString::fromLatin1(kNoViewer))) << dialogs.Messages[0].toStdString();
    EXPECT_TRUE(dialogs.Messages[0].contains(QDir::toNativeSeparators(dialogs.ShellOpened[0])));
  }
  EXPECT_FALSE(QFileInfo::exists(folder));
}

// The desktop's dialogs: the "open" verb reports whether a program took the file, also when
// the opener itself starts but finds no program for PDF files.
TEST(DesktopOpenerTest, ShellOpenSaysWhetherAProgramTookTheFile) {
  const fs::path dir = apptest::ScratchFolder("opener");
  const QString file = apptest::WriteFile(dir / "shown.pdf", "%PDF-1.4");
  const QByteArray path = qgetenv("PATH");
  const struct {
    const char* Script;
    bool Opened;
  } cases[] = {{"exit 0", true},    // handed to the desktop
               {"exit 3", false},   // no program for the type
               {"sleep 3", true}};  // runs the viewer itself
  for (const auto& c : cases) {
    const fs::path opener = dir / "xdg-open";
    testsupport::WriteFileBytes(opener, std::string("#!/bin/sh\n") + c.Script + "\n");
    fs::permissions(opener, fs::perms::owner_all);
    qputenv("PATH", QByteArray(dir.c_str()) + ':' + path);
    TQtFormDialogs dialogs;
    EXPECT_EQ(dialogs.ShellOpen(nullptr, file), c.Opened) << c.Script;
    qputenv("PATH", path);
  }
  fs::remove_all(dir);
}

}  // namespace
