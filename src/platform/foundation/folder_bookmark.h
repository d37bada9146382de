#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The stand-in for a security-scoped bookmark: the stored data names the folder's absolute path
// (and its inode, to tell a moved or replaced folder). "Accessing" a folder is checking that it
// still exists and that we may use it.
namespace FolderBookmark {

QByteArray create(const QString& path);

struct Resolved {
  QString path;
  bool stale = false;  // the folder at that path is not the one bookmarked (replaced)
};
std::optional<Resolved> resolve(const QByteArray& data);

// True when the folder exists and can be read (and written, when asked).
bool canAccess(const QString& path, bool needWrite = true);

}  // namespace FolderBookmark
