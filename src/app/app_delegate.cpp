#include "app/app_delegate.h"

#include "app/single_instance_manager.h"
#include "app/startup_hooks.h"
#include "platform/foundation/alert_presenter.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

AppDelegate::AppDelegate(const StartupHooks& hooks, SingleInstanceManager& singleInstance, Scheduler& scheduler,
                         QObject* parent)
    : QObject(parent), m_hooks(hooks), m_singleInstance(singleInstance), m_scheduler(scheduler) {
  connect(&m_singleInstance, &SingleInstanceManager::handOffReceived, this, &AppDelegate::handleHandOff);
}

bool AppDelegate::claimSingleInstance() {
  if (!m_claimed) m_claimed = m_singleInstance.acquireLock();
  return *m_claimed;
}

void AppDelegate::applicationDidFinishLaunching(const QList<QUrl>& launchUrls, const QString& launchAction) {
  qlog(QStringLiteral("🚀 AppDelegate.applicationDidFinishLaunching called"));
  QPointer<AppDelegate> self(this);
  m_scheduler.async([self] {
    if (self) self->hideLaunchWindows();
  });

  if (!claimSingleInstance()) {
    qlog(QStringLiteral("🚫 Second instance detected, terminating"));
    // Started to perform an action that no copy took on the bus, this copy found the running one
    // by its lock (still starting, or its bus name not up): the action goes over the lock's own
    // channel, or the user is told it was not done.
    QString error;
    if (launchAction.isEmpty()) m_singleInstance.bringExistingInstanceToFront(launchUrls);
    else if (!m_singleInstance.handActionToExistingInstance(launchAction, launchUrls, &error)) {
      m_handOffFailed = true;
      qlog(QStringLiteral("❌ Quillora is running but could not be given the action “%1”: %2").arg(launchAction, error));
    }
    emit terminateRequested();
    return;
  }

  m_isFirstInstance = true;
  qlog(QStringLiteral("✅ Single instance check passed"));
  if (m_hooks.updateAppShortcutParameters) {
    m_hooks.updateAppShortcutParameters();
    qlog(QStringLiteral("✅ App Shortcuts parameters refreshed"));
  }
  if (m_hooks.initializeMenuBar) m_hooks.initializeMenuBar();
  const StartupHooks& hooks = m_hooks;
  m_scheduler.after(150, [&hooks] {
    if (hooks.setupFloatingPanel) hooks.setupFloatingPanel();
  }, this);
  m_scheduler.after(500, [&hooks] {
    // On Linux the "Dock" is the taskbar: the setting decides whether our windows show there.
    if (!hooks.applyDockVisibility) return;
    hooks.applyDockVisibility();
    qlog(QStringLiteral("✅ Dock visibility applied on startup - dock icon should be hidden by default"));
  }, this);
  m_isInitialized = true;
  if (m_hooks.startUpdateChecker) m_hooks.startUpdateChecker();
  qlog(QStringLiteral("✅ AppDelegate initialization complete"));
  if (!launchUrls.isEmpty()) applicationOpenURLs(launchUrls);
}

bool AppDelegate::hasVisibleWindows() const {
  if (m_hasVisibleWindows) return m_hasVisibleWindows();
  for (QWindow* window : QGuiApplication::topLevelWindows())
    if (window->isVisible()) return true;
  return false;
}

void AppDelegate::hideLaunchWindows() {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (!window->isVisible()) continue;
    window->setOpacity(0);
    window->hide();
  }
  qlog(QStringLiteral("✅ Launch windows hidden (one-shot; delegates unchanged)"));
}

bool AppDelegate::applicationShouldHandleReopen(bool) {
  if (m_isFirstInstance) qlog(QStringLiteral("🚫 Preventing app from appearing in dock via reopen"));
  else m_singleInstance.showAlreadyRunningAlert();
  return false;
}

void AppDelegate::handleHandOff(const QList<QUrl>& urls) {
  QStringList schemes;
  for (const QUrl& url : urls) {
    const QString scheme = url.scheme().toLower();
    if (!schemes.contains(scheme)) schemes.append(scheme);
  }
  // The URLs themselves may carry sign-in codes: only their kinds are logged.
  qlog(QStringLiteral("📨 SingleInstanceManager: A second copy handed over %1 item(s)%2")
           .arg(urls.size())
           .arg(schemes.isEmpty() ? QString() : QStringLiteral(" (") + schemes.join(QStringLiteral(", ")) + QStringLiteral(")")));
  applicationShouldHandleReopen(false);
  if (m_hooks.bringWindowsForward) m_hooks.bringWindowsForward();
  if (!urls.isEmpty()) {
    applicationOpenURLs(urls);
    return;
  }
  // Started again with nothing to open: the user is looking for us. With no window to raise,
  // say where the running copy lives (the later copy has already gone, so it cannot).
  if (!hasVisibleWindows()) {
    const StartupHooks& hooks = m_hooks;
    m_singleInstance.showAlreadyRunningAlert([&hooks] {
      if (hooks.openSettingsWindow) hooks.openSettingsWindow();
      else if (hooks.bringWindowsForward) hooks.bringWindowsForward();
    });
  }
}

void AppDelegate::applicationDidBecomeActive() {
  qlog(QStringLiteral("🔧 App became active - enforcing menu bar mode"));
  QPointer<AppDelegate> self(this);
  m_scheduler.async([self] {
    if (self) self->enforceMenuBarMode();
  });
}

void AppDelegate::applicationDidResignActive() {
  qlog(QStringLiteral("🔧 App resigned active - enforcing menu bar mode"));
  QPointer<AppDelegate> self(this);
  m_scheduler.async([self] {
    if (self) self->enforceMenuBarMode();
  });
}

void AppDelegate::enforceMenuBarMode() {
  // A Linux desktop shows an application only through its windows and its tray icon: there is
  // no activation policy or Dock tile to force back, so the menu-bar mode always holds.
}

bool AppDelegate::applicationShouldTerminate() {
  return m_hooks.shouldTerminate ? m_hooks.shouldTerminate() : true;
}

void AppDelegate::applicationWillTerminate() {
  m_singleInstance.setTerminating();
  if (isSecondCopy()) {
    // Nothing was started and nothing of the running copy's may be touched.
    qlog(QStringLiteral("🧹 App: Cleaning up all resources"));
    return;
  }
  if (m_hooks.withdrawAppShortcuts) m_hooks.withdrawAppShortcuts();
  if (m_hooks.endAccountPresence) m_hooks.endAccountPresence();
  if (m_hooks.persistSettingsWindowFrame) m_hooks.persistSettingsWindowFrame();
  if (m_hooks.stopRecordingOutputAccess) m_hooks.stopRecordingOutputAccess();
  if (m_hooks.stopWebCaptureOutputAccess) m_hooks.stopWebCaptureOutputAccess();
  if (m_hooks.stopMemoryMonitoring) {
    m_hooks.stopMemoryMonitoring();
    qlog(QStringLiteral("✅ Memory pressure monitoring stopped"));
  }
  qlog(QStringLiteral("🧹 App: Cleaning up all resources"));
  if (m_isFirstInstance) m_singleInstance.releaseLock();
  // Last: whatever the steps above (or anything before them) set reaches disk before the
  // process ends.
  UserDefaults::synchronizeAll();
}

void AppDelegate::applicationOpenURLs(const QList<QUrl>& urls) {
  for (const QUrl& url : urls) {
    if (url.scheme().isEmpty() || url.scheme().toLower() != QLatin1String("quillora")) continue;
    const StartupHooks& hooks = m_hooks;
    m_scheduler.async([&hooks, url] {
      if (hooks.handleSignInCallback) hooks.handleSignInCallback(url);
      else qlog(QStringLiteral("ℹ️ Sign-in callback skipped: the support account is not part of this build"));
    });
  }
  QList<QUrl> packages;
  for (const QUrl& url : urls)
    if (QFileInfo(url.path()).suffix().toLower() == QLatin1String("qve")) packages.append(url);
  if (packages.isEmpty()) return;
  QPointer<AppDelegate> self(this);
  m_scheduler.async([self, packages] {
    if (self) self->showLegacyPackageAlert(packages);
  });
}

void AppDelegate::showLegacyPackageAlert(const QList<QUrl>& packages) {
  QStringList names;
  for (const QUrl& url : packages) names.append(QFileInfo(url.path()).fileName());
  AlertRequest alert;
  alert.title = QStringLiteral("Legacy package files are not supported");
  alert.message = QStringLiteral("Quillora no longer installs “") + names.join(QStringLiteral(", ")) +
                  QStringLiteral("”. Magnifier and Text to Speech are built into the app. You can remove legacy files "
                                 "from the data folder if you no longer need them.");
  alert.style = AlertRequest::Style::informational;
  alert.buttons = {QStringLiteral("Open Settings"), QStringLiteral("OK")};
  alert.cancelButton = 1;
  const StartupHooks& hooks = m_hooks;
  AlertPresenter::current().present(alert, [&hooks](int button) {
    if (button == 0 && hooks.openSettingsWindow) hooks.openSettingsWindow();
  });
}
