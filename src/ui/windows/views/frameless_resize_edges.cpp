#include "ui/windows/views/frameless_resize_edges.h"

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

}  // namespace FramelessResizeEdges
