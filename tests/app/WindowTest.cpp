// The window's parts as the user sees them before opening anything: caption, size, the list's
// columns and behaviour, the "Menu" panel, the value editor, and the anchors on resize.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTreeWidget>

#include "AppTestSupport.h"
#include "TFieldColumns.h"
#include "TForm1.h"

namespace {

// Checks the caption, size and position straight after construction, before the window is shown.
// The expected size is the preferred size, first cut down to the screen's available area and then
// raised to the minimum size, so the minimum wins where the two clash. The window's centre must
// match the available area's centre within one pixel on each axis.
TEST(WindowTest, CaptionSizeAndPlace) {
  apptest::TScriptedDialogs dialogs;
  TForm1 form(&dialogs);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Tarvex Form Filler"));
  // As large as every column and the page beside them want, within the screen.
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // Example: a preferred width of 1000 on an 800-pixel area, with a minimum width of 850, gives
  // 800 after boundedTo and 850 after expandedTo.
  EXPECT_EQ(form.size(), form.PreferredSize().boundedTo(screen.size()).expandedTo(form.minimumSize()));
  EXPECT_GE(form.PreferredSize().width(), 615);
  EXPECT_GE(form.PreferredSize().height(), 470);
  EXPECT_LE(std::abs(form.geometry().center().x() - screen.center().x()), 1);
  EXPECT_LE(std::abs(form.geometry().center().y() - screen.center().y()), 1);
  EXPECT_EQ(form.Library(), nullptr);  // no library object before the first Open
}

// The window is shown, set to its preferred size and given a round of events before any geometry
// is read, because child positions are only settled once the layouts have run.
TEST(WindowTest, TopBandTreeAndStatus) {
  apptest::TScriptedDialogs dialogs;
  TForm1 form(&dialogs);
  form.show();
  form.resize(form.PreferredSize());
  QApplication::processEvents();
  auto* label = form.findChild<QLabel*>(QStringLiteral("FileLabel"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), QStringLiteral("PDF File:"));
  EXPECT_TRUE(label->font().bold());
  EXPECT_GT(form.PathBox()->x(), label->x());
  EXPECT_TRUE(form.StatusLabel()->font().bold());
  // The status label's parent is a band exactly 28 pixels high whose bottom row is the form's last
  // row; QRect::bottom is inclusive, hence height() - 1.
  EXPECT_EQ(form.StatusLabel()->parentWidget()->height(), 28);
  EXPECT_EQ(form.StatusLabel()->parentWidget()->geometry().bottom(), form.height() - 1);

  // At the preferred size the tree is 214 wide, cannot be edited in place, and ends left of where
  // the field list begins, so the two do not overlap.
  QTreeWidget* tree = form.SubNameTree();
  EXPECT_EQ(tree->width(), 214);
  EXPECT_EQ(tree->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_LT(tree->geometry().right(), form.FieldList()->x());
}

// Checked straight after construction, without showing the window. Each column's caption comes
// from kFieldColumns. A width of 0 in that table means the column is hidden; any other width must
// equal the column's actual width.
TEST(WindowTest, FieldListColumns) {
  apptest::TScriptedDialogs dialogs;
  TForm1 form(&dialogs);
  QTableView* list = form.FieldList();
  EXPECT_TRUE(list->showGrid());
  EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);
  // The model must report 14 columns before the loop starts. The loop then checks kColumnCount
  // table entries, each against the model column with the same index.
  ASSERT_EQ(list->model()->columnCount(), 14);
  for (int c = 0; c < kColumnCount; ++c) {
    const TColumnInfo& info = kFieldColumns[static_cast<size_t>(c)];
    EXPECT_EQ(list->model()->headerData(c, Qt::Horizontal).toString(), QString::fromLatin1(info.Caption));
    EXPECT_EQ(list->isColumnHidden(c), info.Width == 0) << info.Caption;
    if (info.Width != 0) {
      EXPECT_EQ(list->columnWidth(c), info.Width) << info.Caption;
    }
  }
}

TEST(WindowTest, MenuPanelButtons) {
  apptest::TScriptedDialogs dialogs;
  TForm1 form(&dialogs);
  // The panel has a fixed 153 by 233 size, and autoFillBackground makes it paint its palette's
  // Window colour, which must be white.
  QFrame* panel = form.MenuPanel();
  EXPECT_EQ(panel->size(), QSize(153, 233));
  EXPECT_TRUE(panel->autoFillBackground());
  EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(Qt::white));
  auto* caption = panel->findChild<QLabel*>(QStringLiteral("MenuCaption"));
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->text(), QStringLiteral("Menu"));

  // Expected buttons, listed in top-to-bottom order; only Preview and Save start disabled.
  const struct {
    const char* Name;
    const char* Caption;
    bool Enabled;
  } buttons[] = {{"OpenButton", "Open", true},
                 {"ShowVisibleButton", "Show visible item", true},
                 {"PreviewButton", "Preview", false},
                 {"SaveButton", "Save", false},
                 {"AboutButton", "About", true}};
  // Starting at -1 lets a button at y 0 pass the strictly-greater check; each later button must
  // sit lower than the one before it.
  int lastTop = -1;
  for (const auto& b : buttons) {
    auto* button = panel->findChild<QPushButton*>(QString::fromLatin1(b.Name));
    ASSERT_NE(button, nullptr) << b.Name;
    EXPECT_EQ(QString(button->text()).remove(u'&'), QString::fromLatin1(b.Caption));  // "&" marks the mnemonic
    EXPECT_EQ(button->size(), QSize(121, 25));
    EXPECT_EQ(button->isEnabled(), b.Enabled) << b.Name;
    EXPECT_GT(button->y(), lastTop) << b.Name;  // top to bottom in this order
    lastTop = button->y();
  }
}

// Even once the form is shown, the editor stays hidden. It is editable, always shows its vertical
// scroll bar, and takes Tab as a typed character instead of moving focus.
TEST(WindowTest, ValueEditorHiddenMultiLineAcceptsTab) {
  apptest::TScriptedDialogs dialogs;
  TForm1 form(&dialogs);
  form.show();
  QPlainTextEdit* editor = form.ValueEditor();
  EXPECT_FALSE(editor->isVisible());
  EXPECT_EQ(editor->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_FALSE(editor->tabChangesFocus());
  EXPECT_FALSE(editor->isReadOnly());
}

// Each of three sizes is applied and settled by a round of events before the anchors are checked.
// The panel's outer right edge stays 4 pixels inside the form, and the path box follows the width.
// The list and tree end on one line above the status band.
TEST(WindowTest, ResizeKeepsPanelAtRightAndSizesPathBox) {
  apptest::TScriptedDialogs dialogs;
  TForm1 form(&dialogs);
  form.show();
  // Maps a widget's top-left corner into form coordinates, so that widgets under different parents
  // can be compared; geometry() alone is relative to each widget's own parent.
  const auto inForm = [&](const QWidget* w) { return QRect(w->mapTo(&form, QPoint(0, 0)), w->size()); };
  for (const QSize size : {form.PreferredSize(), QSize(900, 600), form.minimumSize()}) {
    form.resize(size);
    QApplication::processEvents();
    ASSERT_EQ(form.size(), size);
    // geometry().right() is inclusive, so right() + 1 is the panel's outer edge.
    EXPECT_EQ(form.MenuPanel()->geometry().right() + 1, size.width() - 4) << size.width();
    // 153 is the panel's width, and the result is floored at 0. For example, at 900 wide the box
    // is 900 - 153 - 90 = 657.
    EXPECT_EQ(form.PathBox()->width(), std::max(0, size.width() - 153 - 90)) << size.width();
    // The list and the page fill what the tree and the panel leave.
    EXPECT_LT(inForm(form.FieldList()).right(), form.MenuPanel()->x());
    EXPECT_EQ(inForm(form.FieldList()).bottom(), inForm(form.SubNameTree()).bottom());
    EXPECT_LT(inForm(form.SubNameTree()).bottom(), form.StatusLabel()->parentWidget()->y());
    // The tree keeps its width while the list and the page have room to give.
    if (size.width() >= 900) {
      EXPECT_EQ(form.SubNameTree()->width(), 214) << size.width();
    }
  }
  // A request below the minimum is clamped at once: the form reports its minimum size with no
  // event round in between.
  form.resize(100, 300);
  EXPECT_EQ(form.size(), form.minimumSize());
}

}  // namespace
