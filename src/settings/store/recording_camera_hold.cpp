#include "settings/store/recording_camera_hold.h"

#include "platform/foundation/alert_presenter.h"
#include "platform/foundation/log.h"
#include "settings/store/recording_activity.h"

namespace RecordingCameraHold {

bool isHeld() { return RecordingActivity::recordingRunsOrStarts(); }

void sayRefused() {
  qlog(QStringLiteral("🚫 Camera change blocked: a recording is running or starting"));
  AlertRequest alert;
  alert.title = QStringLiteral("Cannot Change Camera");
  alert.message = QStringLiteral(
      "Please stop the active recording before choosing another camera or switching the camera on.");
  alert.buttons = {QStringLiteral("OK")};
  alert.style = AlertRequest::Style::warning;
  AlertPresenter::current().present(alert, [](int) {});
}

}  // namespace RecordingCameraHold
