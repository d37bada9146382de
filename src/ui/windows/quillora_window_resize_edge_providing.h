#pragma once

#include <QPoint>

// Adopted by a window's content widget (the window itself or one of its direct children) when it
// resizes its window itself: the borderless-window mover never starts a drag on its edges or
// while it resizes.
class QuilloraWindowResizeEdgeProviding {
 public:
  virtual ~QuilloraWindowResizeEdgeProviding() = default;
  // A resize by the widget is in progress.
  virtual bool isUserResizing() const = 0;
  // `windowPoint` (in the window's coordinates) lies on one of the widget's resize edges.
  virtual bool isResizeEdge(const QPoint& windowPoint) const = 0;
};
