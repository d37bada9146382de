#include "app/startup_wiring.h"

#include "diagnostics/capture_run_journal.h"
#include "diagnostics/memory_pressure_monitor.h"
#include "history/log_manager.h"
#include "hotkeys/hotkey_manager.h"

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
  return targets;
}

}  // namespace

StartupHooks makeStartupHooks() {
  StartupHooks hooks;
  hooks.startMemoryMonitoring = [] { MemoryPressureMonitor::shared().startMonitoring(); };
  hooks.stopMemoryMonitoring = [] { MemoryPressureMonitor::shared().stopMonitoring(); };
  hooks.reloadCaptureRunJournal = [] { CaptureRunJournal::shared().reload(); };

  hooks.initializeHotkeys = [] {
    HotkeyManager& hotkeys = HotkeyManager::shared();
    hotkeys.setActionTargets(hotkeyActionTargets());
    hotkeys.start();
  };
  hooks.verifyHotkeyRegistration = [] { HotkeyManager::shared().verifyHotkeyRegistration(); };

  // The history store reads its file on first use; output-folder access is ready by now.
  hooks.finishCaptureHistoryInitialization = [] { LogManager::shared(); };

  hooks.bringWindowsForward = bringWindowsForward;
  return hooks;
}
