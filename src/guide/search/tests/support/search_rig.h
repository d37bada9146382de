#pragma once

// Real settings, a real hot-key table and the real catalogue behind a search service, for the
// search tests.
#include "guide/catalog/tests/support/catalog_rig.h"
#include "guide/search/feature_search_index_builder.h"
#include "guide/search/feature_search_service.h"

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

struct SearchRig : CatalogRig {
  std::shared_ptr<FeatureSearchIndexBuilder> builder;
  std::unique_ptr<FeatureSearchService> service;

  explicit SearchRig(const QVariantMap& stored = plainSearchSettings()) : CatalogRig(stored) {
    builder = std::make_shared<FeatureSearchIndexBuilder>([this] { return environment; });
    service = std::make_unique<FeatureSearchService>(builder);
  }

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
