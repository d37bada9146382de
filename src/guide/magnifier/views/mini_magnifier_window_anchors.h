#pragma once

class QWidget;

// Which windows a lens holds still: a window counted at least once is marked movement-suppressed
// with the borderless-window mover (neither dragged by its background nor pushed back on screen),
// and unmarked when its last holder lets go. Main thread only.
namespace MiniMagnifierWindowAnchors {
void acquire(QWidget* window);
void release(QWidget* window);
int count(const QWidget* window);
}  // namespace MiniMagnifierWindowAnchors
