#include "app/system/staging_leftovers_sweep.h"

#include "platform/foundation/log.h"
#include "platform/foundation/no_clobber_file.h"
#include "platform/foundation/standard_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThreadPool>

namespace StagingLeftoversSweep {

int run(const QStringList& folders, const QDateTime& startedAt) {
  QSet<QString> seen;
  int total = 0;
  for (const QString& folder : folders) {
    if (folder.isEmpty()) continue;
    const QString canonical = QDir(folder).canonicalPath();  // empty when missing
    if (canonical.isEmpty() || seen.contains(canonical)) continue;
    seen.insert(canonical);
    const int removed = NoClobberFile::sweepStaleStagingFiles(canonical, startedAt);
    if (removed > 0)
      qlog(QStringLiteral("🧹 Removed %1 unfinished file(s) an earlier run left in %2").arg(removed).arg(canonical));
    total += removed;
  }
  return total;
}

namespace {

int removeOlderFiles(const QString& folder, const QStringList& patterns, const QDateTime& startedAt) {
  int removed = 0;
  const QFileInfoList files = QDir(folder).entryInfoList(patterns, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
  for (const QFileInfo& file : files)
    if (file.lastModified() < startedAt && QFile::remove(file.absoluteFilePath())) ++removed;
  return removed;
}

}  // namespace

int runPrivateStills(const QDateTime& startedAt) {
  const QString staging = StandardFolders::stillsStaging();
  const QString runtime = StandardFolders::temporary();
  int removed = staging == runtime ? 0 : removeOlderFiles(staging, {}, startedAt);
  removed += removeOlderFiles(runtime, {QStringLiteral("quillora-avif-bridge-*.png"), QStringLiteral("quillora-webp-bridge-*.png")},
                              startedAt);
  if (removed > 0) qlog(QStringLiteral("🧹 Removed %1 screen picture(s) an earlier run left in the runtime folder").arg(removed));
  return removed;
}

void start(const QStringList& folders, const QDateTime& startedAt) {
  QThreadPool::globalInstance()->start([folders, startedAt] {
    run(folders, startedAt);
    runPrivateStills(startedAt);
  });
}

}  // namespace StagingLeftoversSweep
