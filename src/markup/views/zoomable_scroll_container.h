#pragma once

#include <QPointF>
#include <QScrollArea>
#include <QSizeF>
#include <optional>

// A scroll area for the markup canvas that zooms about the pointer (pinch, or Ctrl + wheel),
// pans directly on the wheel without animation, and keeps content smaller than the view centred
// on a dark background.
//
// The owner keeps the zoom scale: a gesture emits zoomRequested with the clamped scale and the
// container remembers the pointer; the owner then calls setZoom with that scale and the content
// size at it, and the scale is applied about the remembered point (about the centre of the view
// when the owner changes the zoom on its own).
class ZoomableScrollContainer : public QScrollArea {
  Q_OBJECT
 public:
  static constexpr double kLinePixels = 20;

  explicit ZoomableScrollContainer(QWidget* parent = nullptr);

  // Takes ownership; the content is sized to the content size.
  void setContent(QWidget* content);
  QWidget* content() const { return m_content; }

  void setScaleLimits(double minScale, double maxScale);
  double minScale() const { return m_minScale; }
  double maxScale() const { return m_maxScale; }
  double currentScale() const { return m_currentScale; }

  // The owner's zoom state changed (or the content size at an unchanged scale).
  void setZoom(double zoomScale, QSizeF contentSize);

  // Where the content's top-left corner is in the visible area.
  QPointF contentOffset() const;

  // Asks the owner for `target` (clamped) about a point of the viewport.
  void requestZoom(double target, QPointF viewportPoint);

 signals:
  void zoomRequested(double scale);

 protected:
  void wheelEvent(QWheelEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  void applyZoom(std::optional<QPointF> focal, double scale, QSizeF contentSize);
  void panBy(double dx, double dy);
  void scrollToOffset(QPointF offset);

  QWidget* m_content = nullptr;
  double m_currentScale = 1;
  double m_minScale = 0.1;
  double m_maxScale = 4;
  std::optional<QPointF> m_pendingFocal;
};
