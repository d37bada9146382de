#include "recording/manager/recording_manager.h"

#include "platform/desktop/workspace_notices.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"

#include <QVariantMap>
#include <memory>

void RecordingManager::observeWorkspace() {
  NotificationCenter& workspace = m_env.workspaceCenter ? *m_env.workspaceCenter : WorkspaceNotices::center();
  m_workspaceObservers = std::make_unique<NotificationObserverSet>(workspace);
  m_workspaceObservers->add(WorkspaceNotices::kDidActivateApplication, [this](const Notification& notification) {
    handleWorkspaceApplication(notification, true);
  });
}

void RecordingManager::handleWorkspaceApplication(const Notification& notification, bool activation) {
  if (!m_isRecording || !activation) return;
  const QVariant pid = notification.userInfo.value(QStringLiteral("pid"));
  if (!pid.isValid() || !m_env.bundleIdentifierOfProcess) return;
  const std::optional<QString> bundleID = m_env.bundleIdentifierOfProcess(pid.toInt());
  if (!bundleID || bundleID->isEmpty()) return;
  std::weak_ptr<bool> alive = m_alive;
  const QString identifier = *bundleID;
  scheduler().async([this, alive, identifier] {
    if (alive.expired()) return;
    // Activating one application deactivates the one before it.
    std::optional<QString>& last = m_lastActivatedBundleID;
    const std::optional<QString> previous = std::exchange(last, identifier);
    if (previous && *previous != identifier && m_env.isGame && m_env.isGame(*previous)) exitGameMode(*previous);
    if (m_env.isGame && m_env.isGame(identifier)) enterGameMode(identifier);
    else pauseExclusionScanningBriefly(identifier);
  });
}

void RecordingManager::enterGameMode(const QString& bundleID) {
  const QString name = m_env.gameDisplayName ? m_env.gameDisplayName(bundleID) : bundleID;
  qlog(QStringLiteral("🎮 GameMode: Entering aggressive optimization mode for game: ") + name + QStringLiteral(" (") +
       bundleID + QLatin1Char(')'));
  m_center.post(QStringLiteral("PauseExclusionScanning"), {},
                QVariantMap{{QStringLiteral("bundleID"), bundleID}, {QStringLiteral("gameMode"), true}});
  m_center.post(QStringLiteral("GameModeActivated"), {}, QVariantMap{{QStringLiteral("bundleID"), bundleID}});
  std::weak_ptr<bool> alive = m_alive;
  scheduler().after(8000, [this, alive] {
    if (alive.expired()) return;
    m_center.post(QStringLiteral("ResumeExclusionScanning"));
    qlog(QStringLiteral("🎮 GameMode: Resuming normal operations after game launch optimization"));
  });
}

void RecordingManager::exitGameMode(const QString& bundleID) {
  const QString name = m_env.gameDisplayName ? m_env.gameDisplayName(bundleID) : bundleID;
  qlog(QStringLiteral("🎮 GameMode: Exiting optimization mode for game: ") + name + QStringLiteral(" (") + bundleID +
       QLatin1Char(')'));
  m_center.post(QStringLiteral("GameModeDeactivated"), {}, QVariantMap{{QStringLiteral("bundleID"), bundleID}});
  m_center.post(QStringLiteral("ResumeExclusionScanning"));
}

void RecordingManager::pauseExclusionScanningBriefly(const QString& bundleID) {
  m_center.post(QStringLiteral("PauseExclusionScanning"), {}, QVariantMap{{QStringLiteral("bundleID"), bundleID}});
  std::weak_ptr<bool> alive = m_alive;
  scheduler().after(3000, [this, alive] {
    if (!alive.expired()) m_center.post(QStringLiteral("ResumeExclusionScanning"));
  });
}
