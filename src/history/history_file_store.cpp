#include "history/history_file_store.h"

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

HistoryFileStore::HistoryFileStore(HistoryFileStoreStyle style, const QString& storePath, CaptureHistoryAccess access,
                                   Scheduler& scheduler, QObject* parent)
    : QObject(parent),
      m_style(std::move(style)),
      m_storePath(storePath),
      m_access(std::move(access)),
      m_scheduler(scheduler),
      m_reconcileQueue(std::make_unique<SerialQueue>(m_style.queueLabel)) {
  QDir().mkpath(QFileInfo(m_storePath).absolutePath());  // a failure shows at the first save
  loadEvents();
}

HistoryFileStore::~HistoryFileStore() = default;

QString HistoryFileStore::formattedDate(const QDateTime& date) {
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

void HistoryFileStore::loadEvents() {
  QFile file(m_storePath);
  if (file.exists()) {
    if (!file.open(QIODevice::ReadOnly)) {
      qlog(m_style.loadFailure + file.errorString());
      m_damagedUnreadable = true;
    } else {
      const QByteArray bytes = file.readAll();
      file.close();
      const HistoryFileCodec::Decoded decoded = HistoryFileCodec::decode(bytes, m_style.typing);
      for (const QString& error : decoded.errors) qlog(m_style.loadFailure + error);
      // The good records load; the file as read is kept aside before a save replaces it.
      if (!decoded.errors.isEmpty()) m_damagedOriginal = bytes;
      m_events = decoded.events;
    }
  }
  m_pendingInitialReconcile = true;
}

bool HistoryFileStore::setDamagedFileAside(QString* error) {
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
  qlog(m_style.damagedAside + aside);
  m_damagedOriginal.reset();
  m_damagedUnreadable = false;
  return true;
}

void HistoryFileStore::saveEvents() {
  QString error;
  if (!setDamagedFileAside(&error) || !AtomicFile::write(m_storePath, HistoryFileCodec::encode(m_events, m_style.typing), &error))
    qlog(m_style.saveFailure + error);
}

// --- Resolution ---------------------------------------------------------------------------------

void HistoryFileStore::logSkip(const HistoryFileStoreStyle& style, const QString& reason, const QString& path) {
  qlog(style.tag + style.storeName + QStringLiteral(" skip ") + reason + QStringLiteral(" path=") + path);
}

qint64 HistoryFileStore::sizeAttribute(const QString& path, bool* ok) {
  struct stat st{};
  *ok = ::stat(QFile::encodeName(path).constData(), &st) == 0;
  return *ok ? qint64(st.st_size) : 0;
}

QByteArray HistoryFileStore::makeBookmark(const QString& filePath, const CaptureHistoryAccess&, bool* ok) {
  // Bookmarks here carry no sandbox scope, so the scoped and the plain kind are one.
  const QByteArray bookmark = QFileInfo::exists(filePath) ? FolderBookmark::create(filePath) : QByteArray();
  *ok = !bookmark.isEmpty();
  return bookmark;
}

HistoryFileStore::OutputDirectory HistoryFileStore::lazyOutputDirectory() const {
  auto cached = std::make_shared<std::optional<QString>>();
  return [cached, lookUp = m_access.outputDirectory] {
    if (!*cached) *cached = lookUp ? lookUp() : QString();
    return **cached;
  };
}

std::unique_ptr<FolderBookmark::FileResolver> HistoryFileStore::makeResolver() const {
  return std::make_unique<FolderBookmark::FileResolver>(m_access.isProbeSafePath);
}

std::optional<HistoryFileStore::ResolvedFile> HistoryFileStore::resolveBookmark(const QByteArray& bookmark,
                                                                    const QString& saveLocation,
                                                                    const CaptureHistoryAccess& access,
                                                                    FolderBookmark::FileResolver& resolver,
                                                                    const OutputDirectory& outputDirectory,
                                                                    const HistoryFileStoreStyle& style) {
  if (!access.isProbeSafePath(saveLocation)) {
    logSkip(style, QStringLiteral("bookmark resolve skipped for protected saveLocation"), saveLocation);
    return std::nullopt;
  }
  // The resolver only follows the file through folders that may be probed, and only returns a
  // file that exists; a scoped second attempt would find nothing more, as no scope exists here.
  const auto resolved = resolver.resolve(bookmark, [&] { return QStringList{saveLocation, outputDirectory()}; });
  if (!resolved) return std::nullopt;
  if (!access.isProbeSafePath(resolved->path)) {
    logSkip(style, QStringLiteral("plain bookmark path not probe-safe"), resolved->path);
    return std::nullopt;
  }
  return ResolvedFile{resolved->path, resolved->stale};
}

std::optional<QString> HistoryFileStore::resolveFileURLUncached(const HistoryFileRecord& event, const CaptureHistoryAccess& access,
                                                          FolderBookmark::FileResolver& resolver,
                                                          const OutputDirectory& outputDirectory,
                                                          const HistoryFileStoreStyle& style) {
  const QString candidate = event.filePath();
  const bool folderSafe = access.isProbeSafePath(event.saveLocation);
  const bool candidateSafe = access.isProbeSafePath(candidate);
  if (!folderSafe && !candidateSafe) {
    logSkip(style, style.protectedRecordReason, candidate);
    return std::nullopt;
  }
  if (!event.bookmarkData.isEmpty()) {
    if (const auto resolved = resolveBookmark(event.bookmarkData, event.saveLocation, access, resolver, outputDirectory, style))
      return resolved->path;
  }
  if (!candidateSafe) {
    logSkip(style, QStringLiteral("protected without scope"), candidate);
    return std::nullopt;
  }
  if (QFileInfo::exists(candidate)) return candidate;
  return std::nullopt;
}

bool HistoryFileStore::mayDropUnresolved(const HistoryFileRecord& event, const CaptureHistoryAccess& access) {
  return access.isProbeSafePath(event.saveLocation) && FolderBookmark::canAccess(event.saveLocation, false);
}

std::optional<QString> HistoryFileStore::resolvedFileURLIn(const HistoryFileRecord& event, FolderBookmark::FileResolver& resolver,
                                                     const OutputDirectory& outputDirectory) {
  if (const auto cached = m_resolvedURLCache.constFind(event.id); cached != m_resolvedURLCache.constEnd())
    return *cached;
  if (m_resolvedURLMissCache.contains(event.id)) return std::nullopt;
  const auto resolved = resolveFileURLUncached(event, m_access, resolver, outputDirectory, m_style);
  if (resolved) m_resolvedURLCache.insert(event.id, *resolved);
  else m_resolvedURLMissCache.insert(event.id);
  return resolved;
}

std::optional<QString> HistoryFileStore::resolvedFileURL(const HistoryFileRecord& event) {
  if (m_resolvedURLCache.contains(event.id)) return m_resolvedURLCache.value(event.id);
  if (m_resolvedURLMissCache.contains(event.id)) return std::nullopt;
  const auto resolver = makeResolver();
  return resolvedFileURLIn(event, *resolver, lazyOutputDirectory());
}

void HistoryFileStore::clearCaches() {
  m_resolvedURLCache.clear();
  m_resolvedURLMissCache.clear();
}

void HistoryFileStore::removeUnresolvableEntries() {
  clearCaches();
  const auto resolver = makeResolver();
  const OutputDirectory outputDirectory = lazyOutputDirectory();
  QList<HistoryFileRecord> kept;
  for (const HistoryFileRecord& event : std::as_const(m_events))
    if (resolvedFileURLIn(event, *resolver, outputDirectory) || !mayDropUnresolved(event, m_access)) kept.append(event);
  m_events = kept;
}

// --- Changes ------------------------------------------------------------------------------------

std::optional<HistoryFileRecord> HistoryFileStore::addEvent(const QString& filePath, HistoryRecordType type,
                                                            bool incomplete) {
  const QString path = QFileInfo(filePath).absoluteFilePath();
  if (!m_access.isProbeSafePath(path)) {
    logSkip(m_style, QStringLiteral("protected without scope"), path);
    return std::nullopt;
  }
  if (!QFileInfo::exists(path)) return std::nullopt;
  bool ok = false;
  HistoryFileRecord event;
  event.id = Uuid::make();
  event.type = type;
  event.fileName = QFileInfo(path).fileName();
  event.saveLocation = QFileInfo(path).absolutePath();
  event.date = QDateTime::currentDateTimeUtc();
  event.fileSize = sizeAttribute(path, &ok);
  event.bookmarkData = makeBookmark(path, m_access, &ok);
  event.incomplete = incomplete;
  m_events.append(event);
  removeUnresolvableEntries();
  emit eventsChanged();
  saveEvents();
  return event;
}

void HistoryFileStore::clearAll() {
  m_events.clear();
  clearCaches();
  emit eventsChanged();
  saveEvents();
}

std::optional<CaptureHistoryFileRenamerError> HistoryFileStore::updateEntry(const QString& newFilePath, const QString& id,
                                                                      HistoryRecordType type, const QDateTime& date) {
  const CaptureHistoryFileRenamerError notFound{CaptureHistoryFileRenamerError::Kind::fileNotFound, {}};
  const auto it = std::find_if(m_events.begin(), m_events.end(), [&](const HistoryFileRecord& e) { return e.id == id; });
  if (it == m_events.end()) return notFound;
  const QString path = QFileInfo(newFilePath).absoluteFilePath();
  if (!m_access.isProbeSafePath(path)) {
    logSkip(m_style, QStringLiteral("protected without scope"), path);
    return notFound;
  }
  if (!QFileInfo::exists(path)) return notFound;
  HistoryFileRecord updated = *it;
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

bool HistoryFileStore::isFileAvailableIn(const HistoryFileRecord& event, FolderBookmark::FileResolver& resolver,
                                   const OutputDirectory& outputDirectory) {
  const auto path = resolvedFileURLIn(event, resolver, outputDirectory);
  return path && !isPathInTrash(QDir::cleanPath(*path));
}

bool HistoryFileStore::isFileAvailable(const HistoryFileRecord& event) {
  const auto path = resolvedFileURL(event);
  return path && !isPathInTrash(QDir::cleanPath(*path));
}

QList<HistoryFileRecord> HistoryFileStore::availableEvents() {
  QList<HistoryFileRecord> sorted = m_events;
  std::stable_sort(sorted.begin(), sorted.end(), [](const HistoryFileRecord& a, const HistoryFileRecord& b) { return a.date > b.date; });
  const auto resolver = makeResolver();
  const OutputDirectory outputDirectory = lazyOutputDirectory();
  QList<HistoryFileRecord> available;
  for (const HistoryFileRecord& event : sorted)
    if (isFileAvailableIn(event, *resolver, outputDirectory)) available.append(event);
  return available;
}

void HistoryFileStore::revealInFinder(const HistoryFileRecord& event) {
  if (const auto path = resolvedFileURL(event)) FileManagerReveal::showItems({*path});
}

std::optional<CaptureHistoryFileTrasherError> HistoryFileStore::moveToTrash(const HistoryFileRecord& event) {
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

CaptureHistoryFileRenamer::Result HistoryFileStore::rename(const HistoryFileRecord& event, const QString& newBaseName) {
  const auto path = resolvedFileURL(event);
  if (!path) return {QString(), CaptureHistoryFileRenamerError{CaptureHistoryFileRenamerError::Kind::fileNotFound, {}}};
  const CaptureHistoryFileRenamer::Result renamed = CaptureHistoryFileRenamer::rename(*path, newBaseName, m_access);
  if (!renamed.ok()) return renamed;
  // The file keeps its new name when its record cannot be rewritten: the path says where it is.
  if (const auto error = updateEntry(renamed.path, event.id, event.type, event.date)) return {renamed.path, error};
  requestReconcile(true);
  return renamed;
}
