// What a recording that runs or is on its way has fixed, and how a change of it is refused: the
// engine (also while the CameraCore window is open), the display mode, the target, AppCore's
// audio mode and capture shape (what it records and what its control bar says it records), and
// the cameras (what it films). Every door asks the same question: the write of the
// setting itself, and an import, per key, before anything is stored.

#include "platform/foundation/alert_presenter.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "settings/store/allowed_recording_targets.h"
#include "settings/store/recording_camera_hold.h"
#include "settings/store/app_settings.h"
#include "settings/store/recording_activity.h"
#include "settings/store/setting_descriptor.h"

#include <QHash>
#include <QPointer>
#include <utility>

namespace {

QString quotedText(const QString& text) { return QLatin1Char('\'') + text + QLatin1Char('\''); }

// The cameras chosen for each engine: one chosen while a recording runs or starts would change what
// the bubble shows while the recording films what it started with.
bool isCameraChoice(SettingId id) {
  return id == SettingId::cameraCoreCameraID || id == SettingId::cameraCoreSecondaryCameraID ||
         id == SettingId::selectedCameraDeviceID || id == SettingId::appCoreCameraDeviceID;
}

void presentRefusal(const QString& title, const QString& message) {
  AlertRequest alert;
  alert.title = title;
  alert.message = message;
  alert.buttons = {QStringLiteral("OK")};
  alert.style = AlertRequest::Style::warning;
  AlertPresenter::current().present(alert, [](int) {});
}

}  // namespace

std::optional<AppSettings::ChangeRefusal> AppSettings::changeRefusedNow(SettingId id, const QVariant& value) {
  bool ok = false;
  const QVariant wanted = coerceSettingValue(kindOf(id), value, &ok);
  if (!ok || wanted == this->value(id)) return std::nullopt;
  const QString whileRecording = QStringLiteral("cannot change while a recording is running or starting");
  switch (id) {
    case SettingId::recordingEngine: {
      const RecordingActivity* activity = RecordingActivity::installed();
      if (!activity || activity->canChangeEngine()) return std::nullopt;
      return ChangeRefusal{HeldSetting::engine,
                           QStringLiteral("cannot change while a recording runs or the CameraCore window is open")};
    }
    case SettingId::displayMode:
      if (!RecordingActivity::recordingRunsOrStarts()) return std::nullopt;
      return ChangeRefusal{HeldSetting::displayMode, whileRecording};
    case SettingId::recordingTarget:
      if (!RecordingActivity::recordingRunsOrStarts()) return std::nullopt;
      return ChangeRefusal{HeldSetting::target, whileRecording};
    case SettingId::appCoreAudioCaptureMode:
      // What an AppCore recording hears, and the targets it offers (a window only with one
      // application's audio): taken now, the target would be corrected under the recording.
      if (recordingEngine() != QLatin1String("appcore") || isApplyingStartsOwnAudioChoice ||
          !RecordingActivity::recordingRunsOrStarts())
        return std::nullopt;
      return ChangeRefusal{HeldSetting::audioMode, whileRecording};
    case SettingId::appCoreCaptureShape: {
      const SettingDescriptor& d = settingDescriptors()[id];
      if (recordingEngine() != QLatin1String("appcore") || (d.normalizer && d.normalizer(wanted) == this->value(id)) ||
          !RecordingActivity::recordingRunsOrStarts())
        return std::nullopt;
      return ChangeRefusal{HeldSetting::target, whileRecording};
    }
    default:
      if (!isCameraChoice(id) || !RecordingCameraHold::isHeld()) return std::nullopt;
      return ChangeRefusal{HeldSetting::camera, whileRecording};
  }
}

bool AppSettings::refusesRecordingTargetChange(const QString& target) {
  const QString current = recordingTarget();
  if (target == current || isApplyingRecordingEngineChange) return false;
  // The rules correcting a target that no longer fits (an empty one, one the new display mode or
  // audio mode does not offer) put the recording on a display, never on something picked on
  // screen: a pick asked for then (an import that also brings a display mode) is refused.
  if (!allowedTargetsForSettings().contains(current) &&
      (current.isEmpty() || !RecordingTargetCatalog::isSelectionTarget(target)))
    return false;
  // Taken now, the new target would hide a region's control bar or switch its camera off while
  // the recording goes on with what it started with.
  return refusesChangeNow(SettingId::recordingTarget, target);
}

bool AppSettings::refusesChangeNow(SettingId id, const QString& value) {
  const std::optional<ChangeRefusal> refusal = changeRefusedNow(id, value);
  if (!refusal) return false;
  // Audio Only takes the target's place (the toolkit shows it instead of the target menu), and a
  // display mode or an audio mode taken now would correct the target under the recording: the
  // next recording of all displays would record one.
  static const QHash<SettingId, QString> names{{SettingId::recordingTarget, QStringLiteral("Recording target")},
                                               {SettingId::appCoreCaptureShape, QStringLiteral("AppCore capture shape")},
                                               {SettingId::appCoreAudioCaptureMode, QStringLiteral("AppCore audio mode")},
                                               {SettingId::displayMode, QStringLiteral("Display mode")}};
  qlog(QStringLiteral("🚫 AppSettings: ") + names.value(id, nameOf(id)) + QStringLiteral(" change to ") + quotedText(value) +
       QStringLiteral(" blocked - a recording is running or starting"));
  sayChangeRefused(refusal->kind);
  return true;
}

void AppSettings::reportEngineChangeBlocked() {
  post(QStringLiteral("RecordingEngineChangeBlocked"),
       {{QStringLiteral("reason"), QStringLiteral("Active engine must be stopped before changing engines")}});
  presentRefusal(QStringLiteral("Cannot Change Engine"),
                 QStringLiteral("Please stop all active recordings and close the CameraCore window before changing engines."));
}

void AppSettings::sayChangeRefused(HeldSetting kind) {
  const bool scheduled = m_refusalsToSay != 0;
  m_refusalsToSay |= 1u << unsigned(kind);
  if (scheduled) return;
  QPointer<AppSettings> weak(this);
  m_scheduler.async([weak] {
    if (!weak) return;
    const unsigned kinds = std::exchange(weak->m_refusalsToSay, 0u);
    const auto has = [kinds](HeldSetting k) { return (kinds & (1u << unsigned(k))) != 0; };
    // One alert for every refusal of the turn, in the words of the weightiest.
    if (has(HeldSetting::engine))
      weak->reportEngineChangeBlocked();
    else if (has(HeldSetting::camera))
      RecordingCameraHold::sayRefused();
    else if (has(HeldSetting::displayMode))
      presentRefusal(QStringLiteral("Cannot Change Display Mode"),
                     QStringLiteral("Please stop the active recording before changing the display mode."));
    else if (has(HeldSetting::audioMode))
      presentRefusal(QStringLiteral("Cannot Change Audio Capture"),
                     QStringLiteral("Please stop the active recording before changing how AppCore captures audio."));
    else
      presentRefusal(QStringLiteral("Cannot Change Recording Target"),
                     QStringLiteral("Please stop the active recording before changing the recording target."));
  });
}
