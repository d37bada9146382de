#include "guide/search/feature_search_service.h"

#include "guide/search/feature_search_scoring.h"
#include "hotkeys/feature_search_text.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>

namespace {

struct ClusterRow {
  const char* id;
  const char* title;
  const char* symbol;
};

const ClusterRow kClusterRows[] = {
    {"general", "General", "questionmark.circle"},
    {"setup", "Setup", "slider.horizontal.3"},
    {"recording", "Recording", "record.circle"},
    {"recording-targets", "Recording targets", "display"},
    {"window-region", "Window and region", "macwindow.on.rectangle"},
    {"camera", "Camera", "video.fill"},
    {"audio", "Audio", "speaker.wave.2"},
    {"screenshots", "Screenshots", "camera.viewfinder"},
    {"menu-bar", "Access paths", "menubar.rectangle"},
    {"shortcuts", "Shortcuts", "command"},
    {"save-location", "Save location", "folder"},
    {"recent-captures", "History and diagnostics", "clock.arrow.circlepath"},
    {"settings-slices", "Settings slices", "square.grid.3x3.square"},
    {"built-in-tools", "Built-in tools", "shippingbox"},
    {"on-screen-toolkit", "Toolkit", "square.grid.2x2"},
    {"appearance", "Appearance", "paintpalette"},
    {"app-behavior", "App behavior", "bell.fill"},
    {"support", "Support", "lifepreserver.fill"},
    {"privacy", "Privacy", "hand.raised.fill"},
    {"features-guide", "Using this guide", "book.pages"},
    {"diagrams-guides", "Diagrams and guides", "map"},
};

// "Localised, case-insensitive": the system locale's collation, ignoring case, so "archive"
// sorts before "Zoom".
QCollator searchCollator() {
  QCollator collator{QLocale::system()};
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  return collator;
}

bool isStrong(FeatureSearchScoring::Tier tier) { return !(tier < FeatureSearchScoring::Tier::keyword); }

struct ScoredCluster {
  QString id;
  QString title;
  QList<FeatureSearchScoring::ScoredEntry> entries;
};

}  // namespace

FeatureSearchService::FeatureSearchService() : FeatureSearchService(std::make_shared<FeatureSearchIndexBuilder>()) {}

FeatureSearchService::FeatureSearchService(std::shared_ptr<const FeatureSearchIndexing> indexBuilder)
    : m_indexBuilder(std::move(indexBuilder)) {}

const QStringList& FeatureSearchService::ambiguousQueries() {
  static const QStringList queries{QStringLiteral("recording"), QStringLiteral("multi"), QStringLiteral("window")};
  return queries;
}

const QHash<QString, QString>& FeatureSearchService::clusterTitles() {
  static const QHash<QString, QString> titles = [] {
    QHash<QString, QString> rows;
    for (const ClusterRow& row : kClusterRows) rows.insert(QString::fromLatin1(row.id), QString::fromLatin1(row.title));
    return rows;
  }();
  return titles;
}

const QHash<QString, QString>& FeatureSearchService::clusterSymbols() {
  static const QHash<QString, QString> symbols = [] {
    QHash<QString, QString> rows;
    for (const ClusterRow& row : kClusterRows) rows.insert(QString::fromLatin1(row.id), QString::fromLatin1(row.symbol));
    return rows;
  }();
  return symbols;
}

FeatureSearchResponse FeatureSearchService::search(const QString& query, const AppSettings& settings) const {
  using namespace FeatureSearchScoring;
  FeatureSearchResponse response;
  response.query = normalizedSearchText(query);
  if (response.query.isEmpty()) return response;  // noResults; the index is not built

  QList<ScoredCluster> clusters;
  QHash<QString, qsizetype> clusterIndex;
  for (const FeatureSearchEntry& entry : m_indexBuilder->entries(settings)) {
    std::optional<ScoredEntry> scored = score(entry, response.query);
    if (!scored) continue;
    auto found = clusterIndex.constFind(entry.clusterId);
    if (found == clusterIndex.constEnd()) {
      found = clusterIndex.insert(entry.clusterId, clusters.size());
      clusters << ScoredCluster{entry.clusterId, {}, {}};
    }
    clusters[*found].entries << *scored;
  }
  if (clusters.isEmpty()) return response;

  const QCollator collator = searchCollator();
  for (ScoredCluster& cluster : clusters) {
    std::stable_sort(cluster.entries.begin(), cluster.entries.end(), [&](const ScoredEntry& a, const ScoredEntry& b) {
      if (a.score != b.score) return a.score > b.score;
      return collator.compare(a.entry.title, b.entry.title) < 0;
    });
    cluster.title = clusterTitles().value(cluster.id, cluster.entries.first().entry.sectionTitle);
  }
  std::stable_sort(clusters.begin(), clusters.end(), [&](const ScoredCluster& a, const ScoredCluster& b) {
    if (a.entries.first().score != b.entries.first().score) return a.entries.first().score > b.entries.first().score;
    return collator.compare(a.title, b.title) < 0;
  });

  const auto strongClusters = std::count_if(clusters.begin(), clusters.end(), [](const ScoredCluster& cluster) {
    return std::any_of(cluster.entries.begin(), cluster.entries.end(),
                       [](const ScoredEntry& scored) { return isStrong(scored.tier); });
  });
  response.header = ambiguousQueries().contains(response.query) && strongClusters >= 2
                        ? FeatureSearchResponseHeader::disambiguation
                        : FeatureSearchResponseHeader::helpful;
  for (const ScoredCluster& cluster : clusters) {
    FeatureSearchCluster shown{cluster.id, cluster.title, {}};
    for (const ScoredEntry& scored : cluster.entries) shown.entries << scored.entry;
    response.clusters << shown;
  }
  return response;
}
