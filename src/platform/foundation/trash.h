#pragma once

#include <QString>

namespace Trash {

// Moves a file or folder to the user's Trash (freedesktop trash: files/ plus a .trashinfo
// record, so the file manager can restore it). On success `trashedPath` receives its new place.
bool moveToTrash(const QString& path, QString* trashedPath = nullptr, QString* error = nullptr);

}  // namespace Trash
