#include "settings_window/window/quillora_settings_window_shell_metrics.h"

QuilloraSettingsWindowShellMetrics QuilloraSettingsWindowShellMetrics::of(QuilloraSettingsWindowStyle style) {
  QuilloraSettingsWindowShellMetrics m;
  switch (style) {
    case QuilloraSettingsWindowStyle::standard:
      m = {28, 24, true, true, false, -0.03, true, 2, true, true};
      break;
    case QuilloraSettingsWindowStyle::reduced:
      m = {18, 14, false, false, true, std::nullopt, true, 1, false, false};
      break;
    case QuilloraSettingsWindowStyle::light:
      m = {8, 6, false, false, false, std::nullopt, false, 1, false, false};
      break;
    case QuilloraSettingsWindowStyle::open:
      m = {12, 12, false, false, true, std::nullopt, true, 1, false, false};
      break;
  }
  return m;
}
