#include "recording/manager/quit_protection_reasons.h"

#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"

namespace {

QuitProtectionVerdict heldBecause(const QString& reason) { return {true, reason}; }

const QString kSilentReason = QStringLiteral("A Settings window is open");
const QString kFileBeingSaved = QStringLiteral("File being saved");

}  // namespace

bool silentSettingsQuitProtectionApplies(const AppSettings& settings) {
  if (!settings.silentSettingsQuitProtectionEnabled()) return false;
  const QuitProtectionWindows* windows = QuitProtectionWindows::installed();
  const QSet<QString> open = windows ? windows->openQuitProtectionWindowIDs() : QSet<QString>{};
  if (settings.silentSettingsQuitProtectionAllWindows()) return !open.isEmpty();
  const QStringList selected = settings.silentSettingsQuitProtectionSelectedWindowIDs();
  for (const QString& id : selected)
    if (open.contains(id)) return true;
  return false;
}

QuitProtectionVerdict quitProtectionReasons(const RecordingManager& recording, const AppSettings& settings) {
  if (!settings.quitProtectionEnabled()) {
    if (silentSettingsQuitProtectionApplies(settings)) return heldBecause(kSilentReason);
    return {};
  }
  if (recording.isRecording()) return heldBecause(QStringLiteral("Recording in progress"));
  // Browser windows, overlays and kill switches join here as they are built.
  if (recording.isCameraCoreWindowVisible()) return heldBecause(QStringLiteral("Camera window is open"));
  if (recording.cameraCoreState() == RecordingManager::CameraCoreState::finalizing) return heldBecause(kFileBeingSaved);
  const QuitProtectionWindows* windows = QuitProtectionWindows::installed();
  if (windows && windows->isSettingsWindowVisible() && settings.cameraEnabled())
    return heldBecause(QStringLiteral("Settings window open"));
  const MobilityCoreState engine = recording.mobilityCoreState();
  if (engine == MobilityCoreState::stopping || engine == MobilityCoreState::finalizing) return heldBecause(kFileBeingSaved);
  if (silentSettingsQuitProtectionApplies(settings)) return heldBecause(kSilentReason);
  return {};
}
