#include "recording/manager/quit_protection_reasons.h"

#include "platform/foundation/user_defaults.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "settings/store/appearance_settings.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <algorithm>

namespace {

QuitProtectionVerdict heldBecause(const QString& reason) { return {true, reason}; }

const QString kSilentReason = QStringLiteral("A Settings window is open");
const QString kFileBeingSaved = QStringLiteral("File being saved");
const QString kSelectedWindowIDsKey = QStringLiteral("SilentSettingsQuitProtectionSelectedWindowIDs");

struct SupportWindowsQuery {
  QMutex mutex;
  std::function<QSet<QString>()> query;
};

SupportWindowsQuery& supportWindowsQuery() {
  static SupportWindowsQuery holder;
  return holder;
}

}  // namespace

namespace QuitProtectionWindowSelection {

QSet<QString> selectedWindowIDs(UserDefaults& defaults) {
  const std::optional<QStringList> stored = defaults.stringArrayValue(kSelectedWindowIDsKey);
  if (!stored) return {};
  const QStringList normal = AppearanceSettings::normalizedQuitProtectionWindowIDs(*stored);
  const QSet<QString> normalSet(normal.cbegin(), normal.cend());
  if (normalSet != QSet<QString>(stored->cbegin(), stored->cend())) {
    QStringList sorted = normal;
    std::sort(sorted.begin(), sorted.end());
    defaults.set(kSelectedWindowIDsKey, sorted);
  }
  return normalSet;
}

QSet<QString> openWindowIDs(const RecordingManager* recording) {
  QSet<QString> open;
  if (const QuitProtectionWindows* windows = QuitProtectionWindows::installed()) open = windows->openQuitProtectionWindowIDs();
  if (recording) open.unite(recording->openSettingsCardWindowIDs());
  std::function<QSet<QString>()> support;
  {
    QMutexLocker lock(&supportWindowsQuery().mutex);
    support = supportWindowsQuery().query;
  }
  if (support) open.unite(support());
  return open;
}

bool hasProtectedOpenWindow(const AppSettings& settings, const RecordingManager* recording) {
  if (!settings.silentSettingsQuitProtectionEnabled()) return false;
  const QSet<QString> open = openWindowIDs(recording);
  if (settings.silentSettingsQuitProtectionAllWindows()) return !open.isEmpty();
  const QStringList selected = settings.silentSettingsQuitProtectionSelectedWindowIDs();
  for (const QString& id : selected)
    if (open.contains(id)) return true;
  return false;
}

void setSupportWindowsQuery(std::function<QSet<QString>()> query) {
  QMutexLocker lock(&supportWindowsQuery().mutex);
  supportWindowsQuery().query = std::move(query);
}

}  // namespace QuitProtectionWindowSelection

bool silentSettingsQuitProtectionApplies(const AppSettings& settings) {
  return QuitProtectionWindowSelection::hasProtectedOpenWindow(settings, nullptr);
}

QuitProtectionVerdict quitProtectionReasons(const RecordingManager& recording, const AppSettings& settings) {
  const bool silent = QuitProtectionWindowSelection::hasProtectedOpenWindow(settings, &recording);
  if (!settings.quitProtectionEnabled()) return silent ? heldBecause(kSilentReason) : QuitProtectionVerdict{};
  if (recording.isRecording() || recording.hasWebRecordingTabInProgress())
    return heldBecause(QStringLiteral("Recording in progress"));
  if (recording.hasWebRecordingFinalizingWork()) return heldBecause(kFileBeingSaved);
  if (recording.isAnyBrowserWindowOpen()) return heldBecause(QStringLiteral("Browser window is open"));
  if (recording.isCameraCoreWindowVisible()) return heldBecause(QStringLiteral("Camera window is open"));
  if (recording.cameraCoreState() == RecordingManager::CameraCoreState::finalizing) return heldBecause(kFileBeingSaved);
  if (recording.isRecordingOverlayVisible()) return heldBecause(QStringLiteral("Recording overlay visible"));
  if (recording.isRegionKillSwitchVisible()) return heldBecause(QStringLiteral("Region kill switch visible"));
  const QuitProtectionWindows* windows = QuitProtectionWindows::installed();
  if (settings.cameraEnabled() &&
      ((windows && windows->isSettingsWindowVisible()) || recording.isAnySettingsCardWindowVisible()))
    return heldBecause(QStringLiteral("Settings window open"));
  if (recording.isScreenEngineFinalizing()) return heldBecause(kFileBeingSaved);
  if (silent) return heldBecause(kSilentReason);
  return {};
}
