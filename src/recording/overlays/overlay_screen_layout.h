#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

// The screens as the overlay placement rules see them: each screen's frame and its visible part
// (the available geometry: without panels and docks), in Qt's global coordinates (y down). The
// main screen is the primary one.
struct OverlayScreen {
  QRectF frame;
  QRectF visibleFrame;
};

struct OverlayScreenLayout {
  QList<OverlayScreen> screens;
  int mainIndex = -1;

  // The current screens of the application (none without a GUI application).
  static OverlayScreenLayout current();

  const OverlayScreen* mainScreen() const {
    return mainIndex >= 0 && mainIndex < screens.size() ? &screens[mainIndex] : nullptr;
  }
  const OverlayScreen* mainOrFirst() const {
    if (const OverlayScreen* main = mainScreen()) return main;
    return screens.isEmpty() ? nullptr : &screens.front();
  }
  // The first screen whose frame contains the point (edges included).
  const OverlayScreen* containing(const QPointF& point) const {
    for (const OverlayScreen& screen : screens)
      if (point.x() >= screen.frame.left() && point.x() <= screen.frame.right() && point.y() >= screen.frame.top() &&
          point.y() <= screen.frame.bottom())
        return &screen;
    return nullptr;
  }
};

// `origin` brought into `visible` for a window of `size`: raised to the near edges first, then
// lowered so the far edges stay inside, so a window larger than `visible` ends flush with its
// right and bottom edges.
inline QPointF clampOriginIntoVisibleFrame(const QPointF& origin, const QSizeF& size, const QRectF& visible) {
  return {qMin(qMax(origin.x(), visible.left()), visible.right() - size.width()),
          qMin(qMax(origin.y(), visible.top()), visible.bottom() - size.height())};
}
