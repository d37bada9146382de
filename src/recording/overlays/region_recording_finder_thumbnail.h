#pragma once

#include <QString>
#include <QUrl>

// Gives a finished region recording its picture in the file manager: a frame of the movie stored
// as the file's freedesktop thumbnail ("large" size, keyed by the file's URI and modification
// time). Returns at once; the work runs on its own serial queue. The movie is never changed.
namespace RegionRecordingFinderThumbnail {

void applyIcon(const QUrl& url, double fps);

// Where the thumbnail of `url` is kept (the file need not exist yet).
QString thumbnailPath(const QUrl& url);
// Runs the work on the calling thread (the queue's body; tests and tools).
bool applyIconNow(const QUrl& url, double fps);

}  // namespace RegionRecordingFinderThumbnail
