#include "history/history_file_store.h"

#include "platform/desktop/file_manager_reveal.h"
#include "platform/desktop/user_notification_center.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/folder_bookmark.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/standard_folders.h"
#include "platform/foundation/uuid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QLocale>
#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

HistoryFileStore::HistoryFileStore(HistoryFileStoreStyle style, const QString& storePath, CaptureHistoryAccess access,
                                   Scheduler& scheduler, QObject* parent)
    : QObject(parent),
      m_style(std::move(style)),
      m_storePath(storePath),
      m_access(std::move(access)),
      m_scheduler(scheduler),
      m_reconcileQueue(std::make_unique<SerialQueue>(m_style.queueLabel)),
      m_writer(std::make_unique<HistoryFileWriter>(
          m_storePath,
          HistoryFileWriter::Words{m_style.typing, m_style.saveFailure, m_style.damagedAside,
                                   m_style.writeQueueLabel.isEmpty() ? m_style.queueLabel + QStringLiteral(".write")
                                                                     : m_style.writeQueueLabel},
          m_style.writesInBackground)) {
  QDir().mkpath(QFileInfo(m_storePath).absolutePath());  // a failure shows at the first save
  loadEvents();
}

// Every change handed to the writer reaches the disk before the store goes.
HistoryFileStore::~HistoryFileStore() = default;

void HistoryFileStore::flushWrites() { m_writer->flush(); }

std::optional<HistoryFileStore::DamageNotice> HistoryFileStore::takeDamageNotice() {
  if (m_damageNoticeTaken || !m_damagedKeptRecords) return std::nullopt;
  m_damageNoticeTaken = true;
  flushWrites();
  return damageNotice();
}

std::optional<HistoryFileStore::DamageNotice> HistoryFileStore::damageNotice() const {
  if (!m_damagedKeptRecords) return std::nullopt;
  return DamageNotice{*m_damagedKeptRecords, m_writer->damagedAsidePath()};
}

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
  m_pendingInitialReconcile = true;
  QString what;
  switch (AtomicFile::kindAt(m_storePath, &what)) {
    case AtomicFile::Kind::absent:
    case AtomicFile::Kind::characterDevice:  // the user silenced the history (linked it to /dev/null)
      return;
    case AtomicFile::Kind::regularFile: break;
    case AtomicFile::Kind::other:
      // A path that cannot be reached (a file where a folder should be) holds no history; the
      // first save says why.
      if (what.isEmpty()) return;
      // Not read (a FIFO would hold the start up) and not set aside: it is no history of ours.
      qlog(m_style.loadFailure + QStringLiteral("%1 is %2, not a file; it is left as it is").arg(m_storePath, what));
      return;
  }
  // Opened without waiting, and read only if what was opened is still a file: one swapped for a
  // FIFO after the look above holds nothing up either.
  const int fd = ::open(QFile::encodeName(m_storePath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  const int openErrno = errno;
  struct stat opened {};
  if (fd >= 0 && (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode))) {
    ::close(fd);
    qlog(m_style.loadFailure + QStringLiteral("%1 is not a file; it is left as it is").arg(m_storePath));
    return;
  }
  QFile file;
  if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    qlog(m_style.loadFailure + (fd < 0 ? AtomicFile::describeError(openErrno) : file.errorString()));
    if (fd >= 0) ::close(fd);
    m_writer->keepDamagedOriginal(std::nullopt, true);
  } else {
    const QByteArray bytes = file.readAll();
    file.close();
    const HistoryFileCodec::Decoded decoded = HistoryFileCodec::decode(bytes, m_style.typing);
    for (const QString& error : decoded.errors) qlog(m_style.loadFailure + error);
    m_events = decoded.events;
    if (decoded.errors.isEmpty()) return;
    // The good records load; the file as read is kept aside before a save replaces it.
    m_writer->keepDamagedOriginal(bytes, false);
  }
  m_damagedKeptRecords = int(m_events.size());
  // Set aside and rewritten with what could be read now, so the damage is found (and told) once.
  saveEvents();
}

void HistoryFileStore::saveEvents() { m_writer->save(m_events); }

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

QStringList HistoryFileStore::searchedFoldersWith(const QString& outputDirectory) {
  // A capture moved into one of the user's own folders (or filed in a folder of it) is followed
  // there and back: only a file deleted, or moved somewhere else entirely, loses its record.
  QStringList folders{outputDirectory,           StandardFolders::movies(),  StandardFolders::pictures(),
                      StandardFolders::documents(), StandardFolders::desktop(), StandardFolders::downloads()};
  folders.removeAll(QString());
  return folders;
}

HistoryFileStore::SearchedFolders HistoryFileStore::lazySearchedFolders() const {
  auto cached = std::make_shared<std::optional<QStringList>>();
  return [cached, lookUp = m_access.outputDirectory] {
    if (!*cached) *cached = searchedFoldersWith(lookUp ? lookUp() : QString());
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
                                                                    const SearchedFolders& searchedFolders,
                                                                    const HistoryFileStoreStyle& style, bool* knownGone) {
  if (knownGone) *knownGone = false;
  if (!access.isProbeSafePath(saveLocation)) {
    logSkip(style, QStringLiteral("bookmark resolve skipped for protected saveLocation"), saveLocation);
    return std::nullopt;
  }
  // The resolver only follows the file through folders that may be probed, and only returns a
  // file that exists; a scoped second attempt would find nothing more, as no scope exists here.
  const FolderBookmark::FileLookup lookup =
      resolver.locate(bookmark, [&] { return QStringList{saveLocation} + searchedFolders(); });
  if (knownGone) *knownGone = lookup.knownGone;
  const auto& resolved = lookup.found;
  if (!resolved) return std::nullopt;
  if (!access.isProbeSafePath(resolved->path)) {
    logSkip(style, QStringLiteral("plain bookmark path not probe-safe"), resolved->path);
    return std::nullopt;
  }
  return ResolvedFile{resolved->path, resolved->stale};
}

HistoryFileStore::Resolution HistoryFileStore::resolveUncached(const HistoryFileRecord& event,
                                                             const CaptureHistoryAccess& access,
                                                             FolderBookmark::FileResolver& resolver,
                                                             const SearchedFolders& searchedFolders,
                                                             const HistoryFileStoreStyle& style) {
  const QString candidate = event.filePath();
  const bool folderSafe = access.isProbeSafePath(event.saveLocation);
  const bool candidateSafe = access.isProbeSafePath(candidate);
  if (!folderSafe && !candidateSafe) {
    logSkip(style, style.protectedRecordReason, candidate);
    return {};
  }
  // Only the file's identity can tell that it is gone; a record without one waits.
  bool gone = false;
  if (!event.bookmarkData.isEmpty()) {
    if (const auto resolved =
            resolveBookmark(event.bookmarkData, event.saveLocation, access, resolver, searchedFolders, style, &gone))
      return {resolved->path, false};
  }
  if (!candidateSafe) {
    logSkip(style, QStringLiteral("protected without scope"), candidate);
    return {};
  }
  if (QFileInfo::exists(candidate)) return {candidate, false};
  return {std::nullopt, gone};
}

std::optional<QString> HistoryFileStore::resolveFileURLUncached(const HistoryFileRecord& event, const CaptureHistoryAccess& access,
                                                          FolderBookmark::FileResolver& resolver,
                                                          const SearchedFolders& searchedFolders,
                                                          const HistoryFileStoreStyle& style) {
  return resolveUncached(event, access, resolver, searchedFolders, style).path;
}

const HistoryFileStore::CachedFile& HistoryFileStore::remember(const QString& id, const std::optional<QString>& path) {
  return *m_fileCache.insert(id, CachedFile{path, path && isPathInTrash(QDir::cleanPath(*path))});
}

const HistoryFileStore::CachedFile& HistoryFileStore::cachedFileIn(const HistoryFileRecord& event,
                                                                 std::unique_ptr<FolderBookmark::FileResolver>& resolver,
                                                                 const SearchedFolders& searchedFolders) {
  if (const auto cached = m_fileCache.constFind(event.id); cached != m_fileCache.constEnd()) return *cached;
  if (!resolver) resolver = makeResolver();
  return remember(event.id, resolveFileURLUncached(event, m_access, *resolver, searchedFolders, m_style));
}

std::optional<QString> HistoryFileStore::resolvedFileURL(const HistoryFileRecord& event) {
  std::unique_ptr<FolderBookmark::FileResolver> resolver;
  return cachedFileIn(event, resolver, lazySearchedFolders()).path;
}

QStringList HistoryFileStore::recordFolders() const {
  QStringList folders;
  for (const HistoryFileRecord& event : m_events)
    if (!folders.contains(event.saveLocation) && !isPathInTrash(QDir::cleanPath(event.saveLocation)))
      folders.append(event.saveLocation);
  return folders;
}

bool HistoryFileStore::isRecordAt(const HistoryFileRecord& event, const QString& folder, const QString& name) const {
  // By name first: no path is put together for the many records of other names.
  if (event.fileName == name && QDir::cleanPath(event.saveLocation) == folder) return true;
  const auto cached = m_fileCache.constFind(event.id);
  return cached != m_fileCache.constEnd() && cached->path && cached->path->endsWith(name) &&
         QDir::cleanPath(*cached->path) == folder + QLatin1Char('/') + name;
}

bool HistoryFileStore::holdsRecordAt(const QString& path) const {
  const QFileInfo file(QDir::cleanPath(path));
  const QString folder = file.absolutePath(), name = file.fileName();
  return std::any_of(m_events.cbegin(), m_events.cend(),
                     [&](const HistoryFileRecord& event) { return isRecordAt(event, folder, name); });
}

void HistoryFileStore::followRename(const QString& from, const QString& to) {
  const QFileInfo source(QDir::cleanPath(from));
  const QString folder = source.absolutePath(), name = source.fileName();
  const QFileInfo target(to);
  bool changed = false;
  for (HistoryFileRecord& event : m_events) {
    if (!isRecordAt(event, folder, name)) continue;
    event.fileName = target.fileName();
    event.saveLocation = target.absolutePath();
    remember(event.id, target.absoluteFilePath());
    changed = true;
  }
  if (!changed) return;
  emit eventsChanged();
  saveEvents();
}

std::optional<QString> HistoryFileStore::freshFileURL(const QString& id) {
  // A file saved over by another program is no longer the file its record knows; renamed just
  // after, only the folder's own rename event says where it went, and that event may still be
  // waiting to be read.
  if (m_folderCatchUp && QThread::currentThread() == thread()) m_folderCatchUp();
  const auto event = std::find_if(m_events.cbegin(), m_events.cend(), [&](const HistoryFileRecord& e) { return e.id == id; });
  if (event == m_events.cend()) return std::nullopt;
  m_fileCache.remove(id);
  return resolvedFileURL(*event);
}

void HistoryFileStore::clearCaches() { m_fileCache.clear(); }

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
  // Records whose files are gone go with the next reconciliation, off this thread.
  remember(event.id, path);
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
  remember(id, path);
  emit eventsChanged();
  saveEvents();
  return std::nullopt;
}

// --- Availability and file actions --------------------------------------------------------------

bool HistoryFileStore::isFileAvailable(const HistoryFileRecord& event) {
  std::unique_ptr<FolderBookmark::FileResolver> resolver;
  const CachedFile& file = cachedFileIn(event, resolver, lazySearchedFolders());
  return file.path && !file.inTrash;
}

QList<HistoryFileRecord> HistoryFileStore::availableEvents() {
  // Newest first, by the dates' milliseconds (comparing dates themselves costs far more); a
  // stable order for equal dates. Files come from the cache: a view asks this on every change.
  std::vector<std::pair<qint64, qsizetype>> order;
  order.reserve(size_t(m_events.size()));
  for (qsizetype i = 0; i < m_events.size(); ++i) order.emplace_back(-m_events.at(i).date.toMSecsSinceEpoch(), i);
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::unique_ptr<FolderBookmark::FileResolver> resolver;
  const SearchedFolders searchedFolders = lazySearchedFolders();
  QList<HistoryFileRecord> available;
  available.reserve(m_events.size());
  for (const auto& [date, index] : order) {
    const HistoryFileRecord& event = m_events.at(index);
    const CachedFile& file = cachedFileIn(event, resolver, searchedFolders);
    if (file.path && !file.inTrash) available.append(event);
  }
  return available;
}

namespace {

// The press had nothing on screen to answer it: a banner says why, and where the file is.
void tellRevealFailed(const QString& body) {
  UserNotificationContent banner;
  banner.title = QStringLiteral("Cannot Show the File");
  banner.body = body;
  UserNotificationCenter::current().add(Uuid::make(), banner, [](const QString& error) {
    if (!error.isEmpty()) qlog(QStringLiteral("⚠️ History: the banner about a file not shown was not shown: ") + error);
  });
}

}  // namespace

void HistoryFileStore::revealInFinder(const HistoryFileRecord& event) {
  const auto path = resolvedFileURL(event);
  if (!path) {
    tellRevealFailed(QStringLiteral("%1 is no longer in %2, and Quillora could not find where it went.")
                         .arg(event.fileName, QDir::toNativeSeparators(event.saveLocation)));
    return;
  }
  const QFileInfo file(*path);
  FileManagerReveal::showItems({*path}, [name = file.fileName(), folder = file.absolutePath()](FileManagerReveal::Outcome outcome) {
    if (outcome == FileManagerReveal::Outcome::failed)
      tellRevealFailed(QStringLiteral("No file manager could show %1. It is in %2.").arg(name, QDir::toNativeSeparators(folder)));
  });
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
