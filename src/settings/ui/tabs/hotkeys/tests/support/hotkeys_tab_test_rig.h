#pragma once

#include "hotkeys/hotkey_manager.h"
#include "platform/desktop/global_hotkey_facility.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "settings/ui/tabs/hotkeys/hotkeys_tab_layout.h"

#include <memory>

// Settings over a scratch domain and a hot-key manager reading them, all on one test clock. The
// facility is the caller's (null: registrations fail and are logged).
struct HotkeysTabTestRig {
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  TestScheduler scheduler;
  std::unique_ptr<AppSettings> settings;
  std::unique_ptr<RecordingManager> recording;
  std::unique_ptr<HotkeyManager> manager;

  explicit HotkeysTabTestRig(GlobalHotkeyFacility* facility = nullptr) {
    settings = std::make_unique<AppSettings>(*defaults, center, scheduler);
    recording = std::make_unique<RecordingManager>(center);
    manager = std::make_unique<HotkeyManager>(*defaults, center, scheduler, facility, *recording);
    manager->setSettings(HotkeysTabLayout::settingsFor(*settings));
  }
};
