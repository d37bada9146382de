#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class HistoryFileStore;

// A still image is written beside its destination under a hidden staging name ("." name "."
// UUID "." extension) and then published in one rename; a process killed in between leaves the
// staging file behind, hidden, for ever. These are found again and removed.
namespace CaptureFolderStagingSweep {

// Whether `fileName` is the staging name of a still image.
bool isStagingName(const QString& fileName);
// Removes the staging files directly in `folders` (not below) that were last written before
// `before` (a save of this run is never touched); the paths removed. Any thread.
QStringList sweep(const QStringList& folders, const QDateTime& before);
// At start: the folders the history's records are in and the output folder, on a worker.
void sweepAtStart(HistoryFileStore& history, const QString& outputFolder);

}  // namespace CaptureFolderStagingSweep
