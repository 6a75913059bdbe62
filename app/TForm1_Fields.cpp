// Open, Show visible item and the row selection: the field table read from the library and
// shown as the list, the value editor and the sub-name tree.
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>
#include <QUndoStack>
#include <exception>
#include <vector>

#include "TDocumentOpen.h"
#include "TFieldColumns.h"
#include "TFieldListModel.h"
#include "TForm1.h"
#include "TFormDialogs.h"
#include "TLibraryText.h"
#include "TPageView.h"
#include "TTessoran.h"

bool TForm1::EnsureLibrary() {
  if (Library_) return true;
  try {
    Library_ = std::make_unique<TTessoran>();
    Library_->SetUnicodeText(1);
  } catch (const std::exception&) {
    Dialogs_->ShowMessage(this, QStringLiteral("The PDF library could not be started."));
    return false;
  }
  return true;
}

void TForm1::OpenClick() {
  if (!ConfirmDiscard(false)) return;
  const QString path = Dialogs_->OpenFileName(this, QString::fromLatin1(kPdfFileFilter), OpenStartFolder());
  if (path.isEmpty()) return;
  OpenFile(path);
}

bool TForm1::OpenFile(const QString& path) {
  if (!EnsureLibrary()) return false;
  // A file that does not load leaves the path box, the list and the status as they were, so
  // nothing suggests that the list belongs to the new file.
  const TOpenResult result = LoadDocument(*Library_, path, [&](bool wrongBefore, QString& password) {
    if (wrongBefore) Dialogs_->ShowMessage(this, QString::fromLatin1(kWrongPassword));
    return Dialogs_->PasswordBox(this, QString::fromLatin1(kPasswordCaption),
                                 QFileInfo(path).fileName() + QString::fromLatin1(kPasswordPrompt), password);
  });
  if (result != TOpenResult::Opened) {
    const QString message = OpenFailureMessage(result, QDir::toNativeSeparators(path));
    if (!message.isEmpty()) Dialogs_->ShowMessage(this, message);
    return false;
  }
  PathBox_->setText(QDir::toNativeSeparators(path));
  PreviewButton_->setEnabled(true);
  SaveButton_->setEnabled(true);
  TreeFieldIndex_ = 0;  // the tree may still show a field of the document before
  Rebuilding_ = true;
  ListModel_->Clear();
  Rebuilding_ = false;
  PageView_->SetDocument(Library_.get());
  // Nothing of the document before stays on show, in the title or on the edit stack.
  ValueEditor_->hide();
  SubNameTree_->clear();
  EditStack_->clear();
  Traits_.clear();
  Fold_.clear();
  DocumentPath_ = path;
  SavedPath_.clear();
  DocumentChanged_ = false;
  AddRecentFile(path);
  UpdateTitle();
  const int32_t count = Library_->FormFieldCount();
  if (count <= 0) {
    Table_.Reset(0);
    Dialogs_->ShowMessage(this, QString::fromLatin1(kNoFieldsMessage));
    return true;
  }
  StatusLabel_->setText(QString::number(count) + QString::fromLatin1(kFieldsFoundText));
  ReadFields(count, false);
  // The columns may have taken new widths for this document's texts.
  if (!SplitterMoved_) DivideSplitter();
  // The keyboard goes to the first row's editor or tree, else to the list.
  FieldList_->setFocus();
  FocusSelection(false);
  return true;
}

void TForm1::ShowVisibleItemClick() {
  if (!Library_) return;
  // Reading the table again replaces the edits not yet applied.
  if (!ConfirmDiscard(true)) return;
  ReadFields(Library_->FormFieldCount(), true);
}

void TForm1::ReadFields(int32_t count, bool visibleOnly) {
  const int32_t selected = ListModel_->FieldIndexAt(SelectedRow());
  Rebuilding_ = true;
  Table_.Reset(count);
  Traits_.assign(static_cast<size_t>(Table_.Count()), TFieldTraits());
  for (int32_t i = 1; i <= Table_.Count(); ++i) {
    TFieldRecord& record = Table_.Record(i);
    record = ReadFieldRecord(*Library_, i);
    Traits_[static_cast<size_t>(i - 1)] = ReadFieldTraits(*Library_, i, record);
  }
  // The records now say what the document says: nothing is left to apply.
  Table_.MarkApplied();
  Fold_ = FoldFields(Table_, Traits_);
  TabPlacesFromWidgets(Fold_, Traits_);
  VisibleOnly_ = visibleOnly;
  EditStack_->clear();
  Rebuilding_ = false;
  ListRows(selected);
  UpdateTitle();
}

int TForm1::SelectedRow() const {
  const QModelIndexList rows = FieldList_->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.first().row();
}

void TForm1::FieldListClick() {
  ValueEditor_->hide();
  const int row = SelectedRow();
  if (row < 0) return;
  const int32_t index = ListModel_->FieldIndexAt(row);
  if (!Table_.Contains(index)) return;
  PageView_->ShowField(index);
  const TFieldRecord& record = Table_.Record(index);
  ++TypingGroup_;  // typing in another field is another edit
  if (record.FieldType == kFieldTypeText) {
    ValueEditor_->setReadOnly(static_cast<size_t>(index) <= Traits_.size() &&
                              Traits_[static_cast<size_t>(index - 1)].ReadOnly);
    ShowValueEditor(record);
  } else if (record.SubCount != 0)
    ShowSubNames(index, record);
}

void TForm1::ShowValueEditor(const TFieldRecord& record) {
  ValueEditor_->setGeometry(SubNameTree_->geometry());
  ValueEditor_->setPlainText(record.Value);
  ValueEditor_->show();
  ValueEditor_->raise();
}

void TForm1::ShowSubNames(int32_t index, const TFieldRecord& record) {
  SubNameTree_->clear();
  TreeFieldIndex_ = index;
  auto* root = new QTreeWidgetItem(SubNameTree_, QStringList{record.Title});
  // A node shows what a person reads (an option's display text) and keeps the sub-name, which
  // is the value.
  for (int32_t sub = 1; sub <= record.SubCount; ++sub) {
    auto* node = new QTreeWidgetItem(root, QStringList{FromLibraryText(Library_->GetFormFieldSubDisplayName(index, sub))});
    node->setData(0, Qt::UserRole, FromLibraryText(Library_->GetFormFieldSubName(index, sub)));
    // The mark shows the chosen name; choosing is a click, Space or Enter, not a toggle.
    node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  }
  SubNameTree_->expandAll();
  MarkSubNames();
}
