#pragma once

// What a guide panel's views read: scratch settings, the magnifier session and the shared pin
// state of the launch picker panels.
#include "guide/magnifier/mini_magnifier_session.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "settings/store/app_settings.h"
#include "web/browser/views/browser_launch_picker_panel.h"

#include <memory>

struct GuidePanelRig {
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  TestScheduler scheduler;
  AppSettings settings{*defaults, center, scheduler};
  BrowserLaunchPickerPanelPinState pinState;
  MiniMagnifierSession session;
};
