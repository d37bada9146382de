#include "app/settings_window_sources.h"

#include "app/menu_bar/menu_bar_manager.h"
#include "diagnostics/diagnostics_window.h"
#include "guide_windows/model/guide_window_id.h"
#include "guide_windows/guide_window_session.h"
#include "guide_windows/views/guide_window_controller.h"
#include "hotkeys/views/quick_actions_launcher_window.h"
#include "platform/foundation/notification_center.h"
#include "recording_windows/appcore/views/app_core_audio_only_window_controller.h"
#include "settings_window/cardwindows/settings_windows_manager_model.h"
#include "tools/launcher/views/quillora_tools_launcher_window.h"
#include "tools/speech/text_to_speech_window_session.h"
#include "tools/speech/views/text_to_speech_window_controller.h"

#include <QWidget>

namespace {

using Kind = SettingsWindowsManagerKind;
using Windows = QList<SettingsWindowSourceWindow>;

QWindow* handleOf(QWidget* window) { return window ? window->windowHandle() : nullptr; }

void closeIfVisible(QWidget* window) {
  if (window && window->isVisible()) window->close();
}

}  // namespace

void installSettingsWindowSources() {
  SettingsWindowSources::install({Kind::fullSettings, [] {
    QPointer<QWidget> window = MenuBarManager::shared().settingsWindow();
    // Closing it leaves the application running: it lives in the tray.
    return window ? Windows{{QString(), handleOf(window), QString(), std::nullopt, {}, [window] { closeIfVisible(window); }}}
                  : Windows{};
  }});
  SettingsWindowSources::install({Kind::guide, [] {
    Windows windows;
    for (auto it = GuideWindowController::openControllers().cbegin(); it != GuideWindowController::openControllers().cend(); ++it) {
      QPointer<GuideWindowController> controller = it.value();
      if (!controller || !controller->window()) continue;
      windows.append({GuideWindowIDs::rawValue(it.key()), handleOf(controller->window()), GuideWindowIDs::title(it.key()),
                      controller->session().isWindowPinned(),
                      [controller](bool pinned) { if (controller) controller->setPinned(pinned); },
                      [controller] { if (controller && controller->window() && controller->window()->isVisible()) controller->close(); }});
    }
    return windows;
  }});
  SettingsWindowSources::install({Kind::diagnostics, [] {
    QPointer<DiagnosticsWindowController> controller = DiagnosticsWindowController::current();
    if (!controller || !controller->window()) return Windows{};
    return Windows{{QString(), handleOf(controller->window()), QString(), controller->session()->isWindowPinned(),
                    [controller](bool pinned) { if (controller) controller->setPinned(pinned); },
                    [controller] { if (controller) closeIfVisible(controller->window()); }}};
  }});
  SettingsWindowSources::install({Kind::toolsLauncher, [] {
    QPointer<QuilloraToolsLauncherWindowController> controller = QuilloraToolsLauncherWindowController::shared();
    if (!controller || !controller->window()) return Windows{};
    return Windows{{QString(), handleOf(controller->window()), QString(), controller->session().isWindowPinned(),
                    [controller](bool pinned) { if (controller) controller->setPinned(pinned); },
                    [] { QuilloraToolsLauncherWindowController::closeLauncherIfVisible(); }}};
  }});
  SettingsWindowSources::install({Kind::quickActions, [] {
    QPointer<QuickActionsLauncherWindow> window = QuickActionsLauncherWindow::current();
    if (!window) return Windows{};
    return Windows{{QString(), handleOf(window), QString(), window->isPinned(),
                    [window](bool pinned) { if (window) window->setPinned(pinned); },
                    [window] { closeIfVisible(window); }}};
  }});
  SettingsWindowSources::install({Kind::textToSpeech, [] {
    QPointer<TextToSpeechWindowController> controller = TextToSpeechWindowController::current();
    if (!controller || !controller->window()) return Windows{};
    return Windows{{QString(), handleOf(controller->window()), QString(), controller->session().isWindowPinned(),
                    [controller](bool pinned) {
                      if (!controller) return;
                      controller->session().setWindowPinned(pinned);
                      controller->applyPinState();
                      NotificationCenter::defaultCenter().post(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"));
                    },
                    [controller] { if (controller && controller->window()) controller->window()->close(); }}};
  }});
  SettingsWindowSources::install({Kind::appCoreAudioOnly, [] {
    AppCoreAudioOnlyWindowController& controller = AppCoreAudioOnlyWindowController::shared();
    QWidget* window = controller.window();
    if (!window) return Windows{};
    return Windows{{QString(), handleOf(window), QString(), controller.session().isWindowPinned(),
                    [](bool pinned) { AppCoreAudioOnlyWindowController::shared().updatePinState(pinned); },
                    [] { AppCoreAudioOnlyWindowController::shared().closeWindow(); }}};
  }});
}
