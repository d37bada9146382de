#pragma once

#include "settings/store/setting_enums.h"
#include "ui/theme/quillora_ui_theme_definition.h"

#include <QColor>
#include <QString>
#include <vector>

class AppSettings;

// One choice of the AppCore audio mode selector, in display order.
struct AppCoreAudioModeOption {
  AppCoreAudioCaptureMode mode;
  QString title;
  QString subtitle;
  QString badge;
  QColor accent;  // before the colour-vision mapping

  QString accessibilityLabel() const { return title + QStringLiteral(". ") + subtitle; }
};

const std::vector<AppCoreAudioModeOption>& appCoreAudioModeOptions();

// Stores the mode (its change handling persists it) and logs the choice; refused, with nothing
// written or logged, while the audio settings are locked. Choosing the current mode again
// repeats the write and the log line.
bool chooseAppCoreAudioMode(AppSettings& settings, bool locked, AppCoreAudioCaptureMode mode);

// The colours of an option's badge: its text and the capsule behind it. A selected option's
// "Default" or "Advanced" badge is white on a translucent white capsule under the decorated
// themes, green on a faint green one under the others; otherwise the option's accent.
struct AppCoreAudioModeBadgeColors {
  QColor text;
  QColor fill;
};
AppCoreAudioModeBadgeColors appCoreAudioModeBadgeColors(const QString& badge, bool selected, const QColor& accent,
                                                        QuilloraUIThemeChromeProfile profile, ColorScheme scheme);
