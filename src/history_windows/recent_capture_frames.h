#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

// The backgrounds the inline previews share: a themed card behind a row of controls, and the
// rounded frame a video or a zoomable screenshot sits in.
class RecentCaptureControlsCard : public QWidget {
 public:
  RecentCaptureControlsCard(const QColor& accent, QWidget* parent) : QWidget(parent), m_accent(accent) {}

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor m_accent;
};

// Filled with `fill`, or with the palette's base colour when none is given (it then follows the
// theme).
class RecentCaptureRoundedFrame : public QWidget {
 public:
  RecentCaptureRoundedFrame(std::optional<QColor> fill, QWidget* parent) : QWidget(parent), m_fill(fill) {}

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<QColor> m_fill;
};
