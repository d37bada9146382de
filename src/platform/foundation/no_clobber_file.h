#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

// Writers that produce a user's file in several steps (an outside encoder, an image writer) write
// into a hidden staging file beside the destination and then publish it under the destination's
// name, or under the first free "name 2.ext", "name 3.ext", ... when that name is taken. An
// existing file is never replaced or removed, and a failed write never leaves a half-written file
// under the user's name.
namespace NoClobberFile {

// A fresh hidden path in the destination's folder with the destination's extension, e.g.
// "/pics/.Shot.4F0C...-....png" for "/pics/Shot.png". Nothing is created.
QString stagingPath(const QString& destination);

// Renames `staged` to `destination`, or to the first free counter-suffixed name beside it, without
// ever replacing a file (renameat2 RENAME_NOREPLACE, else link + unlink). Returns the path the
// file now has; empty on failure, with `error` set and the staged file left where it was.
QString publish(const QString& staged, const QString& destination, QString* error = nullptr);

// The same, walking the caller's own sequence of names: `nameAt(0)`, `nameAt(1)`, ... (full
// paths), the first one that is free when the move happens. Gives up after `limit` names.
QString publishAs(const QString& staged, const std::function<QString(int index)>& nameAt, int limit = 100000,
                  QString* error = nullptr);

// For writers that can fill a file in one go: `fill` writes the contents into a hidden staging
// file beside the destination, which is synced and then published under the destination's name,
// or under the first free counter-suffixed name beside it (publish()). Until that move the user's
// folder shows nothing under a real name, so a crash or SIGKILL mid-write leaves only a hidden
// leftover for sweepStaleStagingFiles(). When `fill`, the sync or the move fails, the staging
// file is removed. Returns the path written; empty on failure, with `error` set.
QString createAtFreeName(const QString& destination, const std::function<bool(int fd, QString* error)>& fill,
                         QString* error = nullptr);
// Creates exactly `path` exclusively (O_EXCL, no symlink followed) and fills it in place: false
// when a file is already there (it is left alone) or the fill fails (what was created is removed).
// Meant for private files and staging paths; a user's file goes through createAtFreeName().
bool createExclusive(const QString& path, const std::function<bool(int fd, QString* error)>& fill,
                     QString* error = nullptr);

// Whether `fileName` has the form stagingPath() gives: ".<base>.<UUID>[.<ext>]".
bool isStagingFileName(const QString& fileName);

// Removes the staging files that an earlier run left in `folder` (it was killed between writing
// and publishing): regular files named like stagingPath()'s whose last change is older than
// `startedAt`, the moment this run began, so a staging file being written now is never touched.
// Not recursive, follows no symlink. Returns how many were removed.
int sweepStaleStagingFiles(const QString& folder, const QDateTime& startedAt);

}  // namespace NoClobberFile
