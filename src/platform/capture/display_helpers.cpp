#include "platform/capture/display_helpers.h"

#include "platform/capture/randr_monitors.h"
#include "platform/capture/screen_descriptions.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

quint32 mainDisplayID() {
  const std::vector<RandrMonitor> monitors = RandrMonitors::current();
  for (const RandrMonitor& monitor : monitors)
    if (monitor.primary) return monitor.displayID;
  return monitors.empty() ? 0 : monitors.front().displayID;
}

}  // namespace

quint32 displayID(const QScreen* screen) {
  if (screen && qGuiApp) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    const qsizetype index = screens.indexOf(const_cast<QScreen*>(screen));
    const QList<ScreenDescription> descriptions = ScreenDescriptions::current();
    if (index >= 0 && index < descriptions.size() && descriptions.at(index).displayID)
      return *descriptions.at(index).displayID;
  }
  return mainDisplayID();
}

QScreen* primaryScreen() {
  if (!qGuiApp) return nullptr;
  const QList<QScreen*> screens = QGuiApplication::screens();
  for (QScreen* screen : screens)
    if (screen->geometry().topLeft() == QPoint(0, 0)) return screen;
  return screens.isEmpty() ? nullptr : screens.first();
}
