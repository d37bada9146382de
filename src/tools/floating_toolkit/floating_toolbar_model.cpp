#include "tools/floating_toolkit/floating_toolbar_model.h"

#include "platform/foundation/log.h"
#include "recording/engine/integration/all_displays_audio_choice.h"
#include "recording/manager/recording_target_catalog.h"
#include "settings/store/app_settings.h"
#include "settings/store/settings_keys_displays.h"
#include "ui/windows/toolkit_host_capability.h"
#include "tools/floating_toolkit/floating_toolkit_call.h"
#include "tools/floating_toolkit/floating_toolkit_doors.h"

namespace FloatingToolbarModel {

QList<Item> items(const AppSettings& s) {
  QList<Item> row{Item::screenshotMenu, Item::recordButton, Item::divider, Item::engineMenu};
  if (s.recordingEngine() != QLatin1String("cameracore")) {
    row << (isAppCoreAudioOnlyCapture(s) ? Item::audioOnlyLabel : Item::targetMenu);
    if (s.isAllDisplaysRecordingMode() && s.isMicrophoneEnabledForCurrentEngine()) row << Item::allDisplaysAudioMenu;
  }
  row << Item::divider;
  QList<Item> tools;
  if (s.showFloatingToolkitAppearanceButton()) tools << Item::appearanceButton;
  if (s.showFloatingToolkitSaveLocationButton()) tools << Item::saveLocationButton;
  if (s.showFloatingToolkitArchiverButton()) tools << Item::archiveButton;
  if (ToolkitHostCapabilities::isSupported(ToolkitHostCapability::magnifierHostUI) && s.showMagnifierInFloatingToolkit())
    tools << Item::magnifierButton;
  if (ToolkitHostCapabilities::isSupported(ToolkitHostCapability::screenReaderHostUI) &&
      s.showScreenReaderInFloatingToolkit())
    tools << Item::textToSpeechMenu;
  const bool toolsHub = s.quilloraToolsLauncherEnabled() && s.showQuilloraToolsLauncherInFloatingToolkit();
  const bool sections = s.showSettingsPopoutLauncherInFloatingToolkit();
  row << tools;
  if (!tools.isEmpty() || toolsHub || sections) row << Item::divider;
  row << Item::guideButton << Item::settingsButton;
  if (toolsHub) row << Item::toolsHubButton;
  if (sections) row << Item::settingsSectionsButton;
  if (s.floatingToolkitCollapsibleModeEnabled()) row << Item::collapseButton;
  return row;
}

bool isScreenshotBlocked(const AppSettings& s, bool isRecording) {
  return isRecording && !s.allowScreenshotsDuringRecording();
}

bool isWebRecordingTarget(const AppSettings& s) {
  return s.recordingEngine() == QLatin1String("sc") && s.recordingTarget() == QLatin1String("webRecording") &&
         s.webRecordingNetworkEnabled();
}

QList<ScreenshotItem> screenshotItems(const AppSettings& s, bool isRecording) {
  const bool enabled = !isScreenshotBlocked(s, isRecording);
  QList<ScreenshotItem> list{
      {QStringLiteral("Selection Screenshot"), QStringLiteral("rectangle.dashed"), QStringLiteral("screenshot_selection"), enabled},
      {QStringLiteral("Full Screen Screenshot"), QStringLiteral("rectangle.inset.filled"), QStringLiteral("screenshot_fullscreen"), enabled},
      {QStringLiteral("Window Screenshot"), QStringLiteral("rectangle.on.rectangle"), QStringLiteral("screenshot_window"), enabled},
      {QStringLiteral("Multi-Window Screenshot"), QStringLiteral("rectangle.on.rectangle.angled"),
       QStringLiteral("screenshot_multi_window"), enabled}};
  if (s.displayMode() != QLatin1String("single")) {
    list.append({QStringLiteral("Focus Display Screenshot"), QStringLiteral("display"),
                 QStringLiteral("screenshot_current_display"), enabled});
    list.append({QStringLiteral("Capture All Displays"), QStringLiteral("display.2"), QStringLiteral("capture_all_displays"),
                 enabled});
  }
  if (s.webCaptureNetworkEnabled())
    list.append({QStringLiteral("Web Capture"), QStringLiteral("globe"), QString(), true, true});
  return list;
}

QString engineDisplayName(const QString& engine) {
  for (const auto& [value, title] : engineChoices())
    if (value == engine) return title;
  return engine;
}

QList<QPair<QString, QString>> engineChoices() {
  return {{QStringLiteral("sc"), QStringLiteral("MobilityCore")},
          {QStringLiteral("appcore"), QStringLiteral("AppCore")},
          {QStringLiteral("cameracore"), QStringLiteral("CameraCore")}};
}

QList<QPair<QString, QString>> allowedTargets(const AppSettings& s) {
  return RecordingTargetCatalog::allowedTargetSet(s.allowedTargetsForSettings());
}

QString currentTargetLabel(const AppSettings& s) {
  const QString target = s.recordingTarget();
  for (const auto& [key, label] : allowedTargets(s))
    if (key == target) return label;
  return target;
}

QString targetAccessibilityLabel(const AppSettings& s) {
  QString label = QStringLiteral("Recording target: ") + currentTargetLabel(s);
  if (s.recordingTarget() == QLatin1String("all") && s.isAllDisplaysRecordingMode() &&
      s.isMicrophoneEnabledForCurrentEngine())
    label += QStringLiteral(", ") + allDisplaysAudioSummary(s);
  return label;
}

void ensureRecordingTargetAllowed(AppSettings& s) {
  const QList<QPair<QString, QString>> allowed = allowedTargets(s);
  const QString target = s.recordingTarget();
  for (const auto& entry : allowed)
    if (entry.first == target) return;
  s.setRecordingTarget(allowed.isEmpty() ? QStringLiteral("main") : allowed.first().first);
}

QString recordAccessibilityLabel(const AppSettings& s, bool isRecording) {
  if (isRecording) return QStringLiteral("Stop recording");
  if (isWebRecordingTarget(s)) return QStringLiteral("Open Recording Browser");
  if (isAppCoreAudioOnlyCapture(s)) return QStringLiteral("Open Capture Window");
  return QStringLiteral("Start recording");
}

void performRecordAction(const AppSettings& s, const FloatingToolkitDoors& doors) {
  using FloatingToolkitCall::run;
  const bool recording = FloatingToolkitCall::ask(doors.isRecording, "isRecording");
  if (isWebRecordingTarget(s)) {
    if (recording) {
      // A click on "Stop recording" always stops: the frontmost web recording when there is a
      // recording window, else the recording itself (a minimised or closed browser included).
      if (FloatingToolkitCall::ask(doors.stopFrontmostWebRecording, "stopFrontmostWebRecording")) return;
      run(doors.stopRecording, "stopRecording");
      return;
    }
    if (FloatingToolkitCall::count(doors.openWebRecordingWindowCount, "openWebRecordingWindowCount") == 0) {
      run(doors.openWebRecording, "openWebRecording");
      return;
    }
    run(doors.bringWebRecordingWindowForward, "bringWebRecordingWindowForward");
    run(doors.postOwnWindowsVisibilityChanged, "postOwnWindowsVisibilityChanged");
    return;
  }
  if (isAppCoreAudioOnlyCapture(s)) {
    if (recording) run(doors.stopRecording, "stopRecording");
    else run(doors.showAudioOnlyWindow, "showAudioOnlyWindow");
    return;
  }
  if (recording) run(doors.stopRecording, "stopRecording");
  else run(doors.startScreenRecording, "startScreenRecording");
}

void performWebCapture(const FloatingToolkitDoors& doors) {
  using FloatingToolkitCall::run;
  if (FloatingToolkitCall::count(doors.openWebCaptureWindowCount, "openWebCaptureWindowCount") == 0) {
    run(doors.openWebCapture, "openWebCapture");
    return;
  }
  run(doors.bringWebCaptureWindowForward, "bringWebCaptureWindowForward");
  run(doors.postOwnWindowsVisibilityChanged, "postOwnWindowsVisibilityChanged");
}

}  // namespace FloatingToolbarModel
