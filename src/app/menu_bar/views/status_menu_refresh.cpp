// The refreshers that work across the menu's sections: shortcuts by command, the start items
// while a recording runs, screenshot availability, the recording-target line and the
// microphone item.
#include "app/menu_bar/views/status_menu_builder.h"

#include "app/menu_bar/views/status_menu_item.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "settings/store/settings_keys_displays.h"

#include <QMenu>

namespace {

struct CommandShortcut {
  const char* command;
  const char* hotkeyAction;
};

// Commands whose item always shows the shortcut of a hot-key action.
constexpr CommandShortcut kCommandShortcuts[] = {
    {"screenshotFullScreen", "screenshot_fullscreen"},
    {"screenshotSelection", "screenshot_selection"},
    {"screenshotWindow", "screenshot_window"},
    {"screenshotCurrentDisplay", "screenshot_current_display"},
    {"captureAllDisplays", "capture_all_displays"},
    {"openWebCapture", "web_capture"},
    {"openNewWebCaptureWindow", "web_capture_new_window"},
    {"startRecording", "recording_toggle"},
    {"showWebRecordingBrowser", "recording_toggle"},
    {"showCameraCoreWindow", "recording_toggle"},
    {"showAppCoreAudioWindow", "recording_toggle"},
    {"openNewWebRecordingBrowserWindow", "web_recording_new_window"},
    {"toggleCameraEnabled", "camera_toggle"},
};

const char* const kStartItemIdentifiers[] = {"QuilloraMenuStartRecording", "WebRecordingOpenBrowserItem",
                                             "AppCoreAudioOpenCaptureWindowItem", "CameraCoreOpenCaptureWindowItem"};

bool isVisibleItem(const QMenu* menu, const QString& identifier, int* index) {
  QAction* item = StatusMenuItem::withIdentifier(menu, identifier);
  if (!item || !item->isVisible()) return false;
  *index = StatusMenuItem::indexOf(menu, item);
  return true;
}

bool isVisibleTitled(const QMenu* menu, const QString& title, int* index) {
  QAction* item = StatusMenuItem::withTitle(menu, title);
  if (!item || !item->isVisible()) return false;
  *index = StatusMenuItem::indexOf(menu, item);
  return true;
}

}  // namespace

void StatusMenuBuilder::refreshMenuKeyEquivalents(QMenu* menu) const {
  AppSettings* settings = m_context.settings;
  for (QAction* item : menu->actions()) {
    const QString command = StatusMenuItem::command(item);
    if (command.isEmpty()) continue;
    bool handled = false;
    for (const CommandShortcut& entry : kCommandShortcuts) {
      if (command != QLatin1String(entry.command)) continue;
      applyHotkeyKeyEquivalent(QString::fromLatin1(entry.hotkeyAction), item);
      handled = true;
      break;
    }
    if (handled) continue;
    const QString presentation = settings ? settings->settingsMenuPresentation() : QString();
    if (command == QLatin1String("showQuilloraToolsLauncher")) {
      if (settings && settings->quilloraToolsLauncherEnabled() && settings->showQuilloraToolsLauncherInMenuBar())
        applyHotkeyKeyEquivalent(QStringLiteral("show_quillora_tools_launcher"), item);
      else StatusMenuItem::clearKeyEquivalent(item);
    } else if (command == QLatin1String("showSettingsPopoutLauncher")) {
      if (presentation == QLatin1String("settingsSectionsOnly") || presentation == QLatin1String("both"))
        applyHotkeyKeyEquivalent(QStringLiteral("show_settings_popout_launcher"), item);
      else StatusMenuItem::clearKeyEquivalent(item);
    } else if (command == QLatin1String("openSettings")) {
      if (presentation == QLatin1String("fullSettingsOnly") || presentation == QLatin1String("both"))
        applyHotkeyKeyEquivalent(QStringLiteral("show_settings"), item);
      else StatusMenuItem::clearKeyEquivalent(item);
    } else if (command == QLatin1String("screenshotMultipleWindows")) {
      item->setData(multipleWindowsItemDescription());
    } else if (command == QLatin1String("toggleMagnifierFromMenu") ||
               command == QLatin1String("showMagnifierControlsFromMenu")) {
      StatusMenuItem::clearKeyEquivalent(item);
    }
  }
  refreshScreenshotItemTooltips(menu);
  refreshWebCaptureItems(menu);
  refreshRecordingStartItems(menu);
  refreshAppCoreAudioItems(menu);
  hideStartItemsWhileRecording(menu);
  if (QAction* item = StatusMenuItem::withIdentifier(menu, QStringLiteral("BringCaptureWindowToFrontItem")))
    refreshBringCaptureWindowItem(item);
}

void StatusMenuBuilder::hideStartItemsWhileRecording(QMenu* menu) const {
  if (!m_context.recording || !m_context.recording->isRecording()) return;
  // A recording being stopped takes the next start (it waits for the save), as the recording key does.
  if (m_context.recording->isStopUnderWay() && !m_context.recording->hasStartWaitingForStop()) return;
  for (const char* identifier : kStartItemIdentifiers) {
    QAction* item = StatusMenuItem::withIdentifier(menu, QString::fromLatin1(identifier));
    if (!item) continue;
    item->setVisible(false);
    StatusMenuItem::clearKey(item);
  }
}

void StatusMenuBuilder::refreshScreenshotItemsAvailability(QMenu* menu) const {
  if (!menu || menu->actions().isEmpty()) return;
  static const QStringList screenshotCommands{
      QStringLiteral("screenshotFullScreen"),     QStringLiteral("screenshotSelection"),
      QStringLiteral("screenshotWindow"),         QStringLiteral("screenshotMultipleWindows"),
      QStringLiteral("screenshotCurrentDisplay"), QStringLiteral("captureAllDisplays")};
  const bool blocked = m_context.isScreenshotBlockedByRecording && m_context.isScreenshotBlockedByRecording();
  const bool blockedTooltip = screenshotsBlockedForTooltips();
  const bool show = showMenuTooltips();
  for (QAction* item : menu->actions()) {
    const QString command = StatusMenuItem::command(item);
    const bool button = command == QLatin1String("screenshotButtonClicked");
    if (!button && !screenshotCommands.contains(command)) continue;
    item->setEnabled(!blocked);
    if (button) StatusMenuItem::setToolTip(item, std::nullopt);
    else if (blockedTooltip) StatusMenuItem::setToolTip(item, QStringLiteral("Screenshots disabled during recording"));
    else if (show) StatusMenuItem::setToolTip(item, screenshotItemTooltip(command));
    else StatusMenuItem::setToolTip(item, std::nullopt);
  }
}

std::optional<int> StatusMenuBuilder::recordingSectionAnchorIndex(const QMenu* menu) const {
  int index = -1;
  if (isVisibleItem(menu, QStringLiteral("WebRecordingOpenBrowserItem"), &index) ||
      isVisibleItem(menu, QStringLiteral("AppCoreAudioOpenCaptureWindowItem"), &index) ||
      isVisibleTitled(menu, QStringLiteral("Start Recording"), &index) ||
      isVisibleItem(menu, QStringLiteral("WebRecordingNewBrowserWindowItem"), &index) ||
      isVisibleTitled(menu, QStringLiteral("Stop Recording"), &index) ||
      isVisibleItem(menu, QStringLiteral("BringRecordingWindowToFrontItem"), &index))
    return index;
  if (QAction* start = StatusMenuItem::withTitle(menu, QStringLiteral("Start Recording")))
    return StatusMenuItem::indexOf(menu, start);
  return std::nullopt;
}

int StatusMenuBuilder::recordingTargetStatusInsertionIndex(const QMenu* menu, int anchor) const {
  static const QStringList toggles{QStringLiteral("MobilityCoreCameraPowerItem"), QStringLiteral("AppCoreCameraPowerItem"),
                                   QStringLiteral("MicrophoneMenuItem")};
  const QList<QAction*> items = menu->actions();
  for (int i = 0; i < anchor && i < items.size(); ++i)
    if (toggles.contains(items.at(i)->objectName())) return i;
  return std::max(anchor - 1, 0);
}

void StatusMenuBuilder::positionRecordingTargetStatusItem(QMenu* menu) const {
  QAction* status = StatusMenuItem::withIdentifier(menu, QStringLiteral("RecordingTargetStatusItem"));
  if (!status) return;
  const std::optional<int> anchor = recordingSectionAnchorIndex(menu);
  if (!anchor) return;
  const int target = recordingTargetStatusInsertionIndex(menu, *anchor);
  const int current = StatusMenuItem::indexOf(menu, status);
  if (target == current) return;
  menu->removeAction(status);
  const int insertAt = current < target ? target - 1 : target;
  const QList<QAction*> items = menu->actions();
  if (insertAt >= items.size()) menu->addAction(status);
  else menu->insertAction(items.at(insertAt), status);
}

void StatusMenuBuilder::refreshMicrophoneItem(QMenu* menu) const {
  QAction* item = StatusMenuItem::withIdentifier(menu, QStringLiteral("MicrophoneMenuItem"));
  if (!item || !m_context.settings) return;
  AppSettings& settings = *m_context.settings;
  const QString engine = settings.recordingEngine();
  item->setCheckable(true);
  StatusMenuItem::showsCheckMark(item);
  if (engine == QLatin1String("sc")) {
    item->setChecked(settings.recordMicrophone());
    item->setEnabled(true);
  } else if (engine == QLatin1String("appcore")) {
    if (isAppCoreAudioOnlyCapture(settings)) {
      if (!settings.appCoreMicrophoneEnabled()) settings.setAppCoreMicrophoneEnabled(true);
      item->setChecked(true);
      item->setEnabled(false);
    } else {
      item->setChecked(settings.appCoreMicrophoneEnabled());
      item->setEnabled(true);
    }
  } else {
    menu->removeAction(item);
    item->deleteLater();
  }
}
