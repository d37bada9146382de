#include "platform/capture/portal/portal_screenshot.h"

#include "platform/foundation/log.h"
#include "platform/foundation/standard_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMutex>
#include <QUrl>

#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace PortalScreenshot {

namespace {
// Above what any desktop of a few 8K displays gives: a bigger answer is not a screenshot.
constexpr qint64 kMaxFileBytes = 1024LL * 1024 * 1024;
constexpr int kMaxSide = 1 << 15;

// The folders earlier answers of this run named (KDE's temporary folder, say), listed before the
// next request too.
QMutex g_answerFoldersLock;
QStringList& earlierAnswerFolders() {
  static QStringList folders;
  return folders;
}

QString canonicalFolder(const QString& folder) {
  const QString canonical = QFileInfo(folder).canonicalFilePath();
  return canonical.isEmpty() ? QDir::cleanPath(folder) : canonical;
}

bool notBefore(const statx_timestamp& stamp, const timespec& since) {
  return stamp.tv_sec > since.tv_sec || (stamp.tv_sec == since.tv_sec && stamp.tv_nsec >= quint32(since.tv_nsec));
}

}  // namespace

FolderSnapshot::FolderSnapshot(const QStringList& folders) {
  // The clock the filesystems stamp files with: a file made after this has a birth time no earlier.
  clock_gettime(CLOCK_REALTIME_COARSE, &m_taken);
  for (const QString& folder : folders) {
    const QString path = canonicalFolder(folder);
    if (path.isEmpty() || folderOf(path)) continue;
    const int dirFd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) continue;
    DIR* dir = fdopendir(dirFd);
    if (!dir) {
      ::close(dirFd);
      continue;
    }
    Folder listed;
    listed.path = path;
    while (const dirent* entry = readdir(dir)) {
      const QByteArray name(entry->d_name);
      if (name == "." || name == "..") continue;
      listed.names.insert(QFile::decodeName(name));
      struct stat info {};
      if (fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0)
        listed.files.insert({quint64(info.st_dev), quint64(info.st_ino)});
    }
    closedir(dir);
    m_folders.append(std::move(listed));
  }
}

const FolderSnapshot::Folder* FolderSnapshot::folderOf(const QString& directory) const {
  for (const Folder& folder : m_folders)
    if (folder.path == directory) return &folder;
  return nullptr;
}

bool FolderSnapshot::isNew(const QString& path) const {
  const QFileInfo file(path);
  const QString directory = canonicalFolder(file.absolutePath());
  struct statx info {};
  if (statx(AT_FDCWD, QFile::encodeName(directory + QLatin1Char('/') + file.fileName()).constData(),
            AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO | STATX_BTIME, &info) != 0)
    return false;
  if (!S_ISREG(info.stx_mode)) return false;
  const bool hasBirth = info.stx_mask & STATX_BTIME;
  if (hasBirth && !notBefore(info.stx_btime, m_taken)) return false;
  const Folder* folder = folderOf(directory);
  if (!folder) return hasBirth;
  if (folder->names.contains(file.fileName())) return false;
  const std::pair<quint64, quint64> identity{quint64(makedev(info.stx_dev_major, info.stx_dev_minor)), quint64(info.stx_ino)};
  return !folder->files.contains(identity);
}

QStringList answerFolders() {
  QStringList folders{StandardFolders::pictures(), StandardFolders::home(), QDir::tempPath()};
  QMutexLocker lock(&g_answerFoldersLock);
  for (const QString& folder : earlierAnswerFolders())
    if (!folders.contains(folder)) folders << folder;
  return folders;
}

bool removeIfNew(const QString& uri, const FolderSnapshot& snapshot) {
  const QUrl url(uri);
  if (!url.isLocalFile()) return false;
  const QString path = url.toLocalFile();
  {
    QMutexLocker lock(&g_answerFoldersLock);
    const QString folder = canonicalFolder(QFileInfo(path).absolutePath());
    if (!earlierAnswerFolders().contains(folder)) earlierAnswerFolders() << folder;
  }
  if (!snapshot.isNew(path)) {
    qlog(QStringLiteral("📷 Screenshot portal: the desktop's file %1 was there before the request; it stays").arg(path));
    return false;
  }
  if (::unlink(QFile::encodeName(path).constData()) != 0) {
    qlog(QStringLiteral("❌ Screenshot portal: could not remove the desktop's copy %1 (%2)").arg(path, QString::fromLocal8Bit(strerror(errno))));
    return false;
  }
  return true;
}

int removeUnansweredScreenshots(const FolderSnapshot& snapshot) {
  // GNOME's portal, once its backend restarted, may write the picture and never answer: what it
  // wrote is its own screenshot file, made after the request, where its answers go (Pictures, the
  // home folder as its fallback, a folder an earlier answer named), never the temporary folder,
  // which other programs share.
  int removed = 0;
  QFileInfoList candidates;
  for (const QString& folder : answerFolders())
    if (canonicalFolder(folder) != canonicalFolder(QDir::tempPath()))
      candidates += QDir(folder).entryInfoList({QStringLiteral("Screenshot*.png")}, QDir::Files | QDir::Hidden);
  for (const QFileInfo& file : candidates) {
    if (!snapshot.isNew(file.filePath())) continue;
    if (::unlink(QFile::encodeName(file.filePath()).constData()) != 0) {
      qlog(QStringLiteral("❌ Screenshot portal: could not remove the desktop's unanswered copy %1 (%2)")
               .arg(file.filePath(), QString::fromLocal8Bit(strerror(errno))));
      continue;
    }
    qlog(QStringLiteral("📷 Screenshot portal: removed %1, written for a request the desktop never answered").arg(file.filePath()));
    ++removed;
  }
  return removed;
}

QImage readAnswer(const QString& uri, QString* error) {
  const QUrl url(uri);
  if (!url.isLocalFile()) {
    *error = QStringLiteral("the desktop's screenshot is not a local file (%1)").arg(uri);
    return {};
  }
  const QFileInfo info(url.toLocalFile());
  if (!info.isFile() || info.size() <= 0 || info.size() > kMaxFileBytes) {
    *error = QStringLiteral("the desktop's screenshot file cannot be read (%1)").arg(info.filePath());
    return {};
  }
  QImageReader reader(info.filePath());
  reader.setAutoTransform(false);
  const QSize size = reader.size();
  if (!size.isValid() || size.width() > kMaxSide || size.height() > kMaxSide) {
    *error = QStringLiteral("the desktop's screenshot is not a picture we can read (%1)").arg(info.filePath());
    return {};
  }
  QImage image = reader.read();
  if (image.isNull()) {
    *error = reader.errorString();
    return {};
  }
  // One layout for everything that cuts and encodes it.
  if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  return image;
}

Result take(int timeoutMs) {
  Result result;
  const auto before = std::make_shared<const FolderSnapshot>(answerFolders());
  // Closing a request we gave up on does not stop the desktop: GNOME's portal, its permission
  // dialog still up, takes the screenshot once the user answers, writes it, and answers nobody.
  // So the request stays open, and the file its late answer names goes as any other.
  const PortalRequest::LateAnswer late = [before](const PortalRequest::Answer& answer) {
    if (!answer.ok()) return;
    const QString uri = answer.results.value(QStringLiteral("uri")).toString();
    if (removeIfNew(uri, *before))
      qlog(QStringLiteral("📷 Screenshot portal: removed the desktop's late screenshot %1").arg(QUrl(uri).toLocalFile()));
  };
  result.answer = PortalRequest::call(QStringLiteral("org.freedesktop.portal.Screenshot"), QStringLiteral("Screenshot"),
                                      {QString()},
                                      {{QStringLiteral("interactive"), false}, {QStringLiteral("modal"), false}},
                                      timeoutMs, {}, late);
  if (result.answer.outcome == PortalRequest::Answer::Outcome::timedOut) removeUnansweredScreenshots(*before);
  if (!result.answer.ok()) return result;
  result.uri = result.answer.results.value(QStringLiteral("uri")).toString();
  QString error;
  result.image = readAnswer(result.uri, &error);
  // Read (or not readable): either way the desktop's copy of the whole desktop is not left behind.
  result.removed = removeIfNew(result.uri, *before);
  if (result.image.isNull()) {
    result.answer.outcome = PortalRequest::Answer::Outcome::failed;
    result.answer.error = error;
  }
  return result;
}

}  // namespace PortalScreenshot
