// The editing commands: the value editor, the list's popup menu (Edit, Alignment, Font Size,
// Color) and the sub-name tree. They change the field table and the list's cells; the apply
// step (TForm1_Output.cpp) takes the table to the library.
#include <QAction>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>
#include <QTreeWidget>
#include <cmath>

#include "TColorText.h"
#include "TFieldColumns.h"
#include "TFieldListModel.h"
#include "TForm1.h"
#include "TFormDialogs.h"

namespace {

// A font size typed by the user: a number in the system's or the C locale's form, not
// negative (0 is the automatic size).
bool TextToFontSize(const QString& text, double& size) {
  const QString t = text.trimmed();
  bool ok = false;
  double value = QLocale::system().toDouble(t, &ok);
  if (!ok) value = QLocale::c().toDouble(t, &ok);
  if (!ok || !std::isfinite(value) || value < 0) return false;
  size = value;
  return true;
}

}  // namespace

TFieldRecord* TForm1::SelectedRecord(int& row) {
  row = SelectedRow();
  if (row < 0) return nullptr;
  const int32_t index = ListModel_->FieldIndexAt(row);
  return Table_.Contains(index) ? &Table_.Record(index) : nullptr;
}

void TForm1::ValueEditorChange() {
  int row = -1;
  TFieldRecord* record = SelectedRecord(row);
  if (!record) return;
  const int32_t index = ListModel_->FieldIndexAt(row);
  // The raw text: the plain text would turn non-breaking spaces into spaces.
  const QString raw = ValueEditor_->document()->toRawText();
  // A read-only field keeps its value whatever reaches the editor.
  const bool readOnly =
      static_cast<size_t>(index) <= Traits_.size() && Traits_[static_cast<size_t>(index - 1)].ReadOnly;
  if (readOnly && EditorTextToValue(raw, record->Value) != record->Value) {
    const QSignalBlocker quiet(ValueEditor_);
    ValueEditor_->setPlainText(record->Value);
    RefuseReadOnly(index);
    return;
  }
  // A field with a maximum length takes no more characters (typed or pasted).
  const QString text = WithinMaxLength(raw, record->MaxLength);
  if (text != raw) {
    const QSignalBlocker quiet(ValueEditor_);
    ValueEditor_->setPlainText(text);
    ValueEditor_->moveCursor(QTextCursor::End);
    Note(QString::fromLatin1(kMaxLengthNote).arg(record->Title).arg(record->MaxLength));
  }
  const TFieldRecord before = *record;
  record->Value = EditorTextToValue(text, record->Value);
  ListModel_->SetCell(row, kColumnValue, record->Value);
  if (record->Value != before.Value) RecordEdit(index, before, true);
}

void TForm1::EditClick() {
  int row = -1;
  TFieldRecord* record = SelectedRecord(row);
  if (!record || RefuseReadOnly(ListModel_->FieldIndexAt(row))) return;
  ++TypingGroup_;  // the box's answer is an edit of its own
  const QString text = Dialogs_->InputBox(this, QString::fromLatin1(kEditCaption) + record->Title, record->Title,
                                          ListModel_->Cell(row, kColumnValue));
  {
    const QSignalBlocker quiet(ValueEditor_);
    ValueEditor_->setPlainText(text);
  }
  // Stored through the editor's change step, also when the editor already showed this text.
  ValueEditorChange();
  ++TypingGroup_;
}

void TForm1::PopupMenuPopup() {
  int row = -1;
  const TFieldRecord* record = SelectedRecord(row);
  if (!record) return;
  AlignLeftAction_->setChecked(record->Alignment == kAlignmentLeft);
  AlignCenterAction_->setChecked(record->Alignment == kAlignmentCenter);
  AlignRightAction_->setChecked(record->Alignment == kAlignmentRight);
}

void TForm1::AlignmentClick(int32_t alignment) {
  int row = -1;
  TFieldRecord* record = SelectedRecord(row);
  if (!record) return;
  const TFieldRecord before = *record;
  record->Alignment = alignment;
  ListModel_->SetCell(row, kColumnAlignment, AlignmentText(alignment));
  if (record->Alignment != before.Alignment) RecordEdit(ListModel_->FieldIndexAt(row), before);
}

void TForm1::FontSizeClick() {
  int row = -1;
  TFieldRecord* record = SelectedRecord(row);
  if (!record) return;
  const QString shown = ListModel_->Cell(row, kColumnFontSize);
  const QString text =
      Dialogs_->InputBox(this, QString::fromLatin1(kEditCaption) + record->Title, record->Title, shown);
  if (text == shown) return;  // cancelled, or nothing changed
  double size = 0;
  if (!TextToFontSize(text, size)) {
    Dialogs_->ShowMessage(this, u'"' + text + u'"' + QString::fromLatin1(kNotAFontSize));
    return;
  }
  const TFieldRecord before = *record;
  record->TextSize = size;
  ListModel_->SetCell(row, kColumnFontSize, FormatGeneral(size, SystemDecimalPoint()));
  if (record->TextSize != before.TextSize) RecordEdit(ListModel_->FieldIndexAt(row), before);
}

void TForm1::ColorClick() {
  int row = -1;
  TFieldRecord* record = SelectedRecord(row);
  if (!record) return;
  int32_t color = record->Color;
  TextToColor(ListModel_->Cell(row, kColumnColor), color);
  if (!Dialogs_->ChooseColor(this, color)) return;
  const TFieldRecord before = *record;
  record->Color = color;
  ListModel_->SetCell(row, kColumnColor, ColorToText(color));
  if (record->Color != before.Color) RecordEdit(ListModel_->FieldIndexAt(row), before);
}

// Only a sub-name of the field the tree was filled for counts: the root is the field's title,
// and the tree may still show another field's sub-names when a row without any is selected.
void TForm1::SubNameTreeClick() {
  const QTreeWidgetItem* node = SubNameTree_->currentItem();
  if (!node || !node->parent()) return;
  int row = -1;
  TFieldRecord* record = SelectedRecord(row);
  if (!record || ListModel_->FieldIndexAt(row) != TreeFieldIndex_ || RefuseReadOnly(TreeFieldIndex_)) return;
  const TFieldRecord before = *record;
  record->Value = node->data(0, Qt::UserRole).toString();
  ListModel_->SetCell(row, kColumnValue, record->Value);
  MarkSubNames();
  if (record->Value != before.Value) RecordEdit(TreeFieldIndex_, before);
}
