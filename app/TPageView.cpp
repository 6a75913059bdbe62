// The page view. Drawing happens on this thread through the window's library object: the
// library is not thread-safe and holds the only copy of the document as edited, so a drawing
// thread would need a copy of its own, written to bytes here after every change and read again
// there. Instead the view draws here, but only the page on show, only after the selection has
// rested for a moment (the timer starts again on every change, so moving through rows never
// waits for a page), and keeps the last pictures; the library keeps the document it drew from
// until the document changes.
#include "TPageView.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "TFieldTable.h"
#include "TLibraryText.h"
#include "TTessoran.h"

namespace {

// How long the selection must rest before the page is drawn.
constexpr int kDrawDelayMs = 40;
constexpr size_t kCachedPictures = 8;
// The pictures kept take at most this many bytes (a zoomed page takes tens of megabytes).
constexpr qsizetype kCachedBytes = qsizetype{128} << 20;
// Grey border around the page, in pixels.
constexpr int kPageMargin = 8;
constexpr double kZoomStep = 1.25;
// Pages whose boxes are read when a document is opened; the others when first shown.
constexpr int32_t kPagesReadAtOpen = 512;
// Screen pixels per point.
constexpr double kMinScale = 0.1;
constexpr double kMaxScale = 5;
// What the renderer draws at most (see TTessoran::GetPagePreview).
constexpr double kMaxDpi = 2400;
constexpr double kMaxPixels = 67108864.0;  // 2^26
constexpr double kPointsPerInch = 72;
constexpr int kWheelNotch = 120;
// Page boxes and their dimensions for GetPageBox.
constexpr int32_t kMediaBox = 0;
constexpr int32_t kCropBox = 1;
constexpr int32_t kBoxLeft = 0;
constexpr int32_t kBoxWidth = 2;
constexpr int32_t kBoxHeight = 3;
constexpr int32_t kBoxBottom = 5;
// GetFormFieldBound edges.
constexpr int32_t kBoundLeft = 0;
constexpr int32_t kBoundTop = 1;
constexpr int32_t kBoundWidth = 2;
constexpr int32_t kBoundHeight = 3;

constexpr const char* kNoDocument = "Open a PDF file to see its pages here.";
constexpr const char* kNoRenderer =
    "Pages are not drawn by this build of the program; the frames show where the fields are.";
constexpr const char* kCannotDraw = "This page could not be drawn.";
constexpr const char* kNoPages = "The document has no pages.";
constexpr const char* kReopenToShow =
    "This page is shown once the document is opened again: reading it now would add the form's new "
    "font to it.";

const QColor kFieldFrame(40, 90, 200, 110);
const QColor kMarkedFrame(230, 120, 0);
const QColor kMarkedFill(255, 170, 0, 60);

QToolButton* ToolButton(QWidget* parent, const char* name, const QString& text, const QString& tip) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setText(text);
  button->setToolTip(tip);
  button->setAutoRaise(true);
  return button;
}

}  // namespace

// The page itself: paints the picture and the frames, turns clicks and Ctrl + wheel into the
// view's commands.
class TPageCanvas : public QWidget {
 public:
  explicit TPageCanvas(TPageView* view) : QWidget(nullptr), View_(view) {
    setObjectName(QStringLiteral("PageCanvas"));
    setMouseTracking(true);
  }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    View_->Scroll_->setFocus(Qt::MouseFocusReason);  // PgUp/PgDn work after a click on the page
    const int32_t field = View_->FieldAt(event->position().toPoint());
    if (field > 0) emit View_->FieldClicked(field);
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    const int32_t field = View_->FieldAt(event->position().toPoint());
    if (field == Hovered_) return;
    Hovered_ = field;
    setCursor(field > 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setToolTip(field > 0 && View_->Library_ ? FromLibraryText(View_->Library_->GetFormFieldTitle(field)) : QString());
  }
  void wheelEvent(QWheelEvent* event) override {
    if (!(event->modifiers() & Qt::ControlModifier)) {
      event->ignore();  // the scroll area scrolls
      return;
    }
    WheelTurn_ += event->angleDelta().y();
    for (; WheelTurn_ >= kWheelNotch; WheelTurn_ -= kWheelNotch) View_->ZoomIn();
    for (; WheelTurn_ <= -kWheelNotch; WheelTurn_ += kWheelNotch) View_->ZoomOut();
    event->accept();
  }

 private:
  TPageView* View_;
  int WheelTurn_ = 0;
  int32_t Hovered_ = 0;  // the field under the mouse, whose title is the tool tip
};

void TPageCanvas::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Mid));
  const TPageView& v = *View_;
  const QSizeF shown = v.ShownSize();
  if (v.Library_ && v.Page_ >= 1 && shown.width() > 0 && shown.height() > 0) {
    const QRectF page(kPageMargin, kPageMargin, shown.width() * v.Scale_, shown.height() * v.Scale_);
    p.fillRect(page, Qt::white);
    const QImage& picture = !v.Picture_.isNull() ? v.Picture_ : v.Stale_;
    if (!picture.isNull()) {
      p.setRenderHint(QPainter::SmoothPixmapTransform, v.Picture_.isNull());
      p.drawImage(page, picture);
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    const auto found = v.Widgets_.find(v.Page_);
    if (found != v.Widgets_.end()) {
      for (const TPageView::TWidgetBox& w : found->second) {
        const QRectF r = v.ToCanvas(w.Box);
        if (w.Field == v.Field_) {
          p.fillRect(r, kMarkedFill);
          p.setPen(QPen(kMarkedFrame, 2));
        } else {
          p.setPen(QPen(kFieldFrame, 1));
        }
        p.drawRect(r.adjusted(0, 0, -1, -1));
      }
    }
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(page.adjusted(-1, -1, 0, 0));
  }
  if (!v.Message_.isEmpty()) {
    const QRect box = rect().adjusted(2 * kPageMargin, 2 * kPageMargin, -2 * kPageMargin, -2 * kPageMargin);
    const QRect needed = p.boundingRect(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, v.Message_);
    p.fillRect(needed.adjusted(-4, -4, 4, 4), palette().color(QPalette::ToolTipBase));
    p.setPen(palette().color(QPalette::ToolTipText));
    p.drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, v.Message_);
  }
}

TPageView::TPageView(QWidget* parent) : QWidget(parent), Rendering_(TTessoran::RenderingAvailable() == 1) {
  setObjectName(QStringLiteral("PageView"));
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(0, 0, 0, 0);
  bar->setSpacing(2);
  PreviousButton_ =
      ToolButton(this, "PreviousPageButton", QStringLiteral("\u25C0"), QStringLiteral("Previous page (PgUp)"));
  NextButton_ = ToolButton(this, "NextPageButton", QStringLiteral("\u25B6"), QStringLiteral("Next page (PgDn)"));
  PageLabel_ = new QLabel(this);
  PageLabel_->setObjectName(QStringLiteral("PageLabel"));
  PageLabel_->setAlignment(Qt::AlignCenter);
  ZoomOutButton_ = ToolButton(this, "ZoomOutButton", QStringLiteral("\u2212"), QStringLiteral("Zoom out (Ctrl+-)"));
  ZoomLabel_ = new QLabel(this);
  ZoomLabel_->setObjectName(QStringLiteral("ZoomLabel"));
  ZoomLabel_->setAlignment(Qt::AlignCenter);
  // Room for the longest texts, so that the view's smallest width does not change with them.
  PageLabel_->setMinimumWidth(PageLabel_->fontMetrics().horizontalAdvance(QStringLiteral("99999 / 99999")));
  ZoomLabel_->setMinimumWidth(ZoomLabel_->fontMetrics().horizontalAdvance(QStringLiteral("9999%")));
  ZoomInButton_ = ToolButton(this, "ZoomInButton", QStringLiteral("+"), QStringLiteral("Zoom in (Ctrl++)"));
  FitWidthButton_ = ToolButton(this, "FitWidthButton", QStringLiteral("Fit width"),
                               QStringLiteral("Fit the page to the width (Ctrl+0)"));
  FitWidthButton_->setCheckable(true);
  bar->addWidget(PreviousButton_);
  bar->addWidget(PageLabel_);
  bar->addWidget(NextButton_);
  bar->addStretch(1);
  bar->addWidget(ZoomOutButton_);
  bar->addWidget(ZoomLabel_);
  bar->addWidget(ZoomInButton_);
  bar->addWidget(FitWidthButton_);

  Scroll_ = new QScrollArea(this);
  Scroll_->setObjectName(QStringLiteral("PageScrollArea"));
  Scroll_->setFocusPolicy(Qt::StrongFocus);
  // Always there, so that fitting the width does not make it come and go.
  Scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  Canvas_ = new TPageCanvas(this);
  Scroll_->setWidget(Canvas_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addLayout(bar);
  layout->addWidget(Scroll_, 1);

  connect(PreviousButton_, &QToolButton::clicked, this, &TPageView::PreviousPage);
  connect(NextButton_, &QToolButton::clicked, this, &TPageView::NextPage);
  connect(ZoomOutButton_, &QToolButton::clicked, this, &TPageView::ZoomOut);
  connect(ZoomInButton_, &QToolButton::clicked, this, &TPageView::ZoomIn);
  connect(FitWidthButton_, &QToolButton::clicked, this, &TPageView::FitWidth);
  const auto shortcut = [this](const QKeySequence& keys, Qt::ShortcutContext context, auto handler) {
    auto* s = new QShortcut(keys, this);
    s->setContext(context);
    connect(s, &QShortcut::activated, this, handler);
  };
  shortcut(QKeySequence(Qt::Key_PageUp), Qt::WidgetWithChildrenShortcut, &TPageView::PreviousPage);
  shortcut(QKeySequence(Qt::Key_PageDown), Qt::WidgetWithChildrenShortcut, &TPageView::NextPage);
  // Zoom belongs to the page wherever the focus is: nothing else in the window zooms.
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_Plus), Qt::WindowShortcut, &TPageView::ZoomIn);
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_Equal), Qt::WindowShortcut, &TPageView::ZoomIn);
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus), Qt::WindowShortcut, &TPageView::ZoomOut);
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_0), Qt::WindowShortcut, &TPageView::FitWidth);

  RenderTimer_.setSingleShot(true);
  RenderTimer_.setInterval(kDrawDelayMs);
  connect(&RenderTimer_, &QTimer::timeout, this, &TPageView::DrawNow);
  Relayout();
  RequestPicture();
  UpdateControls();
}

TPageView::~TPageView() = default;

QWidget* TPageView::Canvas() const { return Canvas_; }

// Selecting a page enters the library's selected font, if it has one (an apply step that gave a
// form its first font selects it), in that page's resources. Showing a page must not change it:
// pages are drawn without being selected, their boxes are read when the document is opened, and
// with a font selected no other page is selected.
bool TPageView::CanRead(int32_t page) const {
  return Library_->SelectedPage() == page || Library_->SelectedFont() == 0;
}

template <class F>
auto TPageView::OnPage(int32_t page, F&& f) {
  const int32_t was = Library_->SelectedPage();
  if (was != page) Library_->SelectPage(page);
  auto result = f();
  if (was != page && was >= 1) Library_->SelectPage(was);
  return result;
}

void TPageView::SetDocument(TTessoran* library) {
  Library_ = library;
  PageCount_ = Library_ ? std::max(0, Library_->PageCount()) : 0;
  Page_ = PageCount_ > 0 ? 1 : 0;
  Field_ = 0;
  Cache_.clear();
  Picture_ = Stale_ = QImage();  // nothing of the document before
  // The window never changes a page's boxes or turn: read once, now, while selecting a page
  // changes nothing.
  Geometry_.clear();
  if (Library_ && Library_->SelectedFont() == 0)
    for (int32_t page = 1; page <= std::min(PageCount_, kPagesReadAtOpen); ++page) Geometry(page);
  DocumentChanged();
}

void TPageView::DocumentChanged() {
  ++Revision_;
  IndexRead_ = false;
  Widgets_.clear();
  FieldPage_.clear();
  if (Library_) {
    PageCount_ = std::max(0, Library_->PageCount());
    Page_ = std::clamp(Page_, PageCount_ > 0 ? 1 : 0, PageCount_);
  }
  if (!Picture_.isNull()) Stale_ = Picture_;  // the old look until the new one is drawn
  Picture_ = QImage();
  EnsureFieldIndex();
  Relayout();
  RequestPicture();
  UpdateControls();
}

void TPageView::SetRenderingAvailable(bool on) {
  Rendering_ = on;
  Cache_.clear();
  Picture_ = Stale_ = QImage();
  RequestPicture();
}

void TPageView::EnsureFieldIndex() {
  if (IndexRead_ || !Library_) return;
  IndexRead_ = true;
  TTessoran& lib = *Library_;
  // The window keeps the library's default units and origin: points from the bottom left.
  const auto add = [&](int32_t field, int32_t source) {
    const int32_t page = lib.GetFormFieldPage(source);
    if (page < 1 || page > PageCount_) return;
    const double left = lib.GetFormFieldBound(source, kBoundLeft);
    const double top = lib.GetFormFieldBound(source, kBoundTop);
    const double width = lib.GetFormFieldBound(source, kBoundWidth);
    const double height = lib.GetFormFieldBound(source, kBoundHeight);
    if (width == 0 || height == 0) return;
    Widgets_[page].push_back({field, QRectF(left, top - height, width, height).normalized()});
    FieldPage_.emplace(field, page);
  };
  const int32_t count = lib.FormFieldCount();
  for (int32_t i = 1; i <= count; ++i) {
    if (lib.GetFormFieldBound(i, kBoundWidth) != 0 && lib.GetFormFieldBound(i, kBoundHeight) != 0) {
      add(i, i);
      continue;
    }
    // A check box or radio group without a rectangle of its own: its widgets.
    const int32_t type = lib.GetFormFieldType(i);
    if (type != kFieldTypeCheckBox && type != kFieldTypeRadioButton) continue;
    const int32_t subs = lib.GetFormFieldSubCount(i);
    for (int32_t s = 1; s <= subs; ++s)
      if (const int32_t sub = lib.GetFormFieldSubTempIndex(i, s); sub != 0) add(i, sub);
  }
  // Small widgets last, so that they are painted over and found before what they lie in.
  for (auto& [page, boxes] : Widgets_)
    std::stable_sort(boxes.begin(), boxes.end(), [](const TWidgetBox& a, const TWidgetBox& b) {
      return a.Box.width() * a.Box.height() > b.Box.width() * b.Box.height();
    });
}

const TPageView::TPageGeometry& TPageView::Geometry(int32_t page) {
  const auto found = Geometry_.find(page);
  if (found != Geometry_.end()) return found->second;
  static const TPageGeometry unknown;
  if (!Library_ || page < 1 || page > PageCount_ || !CanRead(page)) return unknown;
  const TPageGeometry g = OnPage(page, [&] {
    TTessoran& lib = *Library_;
    TPageGeometry r;
    // The renderer draws the crop box as far as it lies on the media box.
    const QRectF media(lib.GetPageBox(kMediaBox, kBoxLeft), lib.GetPageBox(kMediaBox, kBoxBottom),
                       lib.GetPageBox(kMediaBox, kBoxWidth), lib.GetPageBox(kMediaBox, kBoxHeight));
    const QRectF crop(lib.GetPageBox(kCropBox, kBoxLeft), lib.GetPageBox(kCropBox, kBoxBottom),
                      lib.GetPageBox(kCropBox, kBoxWidth), lib.GetPageBox(kCropBox, kBoxHeight));
    QRectF box = crop.intersected(media);
    if (box.isEmpty()) box = media.isEmpty() ? crop : media;
    r.Left = box.left();
    r.Bottom = box.top();  // QRectF's top is the smaller y: the bottom in page space
    r.Width = box.width();
    r.Height = box.height();
    r.Rotation = ((lib.PageRotation() % 360) + 360) % 360;
    if (r.Rotation % 90 != 0) r.Rotation = 0;
    return r;
  });
  return Geometry_.emplace(page, g).first->second;
}

QSizeF TPageView::ShownSize() const {
  const auto found = Geometry_.find(Page_);
  if (found == Geometry_.end()) return {};
  const TPageGeometry& g = found->second;
  return g.Rotation == 90 || g.Rotation == 270 ? QSizeF(g.Height, g.Width) : QSizeF(g.Width, g.Height);
}

QRectF TPageView::ToCanvas(const QRectF& box) const {
  const auto found = Geometry_.find(Page_);
  if (found == Geometry_.end()) return {};
  const TPageGeometry& g = found->second;
  // From the crop box's top left, y down; then turned clockwise as the page says.
  const auto map = [&](double x, double y) {
    const double u = x - g.Left;
    const double v = g.Bottom + g.Height - y;
    QPointF p;
    switch (g.Rotation) {
      case 90: p = QPointF(g.Height - v, u); break;
      case 180: p = QPointF(g.Width - u, g.Height - v); break;
      case 270: p = QPointF(v, g.Width - u); break;
      default: p = QPointF(u, v); break;
    }
    return p * Scale_ + QPointF(kPageMargin, kPageMargin);
  };
  return QRectF(map(box.left(), box.top()), map(box.right(), box.bottom())).normalized();
}

double TPageView::Dpi() const {
  const QSizeF shown = ShownSize();
  double dpi = Scale_ * kPointsPerInch * devicePixelRatioF();
  if (shown.width() > 0 && shown.height() > 0)
    dpi = std::min(dpi, kPointsPerInch * std::sqrt(kMaxPixels / (shown.width() * shown.height())) * 0.99);
  return std::clamp(dpi, 1.0, kMaxDpi);
}

void TPageView::Relayout() {
  if (Library_ && Page_ >= 1) Geometry(Page_);
  const QSizeF shown = ShownSize();
  if (FitWidth_ && shown.width() > 0) {
    const int room = Scroll_->width() - 2 * Scroll_->frameWidth() -
                     Scroll_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Scroll_) - 2;
    Scale_ = std::clamp((room - 2 * kPageMargin) / shown.width(), kMinScale, kMaxScale);
  }
  if (shown.width() > 0 && shown.height() > 0) {
    Canvas_->resize(static_cast<int>(std::ceil(shown.width() * Scale_)) + 2 * kPageMargin,
                    static_cast<int>(std::ceil(shown.height() * Scale_)) + 2 * kPageMargin);
  } else {
    Canvas_->resize(Scroll_->viewport()->size());
  }
  Canvas_->update();
}

void TPageView::UpdateControls() {
  PageLabel_->setText(PageCount_ > 0 ? QStringLiteral("%1 / %2").arg(Page_).arg(PageCount_) : QStringLiteral("-"));
  PreviousButton_->setEnabled(Page_ > 1);
  NextButton_->setEnabled(Page_ >= 1 && Page_ < PageCount_);
  const double screenScale = logicalDpiX() / kPointsPerInch;
  ZoomLabel_->setText(QStringLiteral("%1%").arg(std::lround(Scale_ / screenScale * 100)));
  FitWidthButton_->setChecked(FitWidth_);
  for (QWidget* w : {static_cast<QWidget*>(ZoomOutButton_), static_cast<QWidget*>(ZoomInButton_),
                     static_cast<QWidget*>(FitWidthButton_)})
    w->setEnabled(Page_ >= 1);
}

void TPageView::RequestPicture() {
  Message_.clear();
  RenderTimer_.stop();
  Pending_ = false;
  if (!Library_) {
    Message_ = QString::fromLatin1(kNoDocument);
  } else if (Page_ < 1) {
    Message_ = QString::fromLatin1(kNoPages);
  } else if (Geometry_.count(Page_) == 0 && !CanRead(Page_)) {
    Message_ = QString::fromLatin1(kReopenToShow);
  } else if (!Rendering_) {
    Message_ = QString::fromLatin1(kNoRenderer);
  } else {
    const int32_t dpi100 = static_cast<int32_t>(std::lround(Dpi() * 100));
    const auto cached = std::find_if(Cache_.begin(), Cache_.end(), [&](const TCachedPicture& c) {
      return c.Page == Page_ && c.Dpi100 == dpi100 && c.Revision == Revision_;
    });
    if (cached != Cache_.end()) {
      Picture_ = cached->Picture;
      Stale_ = QImage();
    } else {
      // Until it is drawn: the page as shown now (another scale, or its old look), or this page
      // at another scale from the cache.
      const QImage shown = !Picture_.isNull() ? Picture_ : Stale_;
      Picture_ = QImage();
      Stale_ = shown.text(QStringLiteral("page")) == QString::number(Page_) ? shown : QImage();
      const auto other = std::find_if(Cache_.begin(), Cache_.end(), [&](const TCachedPicture& c) {
        return c.Page == Page_ && c.Revision == Revision_;
      });
      if (other != Cache_.end()) Stale_ = other->Picture;
      Pending_ = true;
      RenderTimer_.start();
    }
  }
  Canvas_->update();
}

void TPageView::DrawNow() {
  RenderTimer_.stop();
  if (!Pending_) return;
  Pending_ = false;
  const double dpi = Dpi();
  const std::string bytes = Library_->GetPagePreviewOfPage(Page_, dpi, TTessoran::kPreviewPpm);
  ++DrawCount_;
  QImage picture = QImage::fromData(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())), "PPM");
  if (picture.isNull()) {
    Message_ = QString::fromLatin1(kCannotDraw);
    Stale_ = QImage();
  } else {
    picture.setDevicePixelRatio(devicePixelRatioF());
    picture.setText(QStringLiteral("page"), QString::number(Page_));
    Cache_.push_front({Page_, static_cast<int32_t>(std::lround(dpi * 100)), Revision_, picture});
    qsizetype bytes = 0;
    for (const TCachedPicture& c : Cache_) bytes += c.Picture.sizeInBytes();
    while (Cache_.size() > 1 && (Cache_.size() > kCachedPictures || bytes > kCachedBytes)) {
      bytes -= Cache_.back().Picture.sizeInBytes();
      Cache_.pop_back();
    }
    Picture_ = picture;
    Stale_ = QImage();
  }
  Canvas_->update();
}

void TPageView::ShowPage(int32_t page) {
  if (!Library_ || page < 1 || page > PageCount_ || page == Page_) return;
  Page_ = page;
  Relayout();
  Scroll_->verticalScrollBar()->setValue(0);
  RequestPicture();
  UpdateControls();
}

void TPageView::ShowField(int32_t index) {
  Field_ = index;
  if (!Library_) return;
  EnsureFieldIndex();
  const auto found = FieldPage_.find(index);
  if (found != FieldPage_.end() && found->second != Page_) {
    Page_ = found->second;
    Relayout();
    RequestPicture();
    UpdateControls();
  }
  Canvas_->update();
  ScrollToMarked();
}

void TPageView::ScrollToMarked() {
  const QList<QRect> marked = MarkedRects();
  if (marked.isEmpty()) return;
  QRect all = marked.front();
  for (const QRect& r : marked) all |= r;
  Scroll_->ensureVisible(all.center().x(), all.center().y(), all.width() / 2 + kPageMargin,
                         all.height() / 2 + kPageMargin);
}

void TPageView::SetScale(double scale) {
  if (Page_ < 1) return;
  FitWidth_ = false;
  Scale_ = std::clamp(scale, kMinScale, kMaxScale);
  Relayout();
  RequestPicture();
  UpdateControls();
  ScrollToMarked();
}

void TPageView::ZoomIn() { SetScale(Scale_ * kZoomStep); }
void TPageView::ZoomOut() { SetScale(Scale_ / kZoomStep); }

void TPageView::FitWidth() {
  FitWidth_ = true;
  Relayout();
  RequestPicture();
  UpdateControls();
  ScrollToMarked();
}

void TPageView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const double was = Scale_;
  Relayout();
  if (Scale_ != was) {
    RequestPicture();
    UpdateControls();
  }
}

QList<QRect> TPageView::FieldRects(int32_t index) const {
  QList<QRect> rects;
  const auto found = Widgets_.find(Page_);
  if (found == Widgets_.end()) return rects;
  for (const TWidgetBox& w : found->second)
    if (w.Field == index) rects.append(ToCanvas(w.Box).toAlignedRect());
  return rects;
}

QList<QRect> TPageView::MarkedRects() const { return Field_ > 0 ? FieldRects(Field_) : QList<QRect>(); }

int32_t TPageView::FieldAt(const QPoint& point) const {
  const auto found = Widgets_.find(Page_);
  if (found == Widgets_.end()) return 0;
  // Smallest last: the first hit from the back is the innermost.
  for (auto it = found->second.rbegin(); it != found->second.rend(); ++it)
    if (ToCanvas(it->Box).contains(QPointF(point))) return it->Field;
  return 0;
}
