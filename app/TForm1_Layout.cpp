// The window's controls and where they sit. Positions are the window's fixed design in pixels;
// ArrangeControls applies the anchors whenever the client area changes size.
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QTreeWidget>
#include <algorithm>

#include "TAboutBalloon.h"
#include "TFieldColumns.h"
#include "TFieldListModel.h"
#include "TForm1.h"
#include "TPageView.h"

namespace {

// Tall enough for a page beside the list; the width follows the columns (PreferredSize).
constexpr int kFormHeight = 760;
// The smallest height at which the "Menu" panel stays above the status panel and the list and
// the page keep a few rows.
constexpr int kFormMinHeight = 360;
constexpr int kTreeMinWidth = 120;
constexpr int kListMinWidth = 160;
// The page view's share of the preferred width: a letter page at about two thirds of its size.
constexpr int kPageViewWidth = 520;

constexpr int kMargin = 8;
constexpr int kGap = 6;
// Top band: "PDF File:" and the path box.
constexpr int kBandTop = 8;
constexpr int kFileLabelTop = 11;
constexpr int kPathBoxLeft = 80;
constexpr int kPathBoxHeight = 22;
// Path box width: the client width less the menu panel and this much.
constexpr int kPathBoxReserve = 90;
// The sub-name tree and the list start below the top band. (The original design put them at
// 72, under a title bar drawn inside the window; the desktop draws the title bar here.)
constexpr int kControlsTop = 40;
constexpr int kTreeWidth = 214;
// "Menu" panel at the top right, its right edge this far from the window's.
constexpr int kMenuPanelWidth = 153;
constexpr int kMenuPanelHeight = 233;
constexpr int kMenuPanelRightGap = 4;
constexpr int kMenuCaptionHeight = 22;
constexpr int kButtonWidth = 121;
constexpr int kButtonHeight = 25;
constexpr int kButtonTop = 30;
constexpr int kButtonGap = 12;
constexpr int kStatusHeight = 28;
constexpr int kStatusLabelLeft = 8;
constexpr int kListRowHeight = 20;

QFont BoldFont(const QWidget* w) {
  QFont f = w->font();
  f.setBold(true);
  return f;
}

}  // namespace

void TForm1::BuildControls() {
  setWindowTitle(QString::fromLatin1(kFormCaption));
  setObjectName(QStringLiteral("Form1"));

  FileLabel_ = new QLabel(QStringLiteral("PDF File:"), this);
  FileLabel_->setObjectName(QStringLiteral("FileLabel"));
  FileLabel_->setFont(BoldFont(FileLabel_));
  PathBox_ = new QLineEdit(this);
  PathBox_->setObjectName(QStringLiteral("PathBox"));

  // The tree and the value editor share one place, which the splitter moves and sizes.
  TreePanel_ = new QWidget(this);
  TreePanel_->setObjectName(QStringLiteral("TreePanel"));
  TreePanel_->setMinimumWidth(kTreeMinWidth);
  SubNameTree_ = new QTreeWidget(TreePanel_);
  SubNameTree_->setObjectName(QStringLiteral("SubNameTree"));
  SubNameTree_->setHeaderHidden(true);
  SubNameTree_->setColumnCount(1);
  SubNameTree_->setEditTriggers(QAbstractItemView::NoEditTriggers);

  BuildFieldList();
  BuildPopupMenu();
  BuildMenuPanel();

  ValueEditor_ = new QPlainTextEdit(TreePanel_);
  ValueEditor_->setObjectName(QStringLiteral("ValueEditor"));
  ValueEditor_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  ValueEditor_->setTabChangesFocus(false);  // Tab goes into the value
  ValueEditor_->hide();
  auto* treePlace = new QGridLayout(TreePanel_);
  treePlace->setContentsMargins(0, 0, 0, 0);
  treePlace->addWidget(SubNameTree_, 0, 0);
  treePlace->addWidget(ValueEditor_, 0, 0);

  PageView_ = new TPageView(this);
  FieldList_->setMinimumWidth(kListMinWidth);
  MainSplitter_ = new QSplitter(Qt::Horizontal, this);
  MainSplitter_->setObjectName(QStringLiteral("MainSplitter"));
  MainSplitter_->setHandleWidth(kGap);
  MainSplitter_->setChildrenCollapsible(false);
  MainSplitter_->addWidget(TreePanel_);
  MainSplitter_->addWidget(FieldList_);
  MainSplitter_->addWidget(PageView_);
  // A larger window widens the list and the page; the tree keeps its width.
  MainSplitter_->setStretchFactor(0, 0);
  MainSplitter_->setStretchFactor(1, 1);
  MainSplitter_->setStretchFactor(2, 1);
  connect(MainSplitter_, &QSplitter::splitterMoved, this, [this] { SplitterMoved_ = true; });

  StatusPanel_ = new QFrame(this);
  StatusPanel_->setObjectName(QStringLiteral("StatusPanel"));
  StatusPanel_->setFrameShape(QFrame::StyledPanel);
  StatusLabel_ = new QLabel(QString::fromLatin1(kStatusBeforeOpen), StatusPanel_);
  StatusLabel_->setObjectName(QStringLiteral("StatusLabel"));
  StatusLabel_->setFont(BoldFont(StatusLabel_));

  AboutBalloon_ = new TAboutBalloon(QString::fromLatin1(kAboutTitle), QString::fromLatin1(kAboutText), this);

  // Nothing overlaps down to this size: the splitter's panes at their smallest, the "Menu"
  // panel beside them.
  setMinimumSize(kMargin + MainSplitter_->minimumSizeHint().width() + kGap + kMenuPanelWidth + kMenuPanelRightGap,
                 kFormMinHeight);
  QSize size = PreferredSize();
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    size = size.boundedTo(screen->availableGeometry().size());
  resize(size.expandedTo(minimumSize()));
  CentreOnScreen();
  ArrangeControls();
}

// The list's width with every column in view (and a pixel or two to spare).
int TForm1::ListWidthWanted() const {
  return FieldList_->horizontalHeader()->length() + 2 * FieldList_->frameWidth() +
         FieldList_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FieldList_) + 2;
}

QSize TForm1::PreferredSize() const {
  const int list = ListWidthWanted();
  const int handles = 2 * MainSplitter_->handleWidth();
  return {kMargin + kTreeWidth + list + kPageViewWidth + handles + kGap + kMenuPanelWidth + kMenuPanelRightGap,
          kFormHeight};
}

void TForm1::DivideSplitter() {
  const int list = ListWidthWanted();
  const int pageMin = PageView_->minimumSizeHint().width();
  const int room = MainSplitter_->width() - 2 * MainSplitter_->handleWidth();
  const int tree = std::max(kTreeMinWidth, std::min(kTreeWidth, room - kListMinWidth - pageMin));
  const int rest = room - tree;
  // Short of room, the page keeps up to two fifths; the list's columns get the rest.
  const int pageLeast = std::max(pageMin, std::min(kPageViewWidth, rest * 2 / 5));
  const int page = std::max(pageLeast, std::min(rest - list, rest - kListMinWidth));
  MainSplitter_->setSizes({tree, rest - page, page});
}

void TForm1::BuildFieldList() {
  ListModel_ = new TFieldListModel(this);
  FieldList_ = new QTableView(this);
  FieldList_->setObjectName(QStringLiteral("FieldList"));
  FieldList_->setModel(ListModel_);
  FieldList_->setShowGrid(true);
  FieldList_->setSelectionBehavior(QAbstractItemView::SelectRows);
  FieldList_->setSelectionMode(QAbstractItemView::SingleSelection);
  FieldList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FieldList_->setWordWrap(false);
  FieldList_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  FieldList_->verticalHeader()->hide();
  FieldList_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  FieldList_->verticalHeader()->setDefaultSectionSize(kListRowHeight);
  QHeaderView* header = FieldList_->horizontalHeader();
  header->setHighlightSections(false);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  for (int c = 0; c < kColumnCount; ++c) {
    const int width = kFieldColumns[static_cast<size_t>(c)].Width;
    if (width == 0)
      FieldList_->setColumnHidden(c, true);
    else
      FieldList_->setColumnWidth(c, width);
  }
}

void TForm1::BuildPopupMenu() {
  PopupMenu_ = new QMenu(this);
  PopupMenu_->setObjectName(QStringLiteral("PopupMenu"));
  const auto add = [this](QMenu* menu, const char* caption, auto handler) {
    QAction* action = menu->addAction(QString::fromLatin1(caption));
    connect(action, &QAction::triggered, this, handler);
    return action;
  };
  add(PopupMenu_, kMenuEdit, [this] { EditClick(); });
  QMenu* alignment = PopupMenu_->addMenu(QString::fromLatin1(kMenuAlignment));
  AlignLeftAction_ = add(alignment, kMenuLeft, [this] { AlignmentClick(kAlignmentLeft); });
  AlignRightAction_ = add(alignment, kMenuRight, [this] { AlignmentClick(kAlignmentRight); });
  AlignCenterAction_ = add(alignment, kMenuCenter, [this] { AlignmentClick(kAlignmentCenter); });
  for (QAction* action : {AlignLeftAction_, AlignRightAction_, AlignCenterAction_}) action->setCheckable(true);
  add(PopupMenu_, kMenuFontSize, [this] { FontSizeClick(); });
  add(PopupMenu_, kMenuColor, [this] { ColorClick(); });
  PopupMenu_->addSeparator();
  ViewerAppearancesAction_ = PopupMenu_->addAction(QString::fromLatin1(kMenuViewerAppearances));
  ViewerAppearancesAction_->setCheckable(true);
  FieldList_->setContextMenuPolicy(Qt::CustomContextMenu);
}

void TForm1::BuildMenuPanel() {
  MenuPanel_ = new QFrame(this);
  MenuPanel_->setObjectName(QStringLiteral("MenuPanel"));
  MenuPanel_->setFrameShape(QFrame::StyledPanel);
  MenuPanel_->setAutoFillBackground(true);
  QPalette white = MenuPanel_->palette();
  white.setColor(QPalette::Window, Qt::white);
  MenuPanel_->setPalette(white);

  MenuCaption_ = new QLabel(QStringLiteral("Menu"), MenuPanel_);
  MenuCaption_->setObjectName(QStringLiteral("MenuCaption"));
  MenuCaption_->setAlignment(Qt::AlignCenter);
  MenuCaption_->setGeometry(0, kGap, kMenuPanelWidth, kMenuCaptionHeight - kGap);

  struct TButtonSpec {
    QPushButton** Button;
    const char* Caption;
    const char* Name;
    bool Enabled;  // Preview and Save need an opened document
  };
  const TButtonSpec buttons[] = {
      {&OpenButton_, "Open", "OpenButton", true},
      {&ShowVisibleButton_, "Show visible item", "ShowVisibleButton", true},
      {&PreviewButton_, "Preview", "PreviewButton", false},
      {&SaveButton_, "Save", "SaveButton", false},
      {&AboutButton_, "About", "AboutButton", true},
  };
  int top = kButtonTop;
  for (const TButtonSpec& entry : buttons) {
    auto* button = new QPushButton(QString::fromLatin1(entry.Caption), MenuPanel_);
    button->setObjectName(QString::fromLatin1(entry.Name));
    button->setGeometry((kMenuPanelWidth - kButtonWidth) / 2, top, kButtonWidth, kButtonHeight);
    button->setEnabled(entry.Enabled);
    *entry.Button = button;
    top += kButtonHeight + kButtonGap;
  }
}

void TForm1::ArrangeControls() {
  const int w = width();
  const int h = height();
  const int statusTop = h - kStatusHeight;
  const int bottom = statusTop - kGap;

  FileLabel_->setGeometry(kMargin, kFileLabelTop, kPathBoxLeft - kMargin, FileLabel_->sizeHint().height());
  PathBox_->setGeometry(kPathBoxLeft, kBandTop, std::max(0, w - kMenuPanelWidth - kPathBoxReserve),
                        kPathBoxHeight);

  const int menuLeft = w - kMenuPanelRightGap - kMenuPanelWidth;
  MenuPanel_->setGeometry(menuLeft, kBandTop, kMenuPanelWidth, kMenuPanelHeight);

  const int listHeight = std::max(0, bottom - kControlsTop);
  MainSplitter_->setGeometry(kMargin, kControlsTop, std::max(0, menuLeft - kGap - kMargin), listHeight);
  // The designed division holds until the user moves a splitter handle.
  if (!SplitterMoved_) DivideSplitter();

  StatusPanel_->setGeometry(0, statusTop, w, kStatusHeight);
  StatusLabel_->setGeometry(kStatusLabelLeft, 0, std::max(0, w - 2 * kStatusLabelLeft), kStatusHeight);
}

void TForm1::CentreOnScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect frame(QPoint(0, 0), size());
  frame.moveCenter(screen->availableGeometry().center());
  move(frame.topLeft());
}
