#pragma once

#include <QDateTime>
#include <QMutex>
#include <QString>
#include <QStringList>

// A short in-memory history of one capture area's most recent session (one recording, one
// screenshot, one conversion). A session begins by clearing the buffer and ends with a closing
// marker; entries appended outside a session are dropped. Every operation may be called from
// any thread.
class SubsystemDiagnosticsBuffer {
 public:
  enum class Level { debug, info, warning, error };
  static QString levelName(Level level);

  explicit SubsystemDiagnosticsBuffer(int capacity);
  SubsystemDiagnosticsBuffer(const SubsystemDiagnosticsBuffer&) = delete;
  SubsystemDiagnosticsBuffer& operator=(const SubsystemDiagnosticsBuffer&) = delete;

  // One entry "[time] [level] [event] message", then each detail line indented by four spaces.
  void append(Level level, const QString& event, const QString& message, const QString& details = {});
  void beginSession(const QString& marker);
  void endSession(const QString& marker);

  QStringList lines() const;
  bool isSessionActive() const;
  int capacity() const { return m_capacity; }

  // The entry text exactly as stored, for a given time (UTC, whole seconds).
  static QString formatEntry(const QDateTime& time, Level level, const QString& event,
                             const QString& message, const QString& details = {});

  // The six shared buffers, created on first use.
  static SubsystemDiagnosticsBuffer& mobilityCore();
  static SubsystemDiagnosticsBuffer& appCore();
  static SubsystemDiagnosticsBuffer& cameraCore();
  static SubsystemDiagnosticsBuffer& screenshot();
  static SubsystemDiagnosticsBuffer& mediaStudioBatch();
  static SubsystemDiagnosticsBuffer& singleFileConverter();

  // Session markers of the shared buffers; a non-empty detail follows the marker after " — ".
  static void beginMobilityCoreSession(const QString& detail = {});
  static void endMobilityCoreSession(const QString& detail = {});
  static void beginAppCoreSession(const QString& detail = {});
  static void endAppCoreSession(const QString& detail = {});
  static void beginCameraCoreSession(const QString& detail = {});
  static void endCameraCoreSession(const QString& detail = {});
  static void beginScreenshotCapture(const QString& detail = {});
  static void endScreenshotCapture(const QString& detail = {});
  static void beginMediaStudioBatchSession(const QString& detail = {});
  static void endMediaStudioBatchSession(const QString& detail = {});
  static void beginConverterSession(const QString& detail = {});
  static void endConverterSession(const QString& detail = {});

 private:
  void addLocked(const QString& entry);

  mutable QMutex m_lock;
  QStringList m_lines;
  const int m_capacity;
  bool m_sessionActive = false;
};
