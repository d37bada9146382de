#include "app/startup_hooks.h"

QStringList StartupHooks::missingSteps() const {
  QStringList missing;
  auto check = [&](bool present, const char* name) {
    if (!present) missing.append(QString::fromLatin1(name));
  };
  check(bool(startMemoryMonitoring), "memory pressure monitoring");
  check(bool(reloadCaptureRunJournal), "capture-run journal");
  check(bool(initializeHotkeys), "hot keys");
  check(bool(prepareRecordingOutputAccess), "recording output folder");
  check(bool(prepareWebCaptureOutputAccess), "web-capture output folder");
  check(bool(runLegacyCaptureFormatMigration), "legacy capture-format migration");
  check(bool(finishCaptureHistoryInitialization), "capture history");
  check(bool(startCaptureOutputWatcher), "capture output folder watcher");
  check(bool(syncLoginLaunch), "launch at login");
  check(bool(updateAppShortcutParameters), "app shortcuts");
  check(bool(initializeMenuBar), "status item and menu");
  check(bool(setupFloatingPanel), "floating toolkit");
  check(bool(startUpdateChecker), "update checker");
  check(bool(endAccountPresence), "support account");
  check(bool(handleSignInCallback), "sign-in callbacks");
  check(bool(shouldTerminate), "quit protection");
  return missing;
}
