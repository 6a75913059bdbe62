// The window's life cycle and the wiring of its controls to the commands.
#include "TForm1.h"

#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "TFieldListModel.h"
#include "TFormDialogs.h"
#include "TPageView.h"
#include "TTessoran.h"

TForm1::TForm1(TFormDialogs* dialogs, QWidget* parent) : QWidget(parent) {
  if (!dialogs) {
    OwnDialogs_ = std::make_unique<TQtFormDialogs>();
    dialogs = OwnDialogs_.get();
  }
  Dialogs_ = dialogs;
  ProgramFolder_ = QCoreApplication::applicationDirPath();
  BuildControls();

  connect(OpenButton_, &QPushButton::clicked, this, &TForm1::OpenClick);
  connect(ShowVisibleButton_, &QPushButton::clicked, this, &TForm1::ShowVisibleItemClick);
  connect(PreviewButton_, &QPushButton::clicked, this, &TForm1::PreviewClick);
  connect(SaveButton_, &QPushButton::clicked, this, &TForm1::SaveClick);
  connect(AboutButton_, &QPushButton::clicked, this, &TForm1::AboutClick);
  connect(FieldList_, &QTableView::clicked, this, &TForm1::FieldListClick);
  // Keyboard moves select rows too; refills by the window itself are not a user's choice.
  connect(FieldList_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (!Rebuilding_) FieldListClick();
  });
  connect(ValueEditor_, &QPlainTextEdit::textChanged, this, &TForm1::ValueEditorChange);
  connect(SubNameTree_, &QTreeWidget::itemClicked, this, &TForm1::SubNameTreeClick);
  connect(PopupMenu_, &QMenu::aboutToShow, this, &TForm1::PopupMenuPopup);
  // A right click selects the row under the mouse first, as list views do.
  connect(FieldList_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    const QModelIndex index = FieldList_->indexAt(at);
    if (index.isValid()) FieldList_->selectRow(index.row());
    PopupMenu_->popup(FieldList_->viewport()->mapToGlobal(at));
  });
  connect(PageView_, &TPageView::FieldClicked, this, &TForm1::PageFieldClick);
  // A list read again has no row selected: no field is marked on the page.
  connect(ListModel_, &QAbstractItemModel::modelReset, PageView_, [this] { PageView_->ShowField(0); });
  BuildHabits();
}

// The library object and all its documents go with the window.
TForm1::~TForm1() = default;

void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ArrangeControls();
}
