#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class Scheduler;
class SingleInstanceManager;
struct StartupHooks;

// Finishes the start-up once the event loop runs, answers reopen and quit requests, receives
// opened URLs and cleans up at termination.
class AppDelegate : public QObject {
  Q_OBJECT
 public:
  AppDelegate(const StartupHooks& hooks, SingleInstanceManager& singleInstance, Scheduler& scheduler,
              QObject* parent = nullptr);

  bool isInitialized() const { return m_isInitialized; }
  bool isFirstInstance() const { return m_isFirstInstance; }
  // Takes the single-instance lock before anything else of the start-up runs; false when
  // another copy holds it. The launch completion then reuses this answer.
  bool claimSingleInstance();
  bool isSecondCopy() const { return m_claimed && !*m_claimed; }

  // `launchUrls`: what this copy was started with; a second copy hands them to the first, and
  // hands over `launchAction` (a launcher action's name) in place of asking it to come forward.
  void applicationDidFinishLaunching(const QList<QUrl>& launchUrls = {}, const QString& launchAction = {});
  // A second copy could not hand its action over: it leaves with a failure.
  bool handOffFailed() const { return m_handOffFailed; }
  // Always false: the application opens no window of its own on reopen.
  bool applicationShouldHandleReopen(bool hasVisibleWindows);
  bool applicationShouldTerminate();
  void applicationWillTerminate();
  void applicationOpenURLs(const QList<QUrl>& urls);
  void applicationDidBecomeActive();
  void applicationDidResignActive();

  // A second copy asked this one to come forward.
  void handleHandOff(const QList<QUrl>& urls);
  // Whether the application shows a window; the visible top-level windows unless a test says.
  void setVisibleWindowsProbe(std::function<bool()> probe) { m_hasVisibleWindows = std::move(probe); }

 signals:
  // The launch sequence asks the application to quit (a second copy).
  void terminateRequested();

 private:
  void hideLaunchWindows();
  bool hasVisibleWindows() const;
  void enforceMenuBarMode();
  void showLegacyPackageAlert(const QList<QUrl>& packages);

  const StartupHooks& m_hooks;
  SingleInstanceManager& m_singleInstance;
  Scheduler& m_scheduler;
  std::function<bool()> m_hasVisibleWindows;
  std::optional<bool> m_claimed;
  bool m_isInitialized = false;
  bool m_isFirstInstance = false;
  bool m_handOffFailed = false;
};
