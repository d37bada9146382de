#pragma once

#include "platform/capture/capture_exclusion_registry.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/test_scheduler.h"
#include "recording/manager/recording_manager.h"
#include "recording/overlays/overlay_screen_layout.h"
#include "settings/store/app_settings.h"
#include "ui/windows/views/quillora_borderless_window_movement_controller.h"

#include <QApplication>
#include <QCoreApplication>
#include <memory>

// Two side-by-side 1920 × 1080 screens, the first the main one, without panels: the test
// session's M-1 and M-2.
inline OverlayScreenLayout overlayTestScreens() {
  OverlayScreenLayout layout;
  layout.screens = {{QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1080)},
                    {QRectF(1920, 0, 1920, 1080), QRectF(1920, 0, 1920, 1080)}};
  layout.mainIndex = 0;
  return layout;
}

// Private settings with the engine "sc" and the target "main", a test clock, a manager whose
// state the test sets, and private capture exclusions and mover.
struct OverlayTestRig {
  TestEnvironment::IsolatedHome home;
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  TestScheduler scheduler;
  std::unique_ptr<AppSettings> settings;
  std::unique_ptr<RecordingManager> manager;
  CaptureExclusionRegistry exclusions;
  std::unique_ptr<QuilloraBorderlessWindowMovementController> mover;

  OverlayTestRig() {
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    settings = std::make_unique<AppSettings>(*defaults, center, scheduler);
    settings->setRecordingEngine(QStringLiteral("sc"));
    settings->setDisplayMode(QStringLiteral("single"));
    settings->setRecordingTarget(QStringLiteral("main"));
    RecordingManagerEnvironment env;
    env.settings = settings.get();
    env.scheduler = &scheduler;
    manager = std::make_unique<RecordingManager>(center, std::move(env));
    mover = std::make_unique<QuilloraBorderlessWindowMovementController>([] { return false; }, exclusions);
  }
  ~OverlayTestRig() { flushDeletes(); }

  // Runs what the main queue holds now and deletes windows closed with deleteLater.
  void settle() {
    scheduler.runPending();
    flushDeletes();
  }
  static void flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
  // Top-level widgets with the identifier, visible or not, not yet deleted.
  static QList<QWidget*> windowsNamed(const QString& identifier) {
    QList<QWidget*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == identifier) found << w;
    return found;
  }
};
