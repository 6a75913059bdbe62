// The window's life cycle and the wiring of its controls to the commands.
#include "TForm1.h"

#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>

#include "TFormDialogs.h"
#include "TTessoran.h"

TForm1::TForm1(TFormDialogs* dialogs, QWidget* parent) : QWidget(parent) {
  if (!dialogs) {
    OwnDialogs_ = std::make_unique<TQtFormDialogs>();
    dialogs = OwnDialogs_.get();
  }
  Dialogs_ = dialogs;
  BuildControls();

  connect(OpenButton_, &QPushButton::clicked, this, &TForm1::OpenClick);
  connect(ShowVisibleButton_, &QPushButton::clicked, this, &TForm1::ShowVisibleItemClick);
  connect(FieldList_, &QTableView::clicked, this, &TForm1::FieldListClick);
  // Keyboard moves select rows too; refills by the window itself are not a user's choice.
  connect(FieldList_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (!Rebuilding_) FieldListClick();
  });
}

// The library object and all its documents go with the window.
TForm1::~TForm1() = default;

void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ArrangeControls();
}
