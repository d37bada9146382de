#include "hardware/game_mode_detector.h"

#include "platform/capture/x11_window_locator.h"
#include "platform/desktop/desktop_entries.h"
#include "platform/foundation/log.h"

#include <QSet>

namespace {

bool listsGameCategory(const QStringList& categories) {
  for (const QString& category : categories) {
    const QString trimmed = category.trimmed();
    if (trimmed == QLatin1String("Game") || trimmed.endsWith(QLatin1String("Game"))) return true;
  }
  return false;
}

QStringList desktopEntryCategories(const QString& applicationID) {
  const std::optional<DesktopEntry> entry = DesktopEntries::find(applicationID);
  return entry ? entry->categories : QStringList();
}

}  // namespace

GameModeDetector::GameModeDetector(RunningApplications runningApplications, DesktopCategories categories,
                                   EnvironmentNames environment)
    : m_runningApplications(std::move(runningApplications)),
      m_categories(categories ? std::move(categories) : DesktopCategories(&desktopEntryCategories)),
      m_environment(environment ? std::move(environment) : EnvironmentNames(&ProcessEnvironment::variableNames)) {}

GameModeDetector& GameModeDetector::shared() {
  static GameModeDetector detector(&GameModeDetector::standardRunningApplications);
  return detector;
}

void GameModeDetector::setRunningApplicationsSource(RunningApplications source) {
  shared().m_runningApplications = std::move(source);
}

QList<GameModeDetector::RunningApplication> GameModeDetector::standardRunningApplications() {
  QList<RunningApplication> applications;
  QSet<qint64> seen;
  std::optional<QList<DesktopEntry>> entries;  // read once, only when a class needs the full search
  for (const LocatedWindow& window : X11WindowLocator::visibleWindows()) {
    if (window.wmClass.isEmpty() || (window.pid > 0 && seen.contains(window.pid))) continue;
    if (window.pid > 0) seen.insert(window.pid);
    std::optional<DesktopEntry> entry = DesktopEntries::find(window.wmClass);
    if (!entry) {
      if (!entries) entries = DesktopEntries::all();
      entry = DesktopEntries::forWindowClass(window.wmClass, &*entries);
    }
    RunningApplication application;
    application.bundleIdentifier = entry ? entry->id : window.wmClass;
    application.localizedName = entry && !entry->name.isEmpty() ? entry->name : window.wmClass;
    application.processID = window.pid;
    applications << application;
  }
  return applications;
}

bool GameModeDetector::isGame(const QString& bundleIdentifier) const {
  if (bundleIdentifier.startsWith(appleArcadeBundlePrefix)) {
    qlog(QStringLiteral("🎮 GameModeDetector: Apple Arcade game detected: ") + bundleIdentifier);
    return true;
  }
  if (bundleIdentifier.isEmpty()) return false;
  if (listsGameCategory(m_categories(bundleIdentifier))) {
    qlog(QStringLiteral("🎮 GameModeDetector: game detected by its desktop entry: ") + bundleIdentifier);
    return true;
  }
  if (!m_runningApplications) return false;
  for (const RunningApplication& app : m_runningApplications()) {
    if (app.bundleIdentifier != bundleIdentifier || app.processID <= 0) continue;
    const QStringList names = m_environment(app.processID);
    if (names.contains(QLatin1String("SteamAppId")) || names.contains(QLatin1String("SteamGameId"))) {
      qlog(QStringLiteral("🎮 GameModeDetector: Steam game detected: ") + bundleIdentifier);
      return true;
    }
  }
  return false;
}

QString GameModeDetector::displayName(const QString& bundleIdentifier) const {
  if (!m_runningApplications) return bundleIdentifier;
  for (const RunningApplication& app : m_runningApplications()) {
    if (app.bundleIdentifier != bundleIdentifier) continue;
    return app.localizedName.isEmpty() ? bundleIdentifier : app.localizedName;
  }
  return bundleIdentifier;
}
