#pragma once

#include <QString>
#include <optional>

class AppSettings;
class RecordingManager;

// What the quit-protection section shows of the quit check at this moment.
enum class QuitProtectionBadgeState { off, blocking, on };

struct QuitProtectionBadge {
  QuitProtectionBadgeState state = QuitProtectionBadgeState::on;
  QString symbol;
  QString label;
  std::optional<QString> reason;  // only while blocking, when the check gave one
};

namespace QuitProtectionStatus {

// Asks the quit check once. With protection off the badge reads off whatever holds the quit.
QuitProtectionBadge badge(const AppSettings& settings, const RecordingManager& recording);
// The notice shown while "Enable Quit Protection" is off; it follows the silent settings.
QString offNotice(const AppSettings& settings);

}  // namespace QuitProtectionStatus
