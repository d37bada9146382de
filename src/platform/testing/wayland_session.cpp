#include "platform/testing/wayland_session.h"

#include "platform/testing/test_build_paths.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdlib>

namespace {

const QString kBackend = QStringLiteral("org.freedesktop.impl.portal.desktop.quilloratest");
const QString kControlPath = QStringLiteral("/com/orbitalquarry/QuilloraTest/Portal");
const QString kControl = QStringLiteral("com.orbitalquarry.QuilloraTest.Portal");

QDBusMessage control(const QString& method, const QVariantList& arguments) {
  QDBusMessage call = QDBusMessage::createMethodCall(kBackend, kControlPath, kControl, method);
  call.setArguments(arguments);
  return QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
}

bool near(QRgb pixel, QColor colour, int tolerance) {
  return std::abs(qRed(pixel) - colour.red()) <= tolerance && std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
         std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

}  // namespace

namespace WaylandSession {

QImage mutterFrame(const QString& monitor) {
  QTemporaryDir folder;
  const QString out = folder.filePath(QStringLiteral("frame.png"));
  QStringList arguments{testBuildPath(QUILLORA_MUTTER_FRAMES_SCRIPT)};
  if (monitor.isEmpty()) arguments << QStringLiteral("desktop") << out;
  else arguments << QStringLiteral("monitor") << monitor << out;
  QProcess process;
  process.setStandardInputFile(QProcess::nullDevice());
  process.start(QStringLiteral("/usr/bin/python3"), arguments);
  if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    process.kill();
    process.waitForFinished(2000);
    qWarning("mutter_frames.py: %s", process.readAllStandardError().constData());
    return {};
  }
  return QImage(out).convertToFormat(QImage::Format_RGB32);
}

double differingFraction(const QImage& a, const QImage& b, int tolerance) {
  if (a.size() != b.size() || a.isNull()) return 1.0;
  const QImage x = a.convertToFormat(QImage::Format_RGB32);
  const QImage y = b.convertToFormat(QImage::Format_RGB32);
  qint64 differing = 0;
  for (int row = 0; row < x.height(); ++row) {
    const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
    const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
    for (int column = 0; column < x.width(); ++column)
      if (!near(p[column], QColor(q[column]), tolerance)) ++differing;
  }
  return double(differing) / (qint64(x.width()) * x.height());
}

QRect boundsOfColour(const QImage& image, QColor colour, int tolerance) {
  const QImage x = image.convertToFormat(QImage::Format_RGB32);
  int left = x.width(), top = x.height(), right = -1, bottom = -1;
  for (int row = 0; row < x.height(); ++row) {
    const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
    for (int column = 0; column < x.width(); ++column) {
      if (!near(p[column], colour, tolerance)) continue;
      left = std::min(left, column);
      right = std::max(right, column);
      top = std::min(top, row);
      bottom = std::max(bottom, row);
    }
  }
  return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

bool isSolid(const QImage& image, const QRect& area, QColor colour, int tolerance) {
  if (area.isEmpty() || !image.rect().contains(area)) return false;
  const QImage x = image.convertToFormat(QImage::Format_RGB32);
  for (int row = area.top(); row <= area.bottom(); ++row) {
    const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
    for (int column = area.left(); column <= area.right(); ++column)
      if (!near(p[column], colour, tolerance)) return false;
  }
  return true;
}

}  // namespace WaylandSession

namespace TestPortalBackend {

bool setAnswer(const QString& portal, const QString& answer) {
  return control(QStringLiteral("SetAnswer"), {portal, answer}).type() == QDBusMessage::ReplyMessage;
}

bool setMonitor(const QString& connector) {
  return control(QStringLiteral("SetMonitor"), {connector}).type() == QDBusMessage::ReplyMessage;
}

QJsonArray calls() {
  const QDBusMessage reply = control(QStringLiteral("Calls"), {});
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
  return QJsonDocument::fromJson(reply.arguments().constFirst().toString().toUtf8()).array();
}

bool clearCalls() { return control(QStringLiteral("ClearCalls"), {}).type() == QDBusMessage::ReplyMessage; }

}  // namespace TestPortalBackend

WaylandColourWindow::WaylandColourWindow(QColor colour, const QSize& size, const QString& title)
    : m_colour(colour), m_size(size) {
  m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  m_process.setStandardInputFile(QProcess::nullDevice());
  m_process.start(testBuildPath(QUILLORA_TEST_WAYLAND_WINDOW_PATH),
                  {colour.name(QColor::HexRgb).mid(1), QString::number(size.width()), QString::number(size.height()),
                   title});
}

WaylandColourWindow::~WaylandColourWindow() {
  if (m_process.state() == QProcess::NotRunning) return;
  m_process.terminate();  // by its PID: ours alone
  if (!m_process.waitForFinished(5000)) {
    m_process.kill();
    m_process.waitForFinished(2000);
  }
}

QRect WaylandColourWindow::waitUntilShown(int timeoutMs) {
  const QDeadlineTimer deadline(timeoutMs);
  QByteArray said;
  while (!said.contains("ready\n")) {
    if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning) return {};
    m_process.waitForReadyRead(100);
    said += m_process.readAllStandardOutput();
  }
  // The compositor shows the window with its next frame: wait until its own picture has it whole.
  while (!deadline.hasExpired()) {
    const QImage desktop = WaylandSession::mutterFrame();
    const QRect where = WaylandSession::boundsOfColour(desktop, m_colour);
    if (where.size() == m_size && WaylandSession::isSolid(desktop, where, m_colour)) return where;
    QThread::msleep(100);
  }
  return {};
}
