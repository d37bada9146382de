#pragma once

#include "platform/foundation/save_failure_log.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class QJsonValue;
class Scheduler;

enum class LogEntryType { success, failure, error };

struct NotificationLogEntry {
  QString id;  // upper-case UUID text
  LogEntryType type = LogEntryType::success;
  QString title;
  QString message;
  QDateTime timestamp;

  static QString typeText(LogEntryType type);
  static std::optional<LogEntryType> typeFromText(const QString& text);
  // One element of "notifications.json"; the timestamp counts seconds from 2001-01-01 UTC.
  QJsonValue toJson() const;
  static std::optional<NotificationLogEntry> fromJson(const QJsonValue& value);
};

// Every banner the application was asked to show, newest last, kept to the newest 500 of the
// last 30 days in "notifications.json" under "QuilloraLogs". Changed only on the interface
// thread; additions may come from any thread.
class NotificationLogManager : public QObject {
  Q_OBJECT
 public:
  static constexpr int maxEntries = 500;
  static constexpr qint64 maxAgeSeconds = 2592000;  // 30 days

  // folder: where "notifications.json" lives. Loading starts at once, off the interface thread.
  NotificationLogManager(const QString& folder, Scheduler& scheduler, QObject* parent = nullptr);
  static NotificationLogManager& shared();
  static QString defaultFolder();  // <application support>/QuilloraLogs

  const QList<NotificationLogEntry>& entries() const { return m_entries; }
  QString logFilePath() const { return m_logFilePath; }
  bool isLoading() const { return m_isLoading; }

  void addEntry(const QString& title, const QString& message, LogEntryType type);
  void loadLogs();
  void cleanupOldEntries();
  // False when the log could not be written: the file is as it was, the entries stay in memory
  // and lastSaveError() says why (a run of failures is logged once).
  bool saveLogs();
  QString lastSaveError() const;

 signals:
  void entriesChanged();
  void loadFinished();

 private:
  struct LoadResult;
  static LoadResult readFile(const QString& path);
  void applyLoadResult(const LoadResult& result);
  void capToMaximum();

  Scheduler& m_scheduler;
  QString m_logFilePath;
  SaveFailureLog m_saveFailures{QStringLiteral("Failed to save notification logs: ")};
  QList<NotificationLogEntry> m_entries;
  bool m_isLoading = false;
  // Entries added while a load runs: they join the loaded list instead of being replaced by
  // it, and nothing is saved before the stored log has been read.
  QList<NotificationLogEntry> m_addedDuringLoad;
};
