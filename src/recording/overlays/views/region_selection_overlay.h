#pragma once

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <functional>

class CaptureExclusionRegistry;
class QScreen;

// The window that covers one screen while a region is drawn: the screen dimmed (black at 0.4)
// except inside the committed regions and the rectangle being drawn, those outlined in the
// highlight colour, and the rectangle being drawn labelled with its size. Unmanaged
// (override-redirect), never focused, on every workspace and left out of every capture. With no
// compositing manager it paints a still of the screen under the veil. Presses
// are handed to the region selector with the global position the event carries, never the
// pointer's position when it is read: a busy application reads a drag after the hand has moved on.
// Qt's implicit grab keeps a drag reaching the window it began on, across monitors. Rectangles are
// in the window's coordinates (global minus the screen's top-left).
class RegionSelectionOverlay : public QWidget {
  Q_OBJECT
 public:
  static constexpr const char* kIdentifier = "RegionSelectionOverlay";

  enum class PointerEvent { leftDown, leftDragged, leftUp, rightDown };
  using PointerHandler = std::function<void(PointerEvent, const QPointF& global)>;

  RegionSelectionOverlay(const QRect& screenFrame, CaptureExclusionRegistry& exclusions, PointerHandler handler,
                         const char* identifier = kIdentifier);

  QList<QRectF> committedRects;
  QRectF currentSelectionRect;
  QColor selectionColor;

  // Redraws from the rectangles.
  void updateLayers() { update(); }
  // Shows the window over its screen without taking the focus.
  void present();
  QRect screenFrame() const { return m_screenFrame; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QRect m_screenFrame;
  PointerHandler m_handler;
  QPixmap m_still;  // the screen as it was before the window showed, with no compositor to show it through
};

// The same window during a multi-region session, under its own identifier.
class MultiRegionSelectionOverlay : public RegionSelectionOverlay {
  Q_OBJECT
 public:
  static constexpr const char* kIdentifier = "MultiRegionSelectionOverlay";
  MultiRegionSelectionOverlay(const QRect& screenFrame, CaptureExclusionRegistry& exclusions, PointerHandler handler)
      : RegionSelectionOverlay(screenFrame, exclusions, std::move(handler), kIdentifier) {}
};

// The outline colour of the selections: the highlight colour, orange in place of brown, adjusted
// for the user's colour vision.
QColor regionSelectionOutlineColor();
