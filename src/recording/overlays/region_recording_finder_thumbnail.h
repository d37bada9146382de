#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// Gives a finished region recording its picture in the file manager: a frame of the movie stored
// as the file's freedesktop thumbnail ("large" size, keyed by the file's URI and modification
// time). Returns at once; the work runs on its own serial queue. The movie is never changed.
namespace RegionRecordingFinderThumbnail {

void applyIcon(const QUrl& url, double fps);

// Where the thumbnail of `url` is kept (the file need not exist yet).
QString thumbnailPath(const QUrl& url);
// The times asked for a frame, in order: one frame's duration (1 / max(fps, 1) s, at most
// 0.5 s), then 0.05 s, then the start.
QList<double> frameTimes(double fps);
// Runs the work on the calling thread (the queue's body; tests and tools).
bool applyIconNow(const QUrl& url, double fps);

}  // namespace RegionRecordingFinderThumbnail
