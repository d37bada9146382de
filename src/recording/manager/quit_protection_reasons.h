#pragma once

#include "platform/foundation/service_slot.h"

#include <QSet>
#include <QString>
#include <optional>

class AppSettings;
class RecordingManager;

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

// Silent quit protection: on, and an open window is among the guarded ones (all of them, or
// the selected identifiers; an empty selection never applies).
bool silentSettingsQuitProtectionApplies(const AppSettings& settings);

// The reasons, first match wins: recording, camera window, camera finalising, settings window
// with the camera on, screen engine stopping or finalising, then the silent settings scope.
// With quit protection off only the silent scope can hold the quit back. Main thread.
QuitProtectionVerdict quitProtectionReasons(const RecordingManager& recording, const AppSettings& settings);
