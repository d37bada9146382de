#include "recording/engine/seamless/active_display_input_monitoring_prompt.h"

#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"

namespace ActiveDisplayInputMonitoringPrompt {

void showIfNeeded(UserDefaults& defaults, Scheduler& main) {
  if (defaults.boolOr(kAlertShownKey, false)) return;
  defaults.set(kAlertShownKey, true);
  main.async([] { presentAlert(); });
}

void showIfNeeded() { showIfNeeded(UserDefaults::standard(), Scheduler::main()); }

AlertRequest alertRequest() {
  AlertRequest request;
  request.style = AlertRequest::Style::informational;
  request.title = QStringLiteral("Improve Active Display Tracking");
  request.message = QStringLiteral(
      "Quillora can follow your cursor more responsively when the display server reports pointer motion "
      "(the X Input extension).\n\n"
      "Without it, display switching still works using a polling fallback (~10 times per second).\n\n"
      "You can enable the X Input extension in your display server's configuration, or continue recording with polling.");
  request.buttons = {QStringLiteral("Open Settings"), QStringLiteral("Continue with Polling")};
  request.defaultButton = 0;
  request.cancelButton = 1;
  return request;
}

void presentAlert() {
  AlertPresenter::current().present(alertRequest(), [](int button) {
    if (button == 0) openAccessibilityPrivacySettings();
  });
}

void openAccessibilityPrivacySettings() {
  qlog(QStringLiteral("ActiveDisplayMultiStreamEngine: Pointer-event settings link skipped: this computer has no such settings pane"));
}

}  // namespace ActiveDisplayInputMonitoringPrompt
