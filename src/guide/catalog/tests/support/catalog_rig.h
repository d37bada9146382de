#pragma once

// Real settings and a real hot-key table behind the feature catalogue, for the catalogue's and
// the search's tests: one display unless the stored values say otherwise, no 4K display, nothing
// parked.
#include "guide/catalog/quillora_feature_catalog.h"
#include "hotkeys/hotkey_manager.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"

#include <QVariantMap>
#include <memory>

struct CatalogRig {
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  TestScheduler scheduler;
  std::unique_ptr<AppSettings> settings;
  std::unique_ptr<RecordingManager> recording;
  std::unique_ptr<HotkeyManager> hotkeys;
  FeatureCatalogEnvironment environment;

  explicit CatalogRig(const QVariantMap& stored) {
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) defaults->set(it.key(), it.value());
    settings = std::make_unique<AppSettings>(*defaults, center, scheduler);
    recording = std::make_unique<RecordingManager>(center);
    hotkeys = std::make_unique<HotkeyManager>(*defaults, center, scheduler, nullptr, *recording);
    environment = FeatureCatalogEnvironment::forHotkeys(*hotkeys);
    environment.connectedDisplayIsAtLeast4K = [] { return false; };
    environment.hasParkedCards = [] { return false; };
  }
  QList<QuilloraFeatureSection> sections() const { return QuilloraFeatureCatalog::sections(*settings, environment); }
};
