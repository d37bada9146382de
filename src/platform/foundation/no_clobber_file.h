#pragma once

#include <QString>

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

}  // namespace NoClobberFile
