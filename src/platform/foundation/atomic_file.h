#pragma once

#include <QByteArray>
#include <QString>

namespace AtomicFile {

// What write() does where the path (or the end of its links) is not a regular file.
enum class NotAFile {
  // A character device takes the bytes as they are (a file the user linked to /dev/null stays
  // silenced); a FIFO, socket, block device or folder is refused with the reason.
  writeThroughDevice,
  // Refused with the reason, whatever it is.
  refuse,
};

struct Options {
  NotAFile notAFile = NotAFile::writeThroughDevice;
  // False: a link at the path is refused instead of followed (a probe must never write into
  // whatever a link there points at).
  bool followLinks = true;
  // False: a folder that is not there fails the write (a file the user chose goes only where
  // they chose it).
  bool createFolders = true;
};

// Writes the whole file or nothing. A link at the path is followed and kept: the file it ends at
// is replaced. The bytes go to a hidden temporary file in that file's folder; every write is
// checked, the file is synced and closed (a failure at any step fails the whole), and only then
// renamed over the old one, which keeps its permissions. Creates missing parent folders (unless
// told not to). On
// failure the old file is byte for byte what it was and `error` says why ("the disk is full").
// A path that is not a regular file is never replaced (see NotAFile).
bool write(const QString& path, const QByteArray& bytes, QString* error = nullptr, Options options = {});

// Creates `path` only when nothing exists there yet (O_CREAT|O_EXCL, no symlink followed) and
// writes the bytes into it. Never replaces an existing file.
bool createExclusive(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Writes every byte to `fd` (retrying short and interrupted writes) and syncs it; false with why.
bool writeAllAndSync(int fd, const QByteArray& bytes, QString* error);

// A write error in words, the way a notice names it: ENOSPC is "the disk is full".
QString describeError(int errnum);

// What is at a path, its links followed: nothing, a regular file, a character device, or
// something else (a FIFO, socket, block device or folder). Readers of our own files read only a
// regular file: a FIFO would block them, and a device is no file of ours to set aside.
// `what`, when given, names it: "a FIFO", "a socket", "a block device", "a character device",
// "a folder", "a file".
enum class Kind { absent, regularFile, characterDevice, other };
Kind kindAt(const QString& path, QString* what = nullptr);

// "name.ext", "name 2.ext", "name 3.ext", ...: the first name in `folder` that is free now.
// Callers that create the file should still create it exclusively and retry on a clash.
QString freeFileName(const QString& folder, const QString& fileName);

}  // namespace AtomicFile
