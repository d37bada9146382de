// The commands of the status menu and the tray item: screenshots behind the recording gate,
// recordings, browser windows, settings and the update check.
#include "app/menu_bar/menu_bar_manager.h"

#include "app/menu_bar/views/status_menu_item.h"
#include "platform/desktop/status_item.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "settings/store/unpublished_settings.h"
#include "support/menu_update_check.h"
#include "web/browser/browser_window_directory.h"

#include <QMenu>
#include <QPointer>

namespace {

// The menu is gone from the screen before an interactive capture starts.
constexpr int kInteractiveCaptureDelayMs = 200;

}  // namespace

bool MenuBarManager::gateScreenshot() {
  if (!m_services.isScreenshotBlockedByRecording || !m_services.isScreenshotBlockedByRecording()) return false;
  if (m_services.showCaptureNotification)
    m_services.showCaptureNotification(QStringLiteral("Screenshot Blocked"),
                                       QStringLiteral("Screenshots are disabled while recording is active"));
  return true;
}

void MenuBarManager::closeMenuThenLater(std::function<void()> step) {
  if (m_statusItem && m_statusItem->menu()) m_statusItem->closeMenu();
  QPointer<MenuBarManager> self(this);
  m_services.scheduler->after(kInteractiveCaptureDelayMs, [self, step] {
    if (!self) return;
    if (self->m_services.activateApplication) self->m_services.activateApplication();
    step();
  }, this);
}

void MenuBarManager::screenshotButtonClicked() { screenshotFullScreen(); }

void MenuBarManager::screenshotFullScreen() {
  if (gateScreenshot()) return;
  if (m_services.takeScreenshotWithInstructions) m_services.takeScreenshotWithInstructions(QStringLiteral("full"));
}

void MenuBarManager::screenshotSelection() {
  if (gateScreenshot()) return;
  auto take = m_services.takeScreenshotWithInstructions;
  closeMenuThenLater([take] {
    if (take) take(QStringLiteral("selection"));
  });
}

void MenuBarManager::startPickerAfterMenuCloses(std::function<void(bool)> start) {
  Scheduler* scheduler = m_services.scheduler;
  closeMenuThenLater([start = std::move(start), scheduler] {
    scheduler->async([start] {
      if (start) start(false);
    });
  });
}

void MenuBarManager::screenshotWindow() {
  if (gateScreenshot()) return;
  startPickerAfterMenuCloses(m_services.startWindowScreenshot);
}

void MenuBarManager::screenshotMultipleWindows() {
  if (gateScreenshot()) return;
  startPickerAfterMenuCloses(m_services.startMultiWindowScreenshot);
}

void MenuBarManager::screenshotCurrentDisplay() {
  if (gateScreenshot()) return;
  if (m_services.takeFocusDisplayScreenshot) m_services.takeFocusDisplayScreenshot();
}

void MenuBarManager::captureAllDisplays() {
  if (gateScreenshot()) return;
  if (m_services.captureAllDisplays) m_services.captureAllDisplays();
}

void MenuBarManager::startRecording() {
  m_services.recording->startScreenRecording(RecordingManager::RecordingSource::menu);
}

void MenuBarManager::stopRecording() {
  QPointer<RecordingManager> recording(m_services.recording);
  m_services.scheduler->async([recording] {
    if (recording) recording->stopRecording();
  });
}

void MenuBarManager::togglePauseResumeRecording() {
  QPointer<RecordingManager> recording(m_services.recording);
  auto engineState = m_services.screenEngineState;
  m_services.scheduler->async([recording, engineState] {
    if (!recording) return;
    const bool enginePaused = !recording->hasStartWaitingForStop() &&
                              ((engineState && engineState() == MobilityCoreState::paused) ||
                               recording->mobilityCoreState() == MobilityCoreState::paused ||
                               recording->isCurrentRecordingPaused());
    // A pause held for a recording that still starts reads as paused: this press withdraws it.
    // While a start is parked the engine's state is the saved recording's, and says nothing. A
    // recording browser's tabs run no screen engine: the manager knows when they are paused.
    if (enginePaused || recording->isPauseHeld())
      recording->resumeRecording();
    else recording->pauseRecording();
  });
}

void MenuBarManager::bringRecordingWindowToFront() {
  const QString engine = m_services.settings->recordingEngine();
  if (engine == QLatin1String("cameracore")) {
    // The camera windows alone come forward, not every window of the application.
    const HotkeyActionTargets targets = m_services.toolTargets ? m_services.toolTargets() : HotkeyActionTargets{};
    if (targets.bringCameraWindowsForward) targets.bringCameraWindowsForward();
    else qlog(QStringLiteral("⚠️ MenuBarManager: bringCameraWindowsForward not wired"));
    return;
  }
  if (engine != QLatin1String("sc")) return;
  if (auto* browsers = BrowserWindowDirectory::installed()) browsers->bringRecordingBrowserToFront();
}

void MenuBarManager::bringCaptureWindowToFront() {
  if (auto* browsers = BrowserWindowDirectory::installed()) browsers->bringCaptureBrowserToFront();
}

void MenuBarManager::openWebCapture() {
  if (auto* browsers = BrowserWindowDirectory::installed()) browsers->openWebCapture();
  else qlog(QStringLiteral("ℹ️ Web Capture is not part of this build"));
}

void MenuBarManager::openNewWebCaptureWindow() {
  if (auto* browsers = BrowserWindowDirectory::installed()) browsers->openNewWebCaptureWindow();
  else qlog(QStringLiteral("🌐 BrowserLaunchCoordinator: New Web Capture window ignored — no open window or at capacity"));
}

void MenuBarManager::openSettings() {
  qlog(QStringLiteral("🎯 HOTKEY: Settings - IMMEDIATE EXECUTION"));
  openSettingsWindow(std::nullopt);
}

void MenuBarManager::openAppearance() {
  qlog(QStringLiteral("🎨 MENU: Appearance - Opening Settings to Appearance tab"));
  openSettingsWindow(SettingsTab::appearance);
}

void MenuBarManager::checkForUpdates() {
  MenuUpdateCheck* checker = MenuUpdateCheck::installed();
  if (!checker) {
    qlog(QStringLiteral("ℹ️ Update check skipped: the update checker is not part of this build"));
    return;
  }
  if (checker->menuCheckInProgress()) return;
  checker->setMenuCheckInProgress(true);
  refreshUpdateMenuItem();
  QPointer<MenuBarManager> self(this);
  checker->checkForUpdatesFromMenu([self](const AppUpdateCheckOutcome& outcome) {
    if (self) self->refreshUpdateMenuItem();
    if (MenuUpdateCheck* current = MenuUpdateCheck::installed()) current->presentMenuUpdateOutcome(outcome);
  });
}

void MenuBarManager::refreshUpdateMenuItem() {
  QAction* item = StatusMenuItem::withIdentifier(statusMenu(), QStringLiteral("QuilloraMenuCheckForUpdates"));
  if (!item) return;
  const MenuUpdateCheck* checker = MenuUpdateCheck::installed();
  const bool running = checker && checker->menuCheckInProgress();
  StatusMenuItem::setTitle(item, running ? QStringLiteral("Checking…") : QStringLiteral("Check for Updates"));
  item->setEnabled(!running);
}
