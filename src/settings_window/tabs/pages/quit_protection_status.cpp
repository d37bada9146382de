#include "settings_window/tabs/pages/quit_protection_status.h"

#include "recording/manager/quit_protection_reasons.h"
#include "settings/store/app_settings.h"

namespace QuitProtectionStatus {

QuitProtectionBadge badge(const AppSettings& settings, const RecordingManager& recording) {
  const QuitProtectionVerdict verdict = quitProtectionReasons(recording, settings);
  if (!settings.quitProtectionEnabled())
    return {QuitProtectionBadgeState::off, QStringLiteral("exclamationmark.triangle.fill"),
            QStringLiteral("Quit Protection: Off"), std::nullopt};
  if (verdict.held)
    return {QuitProtectionBadgeState::blocking, QStringLiteral("lock.shield.fill"),
            QStringLiteral("Quit Protection: Blocking quit"), verdict.reason};
  return {QuitProtectionBadgeState::on, QStringLiteral("shield.fill"), QStringLiteral("Quit Protection: On"),
          std::nullopt};
}

QString offNotice(const AppSettings& settings) {
  if (!settings.silentSettingsQuitProtectionEnabled())
    return QStringLiteral(
        "Quit Protection is off. Quillora can quit at any time, including during an active recording—which can lose "
        "that capture.");
  const QString lead = QStringLiteral(
      "Enable Quit Protection is off. Quillora can still quit during an active recording, which can lose that "
      "capture. ");
  if (settings.silentSettingsQuitProtectionAllWindows())
    return lead + QStringLiteral(
                      "Silent Settings Quit Protection is on, so Quit stays cancelled while Settings, Settings "
                      "Sections, a pop-out, a slice, a parked card, Settings Window & Menu, or a Support window from "
                      "Get Help is open.");
  if (!settings.silentSettingsQuitProtectionSelectedWindowIDs().isEmpty())
    return lead + QStringLiteral(
                      "Silent Settings Quit Protection is on for only the selected windows, so Quit stays cancelled "
                      "while one of those windows is open.");
  return lead + QStringLiteral(
                    "Silent Settings Quit Protection is on, but no windows are selected, so it does not cancel Quit.");
}

}  // namespace QuitProtectionStatus
