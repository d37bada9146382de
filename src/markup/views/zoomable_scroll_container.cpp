#include "markup/views/zoomable_scroll_container.h"

#include "markup/canvas_zoom.h"

#include <QNativeGestureEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>
#include <utility>

ZoomableScrollContainer::ZoomableScrollContainer(QWidget* parent) : QScrollArea(parent) {
  setAlignment(Qt::AlignCenter);
  setWidgetResizable(false);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  QPalette dark = palette();
  dark.setColor(QPalette::Window, QColor::fromRgbF(0.12f, 0.12f, 0.12f));
  setPalette(dark);
  setBackgroundRole(QPalette::Window);
  viewport()->setBackgroundRole(QPalette::Window);
  viewport()->setAutoFillBackground(true);
  viewport()->setAttribute(Qt::WA_AcceptTouchEvents, false);
}

void ZoomableScrollContainer::setContent(QWidget* content) {
  m_content = content;
  setWidget(content);
}

void ZoomableScrollContainer::setScaleLimits(double minScale, double maxScale) {
  m_minScale = minScale;
  m_maxScale = maxScale;
}

QPointF ZoomableScrollContainer::contentOffset() const {
  return m_content ? QPointF(m_content->pos()) : QPointF();
}

void ZoomableScrollContainer::setZoom(double zoomScale, QSizeF contentSize) {
  if (std::abs(zoomScale - m_currentScale) > 0.0001) {
    applyZoom(std::exchange(m_pendingFocal, std::nullopt), zoomScale, contentSize);
    return;
  }
  const QSize size = contentSize.toSize();
  if (m_content && m_content->size() != size) m_content->resize(size);  // the area re-centres it
}

void ZoomableScrollContainer::requestZoom(double target, QPointF viewportPoint) {
  const double scale = CanvasZoom::clamp(target, m_minScale, m_maxScale);
  if (scale == m_currentScale) return;
  m_pendingFocal = viewportPoint;
  emit zoomRequested(scale);
}

void ZoomableScrollContainer::applyZoom(std::optional<QPointF> focal, double scale, QSizeF contentSize) {
  if (!m_content || !(m_currentScale > 0)) {
    if (m_content) m_content->resize(contentSize.toSize());
    m_currentScale = scale;
    return;
  }
  const QSizeF viewportSize = viewport()->size();
  const QPointF f = focal.value_or(QPointF(viewportSize.width() / 2, viewportSize.height() / 2));
  QPointF offset = CanvasZoom::zoomedOffset(contentOffset(), f, m_currentScale, scale);
  m_content->resize(contentSize.toSize());
  // Scroll bars may have come or gone with the new size: clamp against what is visible now.
  offset = CanvasZoom::clampedOffset(offset, contentSize, QSizeF(viewport()->size()));
  m_currentScale = scale;
  scrollToOffset(offset);
}

void ZoomableScrollContainer::scrollToOffset(QPointF offset) {
  horizontalScrollBar()->setValue(int(std::lround(-offset.x())));
  verticalScrollBar()->setValue(int(std::lround(-offset.y())));
}

void ZoomableScrollContainer::panBy(double dx, double dy) {
  if (!m_content) return;
  // The scroll bars' ranges already stop at the edges; content smaller than the view is kept
  // centred by the area itself.
  horizontalScrollBar()->setValue(int(std::lround(horizontalScrollBar()->value() - dx)));
  verticalScrollBar()->setValue(int(std::lround(verticalScrollBar()->value() - dy)));
}

void ZoomableScrollContainer::wheelEvent(QWheelEvent* event) {
  const bool precise = !event->pixelDelta().isNull();
  const QPointF delta = precise ? QPointF(event->pixelDelta()) : QPointF(event->angleDelta()) / 120.0;
  const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
  const bool momentum = event->phase() == Qt::ScrollMomentum;
  const CanvasScrollGesture::Action action =
      CanvasScrollGesture::action(delta.x(), delta.y(), ctrl, momentum, precise);
  event->accept();
  switch (action.kind) {
    case CanvasScrollGesture::Action::Kind::zoom:
      requestZoom(m_currentScale * action.factor, event->position());
      break;
    case CanvasScrollGesture::Action::Kind::pan: {
      const double unit = precise ? 1 : kLinePixels;
      panBy(action.dx * unit, action.dy * unit);
      break;
    }
    case CanvasScrollGesture::Action::Kind::ignore: break;
  }
}

bool ZoomableScrollContainer::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::NativeGesture) {
    auto* gesture = static_cast<QNativeGestureEvent*>(event);
    if (gesture->gestureType() == Qt::ZoomNativeGesture) {
      requestZoom(m_currentScale * (1 + gesture->value()), gesture->position());
      return true;
    }
  }
  return QScrollArea::viewportEvent(event);
}
