#pragma once

#include <QByteArray>
#include <QString>

namespace AtomicFile {

// Writes the whole file or nothing: the bytes go to a temporary file beside the target, which is
// synced and renamed over it. Creates missing parent folders. On failure the old file is intact
// and `error` says why.
bool write(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Creates `path` only when nothing exists there yet (O_CREAT|O_EXCL, no symlink followed) and
// writes the bytes into it. Never replaces an existing file.
bool createExclusive(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// "name.ext", "name 2.ext", "name 3.ext", ...: the first name in `folder` that is free now.
// Callers that create the file should still create it exclusively and retry on a clash.
QString freeFileName(const QString& folder, const QString& fileName);

}  // namespace AtomicFile
