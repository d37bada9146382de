#pragma once

#include "app/colour_vision/colour_vision_settings.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "settings/store/app_settings.h"
#include "ui/theme/views/themed_root.h"

#include <QImage>
#include <QVBoxLayout>
#include <QWidget>
#include <cmath>
#include <memory>

// A settings object over a scratch domain (optionally with a stored theme), the colour-vision
// mapping pointed at it, and a window under a themed root.
struct ThemeTestRig {
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  TestScheduler scheduler;
  std::unique_ptr<AppSettings> settings;
  std::unique_ptr<QWidget> window;

  explicit ThemeTestRig(const QString& storedTheme = {}) {
    if (!storedTheme.isNull()) defaults->set(QStringLiteral("QuilloraUITheme"), storedTheme);
    settings = std::make_unique<AppSettings>(*defaults, center, scheduler);
    useSettingsForColorVision(*settings);
    window = std::make_unique<QWidget>();
    window->setAttribute(Qt::WA_DontShowOnScreen);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(20, 20, 20, 20);
    ThemedRoot::install(window.get(), *settings);
  }
  ~ThemeTestRig() {
    window.reset();
    setColorVisionSettingsSource({});
  }
  void setTheme(const QString& theme) { settings->setUiTheme(theme); }
  ThemedRoot* root() const { return ThemedRoot::of(window.get()); }
  template <typename W>
  W* add(W* widget) {
    window->layout()->addWidget(widget);
    return widget;
  }
  void show(QSize size = {400, 200}) {
    window->resize(size);
    window->show();
  }
};

// Colour distance (largest component difference, 0…255) between two opaque pixels.
inline int colourDistance(const QColor& a, const QColor& b) {
  const QColor x = a.toRgb(), y = b.toRgb();
  return std::max({std::abs(x.red() - y.red()), std::abs(x.green() - y.green()), std::abs(x.blue() - y.blue())});
}

// `top` composited over the opaque `bottom`.
inline QColor over(const QColor& top, const QColor& bottom) {
  const QColor t = top.toRgb(), b = bottom.toRgb();
  const double a = t.alphaF();
  return QColor::fromRgbF(float(t.redF() * a + b.redF() * (1 - a)), float(t.greenF() * a + b.greenF() * (1 - a)),
                          float(t.blueF() * a + b.blueF() * (1 - a)));
}

inline QColor pixelAt(const QImage& image, QPointF point) {
  return image.pixelColor(int(std::floor(point.x())), int(std::floor(point.y())));
}

#define QCOMPARE_COLOUR(actual, expected, tolerance)                                                         \
  do {                                                                                                       \
    const QColor a_ = (actual), e_ = (expected);                                                             \
    if (colourDistance(a_, e_) > (tolerance))                                                                \
      QFAIL(qPrintable(QStringLiteral("colour %1, expected %2").arg(a_.name(QColor::HexArgb), e_.name(QColor::HexArgb)))); \
  } while (false)
