// The page beside the field list: the page of the selected field, drawn by the library from the
// document as it is in memory, with the field's rectangle marked and the other fields framed
// faintly. A click on a field asks for its row. Zoom (fit the width, or a scale the user sets
// with Ctrl + wheel and Ctrl +/-) and page steps (buttons, PgUp/PgDn).
//
// Pages are drawn on this thread, only the page on show, and only once the selection rests
// (see TPageView.cpp); each picture is kept per page, scale and document revision.
#pragma once

#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QTimer>
#include <QWidget>

class QLabel;
class QScrollArea;
class QToolButton;
class TPageCanvas;
class TTessoran;

class TPageView : public QWidget {
  Q_OBJECT

 public:
  explicit TPageView(QWidget* parent = nullptr);
  ~TPageView() override;

  // Shows the library's selected document from its first page; nullptr shows nothing. The view
  // does not own the library.
  void SetDocument(TTessoran* library);
  // The document changed in memory (edits applied): pages are drawn again.
  void DocumentChanged();
  // The page of field index (a list index of the library) with its rectangle marked; 0 marks
  // nothing and keeps the page.
  void ShowField(int32_t index);
  // Page 1..PageCount; others are ignored.
  void ShowPage(int32_t page);
  void NextPage() { ShowPage(Page_ + 1); }
  void PreviousPage() { ShowPage(Page_ - 1); }
  void ZoomIn();
  void ZoomOut();
  void FitWidth();
  // Off: no page is drawn, the frames of the fields still show where they are (a build without
  // the renderer starts so).
  void SetRenderingAvailable(bool on);

  int32_t Page() const { return Page_; }
  int32_t PageCount() const { return PageCount_; }
  int32_t Field() const { return Field_; }
  bool FitsWidth() const { return FitWidth_; }
  // Screen pixels per point of the page.
  double Scale() const { return Scale_; }
  // The marked field's rectangles on the page shown, in the canvas' coordinates.
  QList<QRect> MarkedRects() const;
  // The rectangle of every field framed on the page shown, in the canvas' coordinates.
  QList<QRect> FieldRects(int32_t index) const;
  QWidget* Canvas() const;
  QScrollArea* ScrollArea() const { return Scroll_; }
  // The picture on show (null while it is being drawn or when it cannot be).
  const QImage& Picture() const { return Picture_; }
  // The plain message shown instead of or over the page; empty when none.
  QString Message() const { return Message_; }
  bool DrawingPending() const { return Pending_; }
  // Draws the pending picture now (otherwise the timer does).
  void DrawNow();
  // How many pictures the library drew since the view was made.
  int32_t DrawCount() const { return DrawCount_; }

 signals:
  // A click on the field index (a widget of it) on the page.
  void FieldClicked(int32_t index);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class TPageCanvas;
  // The page's crop box in points (bottom-left origin) and its turn, as the renderer draws it.
  struct TPageGeometry {
    double Left = 0, Bottom = 0, Width = 0, Height = 0;
    int32_t Rotation = 0;
  };
  // A field's widget: its rectangle in the page's points.
  struct TWidgetBox {
    int32_t Field = 0;
    QRectF Box;
  };
  struct TCachedPicture {
    int32_t Page = 0;
    int32_t Dpi100 = 0;  // dots per inch times 100
    int64_t Revision = 0;
    QImage Picture;
  };

  // Reads where every field sits, once per revision.
  void EnsureFieldIndex();
  const TPageGeometry& Geometry(int32_t page);
  // The page shown, in points, as it stands on screen (turned).
  QSizeF ShownSize() const;
  // A rectangle of the page (points) in the canvas' coordinates.
  QRectF ToCanvas(const QRectF& box) const;
  // The canvas' size, the scale and the picture after a change of page, zoom or size.
  void Relayout();
  void UpdateControls();
  // The picture of the page at the current scale: from the cache, or drawn soon.
  void RequestPicture();
  double Dpi() const;
  void SetScale(double scale);
  void ScrollToMarked();
  // The field under a point of the canvas; 0 when none.
  int32_t FieldAt(const QPoint& point) const;
  bool CanRead(int32_t page) const;
  // Runs f with page selected in the library, the library's own selection put back after.
  template <class F>
  auto OnPage(int32_t page, F&& f);

  TTessoran* Library_ = nullptr;
  bool Rendering_ = false;
  int64_t Revision_ = 0;
  int32_t Page_ = 0;
  int32_t PageCount_ = 0;
  int32_t Field_ = 0;
  bool FitWidth_ = true;
  double Scale_ = 1;
  bool IndexRead_ = false;
  std::unordered_map<int32_t, std::vector<TWidgetBox>> Widgets_;  // by page
  std::unordered_map<int32_t, int32_t> FieldPage_;                // field to its first page
  std::unordered_map<int32_t, TPageGeometry> Geometry_;
  std::deque<TCachedPicture> Cache_;
  QImage Picture_;
  QImage Stale_;  // the page at another scale, stretched until the new picture is drawn
  QString Message_;
  QTimer RenderTimer_;
  bool Pending_ = false;  // a picture waits to be drawn
  int32_t DrawCount_ = 0;

  QToolButton* PreviousButton_ = nullptr;
  QToolButton* NextButton_ = nullptr;
  QLabel* PageLabel_ = nullptr;
  QToolButton* ZoomOutButton_ = nullptr;
  QLabel* ZoomLabel_ = nullptr;
  QToolButton* ZoomInButton_ = nullptr;
  QToolButton* FitWidthButton_ = nullptr;
  QScrollArea* Scroll_ = nullptr;
  TPageCanvas* Canvas_ = nullptr;
};
