// The Tarvex Form Filler window. The user opens a PDF file; the window reads every form field
// of the document through the library object into its field table and lists one row per
// field. Selecting a row shows, over the sub-name tree, an editor for a text field's value, or
// the tree of a field's sub-names (a radio group's buttons). Edits (the value editor, the
// list's popup menu, the sub-name tree) change the window's field table; the apply step hands
// the table to the library before Preview and Save write the document.
//
// The library object is created by the first Open and kept until the window closes; each Open
// adds a document to it and selects that one. The window never asks the library for a field's
// properties except when it rebuilds the table (Open, Show visible item).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QWidget>

#include "TFieldTable.h"
#include "TFieldTraits.h"
#include "TFormTexts.h"

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTableView;
class QTemporaryDir;
class QToolButton;
class QTreeWidget;
class QUndoStack;
class TAboutBalloon;
class TFieldListModel;
class TFormDialogs;
class TPageView;
class TTessoran;

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  // dialogs answers every question the window asks the desktop; nullptr uses the desktop's
  // own. The window does not own a given dialogs object.
  explicit TForm1(TFormDialogs* dialogs = nullptr, QWidget* parent = nullptr);
  ~TForm1() override;

  // Button "Open": asks for a file and opens it.
  void OpenClick();
  // Opens path without asking (also the file named on the command line). False, with a
  // message and everything shown left as it was, when the file cannot be opened.
  bool OpenFile(const QString& path);
  // Button "Show visible item": reads the table again and lists only the fields that are
  // visible or have sub-names.
  void ShowVisibleItemClick();
  // A click on the list: the value editor or the sub-name tree for the selected row.
  void FieldListClick();

  // TForm1_Commands.cpp. Each command acts on the selected row's field and does nothing
  // without a selected row.
  // The value editor's text changed (also when the window set it): the Value cell and the
  // record take it.
  void ValueEditorChange();
  // The popup menu opens: Left, Center or Right checked after the record's alignment.
  void PopupMenuPopup();
  // "&Edit": an input box for the value.
  void EditClick();
  // "&Left", "&Center", "&Right": alignment 0, 1, 2.
  void AlignmentClick(int32_t alignment);
  // "&Font Size": an input box for the text size; a text that is not a size is refused.
  void FontSizeClick();
  // "&Color": the colour dialog, preset with the Color cell.
  void ColorClick();
  // A click in the sub-name tree: the chosen sub-name becomes the value of the tree's field.
  void SubNameTreeClick();

  // TForm1_Output.cpp.
  // Button "Preview": the applied document written to "temp" + number + ".pdf" beside the
  // program (or in the library's temporary folder) and shown by the desktop's PDF viewer.
  void PreviewClick();
  // Button "Save": the applied document written to a file the user chooses.
  void SaveClick();
  // Button "About": the information balloon at the "Open" button.
  void AboutClick();
  // Where Preview writes its files: the program's own folder unless set otherwise.
  void SetProgramFolder(const QString& folder) { ProgramFolder_ = folder; }
  // The file the last Preview wrote (empty before the first).
  QString LastPreviewFile() const { return LastPreviewFile_; }

  // The list row the user selected, or -1.
  int SelectedRow() const;

  // The parts of the window, for the editing commands and for tests.
  TTessoran* Library() const { return Library_.get(); }
  const TFieldTable& Table() const { return Table_; }
  TFieldListModel* ListModel() const { return ListModel_; }
  QTableView* FieldList() const { return FieldList_; }
  QTreeWidget* SubNameTree() const { return SubNameTree_; }
  QPlainTextEdit* ValueEditor() const { return ValueEditor_; }
  QLineEdit* PathBox() const { return PathBox_; }
  QLabel* StatusLabel() const { return StatusLabel_; }
  QFrame* MenuPanel() const { return MenuPanel_; }
  QMenu* PopupMenu() const { return PopupMenu_; }
  TAboutBalloon* AboutBalloon() const { return AboutBalloon_; }
  TPageView* PageView() const { return PageView_; }
  // The tree (with the value editor over it), the list and the page view, side by side.
  QSplitter* MainSplitter() const { return MainSplitter_; }
  // The size that shows every column of the list and the page beside it (before the screen
  // limits it).
  QSize PreferredSize() const;

  // TForm1_Page.cpp
  // A click on a field on the page: its row is selected, and a text field's editor takes the
  // typing.
  void PageFieldClick(int32_t index);

  // TForm1_Habits.cpp: the keyboard, the edit stack, unsaved changes and recent files.
  // Selects the row of field index (the row of its field for a folded widget) and scrolls to
  // it; false when no row stands for it.
  bool SelectField(int32_t index);
  // The user's edits are not all in a saved file (the title shows "*").
  bool HasUnsavedChanges() const;
  // Ctrl+S: writes the file saved last in this run again, else asks like Save. True when saved.
  bool SaveToCurrent();
  // Ctrl+Shift+S: always asks for the file (as the Save button does). True when saved.
  bool SaveAsClick();
  // Ctrl+Z, Ctrl+Y: the edits of every field, latest first; emptied by Open.
  void UndoEdit();
  void RedoEdit();
  QUndoStack* EditStack() const { return EditStack_; }
  // Tab, Shift+Tab: the next or previous field that takes a value, in the form's tab order;
  // false when no row takes one.
  bool MoveToField(int step);
  // Enter in a one-line value: the typing so far is one edit; the next keys start another.
  void CommitTyping();
  // The folder of this run that Preview writes into when the program's folder takes no files;
  // removed with its files when the window goes. Empty before the first such Preview.
  QString PrivatePreviewFolder() const;
  // Checked: every entry of the field tree has a row (containers and widgets too).
  QAction* ShowAllAction() const { return ShowAllAction_; }
  QMenu* RecentMenu() const { return RecentMenu_; }
  // The recent files, newest first, as kept in the settings.
  QStringList RecentFiles() const;
  const std::vector<TFieldTraits>& Traits() const { return Traits_; }
  // FoldFields of the table: which rows stand for which widgets (a page view finds a field's
  // rectangles on its folded widgets).
  const std::vector<int32_t>& Folds() const { return Fold_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // TForm1_Layout.cpp
  void BuildControls();
  void BuildMenuPanel();
  void BuildFieldList();
  void BuildPopupMenu();
  // Places every control for the current client size (the anchors of the layout).
  void ArrangeControls();
  void CentreOnScreen();
  // The splitter's first division: the tree at its design width, the list as wide as its
  // columns where there is room, the page the rest.
  void DivideSplitter();
  int ListWidthWanted() const;

  // TForm1_Fields.cpp
  // Reads records 1..count from the library and lists them (only visible ones, or ones with
  // sub-names, when visibleOnly).
  void ReadFields(int32_t count, bool visibleOnly);
  void ShowValueEditor(const TFieldRecord& record);
  void ShowSubNames(int32_t index, const TFieldRecord& record);
  bool EnsureLibrary();

  // TForm1_Commands.cpp
  // The selected row's record (row set to the row), or nullptr without a selected row.
  TFieldRecord* SelectedRecord(int& row);

  // TForm1_Output.cpp
  // Sends what the user changed since the table was read or last applied: value (by title; a
  // list's option as its whole selection), alignment, text size, colour. False, with the
  // library's reason shown and nothing written, when the document refuses changes or a value.
  bool ApplyFields();
  bool ApplyValue(int32_t index, const TFieldRecord& record);
  // Computes the form's standard calculations, as the tool's fill does, and shows the fields
  // whose value they changed.
  void CalculateFields(int32_t count);
  // The apply step, then the document written to path; false with a message when not written.
  bool WriteDocument(const QString& path);

  // TForm1_Habits.cpp
  void BuildHabits();
  void UpdateTitle();
  // Asks Save / Discard / Cancel when changes would be lost (only edits not yet applied, when
  // tableOnly); true when the caller may go on.
  bool ConfirmDiscard(bool tableOnly);
  // An edit of field index's record, before being its state beforehand; typing merges.
  void RecordEdit(int32_t index, const TFieldRecord& before, bool typing = false);
  // Shows the record of field index in its row, the editor and the tree.
  void ShowRecord(int32_t index);
  void MarkSubNames();
  // The value editor or the sub-name tree of the selected row takes the keyboard.
  void FocusSelection(bool selectAll);
  // The rows of the table as it stands: visible ones only after Show visible item, folded
  // unless "show all"; then the row of keepIndex, or the first, selected.
  void ListRows(int32_t keepIndex);
  bool TableEdited() const;
  bool SaveTo(const QString& path);
  QString SuggestedSavePath() const;
  void AddRecentFile(const QString& path);
  void FillRecentMenu();
  void OpenRecent(const QString& path);
  bool RefuseReadOnly(int32_t index);
  void Note(const QString& text);
  QVariant Present(int32_t index, int column, int role, const QString& cell) const;
  void SizeColumns();
  QString OpenStartFolder() const;
  // The private preview folder, made at its first use; empty with a message when it cannot be.
  QString MakePrivatePreviewFolder();

  std::unique_ptr<TFormDialogs> OwnDialogs_;
  TFormDialogs* Dialogs_ = nullptr;  // OwnDialogs_ or the caller's
  std::unique_ptr<TTessoran> Library_;
  TFieldTable Table_;
  bool Rebuilding_ = false;  // the window itself is refilling the list
  int32_t TreeFieldIndex_ = 0;  // the field whose sub-names the tree shows
  QString ProgramFolder_;
  QString LastPreviewFile_;
  std::vector<TFieldTraits> Traits_;  // element i - 1 for field i
  std::vector<int32_t> Fold_;         // FoldFields of the table
  bool VisibleOnly_ = false;          // the list was last filled by Show visible item
  QUndoStack* EditStack_ = nullptr;
  int TypingGroup_ = 0;           // typing merges into one edit within a group
  bool Replaying_ = false;        // an undo or redo sets the records
  bool DocumentChanged_ = false;  // the library's document holds applied, unsaved edits
  QString DocumentPath_;          // the file opened or saved last
  QString SavedPath_;             // the file saved last in this run
  std::unique_ptr<QTemporaryDir> PreviewDir_;

  // Controls, owned by the window through Qt's parent chain.
  QLabel* FileLabel_ = nullptr;
  QLineEdit* PathBox_ = nullptr;
  QTreeWidget* SubNameTree_ = nullptr;
  QTableView* FieldList_ = nullptr;
  TFieldListModel* ListModel_ = nullptr;
  QFrame* MenuPanel_ = nullptr;
  QLabel* MenuCaption_ = nullptr;
  QPushButton* OpenButton_ = nullptr;
  QPushButton* ShowVisibleButton_ = nullptr;
  QPushButton* PreviewButton_ = nullptr;
  QPushButton* SaveButton_ = nullptr;
  QPushButton* AboutButton_ = nullptr;
  QPlainTextEdit* ValueEditor_ = nullptr;
  QMenu* PopupMenu_ = nullptr;
  QAction* AlignLeftAction_ = nullptr;
  QAction* AlignCenterAction_ = nullptr;
  QAction* AlignRightAction_ = nullptr;
  // Checked: edited fields lose their appearances and viewers are asked to draw them
  // (/NeedAppearances true); else the library draws them, as the command-line tool does.
  QAction* ViewerAppearancesAction_ = nullptr;
  TAboutBalloon* AboutBalloon_ = nullptr;
  QFrame* StatusPanel_ = nullptr;
  QLabel* StatusLabel_ = nullptr;
  QSplitter* MainSplitter_ = nullptr;
  QWidget* TreePanel_ = nullptr;  // the tree and the value editor over it
  TPageView* PageView_ = nullptr;
  bool SplitterMoved_ = false;  // the user divided the splitter
  QAction* ShowAllAction_ = nullptr;
  QToolButton* RecentButton_ = nullptr;
  QMenu* RecentMenu_ = nullptr;
};
