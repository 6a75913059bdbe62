// The apply step and the commands that write the document: Preview and Save; and About.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <string>
#include <vector>

#include "TAboutBalloon.h"
#include "TFieldColumns.h"
#include "TFieldListModel.h"
#include "TForm1.h"
#include "TFormDialogs.h"
#include "TLibraryText.h"
#include "TPageView.h"
#include "TPreviewFile.h"
#include "TTessoran.h"

namespace {

constexpr double kMaxComponent = 255;
// Field flag (/Ff) of a combo box that takes typed text.
constexpr int32_t kFlagComboEdit = 1 << 18;

// One component of a 0x00BBGGRR colour, 0 to 1; shift 0 red, 8 green, 16 blue.
double Component(int32_t color, int shift) { return ((color >> shift) & 0xFF) / kMaxComponent; }

}  // namespace

bool TForm1::ApplyValue(int32_t index, const TFieldRecord& record) {
  const std::string value = ToLibraryText(record.Value);
  // A list or combo box takes the chosen option as its whole selection; a combo box that takes
  // typed text, and every other field, the value by title.
  const bool selection = record.FieldType == kFieldTypeChoice && !(Library_->GetFormFieldFlags(index) & kFlagComboEdit);
  const bool done = selection ? Library_->SetFormFieldSelection(index, value.empty() ? std::vector<std::string>()
                                                                                     : std::vector<std::string>{value})
                              : Library_->SetFormFieldValueByTitle(ToLibraryText(record.Title), value);
  if (done) return true;
  const QString unshown = FromLibraryText(Library_->FormFieldUnshownText(index, value));
  const QString reason = !unshown.isEmpty() ? QString::fromLatin1(kUnshownCharacters).arg(unshown)
                         : selection        ? QString::fromLatin1(kNotAnOption)
                                            : QString::fromLatin1(kValueRefused);
  Dialogs_->ShowMessage(this, QString::fromLatin1(kCouldNotSet).arg(record.Title, reason));
  return false;
}

bool TForm1::ApplyFields() {
  const std::string refusal = Library_->ChangeRefusalText();
  if (!refusal.empty()) {
    Dialogs_->ShowMessage(this, FromLibraryText(refusal));
    return false;
  }
  // The table holds the fields of the selected document, read when it was opened. Only what
  // the user changed since then (or since the last apply) is sent: a field the user did not
  // touch keeps its value and appearance exactly as the file has them.
  const int32_t count = std::min(Library_->FormFieldCount(), Table_.Count());
  bool changed = false;
  for (int32_t i = 1; i <= count && !changed; ++i) {
    const TFieldRecord& record = Table_.Record(i);
    const TFieldRecord& was = Table_.Applied(i);
    changed = record.Value != was.Value || record.Alignment != was.Alignment || record.TextSize != was.TextSize ||
              record.Color != was.Color;
  }
  // The library draws what changes, so that every viewer shows it (also those that ignore
  // /NeedAppearances); the appearances of the fields not changed stay as the file has them.
  if (changed && !ViewerAppearancesAction_->isChecked()) Library_->SetNeedAppearances(0);
  bool valueChanged = false;
  for (int32_t i = 1; i <= count; ++i) {
    const TFieldRecord& record = Table_.Record(i);
    const TFieldRecord& was = Table_.Applied(i);
    valueChanged = valueChanged || record.Value != was.Value;
    if (record.Value != was.Value && !ApplyValue(i, record)) return false;
    if (record.Alignment != was.Alignment) Library_->SetFormFieldAlignment(i, record.Alignment);
    if (record.TextSize != was.TextSize) Library_->SetFormFieldTextSize(i, record.TextSize);
    if (record.Color != was.Color)
      Library_->SetFormFieldColor(i, Component(record.Color, 0), Component(record.Color, 8), Component(record.Color, 16));
  }
  // Totals and the like follow the values they are computed from.
  if (valueChanged) CalculateFields(count);
  Table_.MarkApplied();
  if (changed) {
    DocumentChanged_ = true;
    // The page shows the fields' new look.
    PageView_->DocumentChanged();
  }
  return true;
}

void TForm1::CalculateFields(int32_t count) {
  if (Library_->CalculateFormFields() <= 0) return;
  for (int32_t i = 1; i <= count; ++i) {
    TFieldRecord& record = Table_.Record(i);
    const QString value = FromLibraryText(Library_->GetFormFieldValue(i));
    if (value == record.Value) continue;
    record.Value = value;
    for (int row = 0; row < ListModel_->RowCount(); ++row)
      if (ListModel_->FieldIndexAt(row) == i) ListModel_->SetCell(row, kColumnValue, value);
  }
}

bool TForm1::WriteDocument(const QString& path) {
  if (!ApplyFields()) return false;
  // A signature covers the bytes of its revision: a signed document keeps them and gets the
  // changes appended, where it can.
  const bool signedDocument = Library_->HasSignature() == 1;
  const bool incremental = signedDocument && Library_->CanSaveIncrementally() == 1;
  const std::string why = signedDocument && !incremental ? Library_->FailureText() : std::string();
  Library_->SetIncrementalSave(incremental ? 1 : 0);
  if (Library_->SaveToFile(LibraryFileName(path))) {
    if (incremental) StatusLabel_->setText(QString::fromLatin1(kSavedIncrementally));
    else if (signedDocument) StatusLabel_->setText(QString::fromLatin1(kSavedInFull) + FromLibraryText(why));
    return true;
  }
  const std::string refusal = Library_->ChangeRefusalText();
  if (!refusal.empty()) {
    Dialogs_->ShowMessage(this, FromLibraryText(refusal));
    return false;
  }
  // The library says why ("No space left on device", "Permission denied", ...).
  const std::string reason = Library_->FailureText();
  QString message = QString::fromLatin1(kCouldNotWrite) + QDir::toNativeSeparators(path);
  if (!reason.empty()) message += QStringLiteral(": ") + FromLibraryText(reason);
  Dialogs_->ShowMessage(this, message + u'.');
  return false;
}

void TForm1::PreviewClick() {
  if (!Library_) return;
  // Beside the program when it may write there, else in a folder of this run that no other
  // user can occupy or read.
  const QString folder = CanWriteIn(ProgramFolder_) ? ProgramFolder_ : MakePrivatePreviewFolder();
  if (folder.isEmpty()) return;
  const QString path = PreviewFileName(folder, PreviewNumber());
  if (QFileInfo::exists(path)) QFile::remove(path);
  // A preview that was not written is not shown: the viewer would show an older file.
  if (!WriteDocument(path)) return;
  LastPreviewFile_ = path;
  if (!Dialogs_->ShellOpen(this, path))
    Dialogs_->ShowMessage(this, QString::fromLatin1(kNoViewer) + QDir::toNativeSeparators(path) + u'.');
}

// The table's edits are applied first: a user who types and saves expects to find the values.
void TForm1::SaveClick() { SaveAsClick(); }

void TForm1::AboutClick() { AboutBalloon_->ShowAt(OpenButton_); }
