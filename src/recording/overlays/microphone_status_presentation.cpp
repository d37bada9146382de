#include "recording/overlays/microphone_status_presentation.h"

#include "settings/store/app_settings.h"
#include "settings/store/settings_keys_displays.h"

#include <QLatin1String>
#include <QStringLiteral>

namespace MicrophoneStatusPresentations {

MicrophoneStatusPresentation current(AppSettings& settings) {
  const QString engine = settings.recordingEngine();
  if (engine == QLatin1String("sc"))
    return settings.recordMicrophone() ? MicrophoneStatusPresentation::on : MicrophoneStatusPresentation::off;
  if (engine == QLatin1String("appcore")) {
    if (isAppCoreAudioOnlyCapture(settings)) {
      if (!settings.appCoreMicrophoneEnabled() && isAppCoreAudioOnlyCapture(settings))
        settings.setAppCoreMicrophoneEnabled(true);
      return MicrophoneStatusPresentation::on;
    }
    return settings.appCoreMicrophoneEnabled() ? MicrophoneStatusPresentation::on : MicrophoneStatusPresentation::off;
  }
  return MicrophoneStatusPresentation::followsCameraCaptureWindow;
}

QString text(MicrophoneStatusPresentation presentation) {
  switch (presentation) {
    case MicrophoneStatusPresentation::on: return QStringLiteral("Microphone on");
    case MicrophoneStatusPresentation::off: return QStringLiteral("Microphone off");
    case MicrophoneStatusPresentation::followsCameraCaptureWindow:
      return QStringLiteral("The microphone follows the camera capture window.");
  }
  return {};
}

QString symbolName(MicrophoneStatusPresentation presentation) {
  switch (presentation) {
    case MicrophoneStatusPresentation::on: return QStringLiteral("mic.fill");
    case MicrophoneStatusPresentation::off: return QStringLiteral("mic.slash.fill");
    case MicrophoneStatusPresentation::followsCameraCaptureWindow: return QStringLiteral("video");
  }
  return {};
}

}  // namespace MicrophoneStatusPresentations
