#include "platform/foundation/folder_bookmark.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>
#include <unistd.h>

namespace {
std::optional<quint64> inodeOf(const QString& path) {
  struct stat st{};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
  return quint64(st.st_ino);
}
}  // namespace

namespace FolderBookmark {

QByteArray create(const QString& path) {
  const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  QJsonObject o;
  o["kind"] = "quillora.folder-reference";
  o["path"] = absolute;
  if (auto inode = inodeOf(absolute)) o["inode"] = QString::number(*inode);
  return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<Resolved> resolve(const QByteArray& data) {
  const QJsonDocument doc = QJsonDocument::fromJson(data);
  if (!doc.isObject()) return std::nullopt;
  const QJsonObject o = doc.object();
  const QString path = o.value("path").toString();
  if (o.value("kind").toString() != QLatin1String("quillora.folder-reference") || !QDir::isAbsolutePath(path))
    return std::nullopt;
  Resolved r;
  r.path = path;
  const QString storedInode = o.value("inode").toString();
  if (!storedInode.isEmpty()) {
    const auto inode = inodeOf(path);
    r.stale = !inode || QString::number(*inode) != storedInode;
  }
  return r;
}

bool canAccess(const QString& path, bool needWrite) {
  const QByteArray native = QFile::encodeName(path);
  if (!QFileInfo(path).isDir()) return false;
  return ::access(native.constData(), needWrite ? (R_OK | W_OK | X_OK) : (R_OK | X_OK)) == 0;
}

}  // namespace FolderBookmark
