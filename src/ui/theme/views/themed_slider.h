#pragma once

#include "ui/theme/themed_slider_geometry.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <QSlider>

// The high-contrast theme's own slider: a capsule track, a flat fill to the thumb's centre and a
// round thumb. Dragging the thumb edits (telling the callback when it begins and ends); a tap
// anywhere sets the value at once without telling it. From the keyboard it is one Tab stop: the
// arrows move one step, Page Up and Page Down a tenth of the range, Home and End to the ends.
class ModernGradientSlider : public QWidget {
  Q_OBJECT
 public:
  ModernGradientSlider(DoubleBinding value, double lower, double upper, std::optional<double> step,
                       std::function<void(bool)> onEditingChanged, QWidget* parent = nullptr);
  ModernGradientSliderGeometry geometryNow() const;
  bool isDragging() const { return m_dragging; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void dragTo(double x);
  void stepBy(double amount);
  void endDrag();

  DoubleBinding m_value;
  double m_lower, m_upper;
  std::optional<double> m_step;
  std::function<void(bool)> m_onEditingChanged;
  bool m_dragging = false;
  bool m_tapPending = false;
};

// The one slider of the application's views: the high-contrast slider under that theme, the
// platform slider tinted with the theme's slider fill under every other. It switches when the
// theme does; the value lives in the binding only.
class ThemedSlider : public QWidget {
  Q_OBJECT
 public:
  ThemedSlider(DoubleBinding value, double lower, double upper, std::optional<double> step, const QColor& accentColor,
               std::function<void(bool)> onEditingChanged = {}, QWidget* parent = nullptr);

  ModernGradientSlider* customSlider() const { return m_custom; }
  QSlider* platformSlider() const { return m_platform; }
  // Shows the bound value again after it changed elsewhere.
  void reload();

 protected:
  bool event(QEvent* event) override;

 private:
  void rebuild();
  int platformPosition(double value) const;
  double platformValue(int position) const;

  DoubleBinding m_value;
  double m_lower, m_upper;
  std::optional<double> m_step;
  QColor m_accentColor;  // kept for callers; the theme's slider colours are what is drawn
  std::function<void(bool)> m_onEditingChanged;
  QPointer<ModernGradientSlider> m_custom;
  QPointer<QSlider> m_platform;
  bool m_syncing = false;
};
