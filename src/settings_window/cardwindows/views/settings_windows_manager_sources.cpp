#include "settings_window/cardwindows/views/settings_windows_manager_sources.h"

#include "settings_window/cardwindows/settings_card_window_session.h"
#include "settings_window/cardwindows/settings_undocked_card_window_session.h"
#include "settings_window/cardwindows/settings_windows_manager_model.h"
#include "settings_window/cardwindows/views/settings_card_slice_windows.h"
#include "settings_window/cardwindows/views/settings_popout_launcher_window.h"
#include "settings_window/cardwindows/views/settings_undocked_card_window_controller.h"
#include "settings_window/cardwindows/views/settings_undocked_card_windows.h"
#include "ui/windows/views/quillora_toolkit_window_pin_session.h"

namespace SettingsWindowsManagerOwnSources {

void install(SettingsCardSliceWindows& cardWindows, SettingsUndockedCardWindows& parkedWindows) {
  using Kind = SettingsWindowsManagerKind;
  SettingsWindowSources::install({Kind::settingsSections, [] {
    QList<SettingsWindowSourceWindow> windows;
    SettingsPopoutLauncherWindowController* launcher = SettingsPopoutLauncherWindowController::current();
    if (!launcher || !launcher->window()) return windows;
    QPointer<SettingsPopoutLauncherWindowController> weak(launcher);
    windows.append({QString(), launcher->window()->windowHandle(), QString(), launcher->session().isWindowPinned(),
                    [weak](bool pinned) { if (weak) weak->setPinned(pinned); },
                    [weak] { if (weak && weak->window() && weak->window()->isVisible()) weak->close(); }});
    return windows;
  }});

  QPointer<SettingsCardSliceWindows> cards(&cardWindows);
  SettingsWindowSources::install({Kind::slice, [cards] {
    QList<SettingsWindowSourceWindow> windows;
    if (!cards) return windows;
    for (SettingsPopoutCardID card : cards->visibleDockedCardIDs()) {
      QPointer<SettingsCardWindowController> controller = cards->controller(card);
      if (!controller || !controller->window()) continue;
      windows.append({SettingsPopoutCardIDs::rawValue(card), controller->window()->windowHandle(), QString(),
                      controller->session().isWindowPinned(),
                      [controller](bool pinned) { if (controller) controller->setPinned(pinned); },
                      [controller] { if (controller && controller->isVisible()) controller->close(); }});
    }
    return windows;
  }});

  QPointer<SettingsUndockedCardWindows> parked(&parkedWindows);
  SettingsWindowSources::install({Kind::parkedCard, [parked] {
    QList<SettingsWindowSourceWindow> windows;
    if (!parked) return windows;
    for (SettingsPopoutCardID card : parked->parkedCardIDs()) {
      QPointer<SettingsUndockedCardWindowController> controller = parked->parkedController(card);
      if (!controller || !controller->panel()) continue;
      windows.append({SettingsPopoutCardIDs::rawValue(card), controller->panel()->windowHandle(), QString(),
                      controller->session().isWindowPinned(),
                      [controller](bool pinned) { if (controller) controller->setPinned(pinned); },
                      [controller] { if (controller) controller->close(); }});
    }
    return windows;
  }});
}

void uninstall() {
  SettingsWindowSources::uninstall(SettingsWindowsManagerKind::settingsSections);
  SettingsWindowSources::uninstall(SettingsWindowsManagerKind::slice);
  SettingsWindowSources::uninstall(SettingsWindowsManagerKind::parkedCard);
}

}  // namespace SettingsWindowsManagerOwnSources
