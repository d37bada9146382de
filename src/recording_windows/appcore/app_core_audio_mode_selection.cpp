#include "recording_windows/appcore/app_core_audio_mode_selection.h"

#include "colour_vision/colour_vision_mapping.h"
#include "platform/foundation/log.h"
#include "settings/store/app_settings.h"
#include "settings/store/system_colors.h"

const std::vector<AppCoreAudioModeOption>& appCoreAudioModeOptions() {
  static const std::vector<AppCoreAudioModeOption> options{
      {AppCoreAudioCaptureMode::fullSystemAudio, QStringLiteral("Full System Audio"),
       QStringLiteral("Standard AppCore audio capture."), QStringLiteral("Default"), SystemColors::teal()},
      {AppCoreAudioCaptureMode::perAppAudio, QStringLiteral("Per-App Audio"),
       QStringLiteral("Record app audio from a virtual or external input you choose."), QStringLiteral("Advanced"),
       SystemColors::purple()},
  };
  return options;
}

bool chooseAppCoreAudioMode(AppSettings& settings, bool locked, AppCoreAudioCaptureMode mode) {
  if (locked) return false;
  settings.setAppCoreAudioCaptureMode(mode);
  qlog(QStringLiteral("🔊 AppCore UI: audio mode selected — ") + caseName(mode));
  return true;
}

AppCoreAudioModeBadgeColors appCoreAudioModeBadgeColors(const QString& badge, bool selected, const QColor& accent,
                                                        QuilloraUIThemeChromeProfile profile, ColorScheme scheme) {
  const auto withAlpha = [](QColor colour, double alpha) {
    colour.setAlphaF(alpha);
    return colour;
  };
  const bool namedBadge = badge == QLatin1String("Default") || badge == QLatin1String("Advanced");
  if (!selected || !namedBadge) return {accent, withAlpha(accent, 0.2)};
  if (profile == QuilloraUIThemeChromeProfile::modernDecorated || profile == QuilloraUIThemeChromeProfile::classicDecorated)
    return {Qt::white, withAlpha(Qt::white, scheme == ColorScheme::light ? 0.28 : 0.22)};
  const QColor green = colorblindAdjustedColor(SystemColors::green());
  return {green, withAlpha(green, 0.2)};
}
