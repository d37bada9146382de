#include "platform/capture/portal/portal_screenshot.h"

#include "platform/capture/portal/desktop_screenshot_names.h"
#include "platform/capture/portal/desktop_screenshot_request.h"
#include "platform/capture/portal/screenshot_permission.h"
#include "platform/capture/portal/screenshot_troubles.h"

#include "platform/foundation/log.h"
#include "platform/foundation/standard_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMutex>
#include <QUrl>

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace PortalScreenshot {

namespace {
// Above what any desktop of a few 8K displays gives: a bigger answer is not a screenshot.
constexpr qint64 kMaxFileBytes = 1024LL * 1024 * 1024;
constexpr int kMaxSide = 1 << 15;
constexpr char kGnomeScreenshotService[] = "org.freedesktop.impl.portal.desktop.gnome";
constexpr char kKdeScreenshotService[] = "org.freedesktop.impl.portal.desktop.kde";
// How long a desktop may still take to write its file for a request a quit withdrew (KDE's and
// GNOME's: within a second or two), and its file is watched for.
constexpr int kWithdrawnWriteMs = 10000;
// Less room than this where the desktop writes, and a request it failed failed for want of it.
constexpr qint64 kRoomForAScreenshotBytes = 256 * 1024;

using DesktopScreenshotNames::canonicalFolder;

// The folders earlier answers of this run named (a folder of the desktop's own choosing, say),
// listed before the next request too; and those where an answer named a file as KDE's or GNOME's
// backend names its screenshots.
QMutex g_answerFoldersLock;
QStringList& earlierAnswerFolders() {
  static QStringList folders;
  return folders;
}
DesktopFolders& answeredDesktopFolders() {
  static DesktopFolders folders;
  return folders;
}

bool notBefore(const statx_timestamp& stamp, const timespec& since) {
  return stamp.tv_sec > since.tv_sec || (stamp.tv_sec == since.tv_sec && stamp.tv_nsec >= quint32(since.tv_nsec));
}

void noteAnswerFolder(const QString& path) {
  QMutexLocker lock(&g_answerFoldersLock);
  const QString folder = canonicalFolder(QFileInfo(path).absolutePath());
  const QString name = QFileInfo(path).fileName();
  if (!earlierAnswerFolders().contains(folder)) earlierAnswerFolders() << folder;
  DesktopFolders& named = answeredDesktopFolders();
  if (DesktopScreenshotNames::isGnomeName(name) && !named.gnomeNames.contains(folder)) named.gnomeNames << folder;
  if (DesktopScreenshotNames::kdeSecond(name) && !named.kdeNames.contains(folder)) named.kdeNames << folder;
}

// Why the desktop gave no picture, when it was for want of room in `folder`, where it writes: it
// made its file and could not write into it (`leftEmpty`), or there is next to no room left.
QString folderFullReason(const QString& folder, bool leftEmpty) {
  struct statvfs room {};
  const bool full = leftEmpty || (::statvfs(QFile::encodeName(folder).constData(), &room) == 0 &&
                                  qint64(room.f_bavail) * qint64(room.f_frsize) < kRoomForAScreenshotBytes);
  if (!full) return {};
  return canonicalFolder(folder) == canonicalFolder(StandardFolders::pictures())
             ? QStringLiteral("your Pictures folder is full, so the desktop could not write its screenshot there")
             : QStringLiteral("the folder %1 is full, so the desktop could not write its screenshot there").arg(folder);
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
      struct stat info {};
      std::pair<quint64, quint64> identity{0, 0};
      if (fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
        identity = {quint64(info.st_dev), quint64(info.st_ino)};
        listed.files.insert(identity);
      }
      listed.entries.insert(QFile::decodeName(name), identity);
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
  if (folder->entries.contains(file.fileName())) return false;
  const std::pair<quint64, quint64> identity{quint64(makedev(info.stx_dev_major, info.stx_dev_minor)), quint64(info.stx_ino)};
  return !folder->files.contains(identity);
}

QList<std::pair<QString, std::pair<quint64, quint64>>> FolderSnapshot::entriesIn(const QString& folder) const {
  QList<std::pair<QString, std::pair<quint64, quint64>>> entries;
  if (const Folder* listed = folderOf(folder))
    for (auto it = listed->entries.cbegin(); it != listed->entries.cend(); ++it) entries.append({it.key(), it.value()});
  return entries;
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
  noteAnswerFolder(path);
  if (!snapshot.isNew(path)) {
    // Gone already: taken away as the desktop's as soon as it was written.
    if (QFileInfo(path).exists() || QFileInfo(path).isSymLink())
      qlog(QStringLiteral("📷 Screenshot portal: the desktop's file %1 was there before the request; it stays").arg(path));
    return false;
  }
  if (::unlink(QFile::encodeName(path).constData()) != 0) {
    qlog(QStringLiteral("❌ Screenshot portal: could not remove the desktop's copy %1 (%2)").arg(path, QString::fromLocal8Bit(strerror(errno))));
    return false;
  }
  return true;
}

DesktopFolders desktopFolders(const QString& screenshotService) {
  // KDE's backend names its files as KDE's own screenshot tool names the user's, and GNOME's as
  // no tool of the user's does; either is taken by its name only in the folders its backend is
  // known to write in, and only when new since the request and born within its window.
  DesktopFolders folders;
  if (screenshotService == QLatin1String(kKdeScreenshotService)) folders.kdeNames << canonicalFolder(StandardFolders::pictures());
  if (screenshotService == QLatin1String(kGnomeScreenshotService))
    folders.gnomeNames << canonicalFolder(StandardFolders::pictures()) << canonicalFolder(StandardFolders::home());
  {
    QMutexLocker lock(&g_answerFoldersLock);
    for (const QString& folder : answeredDesktopFolders().kdeNames)
      if (!folders.kdeNames.contains(folder)) folders.kdeNames << folder;
    for (const QString& folder : answeredDesktopFolders().gnomeNames)
      if (!folders.gnomeNames.contains(folder)) folders.gnomeNames << folder;
  }
  const QString temporary = canonicalFolder(QDir::tempPath());
  folders.kdeNames.removeAll(temporary);
  folders.gnomeNames.removeAll(temporary);
  return folders;
}

void setTroubleTeller(std::function<void(const QString& body)> tell) { ScreenshotTroubles::setTeller(std::move(tell)); }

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
  using Outcome = PortalRequest::Answer::Outcome;
  // What requests of runs that ended left, that their desktop can no longer write for, goes first.
  DesktopScreenshotRequest::finishEndedRuns(false);
  const QString service = ScreenshotPermission::screenshotService();
  // KDE's backend names its file for the second it saves and writes over whatever has that name,
  // a link's target too: what is there under the names of the seconds the request may be answered
  // in is moved out of its way, and put back once the desktop is done.
  bool busy = false;
  const std::shared_ptr<DesktopScreenshotRequest> request = DesktopScreenshotRequest::open(service, timeoutMs, &busy);
  if (!request && busy) {
    result.answer.outcome = Outcome::failed;
    result.answer.error = QStringLiteral("the desktop was still taking another screenshot for Quillora");
    return result;
  }
  if (!request) {
    result.answer.outcome = Outcome::withdrawn;
    result.answer.error = QStringLiteral("the application is leaving");
    return result;
  }
  // Closing a request we gave up on does not stop the desktop: GNOME's portal, its permission
  // dialog still up, takes the screenshot once the user answers, writes it, and answers nobody.
  // So the request stays open, and the file its late answer names goes as any other.
  const PortalRequest::LateAnswer late = [request](const PortalRequest::Answer& answer) { request->answeredLate(answer); };
  result.answer = PortalRequest::call(
      QStringLiteral("org.freedesktop.portal.Screenshot"), QStringLiteral("Screenshot"), {QString()},
      {{QStringLiteral("handle_token"), request->token()}, {QStringLiteral("interactive"), false}, {QStringLiteral("modal"), false}},
      timeoutMs, {}, late);
  if (result.answer.outcome == Outcome::timedOut) {
    // A backend that wrote its picture and never answers (GNOME's, started anew by the request
    // after a crash or a restart; one that writes and forgets): a file with every sign of the
    // record, the whole desktop's picture among them, goes now. One held up (KDE's) has written
    // nothing yet: it answers once it goes on, and the file its answer names goes then; nothing
    // else is taken by its name meanwhile, as another program's screenshot may be there.
    if (!request->removeDesktopFiles(true).paths.isEmpty()) result.troubles = request->close();
    else request->oweLateAnswer(QStringLiteral("unanswered within its bound"));
    return result;
  }
  if (result.answer.outcome == Outcome::withdrawn) {
    // A quit withdrew it. A desktop goes on with the request, left open, and writes its picture all
    // the same: no longer a still anyone will have, the file its answer names goes as it comes.
    if (result.answer.asked) request->owe(kWithdrawnWriteMs, QStringLiteral("withdrawn by the quit"));
    else result.troubles = request->close();
    // KDE's and GNOME's backends show nothing for a non-interactive request once the front end's
    // access question is settled; another's may.
    const bool knownToShowNothing =
        service == QLatin1String(kKdeScreenshotService) || service == QLatin1String(kGnomeScreenshotService);
    result.withdrawnWhileAsking =
        result.answer.asked && (!knownToShowNothing || (ScreenshotPermission::frontEndMayAsk() &&
                                                        ScreenshotPermission::kept() != ScreenshotPermission::Kept::allowed));
    return result;
  }
  // Nothing of the backend's own is shown for a non-interactive request: the front end's access
  // question is all the user could have cancelled. Where the front end never asks (KDE's backend,
  // which answers "cancelled" for its own failures: no Pictures folder, say), the desktop gave
  // nothing, and nobody cancelled anything.
  if (result.answer.outcome == Outcome::cancelled && !ScreenshotPermission::frontEndMayAsk()) {
    result.answer.outcome = Outcome::failed;
    result.answer.error = QStringLiteral("the desktop gave no screenshot (it stopped the request, and showed no dialog)");
  }
  if (!result.answer.ok()) {
    // A desktop that failed may have begun its file (KDE makes it, then writes into it): it goes.
    const DesktopScreenshotRequest::Removed removed = request->removeDesktopFiles();
    const QString full = !removed.emptyOne.isEmpty()              ? folderFullReason(QFileInfo(removed.emptyOne).absolutePath(), true)
                         : result.answer.outcome == Outcome::failed ? folderFullReason(StandardFolders::pictures(), false)
                                                                    : QString();
    if (!full.isEmpty()) result.answer.error = full;
    result.troubles = request->close();
    return result;
  }
  result.uri = result.answer.results.value(QStringLiteral("uri")).toString();
  request->answered(result.uri);
  QString error;
  result.image = readAnswer(result.uri, &error);
  // Read (or not readable): either way the desktop's copy of the whole desktop is not left behind.
  result.removed = removeIfNew(result.uri, request->before());
  if (result.removed && QFileInfo(QUrl(result.uri).toLocalFile()).fileName().startsWith(QLatin1String("Screenshot_")))
    qlog(QStringLiteral("📷 Screenshot portal: removed the desktop's copy %1").arg(QUrl(result.uri).toLocalFile()));
  result.troubles = request->close();
  if (result.image.isNull()) {
    // A picture cut short where there was no room for all of it.
    const QString full = folderFullReason(QFileInfo(QUrl(result.uri).toLocalFile()).absolutePath(), false);
    result.answer.outcome = Outcome::failed;
    result.answer.error = full.isEmpty() ? error : full;
  }
  return result;
}

}  // namespace PortalScreenshot
