#pragma once

#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "settings/store/app_settings.h"
#include "settings/store/unpublished_settings.h"
#include "guide/model/guide_window_id.h"
#include "ui/windows/toolkit/floating_toolkit_doors.h"

#include <QStringList>
#include <memory>

// Settings in a scratch store and doors that record each call by name (with its argument).
struct ToolkitFixture {
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  TestScheduler scheduler;
  AppSettings settings{*defaults, center, scheduler};
  QStringList calls;
  bool recording = false;
  bool hasFrontmostWebRecording = false;
  int webCaptureWindows = 0;
  int webRecordingWindows = 0;
  FloatingToolkitDoors doors;

  ToolkitFixture() {
    // The reader's menu speaks through the shared presenter: tests that want it make their own.
    settings.setShowScreenReaderInFloatingToolkit(false);
    auto call = [this](const char* name) { return [this, name] { calls << QString::fromLatin1(name); }; };
    doors.executeAction = [this](const QString& action) { calls << QStringLiteral("executeAction:") + action; };
    doors.isRecording = [this] { return recording; };
    doors.startScreenRecording = call("startScreenRecording");
    doors.stopRecording = call("stopRecording");
    doors.stopFrontmostWebRecording = [this] {
      if (!hasFrontmostWebRecording) return false;
      calls << QStringLiteral("stopFrontmostWebRecording");
      return true;
    };
    doors.showAudioOnlyWindow = call("showAudioOnlyWindow");
    doors.openWebCaptureWindowCount = [this] { return webCaptureWindows; };
    doors.openWebCapture = call("openWebCapture");
    doors.bringWebCaptureWindowForward = call("bringWebCaptureWindowForward");
    doors.openWebRecordingWindowCount = [this] { return webRecordingWindows; };
    doors.openWebRecording = call("openWebRecording");
    doors.bringWebRecordingWindowForward = call("bringWebRecordingWindowForward");
    doors.postOwnWindowsVisibilityChanged = call("postOwnWindowsVisibilityChanged");
    doors.openSettingsWindowOnTab = [this](SettingsTab tab) {
      calls << QStringLiteral("openSettingsWindowOnTab:%1").arg(int(tab));
    };
    doors.openMediaStudioArchive = call("openMediaStudioArchive");
    doors.toggleMagnifier = call("toggleMagnifier");
    doors.showToolsLauncher = call("showToolsLauncher");
    doors.showSettingsPopoutLauncher = call("showSettingsPopoutLauncher");
    doors.openGuideWindow = [this](GuideWindowID id) { calls << QStringLiteral("openGuideWindow:%1").arg(int(id)); };
    doors.showTextToSpeechWindow = call("showTextToSpeechWindow");
  }

  // Every optional button off.
  void turnOptionsOff() {
    settings.setShowFloatingToolkitAppearanceButton(false);
    settings.setShowFloatingToolkitSaveLocationButton(false);
    settings.setShowFloatingToolkitArchiverButton(false);
    settings.setShowMagnifierInFloatingToolkit(false);
    settings.setShowScreenReaderInFloatingToolkit(false);
    settings.setQuilloraToolsLauncherEnabled(false);
    settings.setShowQuilloraToolsLauncherInFloatingToolkit(false);
    settings.setShowSettingsPopoutLauncherInFloatingToolkit(false);
    settings.setFloatingToolkitCollapsibleModeEnabled(false);
  }
};
