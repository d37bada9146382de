#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

// The side-column toggle's icon: a window in front of a rectangle, the front window cut by a
// thin vertical slit (the rail). Collapsed: the back layer bright, the front faint, the slit 3
// wide; open: the front bright, the back dimmed, the slit 2 wide. Only the front layer is cut.
struct WindowManagerSelectionRailToggleIcon {
  bool isCollapsed = false;
  double pointSize = 13;
  double frameSize = 20;
  double sliceHeight = 11;
  double sliceOffsetX = 3;
  double sliceOffsetY = 1.5;

  // The icon in `colour` (the secondary colour), frameSize square at the pixel ratio.
  QImage render(const QColor& colour, qreal devicePixelRatio = 1) const;
};

// The borderless button that carries the icon; decorative to accessibility (the button is named).
class WindowManagerSelectionRailToggleButton : public QWidget {
  Q_OBJECT
 public:
  explicit WindowManagerSelectionRailToggleButton(QWidget* parent = nullptr);
  void setCollapsed(bool collapsed);
  QSize sizeHint() const override { return {20, 20}; }

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool m_collapsed = false;
};
