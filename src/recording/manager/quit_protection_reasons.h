#pragma once

#include "platform/foundation/service_slot.h"

#include <QSet>
#include <QString>
#include <functional>
#include <optional>

class AppSettings;
class RecordingManager;
class UserDefaults;

// Whether a quit now would lose work or interrupt the user, and the first reason why.
struct QuitProtectionVerdict {
  bool held = false;
  std::optional<QString> reason;  // none while not held
};

// The guarded windows of the application shell and the settings windows, as the quit check
// sees them. The menu-bar manager installs it; others join as their windows are built. Without
// one no such window counts as open.
class QuitProtectionWindows : public ServiceSlot<QuitProtectionWindows> {
 public:
  virtual ~QuitProtectionWindows() = default;
  // "settings" and the other window identifiers whose window is visible or minimised.
  virtual QSet<QString> openQuitProtectionWindowIDs() const = 0;
  // The main settings window is visible (minimised does not count).
  virtual bool isSettingsWindowVisible() const = 0;
};

// Silent settings quit protection: the settings windows whose being open alone holds a quit back.
// Identifiers: "settings", "settingsSections", "settingsWindowStyle", "card:" + a card, "support:"
// + a support window.
namespace QuitProtectionWindowSelection {

// The stored selection ("SilentSettingsQuitProtectionSelectedWindowIDs"), normalised; a stored
// list that normalising changes is written back sorted. Not a list of strings: no selection.
QSet<QString> selectedWindowIDs(UserDefaults& defaults);
// The windows open now: the shell's, the registered card windows' and the support windows'.
QSet<QString> openWindowIDs(const RecordingManager* recording);
bool hasProtectedOpenWindow(const AppSettings& settings, const RecordingManager* recording);
// The support area answers with the "support:" identifiers of its open windows.
void setSupportWindowsQuery(std::function<QSet<QString>()> query);

}  // namespace QuitProtectionWindowSelection

// Silent quit protection applies (no registered card windows considered).
bool silentSettingsQuitProtectionApplies(const AppSettings& settings);

// The reasons, first match wins: recording (screen, camera or a web tab), a web-tab file being
// saved, an open browser window, the camera window, the camera finalising, the control bar, the
// region kill switch, a settings window with the camera on, the screen engine finalising, then
// the silent settings scope. With quit protection off only the silent scope holds. Main thread.
QuitProtectionVerdict quitProtectionReasons(const RecordingManager& recording, const AppSettings& settings);
