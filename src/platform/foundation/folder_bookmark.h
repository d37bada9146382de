#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The stand-in for a bookmark of a folder or a file: the stored data names the item's absolute
// path and its identity (device, inode and, where the file system keeps one, the birth time), so
// that a moved, renamed or replaced item can be told apart. "Accessing" a folder is checking that
// it still exists and that we may use it; there is no sandbox scope to start or stop.
namespace FolderBookmark {

QByteArray create(const QString& path);

struct Resolved {
  QString path;
  bool stale = false;  // the item at the stored path is not the one bookmarked (moved or replaced)
};
// Folders: the stored path, marked stale when the item there is not the bookmarked one.
std::optional<Resolved> resolve(const QByteArray& data);

// True when the folder exists and can be read (and written, when asked: a file can be made in it).
bool canAccess(const QString& path, bool needWrite = true);
// Whether a file can be made in the folder, tried for real: a hidden file created exclusively
// (never replacing anything, named as a staging file so that a leftover is swept) and removed at
// once. Permission bits alone answer yes for root in folders no file can be made in (/sys, a
// read-only mount). 0 when it can, else the error of the creation (errno).
int writeProbeError(const QString& folder);

// What looking for a bookmarked file found.
struct FileLookup {
  std::optional<Resolved> found;
  // Not found, and known to be gone (deleted, or the Trash emptied): the folder it was saved in is
  // still there (the same folder on the same volume) and neither it, its subfolders, the other
  // folders looked in nor the Trash hold it. A missing folder, another folder in its place (the
  // empty mount point of an unmounted volume, a recreated folder), a folder that cannot be read or
  // a reference without identity never count as gone: the file may come back.
  bool knownGone = false;
};

// Files are followed by identity: at the stored path when the same file is still there (not
// stale), else (stale) to the entry with that identity in the stored folder or a subfolder of it
// (a few levels down), the folder above it, one of the extra folders the caller names or a
// subfolder of one (as deep), or a Trash "files" folder of the file's volume. Files moved
// anywhere else are not followed. Each folder is listed at most once per resolver, so one
// resolver serves one pass over many bookmarks; use it on one thread.
class FileResolver {
 public:
  // A folder is listed or tested only when `mayProbe` allows it (empty: every folder).
  explicit FileResolver(std::function<bool(const QString& path)> mayProbe = {});
  // `extraFolders` is asked only when the file is no longer at its stored path.
  std::optional<Resolved> resolve(const QByteArray& data, const std::function<QStringList()>& extraFolders = {});
  FileLookup locate(const QByteArray& data, const std::function<QStringList()>& extraFolders = {});

  // How deep below the stored folder a moved file is looked for, and how many folders at most.
  static constexpr int kSubfolderDepth = 3;
  static constexpr int kSubfolderLimit = 400;

 private:
  struct FolderIndex {
    bool listed = false;                  // the folder could be opened and read
    QHash<quint64, QStringList> entries;  // inode -> entry names
    QStringList subfolders;               // visible, not links
  };
  const FolderIndex& indexOf(const QString& folder);
  QStringList subtreeOf(const QString& folder);

  std::function<bool(const QString&)> m_mayProbe;
  QHash<QString, FolderIndex> m_indexes;
  QHash<QString, QStringList> m_subtrees;
  QHash<quint64, QStringList> m_trashFoldersByDevice;
};

}  // namespace FolderBookmark
