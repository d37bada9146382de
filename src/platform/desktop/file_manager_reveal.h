#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

// Shows saved files in the user's file manager: one org.freedesktop.FileManager1.ShowItems
// request for the whole list, so files of one save appear selected together. Without a file
// manager on the session bus (or when it refuses), a reveal the user asked for opens the folder
// of the first file with the desktop's folder handler (FolderHandler: never xdg-open, whose last
// resort is the web browser); the reveal that follows every save opens nothing then.
namespace FileManagerReveal {

enum class Outcome { shownInFileManager, openedFolder, failed };
using Completion = std::function<void(Outcome)>;

// What happens when no file manager answers.
enum class Fallback {
  openFolder,  // the user asked to see the file ("Show in Folder")
  none,        // the reveal after a save: a folder window for every capture is not a reveal
};

// Called on the interface thread; returns at once. The completion (optional) runs exactly once,
// later, on the interface thread; a request that cannot run (no application object, or dropped
// at quit before it ran) completes with `failed`.
void showItems(const QStringList& paths, Completion completion = {}, Fallback fallback = Fallback::openFolder);

// How a folder is opened when no file manager answers; FolderHandler::open by default.
// Tests replace it so that nothing is launched; an empty function restores the default.
using FolderOpener = std::function<bool(const QUrl& folder)>;
void setFolderOpener(FolderOpener opener);

inline constexpr int callTimeoutMs = 3000;

}  // namespace FileManagerReveal
