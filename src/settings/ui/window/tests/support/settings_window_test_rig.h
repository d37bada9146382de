#pragma once

#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "settings/store/app_settings.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <memory>

// Settings over scratch defaults, their own notification centre and a test clock; counts the
// tab-change announcements.
struct SettingsWindowTestRig {
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  TestScheduler scheduler;
  std::unique_ptr<AppSettings> settings;
  int tabChangedPosts = 0;

  SettingsWindowTestRig() { reload(); }
  // Settings loaded afresh from what the defaults hold now.
  void reload() {
    settings = std::make_unique<AppSettings>(*defaults, center, scheduler);
    center.addObserver(QStringLiteral("QuilloraSettingsTabChanged"), [this](const Notification&) { ++tabChangedPosts; });
  }
  QString storedLastTab() const { return defaults->stringOr(QStringLiteral("LastSettingsTabRawValue"), QString()); }
};

// A widget rendered over an opaque colour (or transparency) at its own size.
inline QImage renderedOver(QWidget& widget, const QColor& background) {
  QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(background);
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

// `top` composited over the opaque `bottom`.
inline QColor colourOver(const QColor& top, const QColor& bottom) {
  const double a = top.alphaF();
  return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)), float(top.greenF() * a + bottom.greenF() * (1 - a)),
                          float(top.blueF() * a + bottom.blueF() * (1 - a)));
}

inline int colourDistance(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// Whether some pixel of `area` is within `tolerance` of `colour`.
inline bool areaHolds(const QImage& image, const QRect& area, const QColor& colour, int tolerance = 30) {
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (colourDistance(image.pixelColor(x, y), colour) <= tolerance) return true;
  return false;
}
