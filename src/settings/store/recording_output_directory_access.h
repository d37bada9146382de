#pragma once

#include "platform/foundation/service_slot.h"

#include <QString>
#include <functional>
#include <optional>

class NotificationCenter;
class UserDefaults;

// The folder every saver writes into, and which paths may be touched at all.
//
// There is no sandbox here and no folder of the home is private: every path may be probed. An
// access is taken from the folder's bookmark (path and identity) at launch or when the user picks
// the folder, and held until the folder changes or the application ends. A bookmarked folder that was moved is not
// followed: the stored path rules apply then.
//
// The settings store clears a grant when its folder path setting is cleared; a preferences import
// takes both grants again from the imported bookmarks (the interface below). Everything else is
// static process state, guarded by one mutex, so savers may resolve their folder and the history
// stores test paths from any thread. The operations that change the grants run on the main thread.
class RecordingOutputDirectoryAccess : public ServiceSlot<RecordingOutputDirectoryAccess> {
 public:
  virtual ~RecordingOutputDirectoryAccess() = default;

  virtual void clearBookmark() = 0;
  virtual void clearPreferredDefaultBookmark() = 0;
  virtual void reloadBookmarks(UserDefaults& defaults) = 0;

  // The process's own grants over the defaults the launch used; installed at start-up.
  static RecordingOutputDirectoryAccess& standard();

  // The folder every saver writes to: the custom folder ("RecordingOutputDirectoryPath") when it
  // may be probed and exists, else `resolveDirectoryURL`. Never absent.
  static QString resolvedOutputDirectoryURL();
  static QString resolvedOutputDirectoryURL(const UserDefaults& defaults);
  // The default folder: the preferred default ("RecordingPreferredDefaultOutputDirectoryPath")
  // when it may be probed and exists, else the Movies folder (created when missing).
  static QString resolveDirectoryURL();
  static QString resolveDirectoryURL(const UserDefaults& defaults);
  // The folder the next capture would be saved in, as resolvedOutputDirectoryURL finds it but
  // without creating the Movies folder: empty when that folder does not exist. What only looks
  // (the capture history) asks this, so that a Movies folder the user moved away is not
  // replaced by an empty one.
  static QString existingOutputDirectoryURL();
  // No access or existence test: the custom path, else the preferred default, else Movies.
  static QString currentOutputDirectoryPath();
  static QString defaultOutputDirectoryPath();

  static bool isProtectedPath(const QString& path);
  static bool isProbeSafePath(const QString& path);
  static bool isOutputDirectoryScopeActive();
  static bool isPreferredDefaultScopeActive();
  static std::optional<QString> scopedURL();
  static std::optional<QString> preferredDefaultScopedURL();
  // isProbeSafePath of the custom path when set, else of the default folder.
  static bool isConfiguredOutputDirectoryProbeSafe();
  static bool isConfiguredOutputDirectoryProbeSafe(const UserDefaults& defaults);
  static bool isOutputDirectoryProbeSafe() { return isConfiguredOutputDirectoryProbeSafe(); }

  // The Save Location card, after the user picked a folder and before it stores the path: takes
  // the folder's bookmark and access (a failure removes the stored bookmark and starts nothing).
  static void persistBookmark(const QString& folder);
  static void persistPreferredDefaultBookmark(const QString& folder);
  static bool beginAccess(const QByteArray& bookmark);
  static bool beginPreferredDefaultAccess(const QByteArray& bookmark);
  static void stopAccessingScope();
  static void stopAccessingPreferredDefaultScope();
  static void restorePreferredDefaultAccessIfNeeded();

  // Launch: takes the accesses the stored bookmarks still grant, marks the access ready and posts
  // "RecordingOutputDirectoryAccessDidBecomeReady" (once per process). A protected custom folder
  // without a usable bookmark asks the user once, across launches, to pick it again. The given
  // defaults are the ones every later operation uses.
  static void prepareAtLaunch();
  static void prepareAtLaunch(UserDefaults& defaults, NotificationCenter& center);
  static bool isAccessReady();
  static void stopAtTerminate();
  // The re-pick alert's "Open Save Location"; installed at start-up.
  static void setOpenSaveLocation(std::function<void()> open);

  // The folder whose watch could not be opened; not tried again until this is cleared.
  static std::optional<QString> failedWatchPath();
  static void clearFailedWatchPath();
  static void noteWatchOpenFailure(const QString& path);

  // Tests: the held accesses (empty: none) and the launch state, set directly.
  static void setHeldAccessForTesting(const QString& outputFolder, const QString& preferredDefaultFolder = {});
  static void resetLaunchStateForTesting();
};

inline const QString kRecordingOutputDirectoryAccessDidBecomeReady =
    QStringLiteral("RecordingOutputDirectoryAccessDidBecomeReady");
