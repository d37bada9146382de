#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

// The capture history: one record per saved capture file, kept in "activity.json" in the
// "QuilloraLogs" folder of the application-support folder and rewritten atomically on every
// change. Main thread.
class LogManager : public QObject {
  Q_OBJECT
 public:
  enum class EventType { screenshot, recording };

  struct LogEvent {
    QString id;            // a fresh upper-case UUID
    EventType type = EventType::screenshot;
    QString fileName;      // the file's last path component
    QString saveLocation;  // the folder that holds the file
    QDateTime date;
    qint64 fileSize = 0;
    QByteArray bookmarkData;  // a reference to the file; empty when none could be made

    QString filePath() const;
  };

  // The shared store over the standard file.
  static LogManager& shared();
  static QString defaultStorePath();
  // Loads the store at `storePath`; a damaged file is set aside and the history starts empty.
  explicit LogManager(const QString& storePath, QObject* parent = nullptr);

  const QList<LogEvent>& events() const { return m_events; }
  QString storePath() const { return m_storePath; }

  // Records a saved file: skipped (with a log line) when its folder cannot be read or the file
  // is gone; a second record for the same file is dropped. The history file is saved at once.
  void addEvent(const QString& filePath, EventType type);

  static QString typeName(EventType type);

 signals:
  void eventsChanged();

 private:
  void load();
  bool save(QString* error) const;

  QString m_storePath;
  QList<LogEvent> m_events;
};
