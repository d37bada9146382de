#pragma once

#include "platform/foundation/service_slot.h"
#include "support/updates/app_update_check_outcome.h"

#include <functional>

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
