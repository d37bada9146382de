#include "settings_window/tabs/hotkeys/views/hotkeys_tab_startup.h"

#include "hotkeys/hotkey_manager.h"
#include "platform/foundation/scheduler.h"
#include "settings/store/app_settings.h"
#include "settings/store/unpublished_settings.h"
#include "settings_window/cards/views/hotkey_cards.h"
#include "settings_window/cardwindows/views/settings_card_slice_windows.h"
#include "settings_window/tabs/hotkeys/hotkeys_tab_layout.h"
#include "settings_window/tabs/hotkeys/views/hotkeys_tab_view.h"
#include "settings_window/window/settings_window_view.h"

namespace HotkeysTabStartup {

void install(AppSettings& settings, HotkeyManager& manager, SettingsCardSliceWindows& cardWindows) {
  manager.setSettings(HotkeysTabLayout::settingsFor(settings));

  HotkeyManager* m = &manager;
  AppSettings* s = &settings;
  Scheduler* scheduler = &settings.scheduler();
  cardWindows.registerCard(SettingsPopoutCardID::screenshotShortcuts,
                           [s, m, scheduler] { return new SettingsPopoutScreenshotShortcutsCard(*s, *m, *scheduler); });
  cardWindows.registerCard(SettingsPopoutCardID::multiDisplayCaptureHotkeys,
                           [s, m, scheduler] { return new SettingsPopoutMultiDisplayCaptureHotkeysCard(*s, *m, *scheduler); });
  cardWindows.registerCard(SettingsPopoutCardID::recordingHotkeys,
                           [s, m, scheduler] { return new SettingsPopoutRecordingHotkeysCard(*s, *m, *scheduler); });
  cardWindows.registerCard(SettingsPopoutCardID::cameraHotkeys,
                           [s, m, scheduler] { return new SettingsPopoutCameraHotkeysCard(*s, *m, *scheduler); });
  cardWindows.registerCard(SettingsPopoutCardID::generalHotkeys,
                           [s, m, scheduler] { return new SettingsPopoutGeneralHotkeysCard(*s, *m, *scheduler); });
  cardWindows.registerCard(SettingsPopoutCardID::magnifierHotkeys,
                           [s, m, scheduler] { return new SettingsPopoutMagnifierHotkeysCard(*s, *m, *scheduler); });

  // Other tabs keep whatever page the factory installed before gives them.
  SettingsWindowView::TabContentFactory previous = SettingsWindowView::tabContentFactory();
  SettingsWindowView::setTabContentFactory([m, previous](SettingsTab tab, AppSettings& tabSettings) -> QWidget* {
    if (tab == SettingsTab::hotkeys) return new HotkeysTabView(tabSettings, *m);
    return previous ? previous(tab, tabSettings) : nullptr;
  });
}

}  // namespace HotkeysTabStartup
