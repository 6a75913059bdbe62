// The Tarvex Form Filler window. The user opens a PDF file; the window reads every form field
// of the document through the library object into its field table and lists one row per
// field. Selecting a row shows, over the sub-name tree, an editor for a text field's value, or
// the tree of a field's sub-names (a radio group's buttons).
//
// The library object is created by the first Open and kept until the window closes; each Open
// adds a document to it and selects that one. The window never asks the library for a field's
// properties except when it rebuilds the table (Open, Show visible item).
#pragma once

#include <cstdint>
#include <memory>

#include <QWidget>

#include "TFieldTable.h"
#include "TFormTexts.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTreeWidget;
class TFieldListModel;
class TFormDialogs;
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

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // TForm1_Layout.cpp
  void BuildControls();
  void BuildMenuPanel();
  void BuildFieldList();
  // Places every control for the current client size (the anchors of the layout).
  void ArrangeControls();
  void CentreOnScreen();

  // TForm1_Fields.cpp
  // Reads records 1..count from the library and lists them (only visible ones, or ones with
  // sub-names, when visibleOnly).
  void ReadFields(int32_t count, bool visibleOnly);
  void ShowValueEditor(const TFieldRecord& record);
  void ShowSubNames(int32_t index, const TFieldRecord& record);
  bool EnsureLibrary();

  std::unique_ptr<TFormDialogs> OwnDialogs_;
  TFormDialogs* Dialogs_ = nullptr;  // OwnDialogs_ or the caller's
  std::unique_ptr<TTessoran> Library_;
  TFieldTable Table_;
  bool Rebuilding_ = false;  // the window itself is refilling the list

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
  QFrame* StatusPanel_ = nullptr;
  QLabel* StatusLabel_ = nullptr;
};
