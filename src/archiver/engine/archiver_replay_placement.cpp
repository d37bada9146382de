#include "archiver/engine/archiver_replay_placement.h"

#include "archiver/engine/archiver_entry_replay.h"
#include "archiver/engine/archiver_extraction_staging.h"
#include "platform/foundation/log.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>

std::optional<ArchiverOperationError> archiverPlaceReplayed(const QList<ArchiverListedEntry>& all,
                                                            const ArchiverReplaySelection& selection, const QStringList& names,
                                                            bool refuseClimbingNames, ArchiverExtractionStaging& staging,
                                                            ArchiverToolFailure::Tool tool, ArchiverWriteOutRequest request,
                                                            const std::function<ArchiverToolRun(const ArchiverWriteOutRequest&)>& writeOut,
                                                            QList<ArchiverLeftOut>& leftOut) {
  QList<ArchiverListedEntry> entries;
  for (const qsizetype index : selection.entries) entries << all.at(index);
  ArchiverEntryReplay replay(staging.stagingPath(), entries, refuseClimbingNames);
  if (const QString problem = replay.begin(); !problem.isEmpty())
    return ArchiverOperationError(ArchiverSystemError{QStringLiteral("Could not prepare the extraction: %1").arg(problem)});
  // A full disk or quota in the archiver's own words; anything else as the system says it.
  const auto systemFailure = [tool](int error) {
    const QString text = QString::fromLocal8Bit(std::strerror(error));
    return ArchiverOperationError(ArchiverSystemError{
        error == ENOSPC || error == EDQUOT ? ArchiverToolFailure::describe(tool, ArchiverToolFailure::Work::extract, 0, text)
                                           : QStringLiteral("The extracted files could not be written: %1.").arg(text)});
  };
  // The links a tool wrote itself (all a 7-Zip build writes of links) say their targets: no run
  // of the tool is needed for them.
  const QSet<QString> kept(selection.keptFromTheTool.begin(), selection.keptFromTheTool.end());
  const QSet<QString> roots(selection.roots.begin(), selection.roots.end());
  for (qsizetype i = 0; i < entries.size(); ++i) {
    const ArchiverListedEntry& entry = entries.at(i);
    if (entry.kind != ArchiverListedEntry::Kind::link || kept.contains(entry.name) || !roots.contains(entry.name)) continue;
    if (const std::optional<QByteArray> target = staging.linkTargetAsWritten(archiverLandedName(entry.name), entry.streamedBytes))
      replay.takeLinkTarget(i, *target);
  }
  // Which entries each name gives, in archive order: its own entries (unzip), or with all below
  // it (7-Zip, tar); only the names that still give data are run, a few hundred a run (7-Zip
  // holds every name it is given against every entry it reads).
  const bool exactNames = tool == ArchiverToolFailure::Tool::unzip;
  QHash<QString, qsizetype> nameIndex;
  for (qsizetype n = 0; n < names.size(); ++n) nameIndex.insert(exactNames ? names.at(n) : archiverLandedName(names.at(n)), n);
  QList<QList<qsizetype>> givenBy(names.size());
  for (qsizetype i = 0; i < entries.size(); ++i) {
    QString landed = exactNames ? entries.at(i).name : archiverLandedName(entries.at(i).name);
    auto found = nameIndex.constFind(landed);
    for (qsizetype slash; !exactNames && found == nameIndex.cend() && (slash = landed.lastIndexOf(QLatin1Char('/'))) > 0;) {
      landed.truncate(slash);
      found = nameIndex.constFind(landed);
    }
    if (found != nameIndex.cend() && replay.needsData(i)) givenBy[found.value()] << i;
  }
  QList<qsizetype> wanted;
  for (qsizetype n = 0; n < names.size(); ++n)
    if (!givenBy.at(n).isEmpty()) wanted << n;
  constexpr qsizetype kNamesPerRun = 500;
  for (qsizetype first = 0; first < wanted.size(); first += kNamesPerRun) {
    QStringList batch;
    QList<qsizetype> covered;
    for (const qsizetype n : wanted.mid(first, kNamesPerRun)) {
      batch << names.at(n);
      covered += givenBy.at(n);
    }
    std::sort(covered.begin(), covered.end());
    replay.beginBatch(covered);
    request.names = batch;
    request.onData = [&replay](const QByteArray& piece) { replay.feed(piece); };
    const ArchiverToolRun run = writeOut(request);
    using Outcome = ArchiverToolRun::Outcome;
    if (run.outcome == Outcome::launchFailed) return ArchiverOperationError(ArchiverSystemError{run.launchError});
    if (run.outcome == Outcome::cancelled) return ArchiverOperationError(ArchiverEngineError::cancelled());
    if (replay.writeError()) return systemFailure(replay.writeError());
    if (run.exitStatus != 0 || !replay.batchComplete()) {
      qlog(QStringLiteral("📦 Archiver: the entries placed one by one came %1 (status %2)")
               .arg(replay.batchComplete() ? QStringLiteral("whole") : QStringLiteral("short"))
               .arg(run.exitStatus));
      return ArchiverOperationError(ArchiverEngineError::operationFailed(
          run.exitStatus, ArchiverToolFailure::describeAndLog(tool, ArchiverToolFailure::Work::extract, run.exitStatus, run.errorText)));
    }
  }
  if (!replay.complete())
    return ArchiverOperationError(
        ArchiverEngineError::operationFailed(-1, QStringLiteral("Some entries could not be read from the archive.")));
  const ArchiverEntryReplay::Placed placed = replay.place();
  if (!placed.failure.isEmpty()) {
    qlog(QStringLiteral("⚠️ Archiver: ") + placed.failure);
    return systemFailure(placed.failureErrno);
  }
  leftOut += placed.leftOut;
  return std::nullopt;
}

