#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

// Movies a killed run left behind: their writer never finished, so they are still fragmented
// (playable up to their last whole fragment; a finished movie never is). Each one found is cut
// behind its last whole fragment and rewritten into a standard movie where the disk has room
// (else it stays fragmented, which plays too); a file without one whole fragment is left alone.
// Hidden staging files of a rewrite that was itself cut off are removed (the movie they were
// made from is still there).
namespace CrashLeftMovieRecovery {

struct Recovered {
  QString path;
  bool rewritten = false;  // now a standard movie; false: still fragmented, but trimmed
};

// The work, on the calling thread: the movies (".mov", ".mp4", ".m4a") directly in `folder`
// last written before `writtenBefore` (so never one this run is writing).
QList<Recovered> recover(const QString& folder, const QDateTime& writtenBefore);

// recover() for each folder on a worker thread of its own; `done` runs once on the main thread
// with everything found. Returns at once.
void recoverInBackground(const QStringList& folders, const QDateTime& writtenBefore,
                         std::function<void(const QList<Recovered>&)> done);

}  // namespace CrashLeftMovieRecovery
