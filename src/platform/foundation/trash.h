#pragma once

#include <QString>
#include <QStringList>

namespace Trash {

// Moves a file or folder to the user's Trash (freedesktop trash: files/ plus a .trashinfo
// record, so the file manager can restore it). On success `trashedPath` receives its new place.
bool moveToTrash(const QString& path, QString* trashedPath = nullptr, QString* error = nullptr);

// The home Trash, $XDG_DATA_HOME/Trash.
QString homeTrashFolder();

// True for the home Trash and everything below it, and for paths inside the Trash folders of
// other volumes ("/.Trash-<uid>/" or "/.Trash/<uid>/" in the path). The path is taken as given.
bool isPathInTrash(const QString& path);

// The "files" folders where an item of the folder `forPath` can land when trashed and that exist
// now: the home Trash's, and those at the top of the folder's volume when it is another volume.
QStringList filesFolders(const QString& forPath);

}  // namespace Trash
