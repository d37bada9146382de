#include "notifications/notification_log_manager.h"

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/standard_folders.h"
#include "platform/foundation/uuid.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QPointer>
#include <QThreadPool>

namespace {

// The stored timestamps count from 2001-01-01 00:00:00 UTC.
constexpr double kReferenceEpochSeconds = 978307200.0;

double toReferenceSeconds(const QDateTime& date) {
  return double(date.toMSecsSinceEpoch()) / 1000.0 - kReferenceEpochSeconds;
}

QDateTime fromReferenceSeconds(double seconds) {
  return QDateTime::fromMSecsSinceEpoch(qRound64((seconds + kReferenceEpochSeconds) * 1000.0), Qt::UTC);
}

}  // namespace

QString NotificationLogEntry::typeText(LogEntryType type) {
  switch (type) {
    case LogEntryType::success: return QStringLiteral("success");
    case LogEntryType::failure: return QStringLiteral("failure");
    case LogEntryType::error: return QStringLiteral("error");
  }
  return QStringLiteral("success");
}

std::optional<LogEntryType> NotificationLogEntry::typeFromText(const QString& text) {
  if (text == QLatin1String("success")) return LogEntryType::success;
  if (text == QLatin1String("failure")) return LogEntryType::failure;
  if (text == QLatin1String("error")) return LogEntryType::error;
  return std::nullopt;
}

QJsonValue NotificationLogEntry::toJson() const {
  QJsonObject object;
  object.insert(QStringLiteral("id"), id);
  object.insert(QStringLiteral("type"), typeText(type));
  object.insert(QStringLiteral("title"), title);
  object.insert(QStringLiteral("message"), message);
  object.insert(QStringLiteral("timestamp"), toReferenceSeconds(timestamp));
  return object;
}

std::optional<NotificationLogEntry> NotificationLogEntry::fromJson(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  const QJsonObject object = value.toObject();
  const QJsonValue id = object.value(QStringLiteral("id"));
  const QJsonValue type = object.value(QStringLiteral("type"));
  const QJsonValue title = object.value(QStringLiteral("title"));
  const QJsonValue message = object.value(QStringLiteral("message"));
  const QJsonValue timestamp = object.value(QStringLiteral("timestamp"));
  if (!id.isString() || !type.isString() || !title.isString() || !message.isString() || !timestamp.isDouble())
    return std::nullopt;
  if (!Uuid::isValid(id.toString())) return std::nullopt;
  const auto entryType = typeFromText(type.toString());
  if (!entryType) return std::nullopt;
  NotificationLogEntry entry;
  entry.id = id.toString().toUpper();
  entry.type = *entryType;
  entry.title = title.toString();
  entry.message = message.toString();
  entry.timestamp = fromReferenceSeconds(timestamp.toDouble());
  return entry;
}

struct NotificationLogManager::LoadResult {
  enum class Outcome { missing, failed, loaded };
  Outcome outcome = Outcome::missing;
  QString error;
  QList<NotificationLogEntry> decoded;
};

NotificationLogManager::NotificationLogManager(const QString& folder, Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_scheduler(scheduler) {
  // A folder that cannot be created shows up as a failed save, with its reason, later.
  QDir().mkpath(folder);
  m_logFilePath = QDir(folder).filePath(QStringLiteral("notifications.json"));
  loadLogs();
}

NotificationLogManager& NotificationLogManager::shared() {
  static NotificationLogManager* manager = [] {
    auto* m = new NotificationLogManager(defaultFolder(), Scheduler::main());
    if (QCoreApplication::instance()) m->moveToThread(QCoreApplication::instance()->thread());
    return m;
  }();
  return *manager;
}

QString NotificationLogManager::defaultFolder() {
  return QDir(StandardFolders::applicationSupport()).filePath(QStringLiteral("QuilloraLogs"));
}

void NotificationLogManager::addEntry(const QString& title, const QString& message, LogEntryType type) {
  NotificationLogEntry entry;
  entry.id = Uuid::make();
  entry.type = type;
  entry.title = title;
  entry.message = message;
  entry.timestamp = m_scheduler.now().toUTC();
  QPointer<NotificationLogManager> self(this);
  m_scheduler.async([self, entry] {
    if (!self) return;
    self->m_entries.append(entry);
    if (self->m_isLoading) {
      self->m_addedDuringLoad.append(entry);
      emit self->entriesChanged();
      return;
    }
    self->capToMaximum();
    self->cleanupOldEntries();
    self->saveLogs();
  });
}

void NotificationLogManager::capToMaximum() {
  if (m_entries.size() > maxEntries) m_entries.erase(m_entries.begin(), m_entries.end() - maxEntries);
}

void NotificationLogManager::cleanupOldEntries() {
  const QDateTime cutoff = m_scheduler.now().addSecs(-maxAgeSeconds);
  QList<NotificationLogEntry> kept;
  kept.reserve(m_entries.size());
  for (const auto& entry : std::as_const(m_entries))
    if (entry.timestamp >= cutoff) kept.append(entry);
  m_entries = kept;
  emit entriesChanged();
}

bool NotificationLogManager::saveLogs() {
  QJsonArray array;
  for (const auto& entry : std::as_const(m_entries)) array.append(entry.toJson());
  QString error;
  const bool saved = AtomicFile::write(m_logFilePath, QJsonDocument(array).toJson(QJsonDocument::Compact), &error);
  // Unsaved entries stay in memory and go with the next save that works.
  m_saveFailures.record(saved ? QString() : error);
  return saved;
}

QString NotificationLogManager::lastSaveError() const { return m_saveFailures.lastFailure(); }

void NotificationLogManager::loadLogs() {
  if (m_isLoading) return;
  m_isLoading = true;
  QPointer<NotificationLogManager> self(this);
  Scheduler* scheduler = &m_scheduler;
  const QString path = m_logFilePath;
  QThreadPool::globalInstance()->start([self, scheduler, path] {
    LoadResult result = readFile(path);
    scheduler->async([self, result] {
      if (self) self->applyLoadResult(result);
    });
  });
}

NotificationLogManager::LoadResult NotificationLogManager::readFile(const QString& path) {
  LoadResult result;
  QString what;
  switch (AtomicFile::kindAt(path, &what)) {
    case AtomicFile::Kind::absent:
    case AtomicFile::Kind::characterDevice:  // the user silenced the log (linked it to /dev/null)
      return result;
    case AtomicFile::Kind::regularFile: break;
    case AtomicFile::Kind::other:
      // Not read (a FIFO would never end) and not set aside: it is no log of ours.
      result.outcome = LoadResult::Outcome::failed;
      result.error = QStringLiteral("%1 is %2, not a file").arg(path, what.isEmpty() ? QStringLiteral("unreachable") : what);
      return result;
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    result.outcome = LoadResult::Outcome::failed;
    result.error = file.errorString();
    return result;
  }
  const QByteArray bytes = file.readAll();
  file.close();
  auto fail = [&](const QString& why) {
    result.outcome = LoadResult::Outcome::failed;
    result.error = why;
    // Set the unreadable log aside so that the next save cannot overwrite what it held; behind a
    // link (kept elsewhere by the user) a copy, and the link stays.
    const QString aside = path + QStringLiteral(".damaged-") +
                          QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const bool kept = QFileInfo(path).isSymLink() ? AtomicFile::createExclusive(aside, bytes) : QFile::rename(path, aside);
    if (kept) result.error += QStringLiteral(" (set aside as %1)").arg(aside);
    return result;
  };
  QJsonParseError parseError{};
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
  if (parseError.error != QJsonParseError::NoError) return fail(parseError.errorString());
  if (!document.isArray()) return fail(QStringLiteral("the log is not a list of entries"));
  result.outcome = LoadResult::Outcome::loaded;
  const QJsonArray array = document.array();
  for (qsizetype i = 0; i < array.size(); ++i) {
    if (auto entry = NotificationLogEntry::fromJson(array.at(i))) {
      result.decoded.append(*entry);
    } else {
      // One entry a newer or damaged writer left behind costs only that entry, not the log.
      qlog(QStringLiteral("⚠️ NotificationLogManager: Skipped unreadable notification log entry %1 of %2")
               .arg(i + 1)
               .arg(array.size()));
    }
  }
  return result;
}

void NotificationLogManager::applyLoadResult(const LoadResult& result) {
  m_isLoading = false;
  const QList<NotificationLogEntry> added = m_addedDuringLoad;
  m_addedDuringLoad.clear();
  bool dropped = false;
  if (result.outcome == LoadResult::Outcome::failed) {
    qlog(QStringLiteral("Failed to load notification logs: ") + result.error);
  } else if (result.outcome == LoadResult::Outcome::loaded) {
    const QDateTime cutoff = m_scheduler.now().addSecs(-maxAgeSeconds);
    QList<NotificationLogEntry> kept;
    for (const auto& entry : result.decoded)
      if (entry.timestamp >= cutoff) kept.append(entry);
    if (kept.size() > maxEntries) kept.erase(kept.begin(), kept.end() - maxEntries);
    dropped = kept.size() < result.decoded.size();
    m_entries = kept + added;
  }
  if (dropped || !added.isEmpty()) {
    capToMaximum();
    cleanupOldEntries();
    saveLogs();
  } else {
    emit entriesChanged();
  }
  emit loadFinished();
}
