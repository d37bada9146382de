#include "platform/testing/status_notifier_watcher.h"

#include "platform/testing/test_build_paths.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

StatusNotifierWatcher::StatusNotifierWatcher() {
  m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  m_process.setStandardInputFile(QProcess::nullDevice());
  m_process.start(QStringLiteral("/usr/bin/python3"), {testBuildPath(QUILLORA_STATUS_NOTIFIER_WATCHER_SCRIPT)});
}

StatusNotifierWatcher::~StatusNotifierWatcher() {
  if (m_process.state() == QProcess::NotRunning) return;
  m_process.terminate();
  if (!m_process.waitForFinished(5000)) {
    m_process.kill();
    m_process.waitForFinished(2000);
  }
}

void StatusNotifierWatcher::read() {
  m_buffer += m_process.readAllStandardOutput();
  qsizetype end;
  while ((end = m_buffer.indexOf('\n')) >= 0) {
    m_lines << QString::fromUtf8(m_buffer.left(end));
    m_buffer.remove(0, end + 1);
  }
}

bool StatusNotifierWatcher::waitUntilReady(int timeoutMs) {
  const QDeadlineTimer deadline(timeoutMs);
  while (!m_lines.contains(QStringLiteral("ready"))) {
    if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning) return false;
    m_process.waitForReadyRead(100);
    read();
  }
  return true;
}

QStringList StatusNotifierWatcher::items() {
  m_process.waitForReadyRead(10);
  read();
  QStringList names;
  for (const QString& line : std::as_const(m_lines))
    if (line.startsWith(QLatin1String("registered "))) names << line.section(QLatin1Char(' '), 1, 1);
  return names;
}

QVariant StatusNotifierWatcher::itemProperty(const QString& service, const QString& name) {
  QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/StatusNotifierItem"),
                                                     QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  call.setArguments({QStringLiteral("org.kde.StatusNotifierItem"), name});
  // A connection of its own, and events served while it waits: the item may live in this very
  // process, as a panel's reads of it would reach it from outside.
  QDBusConnection reader = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("status-notifier-reader"));
  const QDBusMessage reply = reader.call(call, QDBus::BlockWithGui, 10000);
  return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).value<QDBusVariant>().variant() : QVariant();
}

// IconPixmap is a(iiay), each picture ARGB32 in network order.
QImage StatusNotifierWatcher::itemIcon(const QString& service) {
  const QVariant value = itemProperty(service, QStringLiteral("IconPixmap"));
  if (!value.canConvert<QDBusArgument>()) return {};
  QImage best;
  const QDBusArgument argument = value.value<QDBusArgument>();
  argument.beginArray();
  while (!argument.atEnd()) {
    int width = 0, height = 0;
    QByteArray bytes;
    argument.beginStructure();
    argument >> width >> height >> bytes;
    argument.endStructure();
    if (width <= best.width() || bytes.size() < qsizetype(width) * height * 4) continue;
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const auto* p = reinterpret_cast<const uchar*>(bytes.constData()) + (qsizetype(y) * width + x) * 4;
        image.setPixel(x, y, qRgba(p[1], p[2], p[3], p[0]));
      }
    best = image;
  }
  argument.endArray();
  return best;
}

bool StatusNotifierWatcher::installSymbolicIcon(const QString& dataHome, const QString& name) {
  const QString folder = dataHome + QStringLiteral("/icons/hicolor/symbolic/apps");
  QFile icon(folder + QLatin1Char('/') + name + QStringLiteral(".svg"));
  return QDir().mkpath(folder) && icon.open(QIODevice::WriteOnly) &&
         icon.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\"/>\n") > 0;
}
