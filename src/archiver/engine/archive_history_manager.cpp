#include "archiver/engine/archive_history_manager.h"

#include "archiver/engine/archive_file_helpers.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/log.h"
#include "platform/foundation/standard_folders.h"
#include "platform/foundation/uuid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// The moment a record is built, in the file's precision.
QDateTime historyNow() {
  const QDateTime now = QDateTime::currentDateTimeUtc();
  return now.addMSecs(-now.time().msec());
}

QString historyDate(const QDateTime& date) { return date.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")); }

// Exactly the written form: date, T, time in whole seconds, Z.
std::optional<QDateTime> readHistoryDate(const QJsonValue& value) {
  static const QRegularExpression form(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}Z$)"));
  if (!value.isString() || !form.match(value.toString()).hasMatch()) return std::nullopt;
  QDateTime date = QDateTime::fromString(value.toString().chopped(1), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
  if (!date.isValid()) return std::nullopt;
  date.setTimeSpec(Qt::UTC);
  return date;
}

std::optional<QString> historyRequiredString(const QJsonObject& object, const char* key) {
  const QJsonValue value = object.value(QLatin1String(key));
  if (!value.isString()) return std::nullopt;
  return value.toString();
}

// An optional key: absent (or null) is no value; present with the wrong type spoils the record.
template <class T, class Read>
bool historyReadOptional(const QJsonObject& object, const char* key, std::optional<T>& into, Read read) {
  const QJsonValue value = object.value(QLatin1String(key));
  if (value.isUndefined() || value.isNull()) return true;
  std::optional<T> read_ = read(value);
  if (!read_) return false;
  into = std::move(read_);
  return true;
}

std::optional<ArchiveHistoryEntry> readHistoryEntry(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  const QJsonObject object = value.toObject();
  ArchiveHistoryEntry entry;
  const auto id = historyRequiredString(object, "id");
  const auto name = historyRequiredString(object, "archiveName");
  const auto operation = historyRequiredString(object, "operation");
  const auto destination = historyRequiredString(object, "destinationPath");
  const auto date = readHistoryDate(object.value(QLatin1String("date")));
  if (!id || !Uuid::isValid(id->toUpper()) || !name || !operation || !destination || !date) return std::nullopt;
  const auto kind = fromRawValue<ArchiveOperation>(*operation);
  if (!kind) return std::nullopt;
  entry.id = id->toUpper();
  entry.archiveName = *name;
  entry.operation = *kind;
  entry.date = *date;
  entry.destinationPath = *destination;
  const bool optionalsRead =
      historyReadOptional<QString>(object, "archivePath", entry.archivePath,
                            [](const QJsonValue& v) { return v.isString() ? std::optional(v.toString()) : std::nullopt; }) &&
      historyReadOptional<qint64>(object, "byteCount", entry.byteCount,
                           [](const QJsonValue& v) -> std::optional<qint64> {
                             if (!v.isDouble() || v.toDouble() != double(qint64(v.toDouble()))) return std::nullopt;
                             return qint64(v.toDouble());
                           }) &&
      historyReadOptional<QStringList>(object, "sourceItemPaths", entry.sourceItemPaths,
                                [](const QJsonValue& v) -> std::optional<QStringList> {
                                  if (!v.isArray()) return std::nullopt;
                                  QStringList paths;
                                  for (const QJsonValue& item : v.toArray()) {
                                    if (!item.isString()) return std::nullopt;
                                    paths << item.toString();
                                  }
                                  return paths;
                                });
  if (!optionalsRead) return std::nullopt;
  return entry;
}

}  // namespace

ArchiveHistoryEntry ArchiveHistoryEntry::created(const QString& archivePath, const QStringList& sourceItemPaths) {
  ArchiveHistoryEntry entry;
  entry.id = Uuid::make();
  entry.archiveName = QFileInfo(archivePath).fileName();
  entry.operation = ArchiveOperation::create;
  entry.date = historyNow();
  entry.destinationPath = QFileInfo(archivePath).absolutePath();
  entry.archivePath = archivePath;
  entry.byteCount = itemByteSize(archivePath);
  entry.sourceItemPaths = sourceItemPaths;
  return entry;
}

ArchiveHistoryEntry ArchiveHistoryEntry::extracted(const QString& archivePath, const QString& destinationFolder) {
  ArchiveHistoryEntry entry;
  entry.id = Uuid::make();
  entry.archiveName = QFileInfo(archivePath).fileName();
  entry.operation = ArchiveOperation::extract;
  entry.date = historyNow();
  entry.destinationPath = destinationFolder;
  entry.archivePath = archivePath;
  return entry;
}

ArchiveHistoryManager& ArchiveHistoryManager::shared() {
  static ArchiveHistoryManager* instance = new ArchiveHistoryManager(historyFileURL());  // lives as long as the process
  return *instance;
}

ArchiveHistoryManager::ArchiveHistoryManager(QString filePath) : m_filePath(std::move(filePath)) {}

QString ArchiveHistoryManager::historyFileURL() {
  const QString dataFolder = StandardFolders::applicationSupport();
  if (dataFolder.isEmpty()) return {};
  const QString folder = QDir(dataFolder).filePath(QStringLiteral("Quillora"));
  QDir().mkpath(folder);  // a failure shows at the write
  return QDir(folder).filePath(QStringLiteral("archiver-history.json"));
}

QByteArray ArchiveHistoryManager::encode(const QList<ArchiveHistoryEntry>& entries) {
  QJsonArray array;
  for (const ArchiveHistoryEntry& entry : entries) {
    // QJsonObject keeps its keys sorted, which is the file's order.
    QJsonObject object{{QStringLiteral("id"), entry.id.toUpper()},
                       {QStringLiteral("archiveName"), entry.archiveName},
                       {QStringLiteral("operation"), rawValue(entry.operation)},
                       {QStringLiteral("date"), historyDate(entry.date)},
                       {QStringLiteral("destinationPath"), entry.destinationPath}};
    if (entry.archivePath) object.insert(QStringLiteral("archivePath"), *entry.archivePath);
    if (entry.byteCount) object.insert(QStringLiteral("byteCount"), double(*entry.byteCount));
    if (entry.sourceItemPaths) object.insert(QStringLiteral("sourceItemPaths"), QJsonArray::fromStringList(*entry.sourceItemPaths));
    array.append(object);
  }
  return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

std::optional<QList<ArchiveHistoryEntry>> ArchiveHistoryManager::decode(const QByteArray& bytes) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
  if (error.error != QJsonParseError::NoError || !document.isArray()) return std::nullopt;
  QList<ArchiveHistoryEntry> entries;
  for (const QJsonValue& value : document.array()) {
    const std::optional<ArchiveHistoryEntry> entry = readHistoryEntry(value);
    if (!entry) return std::nullopt;
    entries.append(*entry);
  }
  return entries;
}

void ArchiveHistoryManager::load() {
  m_loaded = true;
  if (m_filePath.isEmpty()) return;
  QString what;
  const AtomicFile::Kind kind = AtomicFile::kindAt(m_filePath, &what);
  // A device (the user's /dev/null) holds no history, and neither it nor a FIFO is ours to set
  // aside; a FIFO is not read either, as it might never end.
  if (kind == AtomicFile::Kind::absent || kind == AtomicFile::Kind::characterDevice) return;
  if (kind == AtomicFile::Kind::other) {
    qlog(QStringLiteral("⚠️ ArchiveHistory: the history is %1, not a file; it is left as it is").arg(what));
    return;
  }
  QFile file(m_filePath);
  if (!file.open(QIODevice::ReadOnly)) {
    qlog(QStringLiteral("⚠️ ArchiveHistory: could not read the history: ") + file.errorString());
    return;
  }
  const QByteArray bytes = file.readAll();
  file.close();
  if (const std::optional<QList<ArchiveHistoryEntry>> decoded = decode(bytes)) {
    m_entries = *decoded;
    return;
  }
  // Kept aside before the next save replaces it: one bad record must not cost the others.
  const QString aside = m_filePath + QStringLiteral(".corrupt-") +
                        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  // Behind a link (kept elsewhere by the user), a copy: the link stays and the next save goes there.
  const bool kept =
      QFileInfo(m_filePath).isSymLink() ? AtomicFile::createExclusive(aside, bytes) : QFile::rename(m_filePath, aside);
  if (kept)
    qlog(QStringLiteral("⚠️ ArchiveHistory: unreadable history kept aside as ") + QFileInfo(aside).fileName());
  else
    qlog(QStringLiteral("⚠️ ArchiveHistory: unreadable history could not be set aside; it is replaced at the next save"));
}

bool ArchiveHistoryManager::record(const ArchiveHistoryEntry& entry) {
  if (!m_loaded) load();
  m_entries.prepend(entry);
  if (m_entries.size() > kMaximumEntries) m_entries.resize(kMaximumEntries);
  return save();
}

bool ArchiveHistoryManager::save() {
  if (m_filePath.isEmpty()) return true;
  QString error;
  const bool saved = AtomicFile::write(m_filePath, encode(m_entries), &error);
  m_saveFailures.record(saved ? QString() : error);
  return saved;
}
