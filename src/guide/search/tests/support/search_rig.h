#pragma once

// Real settings, a real hot-key table and the real catalogue behind a search service, for the
// search tests.
#include "guide/catalog/quillora_feature_catalog.h"
#include "guide/search/feature_search_index_builder.h"
#include "guide/search/feature_search_service.h"
#include "hotkeys/hotkey_manager.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"

#include <QVariantMap>
#include <memory>

// One display, MobilityCore on the main display, no network access, the toolkit shown.
inline QVariantMap plainSearchSettings(const QVariantMap& changes = {}) {
  QVariantMap stored{{"DisplayMode", "single"},
                     {"RecordingEngine", "sc"},
                     {"RecordingTarget", "main"},
                     {"LastMobilityCoreRecordingTarget", "main"},
                     {"WebCaptureNetworkEnabled", false},
                     {"WebRecordingNetworkEnabled", false},
                     {"ShowSettingsWindowsManagerDefaultOnMigrated", true},
                     {"ShowFloatingToolkit", true},
                     {"QuilloraUITheme", "modern"}};
  for (auto it = changes.cbegin(); it != changes.cend(); ++it) stored.insert(it.key(), it.value());
  return stored;
}

// Two displays, every display recorded at once: the toolkit's audio route and the all-displays
// guide appear.
inline QVariantMap allDisplaysSearchSettings() {
  return plainSearchSettings({{"DisplayMode", "multi"}, {"RecordingTarget", "all"}, {"LastMobilityCoreRecordingTarget", "all"}});
}

struct SearchRig {
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  TestScheduler scheduler;
  std::unique_ptr<AppSettings> settings;
  std::unique_ptr<RecordingManager> recording;
  std::unique_ptr<HotkeyManager> hotkeys;
  FeatureCatalogEnvironment environment;
  std::shared_ptr<FeatureSearchIndexBuilder> builder;
  std::unique_ptr<FeatureSearchService> service;

  explicit SearchRig(const QVariantMap& stored = plainSearchSettings()) {
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) defaults->set(it.key(), it.value());
    settings = std::make_unique<AppSettings>(*defaults, center, scheduler);
    recording = std::make_unique<RecordingManager>(center);
    hotkeys = std::make_unique<HotkeyManager>(*defaults, center, scheduler, nullptr, *recording);
    environment = FeatureCatalogEnvironment::forHotkeys(*hotkeys);
    environment.connectedDisplayIsAtLeast4K = [] { return false; };
    environment.hasParkedCards = [] { return false; };
    builder = std::make_shared<FeatureSearchIndexBuilder>([this] { return environment; });
    service = std::make_unique<FeatureSearchService>(builder);
  }

  QList<QuilloraFeatureSection> sections() const { return QuilloraFeatureCatalog::sections(*settings, environment); }
  QList<FeatureSearchEntry> entries() const { return builder->entries(*settings); }
  FeatureSearchResponse search(const QString& query) const { return service->search(query, *settings); }
};

// The ids of a response's entries in display order (clusters in order, entries in order).
inline QStringList responseEntryIds(const FeatureSearchResponse& response) {
  QStringList ids;
  for (const FeatureSearchCluster& cluster : response.clusters)
    for (const FeatureSearchEntry& entry : cluster.entries) ids << entry.id;
  return ids;
}

inline const FeatureSearchEntry* findSearchEntry(const QList<FeatureSearchEntry>& entries, const QString& id) {
  for (const FeatureSearchEntry& entry : entries)
    if (entry.id == id) return &entry;
  return nullptr;
}
