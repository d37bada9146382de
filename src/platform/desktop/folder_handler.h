#pragma once

#include "platform/desktop/desktop_entries.h"

#include <QUrl>
#include <optional>

// The desktop's folder handler: the application the user's mimeapps.list files name as the
// default for folders ("inode/directory"), or added to them, as the XDG MIME applications
// specification orders those files ($XDG_CONFIG_HOME, $XDG_CONFIG_DIRS, $XDG_DATA_HOME/applications,
// $XDG_DATA_DIRS/applications; in each the lists of the desktops in $XDG_CURRENT_DESKTOP before
// the general one); else an installed file manager (Categories FileManager) that says it opens
// folders. Never xdg-open: when nothing claims folders, its last resort is the web browser.
namespace FolderHandler {

// The handler's entry, read afresh at each call; none when the desktop has no folder handler.
std::optional<DesktopEntry> find();

// Starts the handler on `folder`, detached from us (it outlives us); false when there is no
// handler, it runs in a terminal, or it could not be started (each is logged).
bool open(const QUrl& folder);

}  // namespace FolderHandler
