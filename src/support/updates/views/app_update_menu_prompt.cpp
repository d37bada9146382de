#include "support/updates/views/app_update_menu_prompt.h"

#include "support/updates/app_update_build.h"

#include "platform/foundation/alert_presenter.h"
#include "support/updates/app_update_presentation.h"
#include "support/updates/views/app_update_save_window.h"

AppUpdateMenuPrompt::AppUpdateMenuPrompt(const AppUpdateCheckOutcome& outcome, const QString& currentVersion) {
  if (outcome.kind == AppUpdateCheckOutcome::Kind::updateAvailable) {
    messageText = QStringLiteral("An update is available.");
    informativeText = QStringLiteral("You have %1. %2 is available. The file will be saved to Downloads. "
                                     "Do you want to update?")
                          .arg(currentVersion, outcome.offeredVersion);
    buttons = {QStringLiteral("Yes"), QStringLiteral("No")};
    asksToUpdate = true;
    downloadURL = outcome.downloadURL;
    sha256 = outcome.sha256;
    declaredBytes = outcome.declaredBytes;
    return;
  }
  messageText = AppUpdatePresentation::of(outcome).statusText().value_or(QString());
  buttons = {QStringLiteral("OK")};
}

void AppUpdateMenuPrompt::present(const AppUpdateCheckOutcome& outcome, const QString& currentVersion) {
  const AppUpdateMenuPrompt prompt(outcome,
                                   currentVersion.isEmpty() ? AppUpdateBuild::current().shortVersion : currentVersion);
  AlertRequest request;
  request.style = AlertRequest::Style::informational;
  request.title = prompt.messageText;
  request.message = prompt.informativeText;
  request.buttons = prompt.buttons;
  request.defaultButton = 0;
  request.cancelButton = int(prompt.buttons.size()) - 1;
  AlertPresenter::current().present(request, [prompt](int chosen) {
    if (prompt.asksToUpdate && chosen == 0 && prompt.downloadURL.isValid())
      AppUpdateSaveWindow::begin(prompt.downloadURL, prompt.sha256, prompt.declaredBytes);
  });
}
