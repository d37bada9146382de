#include "settings/store/recording_camera_hold.h"

#include "platform/foundation/alert_presenter.h"
#include "platform/foundation/log.h"
#include "settings/store/recording_activity.h"

namespace RecordingCameraHold {

bool isHeld() { return RecordingActivity::recordingRunsOrStarts() || RecordingActivity::stopIsUnderWay(); }

void sayRefused() {
  // Stopped already, the user is told what to wait for instead of being asked to stop again.
  const bool saving = !RecordingActivity::recordingRunsOrStarts() && RecordingActivity::stopIsUnderWay();
  qlog(saving ? QStringLiteral("🚫 Camera change blocked: the recording is being saved")
              : QStringLiteral("🚫 Camera change blocked: a recording is running or starting"));
  AlertRequest alert;
  alert.title = QStringLiteral("Cannot Change Camera");
  alert.message =
      saving ? QStringLiteral("Please wait until the recording has been saved before choosing another camera or "
                              "switching the camera on.")
             : QStringLiteral(
                   "Please stop the active recording before choosing another camera or switching the camera on.");
  alert.buttons = {QStringLiteral("OK")};
  alert.style = AlertRequest::Style::warning;
  AlertPresenter::current().present(alert, [](int) {});
}

}  // namespace RecordingCameraHold
