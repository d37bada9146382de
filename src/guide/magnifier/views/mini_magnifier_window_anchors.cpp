#include "guide/magnifier/views/mini_magnifier_window_anchors.h"

#include "ui/windows/views/quillora_borderless_window_movement_controller.h"

#include <QHash>
#include <QObject>
#include <QWidget>

namespace mini_magnifier_window_anchors_detail {

QHash<const QWidget*, int>& anchorCounts() {
  static QHash<const QWidget*, int> counts;
  return counts;
}

}  // namespace mini_magnifier_window_anchors_detail

using mini_magnifier_window_anchors_detail::anchorCounts;

namespace MiniMagnifierWindowAnchors {

void acquire(QWidget* window) {
  if (!window) return;
  const int previous = anchorCounts().value(window, 0);
  anchorCounts().insert(window, previous + 1);
  if (previous == 0) {
    QuilloraBorderlessWindowMovementController::setMovementSuppressed(window, true);
    // A window destroyed while held leaves no stale entry behind.
    QObject::connect(window, &QObject::destroyed, window, [window] { anchorCounts().remove(window); });
  }
}

void release(QWidget* window) {
  if (!window) return;
  const auto it = anchorCounts().find(window);
  if (it == anchorCounts().end()) return;
  if (*it < 2) {
    anchorCounts().erase(it);
    QuilloraBorderlessWindowMovementController::setMovementSuppressed(window, false);
    return;
  }
  --*it;
}

int count(const QWidget* window) { return anchorCounts().value(window, 0); }

}  // namespace MiniMagnifierWindowAnchors
