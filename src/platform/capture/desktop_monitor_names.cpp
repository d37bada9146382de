#include "platform/capture/desktop_monitor_names.h"

#include "platform/desktop/desktop_session.h"
#include "platform/foundation/log.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>

namespace DesktopMonitorNames {

namespace {

constexpr int kAnswerTimeoutMs = 3000;

QList<Monitor> g_known;
bool g_watching = false;
quint64 g_asked = 0;  // the newest question; an older answer is dropped

struct MonitorSpec {
  QString connector, vendor, product, serial;
};

MonitorSpec readSpec(const QDBusArgument& argument) {
  MonitorSpec spec;
  argument.beginStructure();
  argument >> spec.connector >> spec.vendor >> spec.product >> spec.serial;
  argument.endStructure();
  return spec;
}

void ask() {
  const quint64 question = ++g_asked;
  QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Mutter.DisplayConfig"),
                                                     QStringLiteral("/org/gnome/Mutter/DisplayConfig"),
                                                     QStringLiteral("org.gnome.Mutter.DisplayConfig"),
                                                     QStringLiteral("GetCurrentState"));
  auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, kAnswerTimeoutMs), qGuiApp);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [question](QDBusPendingCallWatcher* done) {
    done->deleteLater();
    if (question != g_asked) return;
    const QDBusMessage reply = done->reply();
    if (reply.type() != QDBusMessage::ReplyMessage) return;  // not GNOME: XWayland's names stay
    g_known = fromCurrentState(reply.arguments());
    QStringList said;
    for (const Monitor& monitor : g_known) said << monitor.connector + QStringLiteral(" \"") + monitor.name + QLatin1Char('"');
    qlog(QStringLiteral("🖥️ DesktopMonitorNames: the desktop names its monitors ") + said.join(QStringLiteral(", ")));
  });
}

}  // namespace

void watch() {
  if (g_watching || !qGuiApp || !DesktopSession::isWayland()) return;
  g_watching = true;
  auto again = [] { ask(); };
  QObject::connect(qGuiApp, &QGuiApplication::screenAdded, qGuiApp, again);
  QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, qGuiApp, again);
  QObject::connect(qGuiApp, &QGuiApplication::primaryScreenChanged, qGuiApp, again);
  ask();
}

std::optional<QString> nameAt(const QPoint& topLeft) {
  for (const Monitor& monitor : g_known)
    if (monitor.topLeft == topLeft && !monitor.name.trimmed().isEmpty()) return monitor.name.trimmed();
  return std::nullopt;
}

void setKnown(const QList<Monitor>& monitors) { g_known = monitors; }

QList<Monitor> fromCurrentState(const QVariantList& arguments) {
  if (arguments.size() < 3 || !arguments[1].canConvert<QDBusArgument>() || !arguments[2].canConvert<QDBusArgument>())
    return {};
  // Read only the shape this was written for: another would be read as garbage.
  if (arguments[1].value<QDBusArgument>().currentSignature() != QLatin1String("a((ssss)a(siiddada{sv})a{sv})") ||
      arguments[2].value<QDBusArgument>().currentSignature() != QLatin1String("a(iiduba(ssss)a{sv})"))
    return {};
  // The monitors: a((ssss)a(siiddada{sv})a{sv}), their names in the properties.
  QHash<QString, QString> names;
  {
    const QDBusArgument monitors = arguments[1].value<QDBusArgument>();
    monitors.beginArray();
    while (!monitors.atEnd()) {
      monitors.beginStructure();
      const MonitorSpec spec = readSpec(monitors);
      monitors.beginArray();
      while (!monitors.atEnd()) {
        monitors.beginStructure();
        QString id;
        int width = 0, height = 0;
        double refresh = 0, preferredScale = 0;
        QList<double> scales;
        QVariantMap modeProperties;
        monitors >> id >> width >> height >> refresh >> preferredScale >> scales >> modeProperties;
        monitors.endStructure();
      }
      monitors.endArray();
      QVariantMap properties;
      monitors >> properties;
      monitors.endStructure();
      const QString displayName = properties.value(QStringLiteral("display-name")).toString().trimmed();
      names.insert(spec.connector, displayName.isEmpty() ? spec.connector : displayName);
    }
    monitors.endArray();
  }
  // The logical monitors: a(iiduba(ssss)a{sv}), each at its place in the layout.
  QList<Monitor> result;
  const QDBusArgument logical = arguments[2].value<QDBusArgument>();
  logical.beginArray();
  while (!logical.atEnd()) {
    logical.beginStructure();
    int x = 0, y = 0;
    double scale = 1;
    uint transform = 0;
    bool primary = false;
    logical >> x >> y >> scale >> transform >> primary;
    QList<MonitorSpec> shown;
    logical.beginArray();
    while (!logical.atEnd()) shown << readSpec(logical);
    logical.endArray();
    QVariantMap properties;
    logical >> properties;
    logical.endStructure();
    for (const MonitorSpec& spec : shown) result.append({QPoint(x, y), spec.connector, names.value(spec.connector, spec.connector)});
  }
  logical.endArray();
  return result;
}

}  // namespace DesktopMonitorNames
