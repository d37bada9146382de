#pragma once

// Reads what a python-dbusmock stand-in on the test session's bus was asked to do
// (org.freedesktop.DBus.Mock.GetCalls), and clears that record.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QList>
#include <QString>
#include <QVariantList>

struct DBusMockCall {
  QString method;
  QVariantList arguments;  // container arguments stay QDBusArgument: use qdbus_cast
};

inline QList<DBusMockCall> dbusMockCalls(const QString& service, const QString& path) {
  QList<DBusMockCall> calls;
  const QDBusMessage request =
      QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("GetCalls"));
  const QDBusMessage reply = QDBusConnection::sessionBus().call(request, QDBus::Block, 3000);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return calls;
  const QDBusArgument array = reply.arguments().at(0).value<QDBusArgument>();
  array.beginArray();
  while (!array.atEnd()) {
    DBusMockCall call;
    quint64 timestamp = 0;
    array.beginStructure();
    array >> timestamp >> call.method;
    array.beginArray();
    while (!array.atEnd()) {
      QDBusVariant value;
      array >> value;
      call.arguments.append(value.variant());
    }
    array.endArray();
    array.endStructure();
    calls.append(call);
  }
  array.endArray();
  return calls;
}

inline QList<DBusMockCall> dbusMockCalls(const QString& service, const QString& path, const QString& method) {
  QList<DBusMockCall> matching;
  for (const auto& call : dbusMockCalls(service, path))
    if (call.method == method) matching.append(call);
  return matching;
}

// Containers arrive either already converted or as a QDBusArgument, depending on their type.
inline QStringList dbusStringList(const QVariant& value) {
  if (value.metaType() == QMetaType::fromType<QDBusArgument>()) return qdbus_cast<QStringList>(value.value<QDBusArgument>());
  return value.toStringList();
}

inline QVariantMap dbusVariantMap(const QVariant& value) {
  if (value.metaType() == QMetaType::fromType<QDBusArgument>()) return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
  return value.toMap();
}

inline void clearDBusMockCalls(const QString& service, const QString& path) {
  const QDBusMessage request = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Mock"),
                                                              QStringLiteral("ClearCalls"));
  QDBusConnection::sessionBus().call(request, QDBus::Block, 3000);
}
