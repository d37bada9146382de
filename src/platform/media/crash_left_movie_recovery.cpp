#include "platform/media/crash_left_movie_recovery.h"

#include "platform/foundation/log.h"
#include "platform/foundation/no_clobber_file.h"
#include "platform/foundation/scheduler.h"
#include "platform/media/fragmented_movie_salvage.h"
#include "platform/media/movie_remux.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace CrashLeftMovieRecovery {

namespace {

MovieFileType recoveryFileType(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QLatin1String("m4a")) return MovieFileType::appleM4A;
  if (suffix == QLatin1String("mp4")) return MovieFileType::mpeg4;
  return MovieFileType::quickTimeMovie;
}

// ".<name>.<UUID>.<ext>": the hidden file a rewrite stages its movie in (NoClobberFile).
bool recoveryIsStagingName(const QString& name) {
  static const QRegularExpression pattern(
      QStringLiteral("^\\..*[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.(mov|mp4|m4a)$"),
      QRegularExpression::CaseInsensitiveOption);
  return pattern.match(name).hasMatch();
}

bool recoveryTrim(const QString& path, const FragmentedMovieSalvage::Layout& layout) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  const bool trimmed = FragmentedMovieSalvage::trimToWholeFragments(fd, layout);
  ::close(fd);
  return trimmed;
}

}  // namespace

QList<Recovered> recover(const QString& folder, const QDateTime& writtenBefore) {
  QList<Recovered> found;
  const QDir dir(folder);
  if (folder.isEmpty() || !dir.exists()) return found;
  const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
  for (const QFileInfo& info : entries) {
    if (info.lastModified() >= writtenBefore) continue;  // this run's, or written since it began
    const QString name = info.fileName();
    if (name.startsWith(QLatin1Char('.'))) {
      if (recoveryIsStagingName(name) && QFile::remove(info.absoluteFilePath()))
        qlog(QStringLiteral("🧹 CrashLeftMovieRecovery: Removed the staging file of a rewrite that was cut off - ") + name);
      continue;
    }
    const QString suffix = info.suffix().toLower();
    if (suffix != QLatin1String("mov") && suffix != QLatin1String("mp4") && suffix != QLatin1String("m4a")) continue;
    const QString path = info.absoluteFilePath();
    const FragmentedMovieSalvage::Layout layout = FragmentedMovieSalvage::scanFile(path);
    if (!layout.readable || !layout.fragmented) continue;  // a finished movie, or not ours to read
    if (!layout.hasMovieHeader || layout.completeFragments < 1) {
      qlog(QStringLiteral("⚠️ CrashLeftMovieRecovery: %1 holds no complete fragment, left as it is").arg(name));
      continue;
    }
    if (!recoveryTrim(path, layout))
      qlog(QStringLiteral("⚠️ CrashLeftMovieRecovery: Could not trim the cut-off fragment of %1 (%2)")
               .arg(name, QString::fromLocal8Bit(strerror(errno))));
    QString error;
    Recovered movie;
    movie.path = path;
    movie.rewritten =
        MovieRemux::finishFragmentedMovie(path, NoClobberFile::stagingPath(path), recoveryFileType(path), {}, &error);
    if (movie.rewritten)
      qlog(QStringLiteral("💾 CrashLeftMovieRecovery: %1 was left by a run that ended early; rewritten as a standard movie")
               .arg(name));
    else
      qlog(QStringLiteral("💾 CrashLeftMovieRecovery: %1 was left by a run that ended early; kept as it is (%2)")
               .arg(name, error));
    found.append(movie);
  }
  return found;
}

void recoverInBackground(const QStringList& folders, const QDateTime& writtenBefore,
                         std::function<void(const QList<Recovered>&)> done) {
  // Never destroyed: a recovery still running at exit must not make the exit wait for it.
  static SerialQueue* queue = new SerialQueue(QStringLiteral("media.crash-left-recovery"));
  queue->async([folders, writtenBefore, done = std::move(done)] {
    QList<Recovered> all;
    QStringList seen;
    for (const QString& folder : folders) {
      const QString clean = QDir::cleanPath(folder);
      if (seen.contains(clean)) continue;
      seen << clean;
      all += recover(clean, writtenBefore);
    }
    Scheduler::main().async([done, all] {
      if (done) done(all);
    });
  });
}

}  // namespace CrashLeftMovieRecovery
