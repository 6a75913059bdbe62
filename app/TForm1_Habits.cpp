// The habits of a desktop program around the window's commands: the keyboard (focus, Enter,
// Tab order, shortcuts), an edit stack for undo and redo, the title and the question before
// unsaved edits are lost, recent files, the private preview folder, and how the list presents
// its rows (folded widgets and containers, line-break marks, tool tips, column widths).
#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>
#include <QUndoStack>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <tuple>

#include "TColorText.h"
#include "TFieldColumns.h"
#include "TFieldListModel.h"
#include "TForm1.h"
#include "TFormDialogs.h"
#include "TTessoran.h"

namespace {

// AddRecentFile trims the list to this many paths, keeping the newest.
constexpr int kRecentFileCount = 8;
// RecentFiles and AddRecentFile both reach the same store through Settings(), keyed by this
// organization and application pair.
constexpr const char* kSettingsOrganization = "tarvex";
constexpr const char* kSettingsApplication = "form-filler";
constexpr const char* kRecentFilesKey = "recentFiles";
// Rows measured when the columns are sized to their content (the visible ones and this many).
constexpr int kSizeSampleRows = 200;
// Widest a column grows to fit its content; longer texts are elided in the middle.
constexpr int kMaxTitleWidth = 280;
// The Value column caps lower than the title. SizeColumns gives every other column kMaxOtherWidth.
constexpr int kMaxValueWidth = 240;
constexpr int kMaxOtherWidth = 120;
// The recent-files arrow sits this many pixels right of the Open button's right edge.
constexpr int kRecentButtonGap = 1;

// What an edit can change in a record.
struct TEditParts {
  // These are the four members that SameParts compares and that the undo setter writes back. Undo
  // and redo leave every other member of a record as it is.
  QString Value;
  int32_t Alignment = 0;
  double TextSize = 0;
  int32_t Color = 0;
};

// PartsOf copies these four members from a record.
TEditParts PartsOf(const TFieldRecord& r) { return {r.Value, r.Alignment, r.TextSize, r.Color}; }

// TableEdited compares each record with its applied state through this function, so it sees
// changes to these four members only.
bool SameParts(const TFieldRecord& a, const TFieldRecord& b) {
  return a.Value == b.Value && a.Alignment == b.Alignment && a.TextSize == b.TextSize && a.Color == b.Color;
}

// One edit of one field. Typing in one field merges into one edit until the group changes
// (Enter, another row, Tab, undo).
class TFieldEdit : public QUndoCommand {
 public:
  using TSetter = std::function<void(int32_t, const TEditParts&)>;
  // group is the typing group for a typed edit, or -1 for any other edit. RecordEdit passes -1
  // when typing is false.
  TFieldEdit(TSetter set, int32_t index, TEditParts before, TEditParts after, int group)
      : Set_(std::move(set)), Index_(index), Before_(std::move(before)), After_(std::move(after)), Group_(group) {}

  // QUndoStack tries mergeWith only between commands whose ids are equal and not -1. So dialog,
  // menu and tree edits never merge, while all typed edits share id 1 and are told apart by
  // mergeWith's own test.
  int id() const override { return Group_ >= 0 ? 1 : -1; }
  bool mergeWith(const QUndoCommand* other) override {
    const auto* next = static_cast<const TFieldEdit*>(other);
    // A typed edit merges only with one in the same field and the same group. The merged command
    // keeps its own Before_ and takes the newer After_. Example: typing "a" then "b" into field 3
    // in group 7 leaves one edit from the old value to "ab".
    if (next->Index_ != Index_ || next->Group_ != Group_) return false;
    After_ = next->After_;
    return true;
  }
  // The setter also selects the field and refreshes its row, the editor and the tree.
  void undo() override { Set_(Index_, Before_); }
  // The first redo is the push: the record holds the edit already.
  void redo() override {
    // A command that merges is deleted by the stack after this first call, so its After_ is only
    // carried on through mergeWith.
    if (Pushed_) Set_(Index_, After_);
    Pushed_ = true;
  }

 private:
  TSetter Set_;
  int32_t Index_;
  TEditParts Before_;
  TEditParts After_;
  int Group_;
  bool Pushed_ = false;
};

// The main keyboard's Return and the keypad's Enter count alike.
bool IsReturn(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }
// All four kinds of line end count. Enter in the editor, the tool tip and the line-break mark all
// use this test.
bool HasLineEnd(const QString& text) {
  return text.contains(u'\r') || text.contains(u'\n') || text.contains(QChar::LineSeparator) ||
         text.contains(QChar::ParagraphSeparator);
}
// The key must be exactly Ctrl+Z, with the keypad flag ignored. Ctrl+Shift+Z is left to IsRedoKey.
bool IsUndoKey(const QKeyEvent* e) {
  return e->key() == Qt::Key_Z && (e->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}
// Redo is Ctrl+Y or Ctrl+Shift+Z, the same keys as the RedoKey shortcut.
bool IsRedoKey(const QKeyEvent* e) {
  const Qt::KeyboardModifiers m = e->modifiers() & ~Qt::KeypadModifier;
  return (e->key() == Qt::Key_Y && m == Qt::ControlModifier) ||
         (e->key() == Qt::Key_Z && m == (Qt::ControlModifier | Qt::ShiftModifier));
}

// Each call makes a fresh QSettings, so every reader sees what AddRecentFile last wrote.
QSettings Settings() {
  return QSettings(QString::fromLatin1(kSettingsOrganization), QString::fromLatin1(kSettingsApplication));
}

}  // namespace

// This runs after BuildControls and the constructor's connections. It reads the Open button's
// geometry and the menu panel's width, and installs filters on controls that must already exist.
void TForm1::BuildHabits() {
  EditStack_ = new QUndoStack(this);
  // One stack for every field: the editor's own would undo only the field it shows.
  ValueEditor_->setUndoRedoEnabled(false);
  // All three filters route key presses through eventFilter, before the control handles them.
  ValueEditor_->installEventFilter(this);
  SubNameTree_->installEventFilter(this);
  FieldList_->installEventFilter(this);
  // With Tab no longer moving between cells, eventFilter's MoveToField decides where Tab goes.
  FieldList_->setTabKeyNavigation(false);
  FieldList_->setTextElideMode(Qt::ElideMiddle);
  // resizeColumnToContents measures the visible rows plus this many more.
  FieldList_->horizontalHeader()->setResizeContentsPrecision(kSizeSampleRows);
  // The model asks Present for each cell's display text and tool tip.
  ListModel_->SetPresenter(
      [this](int32_t index, int column, int role, const QString& cell) { return Present(index, column, role, cell); });
  // This connection comes after the constructor's connection to FieldListClick, and Qt calls slots
  // in connection order. So the editor or tree is already shown when it takes the keyboard.
  connect(FieldList_, &QTableView::clicked, this, [this] { FocusSelection(false); });

  // Mnemonics: Alt and the underlined letter.
  OpenButton_->setText(QStringLiteral("&Open"));
  ShowVisibleButton_->setText(QStringLiteral("Show &visible item"));
  PreviewButton_->setText(QStringLiteral("&Preview"));
  SaveButton_->setText(QStringLiteral("&Save"));
  AboutButton_->setText(QStringLiteral("&About"));

  // WindowShortcut lets the keys work wherever the focus is inside the window. Adding the action
  // to the window is what makes its shortcut active.
  const auto shortcut = [this](const QList<QKeySequence>& keys, const char* name, auto handler) {
    auto* action = new QAction(this);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
    connect(action, &QAction::triggered, this, handler);
  };
  // Ctrl+O goes through OpenClick, so it asks about unsaved edits first.
  shortcut({QKeySequence(Qt::CTRL | Qt::Key_O)}, "OpenKey", [this] { OpenClick(); });
  // Save and Preview wait for a document, as their buttons do.
  shortcut({QKeySequence(Qt::CTRL | Qt::Key_S)}, "SaveKey", [this] {
    if (SaveButton_->isEnabled()) SaveToCurrent();
  });
  shortcut({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}, "SaveAsKey", [this] {
    if (SaveButton_->isEnabled()) SaveAsClick();
  });
  shortcut({QKeySequence(Qt::CTRL | Qt::Key_P)}, "PreviewKey", [this] {
    if (PreviewButton_->isEnabled()) PreviewClick();
  });
  // In the value editor, eventFilter claims Ctrl+Z and Ctrl+Y before this action can fire, so each
  // press undoes or redoes once.
  shortcut({QKeySequence(Qt::CTRL | Qt::Key_Z)}, "UndoKey", [this] { UndoEdit(); });
  shortcut({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}, "RedoKey",
           [this] { RedoEdit(); });

  ShowAllAction_ = PopupMenu_->addAction(QString::fromLatin1(kMenuShowAll));
  ShowAllAction_->setCheckable(true);
  // Toggling the action refills the list and keeps the selected field's row selected when it is
  // still listed.
  connect(ShowAllAction_, &QAction::toggled, this, [this] { ListRows(ListModel_->FieldIndexAt(SelectedRow())); });

  // The menu is rebuilt from the settings each time it opens.
  RecentMenu_ = new QMenu(this);
  RecentMenu_->setObjectName(QStringLiteral("RecentMenu"));
  connect(RecentMenu_, &QMenu::aboutToShow, this, &TForm1::FillRecentMenu);
  RecentButton_ = new QToolButton(MenuPanel_);
  RecentButton_->setObjectName(QStringLiteral("RecentButton"));
  RecentButton_->setArrowType(Qt::DownArrow);
  RecentButton_->setToolTip(QString::fromLatin1(kRecentTip));
  RecentButton_->setPopupMode(QToolButton::InstantPopup);
  RecentButton_->setMenu(RecentMenu_);
  const QRect open = OpenButton_->geometry();
  const int left = open.right() + 1 + kRecentButtonGap;
  // Example: the Open button's right edge at 80 gives left 82. A panel 120 wide then gives a width
  // of 120 - 82 - 2 = 36, never less than 1.
  RecentButton_->setGeometry(left, open.top(), std::max(1, MenuPanel_->width() - left - 2), open.height());
  // A right click on Open shows the same recent list.
  OpenButton_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(OpenButton_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { RecentMenu_->popup(OpenButton_->mapToGlobal(at)); });
  UpdateTitle();
}

// ---- title and unsaved edits ----

bool TForm1::TableEdited() const {
  // Each record is compared with the state last read or applied. An empty table counts as not
  // edited.
  for (int32_t i = 1; i <= Table_.Count(); ++i)
    if (!SameParts(Table_.Record(i), Table_.Applied(i))) return true;
  return false;
}

// There are two kinds of unsaved edit: edits applied to the library's document but not written,
// and table edits not yet applied. Without a library there is neither.
bool TForm1::HasUnsavedChanges() const { return Library_ && (DocumentChanged_ || TableEdited()); }

void TForm1::UpdateTitle() {
  const QString caption = QString::fromLatin1(kFormCaption);
  if (DocumentPath_.isEmpty()) {
    setWindowTitle(caption);
    return;
  }
  const QString mark = HasUnsavedChanges() ? QString::fromLatin1(kUnsavedMark) : QString();
  // The title uses the file name without its folder. The mark appears only while edits are
  // unsaved.
  setWindowTitle(QFileInfo(DocumentPath_).fileName() + mark + QString::fromLatin1(kTitleSeparator) + caption);
}

bool TForm1::ConfirmDiscard(bool tableOnly) {
  // Show visible item passes tableOnly because rereading loses only table edits; applied edits
  // stay in the library's document.
  const bool atRisk = tableOnly ? TableEdited() : HasUnsavedChanges();
  if (!Library_ || !atRisk) return true;
  const QString name = DocumentPath_.isEmpty() ? QString::fromLatin1(kUntitled) : QFileInfo(DocumentPath_).fileName();
  switch (Dialogs_->AskUnsaved(this, name)) {
    // SaveToCurrent asks for a path if nothing was saved this run. A cancelled or failed save
    // returns false, so the caller stops.
    case TUnsavedChoice::Save: return SaveToCurrent();
    case TUnsavedChoice::Discard: return true;
    case TUnsavedChoice::Cancel: break;
  }
  return false;
}

void TForm1::closeEvent(QCloseEvent* event) {
  // Closing the window asks the same question as Open.
  if (ConfirmDiscard(false))
    event->accept();
  else
    event->ignore();
}

// ---- saving ----

QString TForm1::SuggestedSavePath() const {
  if (DocumentPath_.isEmpty()) return {};
  const QFileInfo file(DocumentPath_);
  QString base = file.completeBaseName();
  const QString filled = QString::fromLatin1(kFilledSuffix);
  // Example: "form.pdf" becomes "form" plus the suffix plus ".pdf" in the same folder. A name that
  // already ends with the suffix does not get it twice. completeBaseName drops only the last
  // extension.
  if (!base.endsWith(filled)) base += filled;
  return file.dir().filePath(base + QStringLiteral(".pdf"));
}

QString TForm1::OpenStartFolder() const {
  // The open dialog starts in the current document's folder, else in the newest recent file's
  // folder, else in the dialog's own default.
  if (!DocumentPath_.isEmpty()) return QFileInfo(DocumentPath_).absolutePath();
  const QStringList recent = RecentFiles();
  return recent.isEmpty() ? QString() : QFileInfo(recent.first()).absolutePath();
}

bool TForm1::SaveAsClick() {
  if (!Library_) return false;
  const QString path = Dialogs_->SaveFileName(this, QString::fromLatin1(kPdfFileFilter),
                                              QString::fromLatin1(kSaveDefaultSuffix), SuggestedSavePath());
  // An empty path means the user cancelled, and nothing is written.
  return !path.isEmpty() && SaveTo(path);
}

bool TForm1::SaveToCurrent() {
  if (!Library_) return false;
  // Only SaveTo sets SavedPath_, and OpenFile clears it, so the first Ctrl+S after an Open always
  // asks for a file.
  return SavedPath_.isEmpty() ? SaveAsClick() : SaveTo(SavedPath_);
}

bool TForm1::SaveTo(const QString& path) {
  // The paths, flags and recent list change only after a successful write. A failure leaves the
  // title as it was.
  if (!WriteDocument(path)) return false;
  DocumentChanged_ = false;
  SavedPath_ = path;
  // The title and the next open dialog now follow the saved file.
  DocumentPath_ = path;
  // A signed document's note (how its signatures fared) says more than where it went.
  if (Library_->HasSignature() != 1) Note(QString::fromLatin1(kSavedTo) + QDir::toNativeSeparators(path) + u'.');
  AddRecentFile(path);
  UpdateTitle();
  return true;
}

// ---- recent files ----

QStringList TForm1::RecentFiles() const {
  // A missing key yields an empty list.
  return Settings().value(QString::fromLatin1(kRecentFilesKey)).toStringList();
}

void TForm1::AddRecentFile(const QString& path) {
  // The absolute path makes one entry of one file, however it was named.
  const QString file = QFileInfo(path).absoluteFilePath();
  QStringList recent = RecentFiles();
  // Example: the list [b, a, c] and the file a give [a, b, c]. A file already listed moves to the
  // front instead of appearing twice.
  recent.removeAll(file);
  recent.prepend(file);
  while (recent.size() > kRecentFileCount) recent.removeLast();
  QSettings settings = Settings();
  settings.setValue(QString::fromLatin1(kRecentFilesKey), recent);
}

void TForm1::FillRecentMenu() {
  RecentMenu_->clear();
  const QStringList recent = RecentFiles();
  // An empty list shows one disabled entry, so the menu never opens blank.
  if (recent.isEmpty()) RecentMenu_->addAction(QString::fromLatin1(kNoRecentFiles))->setEnabled(false);
  int number = 1;
  for (const QString& path : recent) {
    const QFileInfo file(path);
    // The number is the Alt letter of the entry: 1 to 8 after AddRecentFile's trim.
    QAction* action = RecentMenu_->addAction(QStringLiteral("&%1 %2   %3")
                                                 .arg(number++)
                                                 .arg(file.fileName(), QDir::toNativeSeparators(file.absolutePath())));
    action->setData(path);
    // The path is captured by value. clear() at the next opening deletes these actions and their
    // connections.
    connect(action, &QAction::triggered, this, [this, path] { OpenRecent(path); });
  }
}

void TForm1::OpenRecent(const QString& path) {
  // The file is not removed from the list when it fails to open. OpenFile shows the reason.
  if (!ConfirmDiscard(false)) return;
  OpenFile(path);
}

// ---- preview folder ----

QString TForm1::PrivatePreviewFolder() const { return PreviewDir_ ? PreviewDir_->path() : QString(); }

// The folder is made once per window. A failure leaves PreviewDir_ empty, so the next Preview
// tries again.
QString TForm1::MakePrivatePreviewFolder() {
  if (!PreviewDir_) {
    // Made with mode 0700 under a fresh name; removed with its files when the window goes.
    auto dir = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("tarvex-preview-XXXXXX")));
    // On failure the message gives the library's reason, and the caller gets an empty path.
    if (!dir->isValid()) {
      Dialogs_->ShowMessage(this, QString::fromLatin1(kNoPreviewFolder) + dir->errorString());
      return {};
    }
    PreviewDir_ = std::move(dir);
  }
  return PreviewDir_->path();
}

// ---- edits, undo and redo ----

void TForm1::RecordEdit(int32_t index, const TFieldRecord& before, bool typing) {
  // Replaying_ keeps the widgets that the setter refreshes from pushing edits of their own during
  // an undo or redo.
  if (Replaying_ || !Table_.Contains(index)) return;
  // The setter captures the window. The stack is a child of the window and goes with it.
  const auto set = [this](int32_t field, const TEditParts& parts) {
    if (!Table_.Contains(field)) return;
    TFieldRecord& record = Table_.Record(field);
    record.Value = parts.Value;
    record.Alignment = parts.Alignment;
    record.TextSize = parts.TextSize;
    record.Color = parts.Color;
    Replaying_ = true;
    // The user sees which field went back, and keeps typing where the keyboard was.
    const QWidget* had = focusWidget();
    SelectField(field);
    ShowRecord(field);
    if (had == ValueEditor_ || had == SubNameTree_) FocusSelection(false);
    Replaying_ = false;
    UpdateTitle();
  };
  // After is read from the record as it stands, because the caller has already changed it. A typed
  // edit takes the current group, so consecutive keys merge into one edit.
  EditStack_->push(
      new TFieldEdit(set, index, PartsOf(before), PartsOf(Table_.Record(index)), typing ? TypingGroup_ : -1));
  UpdateTitle();
}

void TForm1::UndoEdit() {
  // Typing after an undo starts its own edit instead of merging into the command now on top.
  ++TypingGroup_;
  EditStack_->undo();
}

void TForm1::RedoEdit() {
  ++TypingGroup_;
  EditStack_->redo();
}

void TForm1::CommitTyping() { ++TypingGroup_; }

void TForm1::ShowRecord(int32_t index) {
  if (!Table_.Contains(index)) return;
  const TFieldRecord& record = Table_.Record(index);
  const QChar point = SystemDecimalPoint();
  // A field that has no row changes no cell.
  for (int row = 0; row < ListModel_->RowCount(); ++row) {
    if (ListModel_->FieldIndexAt(row) != index) continue;
    ListModel_->SetCell(row, kColumnValue, record.Value);
    ListModel_->SetCell(row, kColumnAlignment, AlignmentText(record.Alignment));
    ListModel_->SetCell(row, kColumnFontSize, FormatGeneral(record.TextSize, point));
    ListModel_->SetCell(row, kColumnColor, ColorToText(record.Color));
  }
  // The editor and the tree belong to the selected row only.
  if (ListModel_->FieldIndexAt(SelectedRow()) != index) return;
  // The editor is rewritten only when its text means another value, so the cursor stays put while
  // the value is unchanged.
  if (!ValueEditor_->isHidden() &&
      EditorTextToValue(ValueEditor_->document()->toRawText(), record.Value) != record.Value) {
    // Blocking signals keeps setPlainText from running ValueEditorChange.
    const QSignalBlocker quiet(ValueEditor_);
    ValueEditor_->setPlainText(record.Value);
    ValueEditor_->moveCursor(QTextCursor::End);
  }
  if (TreeFieldIndex_ == index) MarkSubNames();
}

void TForm1::MarkSubNames() {
  // Nothing is marked when the tree is empty or its field is not in the table.
  if (!Table_.Contains(TreeFieldIndex_) || SubNameTree_->topLevelItemCount() == 0) return;
  const QString value = Table_.Record(TreeFieldIndex_).Value;
  const QTreeWidgetItem* root = SubNameTree_->topLevelItem(0);
  for (int i = 0; i < root->childCount(); ++i) {
    QTreeWidgetItem* node = root->child(i);
    // Every node whose stored sub-name equals the value is checked. A value that matches no
    // sub-name leaves all nodes unchecked.
    node->setCheckState(0, node->data(0, Qt::UserRole).toString() == value ? Qt::Checked : Qt::Unchecked);
  }
}

bool TForm1::RefuseReadOnly(int32_t index) {
  // An index outside 1..size of Traits_ is never refused. A refusal leaves a note naming the field
  // in the status line.
  if (index < 1 || static_cast<size_t>(index) > Traits_.size() || !Traits_[static_cast<size_t>(index - 1)].ReadOnly)
    return false;
  Note(QString::fromLatin1(kReadOnlyNote).arg(Table_.Record(index).Title));
  return true;
}

// Each note replaces the status line's previous text.
void TForm1::Note(const QString& text) { StatusLabel_->setText(text); }

// ---- keyboard ----

bool TForm1::SelectField(int32_t index) {
  const auto rowOf = [this](int32_t field) {
    for (int row = 0; row < ListModel_->RowCount(); ++row)
      if (ListModel_->FieldIndexAt(row) == field) return row;
    return -1;
  };
  int row = rowOf(index);
  // A positive Fold_ entry names the field whose row stands for this widget. Example: Fold_[4] ==
  // 2 sends field 5 to field 2's row.
  if (row < 0 && index >= 1 && static_cast<size_t>(index) <= Fold_.size() && Fold_[static_cast<size_t>(index - 1)] > 0)
    row = rowOf(Fold_[static_cast<size_t>(index - 1)]);
  if (row < 0) return false;
  // A new selection reaches FieldListClick through selectionChanged, which shows the editor or the
  // tree.
  if (SelectedRow() != row) FieldList_->selectRow(row);
  FieldList_->scrollTo(ListModel_->index(row, 0));
  return true;
}

bool TForm1::MoveToField(int step) {
  // Rows that take a value, in the order of the form: page, then tab order.
  std::vector<std::tuple<int32_t, int32_t, int>> order;
  for (int row = 0; row < ListModel_->RowCount(); ++row) {
    const int32_t index = ListModel_->FieldIndexAt(row);
    if (!Table_.Contains(index)) continue;
    const TFieldRecord& r = Table_.Record(index);
    // Only text fields and fields with sub-names take a value.
    if (r.FieldType != kFieldTypeText && r.SubCount <= 0) continue;
    const bool placed =
        static_cast<size_t>(index) <= Traits_.size() && Traits_[static_cast<size_t>(index - 1)].TabPage > 0;
    const TFieldTraits none;
    const TFieldTraits& t = placed ? Traits_[static_cast<size_t>(index - 1)] : none;
    // Unplaced fields get page INT32_MAX and a default position, so they sort after every placed
    // field, in row order.
    order.emplace_back(placed ? t.TabPage : INT32_MAX, t.TabPosition, row);
  }
  if (order.empty()) return false;
  // The tuples sort by page, then tab position, then row.
  std::sort(order.begin(), order.end());
  const int n = static_cast<int>(order.size());
  const int selected = SelectedRow();
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (std::get<2>(order[static_cast<size_t>(i)]) == selected) at = i;
  // The move wraps around. Example: n = 4, at = 0, step = -1 gives ((0 - 1) % 4 + 4) % 4 = 3, the
  // last field. Without a selection, Tab goes to the first field and Shift+Tab to the last.
  const int next = at < 0 ? (step > 0 ? 0 : n - 1) : ((at + step) % n + n) % n;
  ++TypingGroup_;
  const int row = std::get<2>(order[static_cast<size_t>(next)]);
  FieldList_->selectRow(row);
  FieldList_->scrollTo(ListModel_->index(row, 0));
  // Selecting all lets typing replace the value.
  FocusSelection(true);
  return true;
}

void TForm1::FocusSelection(bool selectAll) {
  if (!ValueEditor_->isHidden()) {
    ValueEditor_->setFocus(Qt::OtherFocusReason);
    if (selectAll)
      ValueEditor_->selectAll();
    else
      ValueEditor_->moveCursor(QTextCursor::End);
    return;
  }
  const int32_t index = ListModel_->FieldIndexAt(SelectedRow());
  // The tree takes the keyboard only when it shows the selected row's field.
  if (index == 0 || index != TreeFieldIndex_ || SubNameTree_->topLevelItemCount() == 0) return;
  QTreeWidgetItem* root = SubNameTree_->topLevelItem(0);
  // The current item is the checked node, else the first sub-name, else the root.
  QTreeWidgetItem* current = root->childCount() > 0 ? root->child(0) : root;
  for (int i = 0; i < root->childCount(); ++i)
    if (root->child(i)->checkState(0) == Qt::Checked) current = root->child(i);
  SubNameTree_->setCurrentItem(current);
  SubNameTree_->setFocus(Qt::OtherFocusReason);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // Events other than keys pass through untouched.
  if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return QWidget::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (watched == ValueEditor_ && (IsUndoKey(key) || IsRedoKey(key))) {
    // The editor would take these for its own undo; here they go to the window's stack.
    if (type == QEvent::ShortcutOverride) {
      // Accepting ShortcutOverride keeps the window's action from firing and sends the key on as a
      // KeyPress, which the next line handles.
      key->accept();
      return true;
    }
    IsUndoKey(key) ? UndoEdit() : RedoEdit();
    return true;
  }
  if (type != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const bool control = key->modifiers() & Qt::ControlModifier;
  // Ctrl+Tab is left for the editor below. Backtab is Shift+Tab.
  if ((key->key() == Qt::Key_Tab && !control) || key->key() == Qt::Key_Backtab) {
    // Without a field to go to, Tab leaves for the next control as usual.
    if ((watched == ValueEditor_ || watched == SubNameTree_ || watched == FieldList_) &&
        MoveToField(key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier) ? -1 : 1))
      return true;
  }
  if (watched == ValueEditor_) {
    const int32_t index = ListModel_->FieldIndexAt(SelectedRow());
    // In a read-only value, keys that would change the text are refused with a note. Escape and
    // Ctrl chords other than paste or cut pass, so copying and moving still work.
    if (ValueEditor_->isReadOnly()) {
      const bool typing = !key->text().isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete ||
                          key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Cut);
      const bool moving = key->key() == Qt::Key_Escape ||
                          (control && !key->matches(QKeySequence::Paste) && !key->matches(QKeySequence::Cut));
      if (typing && !moving) {
        RefuseReadOnly(index);
        return true;
      }
      // Returning false lets the editor handle the remaining keys.
      return false;
    }
    if (key->key() == Qt::Key_Tab && control) {
      // The value may hold Tab characters: Ctrl+Tab types one.
      ValueEditor_->insertPlainText(QStringLiteral("\t"));
      return true;
    }
    // Shift+Return falls through, and the editor inserts a line break.
    if (IsReturn(key->key()) && !(key->modifiers() & Qt::ShiftModifier)) {
      // A one-line field takes no line break; a field that has lines, or Shift, does.
      const bool lines =
          Table_.Contains(index) &&
          ((static_cast<size_t>(index) <= Traits_.size() && Traits_[static_cast<size_t>(index - 1)].Multiline) ||
           HasLineEnd(Table_.Record(index).Value));
      // Enter in a one-line value ends the current edit and is swallowed.
      if (!lines) {
        CommitTyping();
        return true;
      }
    }
    return false;
  }
  if (watched == SubNameTree_ &&
      (key->key() == Qt::Key_Space || key->key() == Qt::Key_Select || IsReturn(key->key()))) {
    SubNameTreeClick();
    return true;
  }
  // Enter on the list sends the keyboard into the selected row's editor or tree, with the text
  // selected.
  if (watched == FieldList_ && IsReturn(key->key())) {
    FocusSelection(true);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// ---- the list ----

void TForm1::ListRows(int32_t keepIndex) {
  // The null check covers calls made before BuildHabits creates the action.
  const bool showAll = ShowAllAction_ && ShowAllAction_->isChecked();
  const auto listed = [this](int32_t i) {
    const TFieldRecord& r = Table_.Record(i);
    return !VisibleOnly_ || r.Visible == 1 || r.SubCount > 0;
  };
  std::vector<TFieldRow> rows;
  rows.reserve(static_cast<size_t>(Table_.Count()));
  const QChar point = SystemDecimalPoint();
  for (int32_t i = 1; i <= Table_.Count(); ++i) {
    if (!listed(i)) continue;
    if (!showAll && static_cast<size_t>(i) <= Fold_.size()) {
      // kFoldedContainer always hides the row. A positive fold hides it only while that field is
      // listed. Example: with Show visible item, a widget folded to a hidden field without
      // sub-names keeps its own row.
      const int32_t fold = Fold_[static_cast<size_t>(i - 1)];
      // A widget keeps its row when its field has none.
      if (fold == kFoldedContainer || (fold > 0 && listed(fold))) continue;
    }
    rows.push_back({i, FieldRowCells(Table_.Record(i), point)});
  }
  // Selection changes during the refill are not the user's choice, so FieldListClick skips them.
  Rebuilding_ = true;
  ListModel_->SetRows(std::move(rows));
  Rebuilding_ = false;
  SizeColumns();
  // The editor and the tree show the selected row of this list, never what was shown before.
  ValueEditor_->hide();
  SubNameTree_->clear();
  TreeFieldIndex_ = 0;
  if (ListModel_->RowCount() == 0) return;
  // selectRow sends selectionChanged to FieldListClick, which shows the new row's editor or tree.
  if (keepIndex == 0 || !SelectField(keepIndex)) FieldList_->selectRow(0);
}

void TForm1::SizeColumns() {
  for (int c = 0; c < kColumnCount; ++c) {
    if (FieldList_->isColumnHidden(c)) continue;
    FieldList_->resizeColumnToContents(c);
    const int most = c == kColumnTitle ? kMaxTitleWidth : c == kColumnValue ? kMaxValueWidth : kMaxOtherWidth;
    // Values grow while the user types: their column keeps at least its usual width.
    const int least = c == kColumnValue ? kFieldColumns[static_cast<size_t>(c)].Width : 0;
    // Example: a Title measured at 350 is cut to 280. A Value measured at 30 grows to its design
    // width.
    FieldList_->setColumnWidth(c, std::clamp(FieldList_->columnWidth(c), least, most));
  }
}

QVariant TForm1::Present(int32_t index, int column, int role, const QString& cell) const {
  // An invalid QVariant means Present has nothing to show besides the cell.
  if (!Table_.Contains(index)) return {};
  const TFieldRecord& record = Table_.Record(index);
  if (role == Qt::ToolTipRole) {
    // The whole title (the cell may be elided) and the field's description.
    QString tip = column == kColumnTitle ? record.Title : QString();
    if (column == kColumnValue && HasLineEnd(cell)) {
      tip = cell;
      // "\r\n" is replaced first, so the pair becomes one "\n" instead of two.
      tip.replace(QLatin1String("\r\n"), QLatin1String("\n"));
      tip.replace(u'\r', u'\n');
    }
    // The description follows after a newline when something comes before it.
    if (!record.Description.isEmpty()) tip += (tip.isEmpty() ? QString() : QStringLiteral("\n")) + record.Description;
    return tip.isEmpty() ? QVariant() : QVariant(tip);
  }
  if (role != Qt::DisplayRole || column != kColumnValue) return {};
  QString shown = cell;
  // A choice field's value passes through OptionText with that field's traits.
  if (record.FieldType == kFieldTypeChoice && static_cast<size_t>(index) <= Traits_.size())
    shown = OptionText(Traits_[static_cast<size_t>(index - 1)], cell);
  if (HasLineEnd(shown)) {
    // Example: "a\r\nb" shows as "a", one mark, then "b".
    shown.replace(QLatin1String("\r\n"), QString(QChar(kLineBreakMark)));
    for (const QChar end : {QChar(u'\r'), QChar(u'\n'), QChar(QChar::LineSeparator), QChar(QChar::ParagraphSeparator)})
      shown.replace(end, QChar(kLineBreakMark));
  }
  // An unchanged text returns nothing, so the model shows its own cell.
  return shown == cell ? QVariant() : QVariant(shown);
}
