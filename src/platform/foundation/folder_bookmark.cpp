#include "platform/foundation/folder_bookmark.h"

#include "platform/foundation/no_clobber_file.h"
#include "platform/foundation/trash.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

struct ItemIdentity {
  quint64 device = 0;
  quint64 inode = 0;
  std::optional<qint64> birthNs;  // absent where the file system keeps no birth time
};

std::optional<ItemIdentity> identityOf(const QString& path) {
  struct statx stx{};
  const QByteArray native = QFile::encodeName(path);
  if (::statx(AT_FDCWD, native.constData(), 0, STATX_INO | STATX_BTIME, &stx) != 0) return std::nullopt;
  ItemIdentity id;
  id.device = quint64(makedev(stx.stx_dev_major, stx.stx_dev_minor));
  id.inode = quint64(stx.stx_ino);
  if (stx.stx_mask & STATX_BTIME) id.birthNs = qint64(stx.stx_btime.tv_sec) * 1000000000LL + stx.stx_btime.tv_nsec;
  return id;
}

struct StoredReference {
  QString path;
  std::optional<quint64> inode;
  std::optional<quint64> device;
  std::optional<qint64> birthNs;
  // The folder a file was in when it was referenced (older references have none).
  std::optional<quint64> folderInode;
  std::optional<qint64> folderBirthNs;
};

std::optional<quint64> unsignedField(const QJsonObject& o, const char* key) {
  bool ok = false;
  const quint64 value = o.value(QLatin1String(key)).toString().toULongLong(&ok);
  return ok ? std::optional<quint64>(value) : std::nullopt;
}

std::optional<StoredReference> decodeReference(const QByteArray& data) {
  const QJsonDocument doc = QJsonDocument::fromJson(data);
  if (!doc.isObject()) return std::nullopt;
  const QJsonObject o = doc.object();
  StoredReference ref;
  ref.path = o.value("path").toString();
  if (o.value("kind").toString() != QLatin1String("quillora.folder-reference") || !QDir::isAbsolutePath(ref.path))
    return std::nullopt;
  ref.inode = unsignedField(o, "inode");
  ref.device = unsignedField(o, "dev");
  bool ok = false;
  const qint64 birth = o.value("birth").toString().toLongLong(&ok);
  if (ok) ref.birthNs = birth;
  ref.folderInode = unsignedField(o, "folderInode");
  const qint64 folderBirth = o.value("folderBirth").toString().toLongLong(&ok);
  if (ok) ref.folderBirthNs = folderBirth;
  return ref;
}

// The same item: same inode and, where both sides know them, the same device and birth time (an
// inode number freed and reused by a new file has a later birth).
bool sameItem(const StoredReference& ref, const ItemIdentity& id) {
  if (!ref.inode || *ref.inode != id.inode) return false;
  if (ref.device && *ref.device != id.device) return false;
  if (ref.birthNs && id.birthNs && *ref.birthNs != *id.birthNs) return false;
  return true;
}

}  // namespace

namespace FolderBookmark {

QByteArray create(const QString& path) {
  const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  QJsonObject o;
  o["kind"] = "quillora.folder-reference";
  o["path"] = absolute;
  if (auto id = identityOf(absolute)) {
    o["inode"] = QString::number(id->inode);
    o["dev"] = QString::number(id->device);
    if (id->birthNs) o["birth"] = QString::number(*id->birthNs);
    // A file's folder too, so that a folder recreated at the same path is told apart from it.
    if (!QFileInfo(absolute).isDir()) {
      if (auto folder = identityOf(QFileInfo(absolute).absolutePath()); folder && folder->device == id->device) {
        o["folderInode"] = QString::number(folder->inode);
        if (folder->birthNs) o["folderBirth"] = QString::number(*folder->birthNs);
      }
    }
  }
  return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<Resolved> resolve(const QByteArray& data) {
  const auto ref = decodeReference(data);
  if (!ref) return std::nullopt;
  Resolved r;
  r.path = ref->path;
  if (ref->inode) {
    const auto id = identityOf(ref->path);
    r.stale = !id || !sameItem(*ref, *id);
  }
  return r;
}

bool canAccess(const QString& path, bool needWrite) {
  const QByteArray native = QFile::encodeName(path);
  if (!QFileInfo(path).isDir()) return false;
  if (::access(native.constData(), needWrite ? (R_OK | W_OK | X_OK) : (R_OK | X_OK)) != 0) return false;
  return !needWrite || writeProbeError(path) == 0;
}

int writeProbeError(const QString& folder) {
  const QByteArray probe = QFile::encodeName(NoClobberFile::stagingPath(QDir(folder).filePath(QStringLiteral("Quillora"))));
  const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  ::close(fd);
  ::unlink(probe.constData());  // ours: made just above
  return 0;
}

FileResolver::FileResolver(std::function<bool(const QString&)> mayProbe) : m_mayProbe(std::move(mayProbe)) {}

const FileResolver::FolderIndex& FileResolver::indexOf(const QString& folder) {
  auto it = m_indexes.find(folder);
  if (it != m_indexes.end()) return *it;
  FolderIndex index;
  if (DIR* dir = ::opendir(QFile::encodeName(folder).constData())) {
    index.listed = true;
    while (const dirent* entry = ::readdir(dir)) {
      const char* name = entry->d_name;
      if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
      const QString decoded = QFile::decodeName(name);
      index.entries[quint64(entry->d_ino)].append(decoded);
      // Hidden folders (the Trash, version control) and links (which may loop) are not searched.
      if (name[0] == '.') continue;
      bool isDir = entry->d_type == DT_DIR;
      if (entry->d_type == DT_UNKNOWN) {
        struct stat st{};
        isDir = ::fstatat(::dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
      }
      if (isDir) index.subfolders.append(QDir(folder).filePath(decoded));
    }
    ::closedir(dir);
  }
  return *m_indexes.insert(folder, index);
}

QStringList FileResolver::subtreeOf(const QString& folder) {
  if (const auto it = m_subtrees.constFind(folder); it != m_subtrees.constEnd()) return *it;
  // Breadth first, so that the nearest folders are searched even where the limit cuts the walk.
  QStringList found;
  QStringList level{folder};
  for (int depth = 0; depth < kSubfolderDepth && !level.isEmpty() && found.size() < kSubfolderLimit; ++depth) {
    QStringList next;
    for (const QString& parent : std::as_const(level)) {
      if (m_mayProbe && !m_mayProbe(parent)) continue;
      for (const QString& child : indexOf(parent).subfolders) {
        if (found.size() >= kSubfolderLimit) break;
        found.append(child);
        next.append(child);
      }
    }
    level = next;
  }
  m_subtrees.insert(folder, found);
  return found;
}

std::optional<Resolved> FileResolver::resolve(const QByteArray& data,
                                              const std::function<QStringList()>& extraFolders) {
  return locate(data, extraFolders).found;
}

FileLookup FileResolver::locate(const QByteArray& data, const std::function<QStringList()>& extraFolders) {
  const auto ref = decodeReference(data);
  if (!ref) return {};
  const auto allowed = [this](const QString& path) { return !m_mayProbe || m_mayProbe(path); };
  if (!ref->inode) {
    // An old reference without identity: only the path itself.
    if (!allowed(ref->path) || !QFileInfo::exists(ref->path)) return {};
    return {Resolved{ref->path, false}, false};
  }
  if (allowed(ref->path)) {
    if (const auto id = identityOf(ref->path); id && sameItem(*ref, *id)) return {Resolved{ref->path, false}, false};
  }

  const QString home = QFileInfo(ref->path).absolutePath();
  QStringList folders{home};
  folders.append(subtreeOf(home));
  if (const QString above = QFileInfo(home).absolutePath(); above != home) folders.append(above);
  if (extraFolders)
    for (const QString& folder : extraFolders()) {
      if (folder.isEmpty()) continue;
      const QString clean = QDir::cleanPath(folder);
      folders.append(clean);
      if (allowed(clean)) folders.append(subtreeOf(clean));
    }
  const quint64 device = ref->device.value_or(0);
  auto trash = m_trashFoldersByDevice.find(device);
  if (trash == m_trashFoldersByDevice.end()) trash = m_trashFoldersByDevice.insert(device, Trash::filesFolders(home));
  folders.append(*trash);
  folders.removeDuplicates();

  for (const QString& folder : folders) {
    if (!allowed(folder)) continue;
    const auto& index = indexOf(folder);
    const auto hit = index.entries.constFind(*ref->inode);
    if (hit == index.entries.constEnd()) continue;
    for (const QString& name : *hit) {
      const QString candidate = QDir(folder).filePath(name);
      if (const auto id = identityOf(candidate); id && sameItem(*ref, *id)) return {Resolved{candidate, true}, false};
    }
  }

  // Gone only when the folder it was saved in is here, is that very folder and was read.
  FileLookup lookup;
  if (ref->device && allowed(home)) {
    const auto folder = identityOf(home);
    const bool sameFolder = folder && QFileInfo(home).isDir() && folder->device == *ref->device &&
                            (!ref->folderInode || *ref->folderInode == folder->inode) &&
                            (!ref->folderBirthNs || !folder->birthNs || *ref->folderBirthNs == *folder->birthNs);
    lookup.knownGone = sameFolder && indexOf(home).listed;
  }
  return lookup;
}

}  // namespace FolderBookmark
