#pragma once

#include "app/colour_vision/colour_vision_settings.h"
#include "guide/windows/views/guide_window_controller.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "recording/manager/quit_protection_reasons.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "settings/store/appearance_settings.h"
#include "settings/ui/cards/settings_popout_card_id_catalog.h"

#include <QCoreApplication>
#include <QSet>
#include <QStringList>
#include <QTest>
#include <QVariantMap>
#include <memory>

// The settings windows the quit check counts as open, as a test sets them.
class FixedQuitProtectionWindows final : public QuitProtectionWindows {
 public:
  QSet<QString> open;
  QSet<QString> openQuitProtectionWindowIDs() const override { return open; }
  bool isSettingsWindowVisible() const override { return open.contains(QStringLiteral("settings")); }
};

// Settings over a scratch domain (with the given values stored first), a recording manager, the
// guide windows over them, the colour mapping reading them, and a log of posted notifications.
struct TabPagesRig {
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  TestScheduler scheduler;
  std::unique_ptr<AppSettings> settings;
  std::unique_ptr<RecordingManager> recording;
  FixedQuitProtectionWindows windows;
  QStringList posted;

  explicit TabPagesRig(const QVariantMap& stored = {}) {
    SettingsPopoutCardCatalog::install(&SettingsPopoutCardIDCatalog::shared());
    QuitProtectionWindows::install(&windows);
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) defaults->set(it.key(), it.value());
    settings = std::make_unique<AppSettings>(*defaults, center, scheduler);
    recording = std::make_unique<RecordingManager>(center);
    useSettingsForColorVision(*settings);
    GuideWindowController::Environment environment;
    environment.defaults = defaults.get();
    environment.center = &center;
    environment.settings = settings.get();
    environment.recordingManager = recording.get();
    environment.magnifierHostAvailable = [] { return true; };
    GuideWindowController::setEnvironment(environment);
    for (const char* name : {"ColorblindModeChanged", "AppSettingsChanged", "QuitProtectionSettingChanged"}) {
      const QString n = QString::fromLatin1(name);
      center.addObserver(n, [this, n](const Notification&) { posted << n; });
    }
  }
  ~TabPagesRig() {
    const auto open = GuideWindowController::openControllers();
    for (GuideWindowController* controller : open) controller->close();
    QTRY_VERIFY(GuideWindowController::openControllers().isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    GuideWindowController::resetEnvironment();
    setColorVisionSettingsSource({});
    QuitProtectionWindows::install(nullptr);
  }
  int count(const QString& name) const { return int(posted.count(name)); }
};
