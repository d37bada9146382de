#include "history/log_manager.h"

#include "history/log_event_codec.h"
#include "platform/desktop/file_manager_reveal.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/folder_bookmark.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/standard_folders.h"
#include "platform/foundation/uuid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>

#include <sys/stat.h>

QString LogManager::LogEvent::filePath() const { return QDir(saveLocation).filePath(fileName); }

LogManager& LogManager::shared() {
  static LogManager* instance = new LogManager(defaultStorePath());
  return *instance;
}

QString LogManager::defaultStorePath() {
  return StandardFolders::applicationSupport() + QStringLiteral("/QuilloraLogs/activity.json");
}

LogManager::LogManager(const QString& storePath, QObject* parent)
    : LogManager(storePath, CaptureHistoryAccess::standard(), Scheduler::main(), parent) {}

LogManager::LogManager(const QString& storePath, CaptureHistoryAccess access, Scheduler& scheduler, QObject* parent)
    : QObject(parent),
      m_storePath(storePath),
      m_access(std::move(access)),
      m_scheduler(scheduler),
      m_reconcileQueue(std::make_unique<SerialQueue>(QStringLiteral("com.quillora.logManager.reconcile"))) {
  QDir().mkpath(QFileInfo(m_storePath).absolutePath());  // a failure shows at the first save
  loadEvents();
}

LogManager::~LogManager() = default;

QString LogManager::typeName(EventType type) {
  return type == EventType::recording ? QStringLiteral("recording") : QStringLiteral("screenshot");
}

QString LogManager::formattedDate(const QDateTime& date) {
  const QLocale locale;
  // Medium date: the locale's long date without the weekday and with the short month name.
  QString dateFormat = locale.dateFormat(QLocale::LongFormat);
  dateFormat.remove(QStringLiteral("dddd, ")).remove(QStringLiteral("dddd ")).remove(QStringLiteral("dddd"));
  dateFormat.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
  const QDateTime local = date.toLocalTime();
  return locale.toString(local.date(), dateFormat.trimmed()) + QStringLiteral(", ") +
         locale.toString(local.time(), QLocale::ShortFormat);
}

// --- File ---------------------------------------------------------------------------------------

void LogManager::loadEvents() {
  QFile file(m_storePath);
  if (file.exists()) {
    if (!file.open(QIODevice::ReadOnly)) {
      qlog(QStringLiteral("Failed to load log events: ") + file.errorString());
      m_damagedUnreadable = true;
    } else {
      const QByteArray bytes = file.readAll();
      file.close();
      const LogEventCodec::Decoded decoded = LogEventCodec::decode(bytes);
      for (const QString& error : decoded.errors) qlog(QStringLiteral("Failed to load log events: ") + error);
      // The good records load; the file as read is kept aside before a save replaces it.
      if (!decoded.errors.isEmpty()) m_damagedOriginal = bytes;
      m_events = decoded.events;
    }
  }
  m_pendingInitialReconcile = true;
}

bool LogManager::setDamagedFileAside(QString* error) {
  if (!m_damagedOriginal && !m_damagedUnreadable) return true;
  const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString aside = m_storePath + QStringLiteral(".damaged-") + stamp;
  for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
    aside = m_storePath + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
  bool kept = false;
  if (m_damagedOriginal) kept = AtomicFile::createExclusive(aside, *m_damagedOriginal, error);
  // What could not be read (or copied) is moved aside whole instead.
  if (!kept && QFileInfo::exists(m_storePath)) kept = QFile::rename(m_storePath, aside);
  if (!kept) {
    if (error && error->isEmpty()) *error = QStringLiteral("could not set the damaged history aside");
    return false;
  }
  qlog(QStringLiteral("⚠️ LogManager: Damaged capture history kept aside as ") + aside);
  m_damagedOriginal.reset();
  m_damagedUnreadable = false;
  return true;
}

void LogManager::saveEvents() {
  QString error;
  if (!setDamagedFileAside(&error) || !AtomicFile::write(m_storePath, LogEventCodec::encode(m_events), &error))
    qlog(QStringLiteral("Failed to save log events: ") + error);
}

// --- Resolution ---------------------------------------------------------------------------------

void LogManager::logSkip(const QString& reason, const QString& path) {
  qlog(QStringLiteral("[QuilloraTCC] LogManager skip ") + reason + QStringLiteral(" path=") + path);
}

qint64 LogManager::sizeAttribute(const QString& path, bool* ok) {
  struct stat st{};
  *ok = ::stat(QFile::encodeName(path).constData(), &st) == 0;
  return *ok ? qint64(st.st_size) : 0;
}

QByteArray LogManager::makeBookmark(const QString& filePath, const CaptureHistoryAccess&, bool* ok) {
  // Bookmarks here carry no sandbox scope, so the scoped and the plain kind are one.
  const QByteArray bookmark = QFileInfo::exists(filePath) ? FolderBookmark::create(filePath) : QByteArray();
  *ok = !bookmark.isEmpty();
  return bookmark;
}

LogManager::OutputDirectory LogManager::lazyOutputDirectory() const {
  auto cached = std::make_shared<std::optional<QString>>();
  return [cached, lookUp = m_access.outputDirectory] {
    if (!*cached) *cached = lookUp ? lookUp() : QString();
    return **cached;
  };
}

std::unique_ptr<FolderBookmark::FileResolver> LogManager::makeResolver() const {
  return std::make_unique<FolderBookmark::FileResolver>(m_access.isProbeSafePath);
}

std::optional<LogManager::ResolvedFile> LogManager::resolveBookmark(const QByteArray& bookmark,
                                                                    const QString& saveLocation,
                                                                    const CaptureHistoryAccess& access,
                                                                    FolderBookmark::FileResolver& resolver,
                                                                    const OutputDirectory& outputDirectory) {
  if (!access.isProbeSafePath(saveLocation)) {
    logSkip(QStringLiteral("bookmark resolve skipped for protected saveLocation"), saveLocation);
    return std::nullopt;
  }
  // The resolver only follows the file through folders that may be probed, and only returns a
  // file that exists; a scoped second attempt would find nothing more, as no scope exists here.
  const auto resolved = resolver.resolve(bookmark, [&] { return QStringList{saveLocation, outputDirectory()}; });
  if (!resolved) return std::nullopt;
  if (!access.isProbeSafePath(resolved->path)) {
    logSkip(QStringLiteral("plain bookmark path not probe-safe"), resolved->path);
    return std::nullopt;
  }
  return ResolvedFile{resolved->path, resolved->stale};
}

std::optional<QString> LogManager::resolveFileURLUncached(const LogEvent& event, const CaptureHistoryAccess& access,
                                                          FolderBookmark::FileResolver& resolver,
                                                          const OutputDirectory& outputDirectory) {
  const QString candidate = event.filePath();
  const bool folderSafe = access.isProbeSafePath(event.saveLocation);
  const bool candidateSafe = access.isProbeSafePath(candidate);
  if (!folderSafe && !candidateSafe) {
    logSkip(QStringLiteral("capture history entry in protected folder without scope"), candidate);
    return std::nullopt;
  }
  if (!event.bookmarkData.isEmpty()) {
    if (const auto resolved = resolveBookmark(event.bookmarkData, event.saveLocation, access, resolver, outputDirectory))
      return resolved->path;
  }
  if (!candidateSafe) {
    logSkip(QStringLiteral("protected without scope"), candidate);
    return std::nullopt;
  }
  if (QFileInfo::exists(candidate)) return candidate;
  return std::nullopt;
}

bool LogManager::mayDropUnresolved(const LogEvent& event, const CaptureHistoryAccess& access) {
  return access.isProbeSafePath(event.saveLocation) && FolderBookmark::canAccess(event.saveLocation, false);
}

std::optional<QString> LogManager::resolvedFileURLIn(const LogEvent& event, FolderBookmark::FileResolver& resolver,
                                                     const OutputDirectory& outputDirectory) {
  if (const auto cached = m_resolvedURLCache.constFind(event.id); cached != m_resolvedURLCache.constEnd())
    return *cached;
  if (m_resolvedURLMissCache.contains(event.id)) return std::nullopt;
  const auto resolved = resolveFileURLUncached(event, m_access, resolver, outputDirectory);
  if (resolved) m_resolvedURLCache.insert(event.id, *resolved);
  else m_resolvedURLMissCache.insert(event.id);
  return resolved;
}

std::optional<QString> LogManager::resolvedFileURL(const LogEvent& event) {
  if (m_resolvedURLCache.contains(event.id)) return m_resolvedURLCache.value(event.id);
  if (m_resolvedURLMissCache.contains(event.id)) return std::nullopt;
  const auto resolver = makeResolver();
  return resolvedFileURLIn(event, *resolver, lazyOutputDirectory());
}

void LogManager::clearCaches() {
  m_resolvedURLCache.clear();
  m_resolvedURLMissCache.clear();
}

void LogManager::removeUnresolvableEntries() {
  clearCaches();
  const auto resolver = makeResolver();
  const OutputDirectory outputDirectory = lazyOutputDirectory();
  QList<LogEvent> kept;
  for (const LogEvent& event : std::as_const(m_events))
    if (resolvedFileURLIn(event, *resolver, outputDirectory) || !mayDropUnresolved(event, m_access)) kept.append(event);
  m_events = kept;
}

// --- Changes ------------------------------------------------------------------------------------

void LogManager::addEvent(const QString& filePath, EventType type) {
  const QString path = QFileInfo(filePath).absoluteFilePath();
  if (!m_access.isProbeSafePath(path)) {
    logSkip(QStringLiteral("protected without scope"), path);
    return;
  }
  if (!QFileInfo::exists(path)) return;
  bool ok = false;
  LogEvent event;
  event.id = Uuid::make();
  event.type = type;
  event.fileName = QFileInfo(path).fileName();
  event.saveLocation = QFileInfo(path).absolutePath();
  event.date = QDateTime::currentDateTimeUtc();
  event.fileSize = sizeAttribute(path, &ok);
  event.bookmarkData = makeBookmark(path, m_access, &ok);
  m_events.append(event);
  removeUnresolvableEntries();
  emit eventsChanged();
  saveEvents();
}

void LogManager::clearAll() {
  m_events.clear();
  clearCaches();
  emit eventsChanged();
  saveEvents();
}

std::optional<CaptureHistoryFileRenamerError> LogManager::updateEntry(const QString& newFilePath, const QString& id,
                                                                      EventType type, const QDateTime& date) {
  const CaptureHistoryFileRenamerError notFound{CaptureHistoryFileRenamerError::Kind::fileNotFound, {}};
  const auto it = std::find_if(m_events.begin(), m_events.end(), [&](const LogEvent& e) { return e.id == id; });
  if (it == m_events.end()) return notFound;
  const QString path = QFileInfo(newFilePath).absoluteFilePath();
  if (!m_access.isProbeSafePath(path)) {
    logSkip(QStringLiteral("protected without scope"), path);
    return notFound;
  }
  if (!QFileInfo::exists(path)) return notFound;
  LogEvent updated = *it;
  bool ok = false;
  const qint64 size = sizeAttribute(path, &ok);
  if (ok) updated.fileSize = size;
  const QByteArray bookmark = makeBookmark(path, m_access, &ok);
  if (ok) updated.bookmarkData = bookmark;
  updated.type = type;
  updated.date = date;
  updated.fileName = QFileInfo(path).fileName();
  updated.saveLocation = QFileInfo(path).absolutePath();
  *it = updated;
  clearCaches();
  emit eventsChanged();
  saveEvents();
  return std::nullopt;
}

// --- Availability and file actions --------------------------------------------------------------

bool LogManager::isFileAvailableIn(const LogEvent& event, FolderBookmark::FileResolver& resolver,
                                   const OutputDirectory& outputDirectory) {
  const auto path = resolvedFileURLIn(event, resolver, outputDirectory);
  return path && !isPathInTrash(QDir::cleanPath(*path));
}

bool LogManager::isFileAvailable(const LogEvent& event) {
  const auto path = resolvedFileURL(event);
  return path && !isPathInTrash(QDir::cleanPath(*path));
}

QList<LogManager::LogEvent> LogManager::availableEvents() {
  QList<LogEvent> sorted = m_events;
  std::stable_sort(sorted.begin(), sorted.end(), [](const LogEvent& a, const LogEvent& b) { return a.date > b.date; });
  const auto resolver = makeResolver();
  const OutputDirectory outputDirectory = lazyOutputDirectory();
  QList<LogEvent> available;
  for (const LogEvent& event : sorted)
    if (isFileAvailableIn(event, *resolver, outputDirectory)) available.append(event);
  return available;
}

namespace {
QStringList availableFilesOfType(LogManager& store, LogManager::EventType type) {
  QStringList files;
  for (const LogManager::LogEvent& event : store.events()) {
    if (event.type != type || !store.isFileAvailable(event)) continue;
    files.append(*store.resolvedFileURL(event));
  }
  return files;
}
}  // namespace

QStringList LogManager::availableRecordings() { return availableFilesOfType(*this, EventType::recording); }
QStringList LogManager::availableScreenshots() { return availableFilesOfType(*this, EventType::screenshot); }

void LogManager::revealInFinder(const LogEvent& event) {
  if (const auto path = resolvedFileURL(event)) FileManagerReveal::showItems({*path});
}

std::optional<CaptureHistoryFileTrasherError> LogManager::moveToTrash(const LogEvent& event) {
  const auto path = resolvedFileURL(event);
  if (!path || !isFileAvailable(event))
    return CaptureHistoryFileTrasherError{CaptureHistoryFileTrasherError::Kind::fileNotFound, {}};
  const CaptureHistoryFileTrasher::Result trashed = CaptureHistoryFileTrasher::moveToTrash(*path, m_access);
  if (!trashed.ok()) return trashed.error;
  // The record stays: the reconciliation follows the file into the Trash, where it is kept but
  // never offered again.
  requestReconcile(true);
  return std::nullopt;
}

CaptureHistoryFileRenamer::Result LogManager::rename(const LogEvent& event, const QString& newBaseName) {
  const auto path = resolvedFileURL(event);
  if (!path) return {QString(), CaptureHistoryFileRenamerError{CaptureHistoryFileRenamerError::Kind::fileNotFound, {}}};
  const CaptureHistoryFileRenamer::Result renamed = CaptureHistoryFileRenamer::rename(*path, newBaseName, m_access);
  if (!renamed.ok()) return renamed;
  if (const auto error = updateEntry(renamed.path, event.id, event.type, event.date)) return {QString(), error};
  requestReconcile(true);
  return renamed;
}
