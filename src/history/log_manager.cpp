#include "history/log_manager.h"

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/folder_bookmark.h"
#include "platform/foundation/iso8601.h"
#include "platform/foundation/log.h"
#include "platform/foundation/standard_folders.h"
#include "platform/foundation/uuid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QString LogManager::LogEvent::filePath() const { return QDir(saveLocation).filePath(fileName); }

LogManager& LogManager::shared() {
  static LogManager* instance = new LogManager(defaultStorePath());
  return *instance;
}

QString LogManager::defaultStorePath() {
  return StandardFolders::applicationSupport() + QStringLiteral("/QuilloraLogs/activity.json");
}

LogManager::LogManager(const QString& storePath, QObject* parent) : QObject(parent), m_storePath(storePath) {
  load();
}

QString LogManager::typeName(EventType type) {
  return type == EventType::recording ? QStringLiteral("recording") : QStringLiteral("screenshot");
}

void LogManager::addEvent(const QString& filePath, EventType type) {
  const QFileInfo file(filePath);
  const QString folder = file.absolutePath();
  if (!FolderBookmark::canAccess(folder, false)) {
    qlog(QStringLiteral("⚠️ LogManager: Skipping event for a folder without access: ") + folder);
    return;
  }
  if (!file.exists()) {
    qlog(QStringLiteral("⚠️ LogManager: Skipping event, file not found: ") + file.absoluteFilePath());
    return;
  }
  LogEvent event;
  event.id = Uuid::make();
  event.type = type;
  event.fileName = file.fileName();
  event.saveLocation = folder;
  event.date = QDateTime::currentDateTimeUtc();
  event.fileSize = file.size();
  event.bookmarkData = FolderBookmark::create(file.absoluteFilePath());
  for (const LogEvent& existing : m_events)
    if (existing.filePath() == event.filePath() && existing.type == type) return;
  m_events.append(event);
  emit eventsChanged();
  QString error;
  if (!save(&error)) qlog(QStringLiteral("Failed to save log events: ") + error);
}

void LogManager::load() {
  QFile file(m_storePath);
  if (!file.exists()) return;
  if (!file.open(QIODevice::ReadOnly)) {
    qlog(QStringLiteral("⚠️ LogManager: Could not read ") + m_storePath + QStringLiteral(": ") + file.errorString());
    return;
  }
  QJsonParseError parseError{};
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
  file.close();
  if (!document.isArray()) {
    // Keep the damaged history for the user; a new one starts beside it.
    const QString aside = m_storePath + QStringLiteral(".damaged-") +
                          QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QFile::rename(m_storePath, aside);
    qlog(QStringLiteral("⚠️ LogManager: Damaged capture history set aside as ") + aside);
    return;
  }
  for (const QJsonValue& value : document.array()) {
    const QJsonObject o = value.toObject();
    LogEvent event;
    event.id = o.value(QStringLiteral("id")).toString();
    event.type = o.value(QStringLiteral("type")).toString() == QLatin1String("recording") ? EventType::recording
                                                                                          : EventType::screenshot;
    event.fileName = o.value(QStringLiteral("fileName")).toString();
    event.saveLocation = o.value(QStringLiteral("saveLocation")).toString();
    event.date = Iso8601::parse(o.value(QStringLiteral("date")).toString()).value_or(QDateTime());
    event.fileSize = qint64(o.value(QStringLiteral("fileSize")).toDouble());
    event.bookmarkData = QByteArray::fromBase64(o.value(QStringLiteral("bookmarkData")).toString().toLatin1());
    if (!event.fileName.isEmpty()) m_events.append(event);
  }
}

bool LogManager::save(QString* error) const {
  QJsonArray array;
  for (const LogEvent& event : m_events) {
    QJsonObject o;
    o[QStringLiteral("id")] = event.id;
    o[QStringLiteral("type")] = typeName(event.type);
    o[QStringLiteral("fileName")] = event.fileName;
    o[QStringLiteral("saveLocation")] = event.saveLocation;
    o[QStringLiteral("date")] = Iso8601::format(event.date);
    o[QStringLiteral("fileSize")] = double(event.fileSize);
    if (!event.bookmarkData.isEmpty())
      o[QStringLiteral("bookmarkData")] = QString::fromLatin1(event.bookmarkData.toBase64());
    array.append(o);
  }
  return AtomicFile::write(m_storePath, QJsonDocument(array).toJson(QJsonDocument::Indented), error);
}
