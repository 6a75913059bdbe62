// An information balloon: a title and a few lines in a rounded box whose arrow, at its top
// left, points at a control. It closes at the next click or key press anywhere.
#pragma once

#include <QPainterPath>
#include <QWidget>

class QLabel;

class TAboutBalloon : public QWidget {
  Q_OBJECT

 public:
  TAboutBalloon(const QString& title, const QString& text, QWidget* parent);
  // Shows the balloon with its arrow's tip on anchor's centre.
  void ShowAt(QWidget* anchor);
  QString Title() const;
  QString Text() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QPainterPath Outline() const;

  QLabel* TitleLabel_ = nullptr;
  QLabel* TextLabel_ = nullptr;
};
