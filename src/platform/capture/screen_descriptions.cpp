#include "platform/capture/screen_descriptions.h"

#include "platform/capture/randr_monitors.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace ScreenDescriptions {

QList<ScreenDescription> current() {
  QList<ScreenDescription> result;
  if (!qGuiApp) return result;
  const std::vector<RandrMonitor> monitors = RandrMonitors::current();
  for (QScreen* screen : QGuiApplication::screens()) {
    ScreenDescription description;
    description.frame = QRectF(screen->geometry());
    description.name = screen->name();
    description.scale = screen->devicePixelRatio();
    const QSize pixels(qRound(screen->geometry().width() * description.scale),
                       qRound(screen->geometry().height() * description.scale));
    const RandrMonitor* match = nullptr;
    for (const RandrMonitor& monitor : monitors) {
      if (!monitor.name.isEmpty() && monitor.name == screen->name()) {
        match = &monitor;
        break;
      }
    }
    if (!match) {
      for (const RandrMonitor& monitor : monitors) {
        if (monitor.geometry.topLeft() == screen->geometry().topLeft() && monitor.geometry.size() == pixels) {
          match = &monitor;
          break;
        }
      }
    }
    if (match) description.displayID = match->displayID;
    result << description;
  }
  return result;
}

}  // namespace ScreenDescriptions
