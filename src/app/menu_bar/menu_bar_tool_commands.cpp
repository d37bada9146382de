// The status menu's tool-window commands, the camera and microphone toggles, the CameraCore
// window as it announces itself, and Quit.
#include "app/menu_bar/menu_bar_manager.h"

#include "app/menu_bar/views/status_menu_builder.h"
#include "app/menu_bar/views/status_menu_item.h"
#include "settings/store/camera_power_control.h"
#include "platform/desktop/media_permissions.h"
#include "platform/desktop/status_item.h"
#include "platform/foundation/alert_presenter.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "settings/store/app_settings.h"
#include "settings/store/settings_keys_displays.h"

#include <QMenu>
#include <QPointer>

namespace {

const QString kScreenMicrophoneMessage = QStringLiteral(
    "Enable microphone access for Quillora in your desktop's privacy settings → Microphone to include audio in "
    "recordings.");
const QString kAppCoreMicrophoneMessage = QStringLiteral(
    "Enable microphone access for Quillora in your desktop's privacy settings → Microphone to include microphone "
    "audio in AppCore recordings.");

QString toolBoolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// Runs a target the start-up wired; an empty one is named in the log.
template <class F>
void runTool(const F& target, const char* name) {
  if (target) target();
  else qlog(QStringLiteral("⚠️ MenuBarManager: %1 not wired").arg(QLatin1String(name)));
}

}  // namespace

void MenuBarManager::quit() { emit quitRequested(); }

void MenuBarManager::showCameraCoreWindow() {
  qlog(QStringLiteral("🎥 MENU: Showing CameraCore capture window"));
  qlog(QStringLiteral("🎬 CameraCore: Opening capture window from menu"));
  const HotkeyActionTargets targets = m_services.toolTargets ? m_services.toolTargets() : HotkeyActionTargets{};
  // The camera window opens on a later turn, as it does from the hot key.
  auto open = targets.showCameraCoreWindow;
  m_services.scheduler->async([open] { runTool(open, "showCameraCoreWindow"); });
}

void MenuBarManager::showAppCoreAudioWindow() {
  qlog(QStringLiteral("🔊 MENU: Opening AppCore audio capture window"));
  const HotkeyActionTargets targets = m_services.toolTargets ? m_services.toolTargets() : HotkeyActionTargets{};
  runTool(targets.showAudioOnlyWindow, "showAudioOnlyWindow");
}

void MenuBarManager::showWebRecordingBrowser() {
  qlog(QStringLiteral("🌐 MENU: Opening Recording Browser"));
  qlog(QStringLiteral("🌐 WebRecording: Opening Recording Browser from menu"));
  if (!m_services.settings->webRecordingNetworkEnabled()) {
    qlog(QStringLiteral("🌐 WebRecording: Browser not offered (network toggle off)"));
    return;
  }
  const HotkeyActionTargets targets = m_services.toolTargets ? m_services.toolTargets() : HotkeyActionTargets{};
  runTool(targets.openWebRecording, "openWebRecording");
}

void MenuBarManager::openNewWebRecordingBrowserWindow() {
  if (!m_services.settings->webRecordingNetworkEnabled()) return;
  const HotkeyActionTargets targets = m_services.toolTargets ? m_services.toolTargets() : HotkeyActionTargets{};
  runTool(targets.openNewRecordingBrowserWindow, "openNewRecordingBrowserWindow");
}

void MenuBarManager::showQuilloraToolsLauncher() {
  // Not forced: the launcher opens only while its setting is on.
  if (!m_services.settings->quilloraToolsLauncherEnabled()) return;
  const HotkeyActionTargets targets = m_services.toolTargets ? m_services.toolTargets() : HotkeyActionTargets{};
  runTool(targets.showToolsLauncher, "showToolsLauncher");
}

void MenuBarManager::showSettingsPopoutLauncher() {
  const HotkeyActionTargets targets = m_services.toolTargets ? m_services.toolTargets() : HotkeyActionTargets{};
  runTool(targets.showSettingsPopoutLauncher, "showSettingsPopoutLauncher");
}

void MenuBarManager::showSettingsWindowsManager() {
  const HotkeyActionTargets targets = m_services.toolTargets ? m_services.toolTargets() : HotkeyActionTargets{};
  runTool(targets.presentSettingsWindowsManager, "presentSettingsWindowsManager");
}

void MenuBarManager::toggleMagnifierFromMenu() {
  const HotkeyActionTargets targets = m_services.toolTargets ? m_services.toolTargets() : HotkeyActionTargets{};
  if (!targets.magnifierAvailable || !targets.magnifierAvailable()) return;
  runTool(targets.toggleMagnifier, "toggleMagnifier");
  scheduleStatusMenuRefresh();
}

void MenuBarManager::showMagnifierControlsFromMenu() {
  const HotkeyActionTargets targets = m_services.toolTargets ? m_services.toolTargets() : HotkeyActionTargets{};
  if (!targets.magnifierAvailable || !targets.magnifierAvailable()) return;
  runTool(targets.showMagnifierControls, "showMagnifierControls");
}

// --- Camera and microphone ----------------------------------------------------------------------

void MenuBarManager::toggleCameraEnabled() {
  const bool value = !m_services.settings->cameraEnabled();
  if (CameraPowerControl* camera = CameraPowerControl::installed()) camera->setMobilityCoreCameraEnabled(value, QStringLiteral("Menu"));
  else qlog(QStringLiteral("⚠️ MenuBarManager: camera power control not wired"));
  qlog(QStringLiteral("📹 MENU: Camera enabled toggled to ") + toolBoolText(value));
  QPointer<MenuBarManager> self(this);
  m_services.scheduler->async([self] {
    if (self) self->scheduleStatusMenuRefresh();
  });
}

void MenuBarManager::toggleAppCoreCamera() {
  const bool value = !m_services.settings->appCoreCameraEnabled();
  if (CameraPowerControl* camera = CameraPowerControl::installed()) camera->setAppCoreCameraEnabled(value, QStringLiteral("Menu"));
  else qlog(QStringLiteral("⚠️ MenuBarManager: camera power control not wired"));
  qlog(QStringLiteral("📹 MENU: AppCore camera toggled to ") + toolBoolText(value));
  QPointer<MenuBarManager> self(this);
  m_services.scheduler->async([self] {
    if (self) self->scheduleStatusMenuRefresh();
  });
}

void MenuBarManager::toggleMicrophone() {
  AppSettings& settings = *m_services.settings;
  const QString engine = settings.recordingEngine();
  if (engine == QLatin1String("sc")) {
    setRecordMicrophone(!settings.recordMicrophone(), kScreenMicrophoneMessage);
  } else if (engine == QLatin1String("appcore")) {
    // Audio-only recordings always take the microphone; the item is shown on and disabled.
    if (isAppCoreAudioOnlyCapture(settings)) return;
    setAppCoreMicrophone(!settings.appCoreMicrophoneEnabled(), kAppCoreMicrophoneMessage);
  }
}

void MenuBarManager::setRecordMicrophone(bool value, const QString& message) {
  m_services.settings->setRecordMicrophone(value);
  checkMicrophonePermission(false, value ? message : QString());
}

void MenuBarManager::setAppCoreMicrophone(bool value, const QString& message) {
  m_services.settings->setAppCoreMicrophoneEnabled(value);
  checkMicrophonePermission(true, value ? message : QString());
}

// `message` is empty when the microphone was switched off: nothing to ask then.
void MenuBarManager::checkMicrophonePermission(bool appCore, const QString& message) {
  QPointer<MenuBarManager> self(this);
  auto refreshLater = [self] {
    if (!self) return;
    self->m_services.scheduler->async([self] {
      if (self) self->scheduleStatusMenuRefresh();
    });
  };
  auto switchOff = [self, appCore] {
    if (!self) return;
    if (appCore) self->m_services.settings->setAppCoreMicrophoneEnabled(false);
    else self->m_services.settings->setRecordMicrophone(false);
  };
  if (message.isEmpty()) {
    refreshLater();
    return;
  }
  MediaPermissions& permissions = MediaPermissions::current();
  switch (permissions.audioAuthorizationStatus()) {
    case MediaPermissions::Status::restricted:
    case MediaPermissions::Status::denied:
      switchOff();
      showMicrophonePermissionAlert(message);
      refreshLater();
      return;
    case MediaPermissions::Status::notDetermined: {
      Scheduler* scheduler = m_services.scheduler;
      permissions.requestAudioAccess([self, scheduler, switchOff](bool granted) {
        scheduler->async([self, switchOff, granted] {
          if (!self) return;
          if (!granted) switchOff();
          self->scheduleStatusMenuRefresh();
        });
      });
      refreshLater();
      return;
    }
    case MediaPermissions::Status::authorized:
      refreshLater();
      return;
  }
}

void MenuBarManager::showMicrophonePermissionAlert(const QString& message) {
  AlertRequest request;
  request.title = QStringLiteral("Microphone Permission Required");
  request.message = message;
  request.buttons = {QStringLiteral("Open Settings"), QStringLiteral("Cancel")};
  request.style = AlertRequest::Style::informational;
  request.cancelButton = 1;
  AlertPresenter::current().present(request, [](int button) {
    if (button != 0) return;
    // The desktop's privacy settings have no page we can open for the microphone.
    qlog(QStringLiteral("ℹ️ MenuBarManager: No microphone privacy settings page exists on this desktop"));
  });
}

// --- The CameraCore window, as it announces itself ------------------------------------------------

void MenuBarManager::handleCameraCoreWindowShown() {
  m_isCameraCoreWindowVisible = true;
  qlog(QStringLiteral("📢 MenuBarManager: CameraCore window shown - tracking state"));
  QPointer<MenuBarManager> self(this);
  m_services.scheduler->async([self] {
    if (!self || !self->statusMenu()) return;
    if (QAction* item = StatusMenuItem::withIdentifier(self->statusMenu(), QStringLiteral("BringRecordingWindowToFrontItem")))
      StatusMenuBuilder(self->menuContext()).refreshBringRecordingWindowItem(item);
  });
}

void MenuBarManager::handleCameraCoreWindowHidden() {
  m_isCameraCoreWindowVisible = false;
  qlog(QStringLiteral("📢 MenuBarManager: CameraCore window hidden - tracking state"));
  QPointer<MenuBarManager> self(this);
  m_services.scheduler->async([self] {
    if (!self || !self->statusMenu()) return;
    if (QAction* item = StatusMenuItem::withIdentifier(self->statusMenu(), QStringLiteral("BringRecordingWindowToFrontItem")))
      StatusMenuBuilder(self->menuContext()).refreshBringRecordingWindowItem(item);
  });
}

void MenuBarManager::handleCameraCorePowerChanged(const Notification& notification) {
  const QVariant value = notification.userInfo.value(QStringLiteral("intendedState"));
  if (value.typeId() != QMetaType::Bool) {
    qlog(QStringLiteral("⚠️ MenuBarManager: CameraCore power changed notification missing userInfo"));
    return;
  }
  m_isCameraCoreCameraOn = value.toBool();
  qlog(QStringLiteral("📢 MenuBarManager: CameraCore intended state changed - intendedState: ") +
       toolBoolText(m_isCameraCoreCameraOn));
}
