#include "app/startup_wiring.h"

#include "app/menu_bar/menu_bar_manager.h"
#include "capture/screenshot/all_displays_capture.h"
#include "capture/screenshot/display_layout_analyzer.h"
#include "capture/screenshot/screenshot_manager.h"
#include "capture/screenshot/window_selection_eligibility.h"
#include "capture/targets/window_manager_overlay_controller.h"
#include "diagnostics/capture_run_journal.h"
#include "diagnostics/memory_pressure_monitor.h"
#include "history/log_manager.h"
#include "hotkeys/hotkey_manager.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

namespace {

void bringWindowsForward() {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (!window->isVisible()) continue;
    window->raise();
    window->requestActivate();
  }
}

// The calls the dispatcher makes upward; those of subsystems this build lacks stay empty and
// are logged by the dispatcher as not wired.
HotkeyActionTargets hotkeyActionTargets() {
  HotkeyActionTargets targets;
  targets.activateApplication = bringWindowsForward;

  targets.isScreenshotBlocked = [] { return ScreenshotManager::shared().isScreenshotBlocked(); };
  targets.takeScreenshotWithInstructions = [](const QString& type) {
    ScreenshotManager::shared().takeScreenshotWithInstructions(type);
  };
  targets.takeWindowScreenshot = [](bool shadow) { ScreenshotManager::shared().takeWindowScreenshot(shadow); };
  targets.takeMultiWindowScreenshot = [](bool shadow) { ScreenshotManager::shared().takeMultiWindowScreenshot(shadow); };
  targets.takeFocusDisplayScreenshot = [] { ScreenshotManager::shared().takeFocusDisplayScreenshot(); };
  targets.refreshedOrderedDisplays = [] {
    DisplayLayoutAnalyzer& layout = DisplayLayoutAnalyzer::shared();
    layout.refreshDisplays();
    QList<quint32> ids;
    for (const DisplayInfo& display : layout.orderedDisplays()) ids << display.displayID;
    return ids;
  };
  targets.captureDisplays = [](const QList<quint32>& ids) { AllDisplaysCapture::shared().captureDisplaysFromHotkey(ids); };
  targets.isWindowPickerActive = [] { return WindowManagerOverlayController::shared().isSelectionActive(); };
  targets.dismissWindowPicker = [] { WindowManagerOverlayController::shared().dismissPicker(); };
  return targets;
}

// The window picker lists the windows the eligibility rules admit for a window capture.
QList<PickableWindow> pickableWindows() {
  QList<PickableWindow> windows;
  const auto environment = WindowSelectionEligibility::environment();
  if (!environment.onScreenWindowList) return windows;
  const qint32 ownPid = qint32(QCoreApplication::applicationPid());
  for (const WindowListEntry& entry : environment.onScreenWindowList()) {
    if (!entry.windowNumber) continue;
    if (!WindowSelectionEligibility::filterWindowInfos(entry, WindowSelectionEligibility::Context::windowCapture,
                                                       ownPid, true))
      continue;
    windows << PickableWindow{*entry.windowNumber, entry.name.value_or(QString()), entry.ownerName.value_or(QString())};
  }
  return windows;
}

}  // namespace

StartupHooks makeStartupHooks() {
  StartupHooks hooks;
  hooks.startMemoryMonitoring = [] { MemoryPressureMonitor::shared().startMonitoring(); };
  hooks.stopMemoryMonitoring = [] { MemoryPressureMonitor::shared().stopMonitoring(); };
  hooks.reloadCaptureRunJournal = [] { CaptureRunJournal::shared().reload(); };

  hooks.initializeHotkeys = [] {
    WindowManagerOverlayController::shared().setWindowSource(pickableWindows);
    HotkeyManager& hotkeys = HotkeyManager::shared();
    hotkeys.setActionTargets(hotkeyActionTargets());
    hotkeys.start();
  };
  hooks.verifyHotkeyRegistration = [] { HotkeyManager::shared().verifyHotkeyRegistration(); };

  // The history store reads its file on first use; output-folder access is ready by now.
  hooks.finishCaptureHistoryInitialization = [] { LogManager::shared(); };

  hooks.initializeMenuBar = [] { MenuBarManager::shared().initializeImmediate(); };
  hooks.bringWindowsForward = bringWindowsForward;
  return hooks;
}
