#pragma once

#include "platform/foundation/alert_presenter.h"

#include <QString>

class Scheduler;
class UserDefaults;

// Told once per user: when a recording cannot watch pointer motion on the display server (no
// XInput 2), Active Display still switches through its 0.1 s poll, and an alert says so. The
// flag is set before the alert is shown, so it never shows twice.
namespace ActiveDisplayInputMonitoringPrompt {

inline const QString kAlertShownKey = QStringLiteral("ActiveDisplayInputMonitoringPermissionAlertShown");

// Main thread.
void showIfNeeded(UserDefaults& defaults, Scheduler& main);
void showIfNeeded();
AlertRequest alertRequest();
void presentAlert();
// There is no settings pane on this computer that grants pointer events: logged and skipped.
void openAccessibilityPrivacySettings();

}  // namespace ActiveDisplayInputMonitoringPrompt
