#pragma once

#include "support/menu_update_check.h"

class AppUpdateChecker;

// The status menu's way to the update checker: its check, its in-progress flag and the prompt
// that follows.
class AppUpdateMenuCheck final : public MenuUpdateCheck {
 public:
  explicit AppUpdateMenuCheck(AppUpdateChecker& checker) : m_checker(checker) {}

  bool menuCheckInProgress() const override;
  void setMenuCheckInProgress(bool inProgress) override;
  void checkForUpdatesFromMenu(std::function<void(const AppUpdateCheckOutcome&)> completion) override;
  void presentMenuUpdateOutcome(const AppUpdateCheckOutcome& outcome) override;

  // Start-up: the shared checker answers the status menu and the settings' factory reset.
  static void installShared();

 private:
  AppUpdateChecker& m_checker;
};
