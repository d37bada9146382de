#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

// What the start-up and termination sequences call in the other subsystems. The application
// fills in the subsystems it is built with (startup_wiring.cpp); a step left empty is skipped
// and named once in the log, so the order of the steps that do run never changes.
struct StartupHooks {
  using Step = std::function<void()>;

  // Before the settings are first loaded: the services the settings store and the shared
  // helpers read (hardware generation, colour vision, taskbar presence).
  Step installServices;

  // Diagnostics and resource monitors.
  Step startMemoryMonitoring;
  Step stopMemoryMonitoring;
  Step reloadCaptureRunJournal;
  // Global hot keys.
  Step initializeHotkeys;
  Step verifyHotkeyRegistration;
  // Output folders and capture history, in this order at start-up.
  Step prepareRecordingOutputAccess;
  Step prepareWebCaptureOutputAccess;
  Step runLegacyCaptureFormatMigration;
  Step finishCaptureHistoryInitialization;
  Step startCaptureOutputWatcher;
  // Movies a killed run left in the output folders: repaired and listed, off the interface thread.
  Step recoverCrashLeftRecordings;
  Step stopRecordingOutputAccess;
  Step stopWebCaptureOutputAccess;
  // The rest of the shell and its neighbours.
  Step syncLoginLaunch;
  Step updateAppShortcutParameters;
  Step initializeMenuBar;
  Step setupFloatingPanel;
  Step applyDockVisibility;
  Step startUpdateChecker;  // starts the automatic update schedule once
  Step endAccountPresence;
  // At the start of leaving: the actions' bus name goes to a copy started meanwhile, and no
  // action is taken any longer by this one.
  Step withdrawAppShortcuts;
  Step persistSettingsWindowFrame;  // stores the settings window's frame when it is open
  std::function<void(const QUrl&)> handleSignInCallback;
  Step openSettingsWindow;
  std::function<bool()> shouldTerminate;  // quit protection's decision; empty: quit
  // Runs after an allowed quit and before termination: stops what still records, lets the
  // screenshots under way finish, and calls the continuation once their files are written and
  // their notices sent (bounded). Empty: terminate at once.
  std::function<void(std::function<void()> terminate)> finishWorkBeforeQuit;
  Step bringWindowsForward;
  // Performs the launcher action of that name (`--action`'s, or one a later copy handed over).
  std::function<void(const QString& action)> performLaunchAction;
  // Connects the status menu's "Quit Quillora" to the application's quit request.
  std::function<void(std::function<void()> requestTermination)> observeQuitCommand;

  // Names of the steps left empty, for the start-up log.
  QStringList missingSteps() const;
};
