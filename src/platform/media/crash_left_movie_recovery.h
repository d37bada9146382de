#pragma once

#include <QList>
#include <QString>
#include <functional>

// Recordings a killed run of ours left unfinished: their writer marked them when it began
// (UnfinishedMovieJournal) and never came to clear the mark, so they are still fragmented
// (playable up to their last whole fragment). Only those are touched, and only while the file is
// still the one that was marked (same file, still carrying the tag our writer put into it) and no
// other process has it open: any other movie in any folder, however it looks, is someone else's
// and stays as it is. Each one is cut behind its last whole fragment and rewritten into a
// standard movie where the disk has room (else it stays fragmented, which plays too); a file
// without one whole fragment is left alone. A movie whose folder was renamed after the run ended is
// looked for in the folder beside the old one that is the same directory.
namespace CrashLeftMovieRecovery {

struct Recovered {
  QString path;
  bool rewritten = false;  // now a standard movie; false: still fragmented, but trimmed
};

// The work, on the calling thread: every marked recording whose run has ended.
QList<Recovered> recover();

// recover() on a worker thread of its own; `done` runs once on the main thread with everything
// found. Returns at once.
void recoverInBackground(std::function<void(const QList<Recovered>&)> done);

}  // namespace CrashLeftMovieRecovery
