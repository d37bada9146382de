#include "platform/testing/status_notifier_menu.h"

#include "platform/testing/status_notifier_watcher.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QVariantMap>

namespace StatusNotifierMenu {

QDBusMessage callItem(const QString& service, const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments) {
  QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
  call.setArguments(arguments);
  return QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
}

QVariant itemProperty(const QString& service, const QString& name) { return StatusNotifierWatcher::itemProperty(service, name); }

QString menuPath(const QString& service) {
  return itemProperty(service, QStringLiteral("Menu")).value<QDBusObjectPath>().path();
}

QList<QPair<int, QString>> menuEntries(const QString& service, const QString& menuPath) {
  QList<QPair<int, QString>> entries;
  const QDBusMessage reply = callItem(service, menuPath, QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("GetLayout"),
                                      {0, 1, QStringList{QStringLiteral("label"), QStringLiteral("type"), QStringLiteral("visible")}});
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2) return entries;
  const QDBusArgument layout = reply.arguments().at(1).value<QDBusArgument>();
  int rootId = 0;
  QVariantMap rootProperties;
  layout.beginStructure();
  layout >> rootId >> rootProperties;
  layout.beginArray();
  while (!layout.atEnd()) {
    QDBusVariant child;
    layout >> child;
    const QDBusArgument entry = child.variant().value<QDBusArgument>();
    int id = 0;
    QVariantMap properties;
    entry.beginStructure();
    entry >> id >> properties;
    entry.endStructure();
    if (properties.value(QStringLiteral("type")).toString() == QLatin1String("separator")) continue;
    if (properties.contains(QStringLiteral("visible")) && !properties.value(QStringLiteral("visible")).toBool()) continue;
    entries.append({id, properties.value(QStringLiteral("label")).toString()});
  }
  layout.endArray();
  layout.endStructure();
  return entries;
}

bool clickEntry(const QString& service, const QString& menuPath, const QString& label) {
  const QString dbusmenu = QStringLiteral("com.canonical.dbusmenu");
  if (callItem(service, menuPath, dbusmenu, QStringLiteral("AboutToShow"), {0}).type() != QDBusMessage::ReplyMessage)
    return false;
  for (const auto& [id, text] : menuEntries(service, menuPath)) {
    // Mnemonics are written with an underscore.
    if (!QString(text).remove(QLatin1Char('_')).startsWith(label)) continue;
    return callItem(service, menuPath, dbusmenu, QStringLiteral("Event"),
                    {id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(QString())), uint(0)})
               .type() == QDBusMessage::ReplyMessage;
  }
  return false;
}

}  // namespace StatusNotifierMenu
