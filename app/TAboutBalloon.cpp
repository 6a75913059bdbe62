/*
 * Builds a frameless popup that shows a bold title over a text label in a rounded box, with an
 * arrow rising from its top left. Outline() is the one shape behind both halves of the drawing:
 * paintEvent strokes and fills it, and resizeEvent turns it into the window mask so the window
 * takes the same outline. ShowAt places the window so the arrow's tip lands on the anchor's
 * centre, pulled back inside the screen, and any mouse press on the balloon hides it.
 */
#include "TAboutBalloon.h"

#include <QGuiApplication>
#include <algorithm>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The arrow: its tip this far right of the balloon's left edge, this high above the box.
constexpr int kArrowTipLeft = 16;
constexpr int kArrowHeight = 12;
constexpr int kArrowWidth = 14;
constexpr int kCornerRadius = 8;
constexpr int kPadding = 10;
// Balloon hints are pale yellow.
const QColor kFillColor(255, 255, 225);

}  // namespace

TAboutBalloon::TAboutBalloon(const QString& title, const QString& text, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("AboutBalloon"));
  TitleLabel_ = new QLabel(title, this);
  TitleLabel_->setObjectName(QStringLiteral("AboutTitle"));
  QFont bold = TitleLabel_->font();
  bold.setBold(true);
  TitleLabel_->setFont(bold);
  TextLabel_ = new QLabel(text, this);
  TextLabel_->setObjectName(QStringLiteral("AboutText"));
  auto* layout = new QVBoxLayout(this);
  // The top margin adds kArrowHeight because the box starts below the arrow; without it the title
  // would sit under the arrow.
  layout->setContentsMargins(kPadding, kPadding + kArrowHeight, kPadding, kPadding);
  layout->addWidget(TitleLabel_);
  layout->addWidget(TextLabel_);
  adjustSize();
}

QString TAboutBalloon::Title() const { return TitleLabel_->text(); }
QString TAboutBalloon::Text() const { return TextLabel_->text(); }

void TAboutBalloon::ShowAt(QWidget* anchor) {
  // Sizes the window to its labels first, because the screen clamping below uses width() and
  // height().
  adjustSize();
  // The tip is kArrowTipLeft right of the window's left edge at y 0, so an anchor centre at (300,
  // 200) gives a top left of (284, 200).
  QPoint topLeft = anchor->mapToGlobal(anchor->rect().center()) - QPoint(kArrowTipLeft, 0);
  // Kept on the screen; the arrow may then point a little beside the control.
  if (const QScreen* screen = anchor->screen()) {
    const QRect area = screen->availableGeometry();
    // Right edge first, then left edge: a balloon wider than the area ends up flush with
    // area.left().
    topLeft.setX(std::min(topLeft.x(), area.right() - width()));
    topLeft.setX(std::max(topLeft.x(), area.left()));
    // Only the bottom is clamped, so a balloon can still start above the area's top.
    topLeft.setY(std::min(topLeft.y(), area.bottom() - height()));
  }
  move(topLeft);
  show();
}

QPainterPath TAboutBalloon::Outline() const {
  QPainterPath box;
  // Minus one on both sides keeps the one-pixel pen inside the widget. The box begins kArrowHeight
  // down, leaving the strip above for the arrow.
  box.addRoundedRect(QRectF(0, kArrowHeight, width() - 1, height() - kArrowHeight - 1), kCornerRadius,
                     kCornerRadius);
  QPainterPath arrow;
  arrow.moveTo(kArrowTipLeft, 0);
  // The arrow's base reaches one pixel below the box's top edge, so the two shapes overlap and
  // united() merges them into one outline.
  arrow.lineTo(kArrowTipLeft + kArrowWidth, kArrowHeight + 1);
  arrow.lineTo(kArrowTipLeft, kArrowHeight + 1);
  arrow.closeSubpath();
  return box.united(arrow);
}

void TAboutBalloon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::black));
  painter.setBrush(kFillColor);
  painter.drawPath(Outline());
}

// Without a compositor only a mask gives the window its shape.
void TAboutBalloon::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Recomputed on every resize because Outline() depends on width() and height().
  setMask(QRegion(Outline().toFillPolygon().toPolygon()));
}

void TAboutBalloon::mousePressEvent(QMouseEvent*) { hide(); }
