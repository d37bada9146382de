#pragma once

#include "platform/foundation/user_defaults.h"

#include <QString>
#include <utility>

class ArchiverOperationError;
class NamedSoundPlayer;

// What the archiver store and both workflows share.

// The archiver's failure alert: "Archive Operation Failed" with the message, one "OK".
void presentArchiverFailure(const QString& message);
// A success that comes with something to read: "Extracted with a Warning" with the message.
void presentArchiverWarning(const QString& message);

// A file name as stem and extension: "Backup.tar.gz" → ("Backup", "tar.gz"), "a.zip" → ("a",
// "zip"), "notes" → ("notes", ""), ".profile" → (".profile", "").
std::pair<QString, QString> archiveNameParts(const QString& fileName);

// True when something is at `path`, or at "<path>.001": the first volume of a split archive holds
// the name as much as an archive of that name does.
bool archiverOutputNameTaken(const QString& path);

// `path` when the name is free, else the first free sibling "stem 2.ext", "stem 3.ext", …
QString uniqueOutputURL(const QString& path);

// Tells a cancelled operation from a failed one.
bool isArchiverCancellation(const ArchiverOperationError& error);

// After a successful create, extraction or combine: the chosen named sound, unless the user
// turned completion sounds off. Both settings are read at each call.
void playArchiverCompletionSound(const UserDefaults& defaults = UserDefaults::standard());
void playArchiverCompletionSound(const UserDefaults& defaults, NamedSoundPlayer& player);
