#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Tells whether another application is a game, from its application identifier (on Linux its
// desktop-file id, else its WM_CLASS), and gives its readable name.
//
// A game is an application whose identifier begins with the arcade prefix, whose desktop entry
// lists the Game category (Categories=Game;… or one of its …Game sub-categories), or one of whose
// running processes was started by Steam for a game (SteamAppId or SteamGameId in its
// environment).
class GameModeDetector {
 public:
  struct RunningApplication {
    QString bundleIdentifier;
    QString localizedName;  // empty when it has none
    qint64 processID = 0;   // 0 when unknown
  };
  using RunningApplications = std::function<QList<RunningApplication>()>;
  using DesktopCategories = std::function<QStringList(const QString& applicationID)>;
  using EnvironmentNames = std::function<QStringList(qint64 processID)>;

  // runningApplications empty: no running application is known, so names fall back to the id.
  // categories and environment empty: the desktop entries and /proc of this computer.
  explicit GameModeDetector(RunningApplications runningApplications = {}, DesktopCategories categories = {},
                            EnvironmentNames environment = {});
  // Uses the running applications of this desktop (standardRunningApplications) unless the
  // application installs another source.
  static GameModeDetector& shared();
  static void setRunningApplicationsSource(RunningApplications source);
  // The applications with windows on this X desktop, one per process, identified by the desktop
  // entry their WM_CLASS names (else by the class itself). Main thread.
  static QList<RunningApplication> standardRunningApplications();

  const QString appleArcadeBundlePrefix = QStringLiteral("com.apple.arcade.");

  bool isGame(const QString& bundleIdentifier) const;
  QString displayName(const QString& bundleIdentifier) const;

 private:
  RunningApplications m_runningApplications;
  DesktopCategories m_categories;
  EnvironmentNames m_environment;
};
