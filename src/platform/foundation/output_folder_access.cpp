#include "platform/foundation/output_folder_access.h"

#include "platform/foundation/folder_bookmark.h"
#include "platform/foundation/log.h"
#include "platform/foundation/standard_folders.h"
#include "platform/foundation/user_defaults.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

OutputFolderAccess::OutputFolderAccess(Profile profile) : m_profile(std::move(profile)) {}

QString OutputFolderAccess::standardizedPath(const QString& path) {
  if (path.isEmpty()) return {};
  QString expanded = path;
  if (expanded == QLatin1String("~") || expanded.startsWith(QLatin1String("~/")))
    expanded = StandardFolders::home() + expanded.mid(1);
  return QDir::cleanPath(QDir::isAbsolutePath(expanded) ? expanded : QFileInfo(expanded).absoluteFilePath());
}

bool OutputFolderAccess::isPathAtOrBelow(const QString& path, const QString& folder) {
  if (folder.isEmpty() || path.isEmpty()) return false;
  if (path == folder) return true;
  return path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

QStringList OutputFolderAccess::protectedFolders() const {
  // Linux keeps no folder of the home private from the user's own programs: Desktop, Documents
  // and Downloads are folders like any other, and captures saved there are listed.
  return {};
}

void OutputFolderAccess::refreshProtectedFolders() {}

bool OutputFolderAccess::isProtectedPath(const QString& path) const {
  const QString clean = standardizedPath(path);
  if (clean.isEmpty()) return false;
  for (const QString& folder : protectedFolders())
    if (isPathAtOrBelow(clean, folder)) return true;
  return false;
}

bool OutputFolderAccess::isProbeSafePath(const QString& path) const {
  if (!isProtectedPath(path)) return true;
  const QString clean = standardizedPath(path);
  QMutexLocker lock(&m_mutex);
  for (const FolderState* state : {&m_custom, &m_preferred}) {
    if (state->accessing && state->path && isPathAtOrBelow(clean, standardizedPath(*state->path))) return true;
  }
  return false;
}

bool OutputFolderAccess::isAccessing(Folder folder) const {
  QMutexLocker lock(&m_mutex);
  return stateOf(folder).accessing;
}

std::optional<QString> OutputFolderAccess::scopedPath(Folder folder) const {
  QMutexLocker lock(&m_mutex);
  return stateOf(folder).path;
}

void OutputFolderAccess::setPlainPath(Folder folder, const std::optional<QString>& path) {
  QMutexLocker lock(&m_mutex);
  stateOf(folder).path = path ? std::optional(standardizedPath(*path)) : std::nullopt;
}

void OutputFolderAccess::setAccessed(Folder folder, const QString& path) {
  QMutexLocker lock(&m_mutex);
  FolderState& state = stateOf(folder);
  state.path = path.isEmpty() ? std::nullopt : std::optional(standardizedPath(path));
  state.accessing = !path.isEmpty();
}

bool OutputFolderAccess::beginAccess(Folder folder, UserDefaults& defaults, const QByteArray& bookmark,
                                     const QString& operation) {
  const auto resolved = FolderBookmark::resolve(bookmark);
  if (!resolved) {
    log(operation + QStringLiteral(" bookmark resolve failed"));
    return false;
  }
  if (resolved->stale) {
    log(operation + QStringLiteral(" bookmark stale, re-encoding"), resolved->path);
    const QByteArray renewed = FolderBookmark::create(resolved->path);
    if (!renewed.isEmpty())
      defaults.set(folder == Folder::custom ? m_profile.bookmarkKey : m_profile.preferredDefaultBookmarkKey, renewed);
  }
  // Without a sandbox, holding the access means the folder is there and usable.
  if (!FolderBookmark::canAccess(resolved->path, true)) {
    log(operation + QStringLiteral(" startAccessingSecurityScopedResource returned false"), resolved->path);
    return false;
  }
  setAccessed(folder, resolved->path);
  return true;
}

void OutputFolderAccess::stopAccessing(Folder folder, const QString& operation) {
  std::optional<QString> stopped;
  {
    QMutexLocker lock(&m_mutex);
    FolderState& state = stateOf(folder);
    if (state.accessing && state.path) stopped = state.path;
    state.accessing = false;
  }
  if (stopped) log(operation, *stopped);
}

std::optional<QString> OutputFolderAccess::failedWatchPath() const {
  QMutexLocker lock(&m_mutex);
  return m_failedWatchPath;
}

void OutputFolderAccess::clearFailedWatchPath() {
  QMutexLocker lock(&m_mutex);
  m_failedWatchPath.reset();
}

bool OutputFolderAccess::noteWatchOpenFailure(const QString& path) {
  QMutexLocker lock(&m_mutex);
  if (m_failedWatchPath == path) return false;
  m_failedWatchPath = path;
  return true;
}

void OutputFolderAccess::log(const QString& message, const std::optional<QString>& path) const {
  qlog(m_profile.tag + message + (path ? QStringLiteral(" path=") + *path : QString()));
}

void OutputFolderAccess::resetForTesting() {
  {
    QMutexLocker lock(&m_mutex);
    m_custom = {};
    m_preferred = {};
    m_failedWatchPath.reset();
  }
  m_accessReady = false;
}
