#pragma once

#include "markup/crop_area_geometry.h"

#include <QRectF>
#include <QSizeF>
#include <QWidget>
#include <optional>

class Scheduler;

// The interactive layer over the image in the crop editor: shades everything outside the crop,
// draws the thirds grid, border and handles, and turns drags on the handles or inside the crop
// into a new crop rectangle (ratio, snapping, bounds, minimum size). The widget is the image
// size × zoom; the crop rectangle is in image pixels.
//
// The owner hears of a new rectangle and of a finished drag a turn of the event loop later, as
// the rectangle is only settled once the event that made it has been handled.
class CropAreaView : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QRectF cropRect READ cropRect WRITE setCropRect)
 public:
  using Handle = CropAreaGeometry::Handle;

  explicit CropAreaView(QWidget* parent = nullptr);
  CropAreaView(Scheduler& scheduler, QWidget* parent);

  QRectF cropRect() const { return m_cropRect; }
  // From the owner: takes the rectangle without reporting it back.
  void setCropRect(const QRectF& rect);
  QSizeF imageSize() const { return m_imageSize; }
  void setImageSize(QSizeF size);
  double zoomScale() const { return m_zoomScale; }
  void setZoomScale(double zoomScale);
  std::optional<double> aspectRatio() const { return m_aspectRatio; }
  void setAspectRatio(std::optional<double> ratio) { m_aspectRatio = ratio; }
  bool snapEnabled() const { return m_snapEnabled; }
  void setSnapEnabled(bool enabled) { m_snapEnabled = enabled; }

  std::optional<Handle> activeHandle() const { return m_activeHandle; }
  QRectF viewRect() const;

 signals:
  void cropRectChanged(const QRectF& rect);
  // The rectangle as it was when the drag began, after a drag that changed it.
  void dragEnded(const QRectF& rectBeforeDrag);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void drawThirdsGrid(QPainter& painter, const QRectF& r);
  void drawHandles(QPainter& painter, const QRectF& r);
  void drawSizeLabel(QPainter& painter, const QRectF& r);

  Scheduler& m_scheduler;
  QRectF m_cropRect;
  QSizeF m_imageSize;
  double m_zoomScale = 1;
  std::optional<double> m_aspectRatio;
  bool m_snapEnabled = true;
  std::optional<Handle> m_activeHandle;
  std::optional<QPointF> m_dragStartImagePoint;
  std::optional<QRectF> m_dragStartRect;
};
