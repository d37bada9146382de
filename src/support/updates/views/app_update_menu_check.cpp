#include "support/updates/views/app_update_menu_check.h"

#include "settings/store/app_update_preferences.h"
#include "support/updates/app_update_checker.h"
#include "support/updates/views/app_update_menu_prompt.h"

bool AppUpdateMenuCheck::menuCheckInProgress() const { return m_checker.menuCheckInProgress(); }

void AppUpdateMenuCheck::setMenuCheckInProgress(bool inProgress) { m_checker.setMenuCheckInProgress(inProgress); }

void AppUpdateMenuCheck::checkForUpdatesFromMenu(std::function<void(const AppUpdateCheckOutcome&)> completion) {
  m_checker.checkFromMenu(std::move(completion));
}

void AppUpdateMenuCheck::presentMenuUpdateOutcome(const AppUpdateCheckOutcome& outcome) {
  AppUpdateMenuPrompt::present(outcome, m_checker.build().shortVersion);
}

void AppUpdateMenuCheck::installShared() {
  AppUpdateChecker& checker = AppUpdateChecker::shared();
  static AppUpdateMenuCheck menuCheck(checker);
  MenuUpdateCheck::install(&menuCheck);
  AppUpdatePreferences::install(&checker);
}
