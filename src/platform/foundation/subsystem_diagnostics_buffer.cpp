#include "platform/foundation/subsystem_diagnostics_buffer.h"

#include "platform/foundation/iso8601.h"

#include <QDateTime>
#include <QMutexLocker>

namespace {

QString markerText(const char* fixed, const QString& detail) {
  QString text = QString::fromUtf8(fixed);
  if (!detail.isEmpty()) text += QStringLiteral(" \u2014 ") + detail;
  return text;
}

// Splits at line feeds that are not the second half of a CR-LF pair, keeping empty pieces.
QStringList splitDetails(const QString& details) {
  QStringList pieces;
  qsizetype start = 0;
  for (qsizetype i = 0; i < details.size(); ++i) {
    if (details.at(i) == QLatin1Char('\n') && (i == 0 || details.at(i - 1) != QLatin1Char('\r'))) {
      pieces.append(details.mid(start, i - start));
      start = i + 1;
    }
  }
  pieces.append(details.mid(start));
  return pieces;
}

}  // namespace

QString SubsystemDiagnosticsBuffer::levelName(Level level) {
  switch (level) {
    case Level::debug: return QStringLiteral("debug");
    case Level::info: return QStringLiteral("info");
    case Level::warning: return QStringLiteral("warning");
    case Level::error: return QStringLiteral("error");
  }
  return QStringLiteral("info");
}

SubsystemDiagnosticsBuffer::SubsystemDiagnosticsBuffer(int capacity) : m_capacity(capacity) {}

QString SubsystemDiagnosticsBuffer::formatEntry(const QDateTime& time, Level level, const QString& event,
                                                const QString& message, const QString& details) {
  QString entry = QStringLiteral("[%1] [%2] [%3] ").arg(Iso8601::format(time), levelName(level), event) + message;
  if (!details.isEmpty()) {
    QStringList pieces = splitDetails(details);
    for (QString& piece : pieces) piece.prepend(QStringLiteral("    "));
    entry += QLatin1Char('\n') + pieces.join(QLatin1Char('\n'));
  }
  return entry;
}

void SubsystemDiagnosticsBuffer::addLocked(const QString& entry) {
  m_lines.append(entry);
  const qsizetype excess = m_lines.size() - qMax(m_capacity, 0);
  if (excess > 0) m_lines.remove(0, excess);
}

void SubsystemDiagnosticsBuffer::append(Level level, const QString& event, const QString& message,
                                        const QString& details) {
  QMutexLocker locker(&m_lock);
  if (!m_sessionActive) return;
  addLocked(formatEntry(QDateTime::currentDateTimeUtc(), level, event, message, details));
}

void SubsystemDiagnosticsBuffer::beginSession(const QString& marker) {
  {
    QMutexLocker locker(&m_lock);
    m_lines.clear();
    m_sessionActive = true;
  }
  QMutexLocker locker(&m_lock);
  if (!m_sessionActive) return;
  addLocked(formatEntry(QDateTime::currentDateTimeUtc(), Level::info, QStringLiteral("session.begin"), marker));
}

void SubsystemDiagnosticsBuffer::endSession(const QString& marker) {
  {
    QMutexLocker locker(&m_lock);
    if (m_sessionActive)
      addLocked(formatEntry(QDateTime::currentDateTimeUtc(), Level::info, QStringLiteral("session.end"), marker));
  }
  QMutexLocker locker(&m_lock);
  m_sessionActive = false;
}

QStringList SubsystemDiagnosticsBuffer::lines() const {
  QMutexLocker locker(&m_lock);
  return m_lines;
}

bool SubsystemDiagnosticsBuffer::isSessionActive() const {
  QMutexLocker locker(&m_lock);
  return m_sessionActive;
}

SubsystemDiagnosticsBuffer& SubsystemDiagnosticsBuffer::mobilityCore() {
  static SubsystemDiagnosticsBuffer buffer(2000);
  return buffer;
}
SubsystemDiagnosticsBuffer& SubsystemDiagnosticsBuffer::appCore() {
  static SubsystemDiagnosticsBuffer buffer(2000);
  return buffer;
}
SubsystemDiagnosticsBuffer& SubsystemDiagnosticsBuffer::cameraCore() {
  static SubsystemDiagnosticsBuffer buffer(1500);
  return buffer;
}
SubsystemDiagnosticsBuffer& SubsystemDiagnosticsBuffer::screenshot() {
  static SubsystemDiagnosticsBuffer buffer(1200);
  return buffer;
}
SubsystemDiagnosticsBuffer& SubsystemDiagnosticsBuffer::mediaStudioBatch() {
  static SubsystemDiagnosticsBuffer buffer(1500);
  return buffer;
}
SubsystemDiagnosticsBuffer& SubsystemDiagnosticsBuffer::singleFileConverter() {
  static SubsystemDiagnosticsBuffer buffer(1500);
  return buffer;
}

void SubsystemDiagnosticsBuffer::beginMobilityCoreSession(const QString& detail) {
  mobilityCore().beginSession(markerText("MobilityCore session started", detail));
}
void SubsystemDiagnosticsBuffer::endMobilityCoreSession(const QString& detail) {
  mobilityCore().endSession(markerText("MobilityCore session ended", detail));
}
void SubsystemDiagnosticsBuffer::beginAppCoreSession(const QString& detail) {
  appCore().beginSession(markerText("AppCore session started", detail));
}
void SubsystemDiagnosticsBuffer::endAppCoreSession(const QString& detail) {
  appCore().endSession(markerText("AppCore session ended", detail));
}
void SubsystemDiagnosticsBuffer::beginCameraCoreSession(const QString& detail) {
  cameraCore().beginSession(markerText("CameraCore session started", detail));
}
void SubsystemDiagnosticsBuffer::endCameraCoreSession(const QString& detail) {
  cameraCore().endSession(markerText("CameraCore session ended", detail));
}
void SubsystemDiagnosticsBuffer::beginScreenshotCapture(const QString& detail) {
  screenshot().beginSession(markerText("Screenshot capture started", detail));
}
void SubsystemDiagnosticsBuffer::endScreenshotCapture(const QString& detail) {
  screenshot().endSession(markerText("Screenshot capture finished", detail));
}
void SubsystemDiagnosticsBuffer::beginMediaStudioBatchSession(const QString& detail) {
  mediaStudioBatch().beginSession(markerText("Media Studio Batch session started", detail));
}
void SubsystemDiagnosticsBuffer::endMediaStudioBatchSession(const QString& detail) {
  mediaStudioBatch().endSession(markerText("Media Studio Batch session finished", detail));
}
void SubsystemDiagnosticsBuffer::beginConverterSession(const QString& detail) {
  singleFileConverter().beginSession(markerText("Single-file converter session started", detail));
}
void SubsystemDiagnosticsBuffer::endConverterSession(const QString& detail) {
  singleFileConverter().endSession(markerText("Single-file converter session finished", detail));
}
