#pragma once

#include <QList>
#include <QString>
#include <functional>

// Tells whether another application is a game, from its application identifier (on Linux its
// desktop-file id), and gives its readable name.
class GameModeDetector {
 public:
  struct RunningApplication {
    QString bundleIdentifier;
    QString localizedName;  // empty when it has none
  };
  using RunningApplications = std::function<QList<RunningApplication>()>;

  // runningApplications empty: no running application is known, so names fall back to the id.
  explicit GameModeDetector(RunningApplications runningApplications = {});
  static GameModeDetector& shared();
  // The application wires the workspace's list of running applications here at start-up.
  static void setRunningApplicationsSource(RunningApplications source);

  const QString appleArcadeBundlePrefix = QStringLiteral("com.apple.arcade.");

  bool isGame(const QString& bundleIdentifier) const;
  QString displayName(const QString& bundleIdentifier) const;

 private:
  RunningApplications m_runningApplications;
};
