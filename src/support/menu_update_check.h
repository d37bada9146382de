#pragma once

#include "platform/foundation/service_slot.h"

#include <QString>
#include <QUrl>
#include <functional>

// What one update check found.
struct AppUpdateCheckOutcome {
  enum class Kind { updateAvailable, upToDate, paused, failed, unreachable };
  Kind kind = Kind::failed;
  QUrl downloadURL;
  QString title;
  QString offeredVersion;
};

// The update check the status menu starts. The update checker implements and installs it; while
// nothing is installed the menu's check reports that it is not available.
class MenuUpdateCheck : public ServiceSlot<MenuUpdateCheck> {
 public:
  virtual ~MenuUpdateCheck() = default;

  virtual bool menuCheckInProgress() const = 0;
  virtual void setMenuCheckInProgress(bool inProgress) = 0;
  // Runs one check with the configured channel; clears the in-progress flag before `completion`
  // runs, exactly once, on the interface thread.
  virtual void checkForUpdatesFromMenu(std::function<void(const AppUpdateCheckOutcome&)> completion) = 0;
  // Shows the outcome in an alert (with the download offer when there is one).
  virtual void presentMenuUpdateOutcome(const AppUpdateCheckOutcome& outcome) = 0;
};
