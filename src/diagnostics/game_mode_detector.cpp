#include "diagnostics/game_mode_detector.h"

#include "platform/foundation/log.h"

GameModeDetector::GameModeDetector(RunningApplications runningApplications)
    : m_runningApplications(std::move(runningApplications)) {}

GameModeDetector& GameModeDetector::shared() {
  static GameModeDetector detector;
  return detector;
}

void GameModeDetector::setRunningApplicationsSource(RunningApplications source) {
  shared().m_runningApplications = std::move(source);
}

bool GameModeDetector::isGame(const QString& bundleIdentifier) const {
  if (!bundleIdentifier.startsWith(appleArcadeBundlePrefix)) return false;
  qlog(QStringLiteral("🎮 GameModeDetector: Apple Arcade game detected: ") + bundleIdentifier);
  return true;
}

QString GameModeDetector::displayName(const QString& bundleIdentifier) const {
  if (!m_runningApplications) return bundleIdentifier;
  for (const RunningApplication& app : m_runningApplications()) {
    if (app.bundleIdentifier != bundleIdentifier) continue;
    return app.localizedName.isEmpty() ? bundleIdentifier : app.localizedName;
  }
  return bundleIdentifier;
}
