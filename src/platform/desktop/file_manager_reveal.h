#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

// Shows saved files in the user's file manager: one org.freedesktop.FileManager1.ShowItems
// request for the whole list, so files of one save appear selected together. Without a file
// manager on the session bus (or when it refuses), the folder of the first file is opened instead.
namespace FileManagerReveal {

enum class Outcome { shownInFileManager, openedFolder, failed };
using Completion = std::function<void(Outcome)>;

// Called on the interface thread; returns at once. The completion (optional) runs exactly once,
// later, on the interface thread; a request that cannot run (no application object, or dropped
// at quit before it ran) completes with `failed`.
void showItems(const QStringList& paths, Completion completion = {});

// How a folder is opened when no file manager answers; the desktop's URL handler by default.
// Tests replace it so that nothing is launched; an empty function restores the default.
using FolderOpener = std::function<bool(const QUrl& folder)>;
void setFolderOpener(FolderOpener opener);

inline constexpr int callTimeoutMs = 3000;

}  // namespace FileManagerReveal
