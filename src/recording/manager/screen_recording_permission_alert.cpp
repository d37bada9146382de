#include "recording/manager/screen_recording_permission_alert.h"

#include "platform/foundation/alert_presenter.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"

void showScreenRecordingPermissionAlert() {
  showScreenRecordingPermissionAlert(Scheduler::main(), AlertPresenter::current());
}

void showScreenRecordingPermissionAlert(Scheduler& scheduler, AlertPresenter& presenter) {
  AlertPresenter* target = &presenter;
  scheduler.async([target] {
    AlertRequest request;
    request.title = QStringLiteral("Screen Recording Permission Required");
    request.message = QStringLiteral(
        "Quillora needs permission to record the screen to show window previews and to capture windows. "
        "Allow screen recording for Quillora in this computer's privacy settings, then try again.");
    request.buttons = {QStringLiteral("OK")};
    request.style = AlertRequest::Style::warning;
    target->present(request, [](int) { qlog(QStringLiteral("🔐 Screen recording permission alert closed")); });
  });
}
