#include "platform/capture/screen_descriptions.h"

#include "platform/capture/desktop_monitor_names.h"
#include "platform/capture/randr_monitors.h"

#include <QGuiApplication>
#include <QHash>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace ScreenDescriptions {

QList<ScreenDescription> current() {
  QList<ScreenDescription> result;
  if (!qGuiApp) return result;
  DesktopMonitorNames::watch();
  const std::vector<RandrMonitor> monitors = RandrMonitors::current();
  for (QScreen* screen : QGuiApplication::screens()) {
    ScreenDescription description;
    description.frame = QRectF(screen->geometry());
    description.connectorName = screen->name();
    description.name = monitorName(screen->manufacturer(), screen->model(), screen->name());
    // XWayland's outputs tell neither maker nor model: the desktop's own name is what users know.
    if (const std::optional<QString> named = DesktopMonitorNames::nameAt(screen->geometry().topLeft())) description.name = *named;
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
  distinguishSameNames(result);
  return result;
}

void distinguishSameNames(QList<ScreenDescription>& screens) {
  QHash<QString, QList<qsizetype>> byName;
  for (qsizetype i = 0; i < screens.size(); ++i)
    if (!screens[i].name.trimmed().isEmpty()) byName[screens[i].name.trimmed()].append(i);
  for (QList<qsizetype>& same : byName) {
    if (same.size() < 2) continue;
    // Numbered as the user sees them side by side; a stacked pair top to bottom.
    std::sort(same.begin(), same.end(), [&screens](qsizetype a, qsizetype b) {
      const QPointF pa = screens[a].frame.topLeft(), pb = screens[b].frame.topLeft();
      return pa.x() != pb.x() ? pa.x() < pb.x() : pa.y() < pb.y();
    });
    for (qsizetype n = 0; n < same.size(); ++n)
      screens[same[n]].name = screens[same[n]].name.trimmed() + QStringLiteral(" (%1)").arg(n + 1);
  }
}

QString monitorName(const QString& manufacturer, const QString& model, const QString& connector) {
  const QString maker = manufacturer.simplified();
  const QString product = model.simplified();
  if (product.isEmpty()) return maker.isEmpty() ? connector : maker;
  if (maker.isEmpty()) return product;
  // "Dell Inc." / "DELL U2720Q": the model already says who made it.
  const QString makerWord = maker.section(QLatin1Char(' '), 0, 0).remove(QLatin1Char(',')).remove(QLatin1Char('.'));
  if (!makerWord.isEmpty() && product.contains(makerWord, Qt::CaseInsensitive)) return product;
  return maker + QLatin1Char(' ') + product;
}

}  // namespace ScreenDescriptions
