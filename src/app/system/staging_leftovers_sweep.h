#pragma once

#include <QDateTime>
#include <QStringList>

// At start-up: the hidden staging files an earlier run left in the output folders (it was killed
// between writing a capture and giving it its name) are removed, off the interface thread. Only
// files older than `startedAt` go, so a capture written meanwhile is never touched.
namespace StagingLeftoversSweep {

// The folders once each (empty and missing ones skipped); returns at once.
void start(const QStringList& folders, const QDateTime& startedAt);
// The same, done before returning; the number of files removed.
int run(const QStringList& folders, const QDateTime& startedAt);

}  // namespace StagingLeftoversSweep
