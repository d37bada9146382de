#include "ui/windows/views/frameless_resize_edges.h"

#include "ui/windows/quillora_window_resize_edge_providing.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace FramelessResizeEdges {

Qt::Edges at(const QWidget* window, const QPoint& point, int band) {
  Qt::Edges edges;
  if (point.x() < band) edges |= Qt::LeftEdge;
  if (point.x() >= window->width() - band) edges |= Qt::RightEdge;
  if (point.y() < band) edges |= Qt::TopEdge;
  if (point.y() >= window->height() - band) edges |= Qt::BottomEdge;
  return edges;
}

bool startOnPress(QWidget* window, QMouseEvent* press, int band) {
  if (press->button() != Qt::LeftButton || !window->windowHandle()) return false;
  const Qt::Edges edges = at(window, press->position().toPoint(), band);
  return edges && window->windowHandle()->startSystemResize(edges);
}

void install(QWidget* window, int band) {
  if (!window) return;
  window = window->window();
  if (window->findChild<FramelessResizeGrip*>(QString(), Qt::FindDirectChildrenOnly)) return;
  new FramelessResizeGrip(window, band);
}

}  // namespace FramelessResizeEdges

namespace frameless_resize_detail {

bool resizesItself(QWidget* window) {
  if (dynamic_cast<QuilloraWindowResizeEdgeProviding*>(window)) return true;
  for (QObject* child : window->children())
    if (child->isWidgetType() && dynamic_cast<QuilloraWindowResizeEdgeProviding*>(child)) return true;
  return false;
}

}  // namespace frameless_resize_detail

using namespace frameless_resize_detail;

FramelessResizeGrip::FramelessResizeGrip(QWidget* window, int band) : QObject(window), m_window(window), m_band(band) {
  window->installEventFilter(this);
  attach();
}

FramelessResizeGrip::~FramelessResizeGrip() { setEdgeCursor({}); }

void FramelessResizeGrip::attach() {
  if (!m_window || m_handle || !m_window->windowHandle()) return;
  m_handle = m_window->windowHandle();
  m_handle->installEventFilter(this);
}

Qt::Edges FramelessResizeGrip::edgesAt(const QPoint& windowPoint) const {
  QWidget* window = m_window;
  if (!window || !window->windowFlags().testFlag(Qt::FramelessWindowHint) || window->isMaximized() ||
      window->isFullScreen() || window->minimumSize() == window->maximumSize() || resizesItself(window))
    return {};
  return FramelessResizeEdges::at(window, windowPoint, m_band);
}

void FramelessResizeGrip::setEdgeCursor(Qt::Edges edges) {
  Qt::CursorShape shape = Qt::ArrowCursor;
  if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge)) shape = Qt::SizeFDiagCursor;
  else if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge)) shape = Qt::SizeBDiagCursor;
  else if (edges & (Qt::LeftEdge | Qt::RightEdge)) shape = Qt::SizeHorCursor;
  else if (edges) shape = Qt::SizeVerCursor;
  if (!edges) {
    if (m_cursorShown) QGuiApplication::restoreOverrideCursor();
    m_cursorShown = false;
    return;
  }
  if (m_cursorShown) QGuiApplication::changeOverrideCursor(shape);
  else QGuiApplication::setOverrideCursor(shape);
  m_cursorShown = true;
}

bool FramelessResizeGrip::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_window) {
    // The native window exists once the window is shown (or asked for its id).
    if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange) attach();
    if (event->type() == QEvent::Hide) setEdgeCursor({});
    return false;
  }
  if (watched != m_handle) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* press = static_cast<QMouseEvent*>(event);
      if (press->button() != Qt::LeftButton) return false;
      const Qt::Edges edges = edgesAt(press->position().toPoint());
      if (!edges || !m_handle->startSystemResize(edges)) return false;
      setEdgeCursor({});
      return true;
    }
    case QEvent::MouseMove: {
      auto* move = static_cast<QMouseEvent*>(event);
      if (move->buttons() == Qt::NoButton) setEdgeCursor(edgesAt(move->position().toPoint()));
      return false;
    }
    case QEvent::Leave: setEdgeCursor({}); return false;
    default: return false;
  }
}
