#pragma once

#include "guide/windows/views/guide_window_controller.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"

#include <QTest>
#include <memory>

// Guide windows over private settings, defaults, notification centre and recording manager;
// counts the visibility announcements and closes every window it leaves open.
struct GuideWindowRig {
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  TestScheduler scheduler;
  AppSettings settings{*defaults, center, scheduler};
  RecordingManager recordingManager{center};
  bool magnifierHostAvailable = true;
  int visibilityAnnouncements = 0;

  GuideWindowRig() {
    GuideWindowController::Environment environment;
    environment.defaults = defaults.get();
    environment.center = &center;
    environment.settings = &settings;
    environment.recordingManager = &recordingManager;
    environment.magnifierHostAvailable = [this] { return magnifierHostAvailable; };
    GuideWindowController::setEnvironment(environment);
    center.addObserver(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"),
                       [this](const Notification&) { ++visibilityAnnouncements; });
  }
  ~GuideWindowRig() {
    closeAll();
    GuideWindowController::resetEnvironment();
  }
  static void closeAll() {
    const auto open = GuideWindowController::openControllers();
    for (GuideWindowController* controller : open) controller->close();
    QTRY_VERIFY(GuideWindowController::openControllers().isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};
