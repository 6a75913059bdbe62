// The page beside the list: the selected field's page drawn with its rectangle marked where the
// renderer draws the field, clicks on the page choosing rows, applied edits drawn again, zoom
// and page steps, the frames alone when nothing can be drawn; and the window's layout around
// it (every column at the preferred size, nothing overlapping at the smallest).
#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>

#include "AppTestSupport.h"
#include "TFieldColumns.h"
#include "TPageView.h"
#include "TTessoran.h"
#include "uPDFDocument.h"

namespace {

std::string Stream(const std::string& dict, const std::string& data) {
  return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// Page 1: letter size, text field "Name" at [50 700 250 720] (empty), a dark square drawn at
// [300 300 400 400]. Page 2: crop box [20 30 420 630] on a letter media box, turned 90 degrees,
// text field "Box" at [100 200 200 250] whose appearance fills it black, and check box "Tick"
// at [300 100 320 120].
std::string TwoPages() {
  const std::string black = Stream("/Type /XObject /Subtype /Form /BBox [0 0 100 50]", "0 g 0 0 100 50 re f");
  return fixture::Classic(
             {{1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 5 0 R >>"},
              {2, "<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 2 >>"},
              {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 7 0 R /Annots [10 0 R] >>"},
              {4, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"},
              {5, "<< /Fields [10 0 R 11 0 R 12 0 R] /DR << /Font << /Helv 4 0 R >> >> /DA (/Helv 0 Tf 0 g) >>"},
              {6,
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /CropBox [20 30 420 630] /Rotate 90 "
               "/Annots [11 0 R 12 0 R] >>"},
              {7, Stream("", "0.2 g 300 300 100 100 re f")},
              {8, black},
              apptest::TextField(10, "Name", ""),
              {11,
               "<< /Type /Annot /Subtype /Widget /FT /Tx /T (Box) /V () /Rect [100 200 200 250] /P 6 0 R /F 4 "
               "/DA (/Helv 12 Tf 0 g) /AP << /N 8 0 R >> >>"},
              {12,
               "<< /Type /Annot /Subtype /Widget /FT /Btn /T (Tick) /V /Off /AS /Off /Rect [300 100 320 120] "
               "/P 6 0 R /F 4 >>"}})
      .Bytes;
}

enum TRow { kNameRow, kBoxRow, kTickRow };

// Share of dark pixels of the picture in rect (picture pixels).
double Ink(const QImage& picture, const QRect& rect) {
  const QRect r = rect.intersected(picture.rect());
  if (r.isEmpty()) return 0;
  int dark = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (qGray(picture.pixel(x, y)) < 128) ++dark;
  return static_cast<double>(dark) / (r.width() * r.height());
}

class WindowPageViewTest : public apptest::TWindowTest {
 protected:
  WindowPageViewTest() : TWindowTest("pageview") {}

  void SetUp() override {
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    ClickOpen(Form, Write("two.pdf", TwoPages()));
    ASSERT_EQ(Form.ListModel()->RowCount(), 3);
    View = Form.PageView();
    ASSERT_NE(View, nullptr);
  }

  // The marked rectangle in picture pixels.
  QRect InPicture(const QRect& canvasRect) const {
    const double ratio = View->Picture().devicePixelRatio();
    return QRectF((canvasRect.x() - 8) * ratio, (canvasRect.y() - 8) * ratio, canvasRect.width() * ratio,
                  canvasRect.height() * ratio)
        .toAlignedRect();
  }

  // The page rectangle [x1 y1 x2 y2] of page 2 (crop box [20 30 420 630], turned 90 degrees) in
  // canvas coordinates: from the crop box's top left, turned clockwise, scaled, 8 pixels in.
  QRectF Page2ToCanvas(double x1, double y1, double x2, double y2) const {
    const auto map = [&](double x, double y) {
      const double u = x - 20, v = 630 - y;
      return QPointF(600 - v, u) * View->Scale() + QPointF(8, 8);
    };
    return QRectF(map(x1, y1), map(x2, y2)).normalized();
  }

  TForm1 Form{&Dialogs};
  TPageView* View = nullptr;
};

TEST_F(WindowPageViewTest, SelectedFieldPageWithItsRectangleWhereTheFieldIsDrawn) {
  if (TTessoran::RenderingAvailable() != 1) GTEST_SKIP() << "built without the renderer";
  EXPECT_EQ(View->Page(), 1);
  EXPECT_EQ(View->PageCount(), 2);
  ClickRow(Form, kBoxRow);
  EXPECT_EQ(View->Page(), 2);
  EXPECT_EQ(View->Field(), Form.ListModel()->FieldIndexAt(kBoxRow));
  EXPECT_TRUE(View->FitsWidth());
  // The turned page (600 x 400 points) fills the width.
  const int room = View->ScrollArea()->viewport()->width();
  EXPECT_NEAR(600 * View->Scale() + 16, room, 2);

  const QList<QRect> marked = View->MarkedRects();
  ASSERT_EQ(marked.size(), 1);
  const QRectF expected = Page2ToCanvas(100, 200, 200, 250);
  EXPECT_NEAR(marked[0].left(), expected.left(), 1);
  EXPECT_NEAR(marked[0].top(), expected.top(), 1);
  EXPECT_NEAR(marked[0].right() + 1, expected.right(), 1);
  EXPECT_NEAR(marked[0].bottom() + 1, expected.bottom(), 1);

  // Drawn once the selection rests; the field's black appearance lies under the mark.
  EXPECT_TRUE(View->DrawingPending());
  QTRY_VERIFY(!View->Picture().isNull());
  EXPECT_TRUE(View->Message().isEmpty());
  const QImage picture = View->Picture();
  EXPECT_NEAR(picture.width() / picture.devicePixelRatio(), 600 * View->Scale(), 2);
  EXPECT_NEAR(picture.height() / picture.devicePixelRatio(), 400 * View->Scale(), 2);
  const QRect field = InPicture(View->MarkedRects().value(0));
  EXPECT_GT(Ink(picture, field.adjusted(2, 2, -2, -2)), 0.95);
  EXPECT_LT(Ink(picture, field.translated(field.width() + 4, 0)), 0.05);
  EXPECT_LT(Ink(picture, field.translated(0, field.height() + 4)), 0.05);

  // Back on page 1: its own content is drawn.
  ClickRow(Form, kNameRow);
  EXPECT_EQ(View->Page(), 1);
  QTRY_VERIFY(!View->Picture().isNull());
  const double s = View->Scale();
  const QRect square = InPicture(QRectF(8 + 300 * s, 8 + (792 - 400) * s, 100 * s, 100 * s).toAlignedRect());
  EXPECT_GT(Ink(View->Picture(), square.adjusted(2, 2, -2, -2)), 0.95);

  // Another document (a blank page): nothing of the first is shown, not even while it is drawn.
  ClickOpen(Form, Write("other.pdf", apptest::ThreeFields()));
  EXPECT_EQ(View->PageCount(), 1);
  // The new list's selected row is the field marked.
  EXPECT_EQ(View->Field(), Form.ListModel()->FieldIndexAt(Form.SelectedRow()));
  EXPECT_LT(Ink(View->Canvas()->grab().toImage(), QRect(0, 0, 10000, 10000)), 0.01);
}

// Moving through rows draws nothing until the selection rests; then only the page on show is
// drawn, once, and a page drawn before comes back from the pictures kept.
TEST_F(WindowPageViewTest, OnlyTheRestingPageIsDrawnAndPicturesAreKept) {
  if (TTessoran::RenderingAvailable() != 1) GTEST_SKIP() << "built without the renderer";
  const int32_t draws = View->DrawCount();
  for (const int row : {kNameRow, kBoxRow, kTickRow, kNameRow, kBoxRow, kTickRow}) Form.FieldList()->selectRow(row);
  EXPECT_EQ(View->DrawCount(), draws);
  EXPECT_TRUE(View->DrawingPending());
  QTRY_VERIFY(!View->DrawingPending());
  EXPECT_EQ(View->DrawCount(), draws + 1);
  EXPECT_EQ(View->Page(), 2);

  Form.FieldList()->selectRow(kNameRow);
  View->DrawNow();
  EXPECT_EQ(View->DrawCount(), draws + 2);
  Form.FieldList()->selectRow(kBoxRow);
  EXPECT_FALSE(View->DrawingPending());
  EXPECT_FALSE(View->Picture().isNull());
  EXPECT_EQ(View->DrawCount(), draws + 2);
}

// Every turn of a cropped page: the mark lies on the field's black appearance as drawn.
TEST_F(WindowPageViewTest, MarkFollowsTheCropBoxAndEveryTurn) {
  if (TTessoran::RenderingAvailable() != 1) GTEST_SKIP() << "built without the renderer";
  const std::string black = Stream("/Type /XObject /Subtype /Form /BBox [0 0 100 50]", "0 g 0 0 100 50 re f");
  for (const int rotation : {0, 90, 180, 270, -90}) {
    SCOPED_TRACE(rotation);
    const std::string pdf =
        fixture::Classic({{1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 5 0 R >>"},
                          {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /Rotate " + std::to_string(rotation) + " >>"},
                          {3,
                           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /CropBox [20 30 420 630] "
                           "/Annots [11 0 R] >>"},
                          {5, "<< /Fields [11 0 R] >>"},
                          {8, black},
                          {11,
                           "<< /Type /Annot /Subtype /Widget /FT /Tx /T (Box) /Rect [100 200 200 250] /P 3 0 R /F 4 "
                           "/AP << /N 8 0 R >> >>"}})
            .Bytes;
    ClickOpen(Form, Write("turn" + std::to_string(rotation) + ".pdf", pdf));
    ASSERT_EQ(Form.ListModel()->RowCount(), 1);
    ClickRow(Form, 0);
    QTRY_VERIFY(!View->Picture().isNull());
    const QRect field = InPicture(View->MarkedRects().value(0));
    ASSERT_FALSE(field.isEmpty());
    EXPECT_GT(Ink(View->Picture(), field.adjusted(2, 2, -2, -2)), 0.95);
    EXPECT_LT(Ink(View->Picture(), field.adjusted(-6, -6, 6, 6)), 0.9);  // white around it
    EXPECT_LT(Ink(View->Picture(), QRect(QPoint(0, 0), View->Picture().size())), 0.2);
  }
}

TEST_F(WindowPageViewTest, ClickOnAFieldSelectsItsRowAndTheEditorTakesTheTyping) {
  ClickRow(Form, kNameRow);
  View->ShowPage(2);
  const int32_t tick = Form.ListModel()->FieldIndexAt(kTickRow);
  const QList<QRect> tickRects = View->FieldRects(tick);
  ASSERT_EQ(tickRects.size(), 1);
  const QRectF expected = Page2ToCanvas(300, 100, 320, 120);
  EXPECT_NEAR(tickRects[0].center().x(), expected.center().x(), 1);
  EXPECT_NEAR(tickRects[0].center().y(), expected.center().y(), 1);
  QTest::mouseClick(View->Canvas(), Qt::LeftButton, Qt::NoModifier, tickRects[0].center());
  EXPECT_EQ(Form.SelectedRow(), kTickRow);
  EXPECT_EQ(View->MarkedRects(), tickRects);
  // The list read again keeps the field selected, and the page its mark.
  QTest::mouseClick(Form.findChild<QPushButton*>(QStringLiteral("ShowVisibleButton")), Qt::LeftButton);
  EXPECT_EQ(Form.ListModel()->FieldIndexAt(Form.SelectedRow()), tick);
  EXPECT_EQ(View->MarkedRects(), tickRects);
  EXPECT_EQ(View->Page(), 2);

  const int32_t box = Form.ListModel()->FieldIndexAt(kBoxRow);
  QTest::mouseClick(View->Canvas(), Qt::LeftButton, Qt::NoModifier, View->FieldRects(box).value(0).center());
  EXPECT_EQ(Form.SelectedRow(), kBoxRow);
  ASSERT_TRUE(Form.ValueEditor()->isVisible());
  EXPECT_TRUE(Form.ValueEditor()->hasFocus());
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("typed"));
  EXPECT_EQ(Form.ListModel()->Cell(kBoxRow, kColumnValue), QStringLiteral("typed"));

  // Between the fields: nothing changes.
  QTest::mouseClick(View->Canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
  EXPECT_EQ(Form.SelectedRow(), kBoxRow);
}

TEST_F(WindowPageViewTest, AppliedEditIsDrawnAgain) {
  if (TTessoran::RenderingAvailable() != 1) GTEST_SKIP() << "built without the renderer";
  ClickRow(Form, kNameRow);
  QTRY_VERIFY(!View->Picture().isNull());
  const QRect field = InPicture(View->MarkedRects().value(0));
  EXPECT_LT(Ink(View->Picture(), field), 0.01);  // empty
  const int32_t draws = View->DrawCount();

  // Typing alone does not change the document.
  QTest::keyClicks(Form.ValueEditor(), QStringLiteral("MMMMMMMMMMMM"));
  QApplication::processEvents();
  EXPECT_EQ(View->DrawCount(), draws);

  Dialogs.SaveAnswers.push_back(PathOf("saved.pdf"));
  QTest::mouseClick(Form.findChild<QPushButton*>(QStringLiteral("SaveButton")), Qt::LeftButton);
  ASSERT_TRUE(Dialogs.Messages.isEmpty()) << Dialogs.Messages.join(u'\n').toStdString();
  QTRY_VERIFY(!View->Picture().isNull() && View->DrawCount() == draws + 1);
  EXPECT_GT(Ink(View->Picture(), field), 0.02);  // the value's letters
}

TEST_F(WindowPageViewTest, ZoomAndPageSteps) {
  ClickRow(Form, kNameRow);
  const double fit = View->Scale();
  ASSERT_TRUE(View->FitsWidth());
  QWidget* canvas = View->Canvas();
  const QPoint at = canvas->rect().center();
  QWheelEvent wheel(at, canvas->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(canvas, &wheel);
  EXPECT_FALSE(View->FitsWidth());
  EXPECT_NEAR(View->Scale(), fit * 1.25, 1e-9);
  EXPECT_NEAR(canvas->width(), 612 * View->Scale() + 16, 2);
  // The marked field follows the zoom.
  EXPECT_NEAR(View->MarkedRects().value(0).width(), 200 * View->Scale(), 2);

  Form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
  Form.FieldList()->setFocus();
  QTest::keyClick(Form.FieldList(), Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_NEAR(View->Scale(), fit, 1e-9);
  QTest::keyClick(Form.FieldList(), Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_NEAR(View->Scale(), fit / 1.25, 1e-9);
  QTest::keyClick(Form.FieldList(), Qt::Key_0, Qt::ControlModifier);
  EXPECT_TRUE(View->FitsWidth());
  EXPECT_NEAR(View->Scale(), fit, 1e-9);

  // PgDn and PgUp on the page; the buttons.
  View->ScrollArea()->setFocus();
  QTest::keyClick(View->ScrollArea(), Qt::Key_PageDown);
  EXPECT_EQ(View->Page(), 2);
  EXPECT_TRUE(View->MarkedRects().isEmpty());  // the selected field is on page 1
  QTest::keyClick(View->ScrollArea(), Qt::Key_PageDown);
  EXPECT_EQ(View->Page(), 2);  // the last
  QTest::keyClick(View->ScrollArea(), Qt::Key_PageUp);
  EXPECT_EQ(View->Page(), 1);
  auto* next = View->findChild<QToolButton*>(QStringLiteral("NextPageButton"));
  auto* previous = View->findChild<QToolButton*>(QStringLiteral("PreviousPageButton"));
  ASSERT_TRUE(next && previous);
  EXPECT_FALSE(previous->isEnabled());
  QTest::mouseClick(next, Qt::LeftButton);
  EXPECT_EQ(View->Page(), 2);
  EXPECT_FALSE(next->isEnabled());
  EXPECT_EQ(View->findChild<QLabel*>(QStringLiteral("PageLabel"))->text(), QStringLiteral("2 / 2"));
  EXPECT_EQ(Form.SelectedRow(), kNameRow);  // paging chooses no row
}

TEST_F(WindowPageViewTest, WithoutTheRendererTheFramesStillWork) {
  View->SetRenderingAvailable(false);
  ClickRow(Form, kBoxRow);
  QApplication::processEvents();
  QTest::qWait(100);
  EXPECT_TRUE(View->Picture().isNull());
  EXPECT_FALSE(View->DrawingPending());
  EXPECT_FALSE(View->Message().isEmpty());
  EXPECT_EQ(View->DrawCount(), 0);
  ASSERT_EQ(View->MarkedRects().size(), 1);
  const int32_t tick = Form.ListModel()->FieldIndexAt(kTickRow);
  QTest::mouseClick(View->Canvas(), Qt::LeftButton, Qt::NoModifier, View->FieldRects(tick).value(0).center());
  EXPECT_EQ(Form.SelectedRow(), kTickRow);
}

// A form without fonts: the first font size the user sets gives it one, which the library then
// keeps selected; showing another page must not enter that font in the page, and still shows it.
TEST_F(WindowPageViewTest, ShowingAPageNeverChangesIt) {
  ClickOpen(Form,
            Write("fontless.pdf",
                  fixture::Classic({{1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 5 0 R >>"},
                                    {2, "<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 2 >>"},
                                    {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [10 0 R] >>"},
                                    {5, "<< /Fields [10 0 R 11 0 R] >>"},
                                    {6, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [11 0 R] >>"},
                                    apptest::TextField(10, "Early", "a", "/F 4 /DA (0 g)"),
                                    {11,
                                     "<< /Type /Annot /Subtype /Widget /FT /Tx /T (Late) /V (b) "
                                     "/Rect [50 700 250 720] /P 6 0 R /F 4 /DA (0 g) >>"}})
                      .Bytes));
  ASSERT_EQ(Form.ListModel()->RowCount(), 2);
  ClickRow(Form, 0);
  Dialogs.InputAnswers.push_back(QStringLiteral("14"));
  QAction* fontSize = apptest::MenuAction(Form.PopupMenu(), "&Font Size");
  ASSERT_NE(fontSize, nullptr);
  fontSize->trigger();
  Dialogs.SaveAnswers.push_back(PathOf("first.pdf"));
  QTest::mouseClick(Form.findChild<QPushButton*>(QStringLiteral("SaveButton")), Qt::LeftButton);
  ASSERT_TRUE(Dialogs.Messages.isEmpty()) << Dialogs.Messages.join(u'\n').toStdString();
  ASSERT_NE(Form.Library()->SelectedFont(), 0);

  View->ShowPage(2);
  View->DrawNow();
  EXPECT_EQ(View->Page(), 2);
  EXPECT_TRUE(View->Message().isEmpty()) << View->Message().toStdString();
  if (TTessoran::RenderingAvailable() == 1) {
    EXPECT_FALSE(View->Picture().isNull());
  }
  ClickRow(Form, 1);
  View->DrawNow();
  Dialogs.SaveAnswers.push_back(PathOf("second.pdf"));
  QTest::mouseClick(Form.findChild<QPushButton*>(QStringLiteral("SaveButton")), Qt::LeftButton);
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromString(testsupport::ReadFileBytes((Dir / "second.pdf").string())));
  EXPECT_FALSE(doc.LookupIndirect(6, 0)->AsDictionary()->Contains("Resources"));
}

TEST_F(WindowPageViewTest, LayoutShowsEveryColumnAndNothingOverlapsAtTheSmallestSize) {
  Form.resize(Form.PreferredSize());
  QApplication::processEvents();
  QTableView* list = Form.FieldList();
  EXPECT_GE(list->viewport()->width(), list->horizontalHeader()->length());
  EXPECT_GE(View->width(), 400);

  // The tree's splitter moves; the value editor stays over the tree.
  QSplitter* splitter = Form.MainSplitter();
  ASSERT_EQ(splitter->count(), 3);
  ClickRow(Form, kNameRow);
  QList<int> sizes = splitter->sizes();
  sizes[0] += 60;
  sizes[1] -= 60;
  splitter->setSizes(sizes);
  QApplication::processEvents();
  EXPECT_EQ(Form.SubNameTree()->width(), sizes[0]);
  EXPECT_EQ(Form.ValueEditor()->geometry(), Form.SubNameTree()->geometry());

  Form.resize(1, 1);
  QApplication::processEvents();
  EXPECT_EQ(Form.size(), Form.minimumSize());
  const auto inForm = [&](const QWidget* w) { return QRect(w->mapTo(&Form, QPoint(0, 0)), w->size()); };
  const QList<QWidget*> parts = {Form.findChild<QLabel*>(QStringLiteral("FileLabel")), Form.PathBox(), Form.MenuPanel(),
                                 splitter, Form.StatusLabel()->parentWidget()};
  for (int i = 0; i < parts.size(); ++i) {
    EXPECT_TRUE(Form.rect().contains(inForm(parts[i]))) << parts[i]->objectName().toStdString();
    for (int j = i + 1; j < parts.size(); ++j)
      EXPECT_FALSE(inForm(parts[i]).intersects(inForm(parts[j])))
          << parts[i]->objectName().toStdString() << " / " << parts[j]->objectName().toStdString();
  }
  for (int i = 0; i < splitter->count(); ++i)
    EXPECT_GE(splitter->widget(i)->width(), splitter->widget(i)->minimumSizeHint().width()) << i;
  const QList<QToolButton*> buttons = View->findChildren<QToolButton*>();
  for (const QToolButton* a : buttons) {
    EXPECT_TRUE(View->rect().contains(inForm(a).translated(-inForm(View).topLeft()))) << a->objectName().toStdString();
    for (const QToolButton* b : buttons)
      if (a != b) {
        EXPECT_FALSE(a->geometry().intersects(b->geometry())) << a->objectName().toStdString();
      }
  }
}

}  // namespace
