#pragma once

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <optional>

class MiniMagnifierRenderBridge;
class MiniMagnifierSession;
class QSlider;
struct MiniMagnifierAssemblyGeometry;

// The lens over a panel's content: the round lens with the latest sample, and under it the bar
// with the zoom and size sliders. The widget covers the lens-and-bar frame, but its mask is only
// the circle and the bar's rounded rectangle, so every other click reaches the content beneath.
// Dragging the circle moves the lens (open hand over it, closed while dragging), always from the
// grab point, so a lens stopped at an edge comes back as soon as the pointer does.
class MiniMagnifierLensSurface : public QWidget {
  Q_OBJECT
 public:
  MiniMagnifierLensSurface(MiniMagnifierSession& session, MiniMagnifierRenderBridge& bridge, QWidget* parent = nullptr);

  // Places the widget over the assembly frame (content coordinates of the parent) and refreshes
  // the mask, sliders and painting.
  void relayout();
  QSlider* zoomSlider() const { return m_zoom; }
  QSlider* sizeSlider() const { return m_size; }
  bool isDragging() const { return m_dragStartPointer.has_value(); }
  // The assembly as it stands (layout from the bridge's content size and the session).
  MiniMagnifierAssemblyGeometry assembly() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // The lens square and the bar in this widget's own coordinates.
  QRectF lensRect() const;
  QRectF barRect() const;
  bool inLens(const QPointF& point) const;
  void syncSliders();

  MiniMagnifierSession& m_session;
  MiniMagnifierRenderBridge& m_bridge;
  QSlider* m_zoom = nullptr;
  QSlider* m_size = nullptr;
  QPointF m_frameOffset;  // the assembly frame's origin inside this widget
  QRectF m_lens;          // relative to the frame
  QRectF m_bar;           // relative to the frame
  std::optional<QPointF> m_dragStartPointer;
  std::optional<QPointF> m_dragStartCenter;
};

// The lens's soft shadow, a sibling below the lens that never takes a click.
class MiniMagnifierLensShadow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kReach = 12;
  static constexpr double kShadowBarCorner = 12;
  explicit MiniMagnifierLensShadow(QWidget* parent = nullptr);
  // The lens and bar in this widget's parent's coordinates.
  void place(const QRectF& lens, const QRectF& bar);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRectF m_lens;
  QRectF m_bar;
};
