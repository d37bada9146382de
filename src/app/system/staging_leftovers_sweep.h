#pragma once

#include <QDateTime>
#include <QStringList>

// At start-up: the hidden staging files an earlier run left in the output folders (it was killed
// between writing a capture and giving it its name) are removed, off the interface thread. Only
// files older than `startedAt` go, so a capture written meanwhile is never touched.
namespace StagingLeftoversSweep {

// The folders once each (empty and missing ones skipped), and the private pictures below;
// returns at once.
void start(const QStringList& folders, const QDateTime& startedAt);
// The same, done before returning; the number of files removed.
int run(const QStringList& folders, const QDateTime& startedAt);
// The copies of the screen a killed run left in our private runtime places: what the screenshot
// tool handed back in StandardFolders::stillsStaging(), and the encoder inputs earlier releases
// wrote into the runtime folder itself ("quillora-avif-bridge-*.png", "quillora-webp-bridge-*.png").
// Regular files older than `startedAt` only; returns how many were removed.
int runPrivateStills(const QDateTime& startedAt);

}  // namespace StagingLeftoversSweep
