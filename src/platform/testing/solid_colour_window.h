#pragma once

#include <QColor>
#include <QPainter>
#include <QRasterWindow>

// A window of one colour for capture tests: what a grab shows of it is easy to count.
class SolidColourWindow : public QRasterWindow {
 public:
  enum class Frame { none, decorated };
  explicit SolidColourWindow(QColor colour, Frame frame = Frame::none) : m_colour(colour) {
    if (frame == Frame::none) setFlag(Qt::FramelessWindowHint);
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(0, 0), size()), m_colour); }

 private:
  QColor m_colour;
};
