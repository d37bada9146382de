#pragma once

#include <QPoint>
#include <Qt>

class QMouseEvent;
class QWidget;

// Frameless windows resize from a thin band along their edges; the window manager does the drag.
namespace FramelessResizeEdges {

// The edges within `band` pixels of `point` (the window's own coordinates).
Qt::Edges at(const QWidget* window, const QPoint& point, int band);
// A left press on an edge starts the window manager's resize; true when it took the press.
bool startOnPress(QWidget* window, QMouseEvent* press, int band);

}  // namespace FramelessResizeEdges
