#include "app/startup_hooks.h"

QStringList StartupHooks::missingSteps() const {
  QStringList missing;
  auto check = [&](bool present, const char* name) {
    if (!present) missing.append(QString::fromLatin1(name));
  };
  check(bool(installServices), "settings services");
  check(bool(startMemoryMonitoring), "memory pressure monitoring");
  check(bool(stopMemoryMonitoring), "memory pressure monitoring stop");
  check(bool(reloadCaptureRunJournal), "capture-run journal");
  check(bool(initializeHotkeys), "hot keys");
  check(bool(verifyHotkeyRegistration), "hot-key verification");
  check(bool(prepareRecordingOutputAccess), "recording output folder");
  check(bool(prepareWebCaptureOutputAccess), "web-capture output folder");
  check(bool(runLegacyCaptureFormatMigration), "legacy capture-format migration");
  check(bool(finishCaptureHistoryInitialization), "capture history");
  check(bool(startCaptureOutputWatcher), "capture output folder watcher");
  check(bool(recoverCrashLeftRecordings), "recovery of recordings a killed run left");
  check(bool(stopRecordingOutputAccess), "recording output folder stop");
  check(bool(stopWebCaptureOutputAccess), "web-capture output folder stop");
  check(bool(syncLoginLaunch), "launch at login");
  check(bool(updateAppShortcutParameters), "app shortcuts");
  check(bool(initializeMenuBar), "status item and menu");
  check(bool(setupFloatingPanel), "floating toolkit");
  check(bool(applyDockVisibility), "taskbar presence");
  check(bool(startUpdateChecker), "update checker");
  check(bool(endAccountPresence), "support account");
  check(bool(persistSettingsWindowFrame), "settings window frame");
  check(bool(handleSignInCallback), "sign-in callbacks");
  check(bool(openSettingsWindow), "settings window");
  check(bool(shouldTerminate), "quit protection");
  check(bool(finishWorkBeforeQuit), "finishing recordings and screenshots before quitting");
  check(bool(bringWindowsForward), "bringing windows forward");
  check(bool(observeQuitCommand), "quit command");
  check(bool(performLaunchAction), "launcher actions");
  return missing;
}
