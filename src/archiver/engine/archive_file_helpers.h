#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Small file helpers of the archiver and its window.

// A regular file's size, or the summed sizes of the regular files inside a folder (hidden ones
// included). Links are never followed, so a link to a huge file or folder adds nothing; anything
// unreadable adds nothing; a missing path is 0.
qint64 itemByteSize(const QString& path);

// The user's Desktop folder (the XDG one); absent when the home folder is unknown.
std::optional<QString> userDesktopDirectory();

// The name of an archive without its archive extension (".tar.gz", ".zip" and the rest, letter
// case ignored) and without the characters file names cannot safely hold (\ / : * ? " < > |),
// trimmed and cut to 200 characters.
QString archiveBaseName(const QString& fileName);

// `text` without its last `count` characters (empty when count reaches its length).
QString dropLastCharacters(const QString& text, qsizetype count);

// Removes the folder `name` inside the open folder `parentFd` with everything beneath it,
// through descriptors only: links are removed, never followed, and read-only folders made
// writable first (an archive may carry such modes). False when the folder could not be removed.
bool archiverRemoveTreeAt(int parentFd, const QByteArray& name);
