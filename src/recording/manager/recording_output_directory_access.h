#pragma once

#include "platform/foundation/service_slot.h"

#include <QString>
#include <optional>

class NotificationCenter;
class UserDefaults;

// The recording output folder's stored access grants. The settings store clears a grant when
// its folder path setting is cleared; the output-folder component implements and installs this.
class RecordingOutputDirectoryAccess : public ServiceSlot<RecordingOutputDirectoryAccess> {
 public:
  virtual ~RecordingOutputDirectoryAccess() = default;

  // Stops using the chosen folder, removes "RecordingOutputDirectoryBookmark" and sets
  // "RecordingOutputDirectoryRePickNoticeShown" to false.
  virtual void clearBookmark() = 0;
  // Removes "RecordingPreferredDefaultOutputDirectoryBookmark".
  virtual void clearPreferredDefaultBookmark() = 0;
  // After a preferences import: for each of the two bookmark keys that holds data in `defaults`,
  // gives up the folder's access and takes it again from that bookmark. A key without data
  // leaves its folder as it is.
  virtual void reloadBookmarks(UserDefaults& defaults) = 0;

  // The process's own grants over the standard defaults; installed at start-up.
  static RecordingOutputDirectoryAccess& standard();

  // The folder captures are saved into, resolved afresh at each call and never absent: the
  // bookmarked folder ("RecordingOutputDirectoryBookmark") when it still resolves and can be
  // written, else the stored path ("RecordingOutputDirectoryPath") when it is a folder, else the
  // user's Movies folder (created when missing). Fallbacks log under "[QuilloraTCC] ".
  static QString resolvedOutputDirectoryURL();
  static QString resolvedOutputDirectoryURL(const UserDefaults& defaults);

  // Probe safety. There is no sandbox here, but the user's Downloads, Desktop and Documents folders
  // are still treated as private: a path in them is only tested or read while the access of the
  // output folder (or of the preferred default folder) that contains it is held. Any thread.
  static bool isProtectedPath(const QString& path);
  static bool isProbeSafePath(const QString& path);
  static bool isOutputDirectoryScopeActive();
  // isProbeSafePath of the configured "RecordingOutputDirectoryPath", else of the Movies fallback.
  static bool isConfiguredOutputDirectoryProbeSafe();
  static bool isConfiguredOutputDirectoryProbeSafe(const UserDefaults& defaults);

  // Launch: takes the access of the bookmarked output folders that still resolve, are the same
  // folders and can be used, then marks the access ready and posts
  // "RecordingOutputDirectoryAccessDidBecomeReady" (once per process).
  static void prepareAtLaunch();
  static void prepareAtLaunch(const UserDefaults& defaults, NotificationCenter& center);
  static bool isAccessReady();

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
