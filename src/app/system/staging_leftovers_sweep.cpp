#include "app/system/staging_leftovers_sweep.h"

#include "platform/foundation/log.h"
#include "platform/foundation/no_clobber_file.h"

#include <QDir>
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

void start(const QStringList& folders, const QDateTime& startedAt) {
  QThreadPool::globalInstance()->start([folders, startedAt] { run(folders, startedAt); });
}

}  // namespace StagingLeftoversSweep
