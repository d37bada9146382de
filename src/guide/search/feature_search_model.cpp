#include "guide/search/feature_search_model.h"

#include <QHashFunctions>

namespace {

const char* const kEngineScopeNames[] = {"mobilityCore", "appCore", "cameraCore", "bothScreenEngines", "allEngines",
                                         "notApplicable"};
const char* const kResultKindNames[] = {"article", "diagram", "relatedGuide"};

template <typename Value>
size_t hashOptionalValue(const std::optional<Value>& value, size_t seed) {
  seed = qHashMulti(seed, value.has_value());
  return value ? qHashMulti(seed, *value) : seed;
}

}  // namespace

namespace FeatureSearchEngineScopes {

const QList<FeatureSearchEngineScope>& allCases() {
  static const QList<FeatureSearchEngineScope> cases{
      FeatureSearchEngineScope::mobilityCore,      FeatureSearchEngineScope::appCore,
      FeatureSearchEngineScope::cameraCore,        FeatureSearchEngineScope::bothScreenEngines,
      FeatureSearchEngineScope::allEngines,        FeatureSearchEngineScope::notApplicable};
  return cases;
}

QString rawValue(FeatureSearchEngineScope scope) { return QString::fromLatin1(kEngineScopeNames[int(scope)]); }

std::optional<FeatureSearchEngineScope> fromRawValue(const QString& raw) {
  for (FeatureSearchEngineScope scope : allCases())
    if (raw == QLatin1String(kEngineScopeNames[int(scope)])) return scope;
  return std::nullopt;
}

}  // namespace FeatureSearchEngineScopes

namespace FeatureSearchResultKinds {

const QList<FeatureSearchResultKind>& allCases() {
  static const QList<FeatureSearchResultKind> cases{FeatureSearchResultKind::article, FeatureSearchResultKind::diagram,
                                                    FeatureSearchResultKind::relatedGuide};
  return cases;
}

QString rawValue(FeatureSearchResultKind kind) { return QString::fromLatin1(kResultKindNames[int(kind)]); }

std::optional<FeatureSearchResultKind> fromRawValue(const QString& raw) {
  for (FeatureSearchResultKind kind : allCases())
    if (raw == QLatin1String(kResultKindNames[int(kind)])) return kind;
  return std::nullopt;
}

}  // namespace FeatureSearchResultKinds

size_t qHash(const FeatureSearchPrerequisites& prerequisites, size_t seed) noexcept {
  return qHashMulti(seed, prerequisites.requiresMultiDisplay, prerequisites.requiresPerAppAudio);
}

size_t qHash(const FeatureSearchEntry& entry, size_t seed) noexcept {
  seed = qHashMulti(seed, entry.id, entry.title, entry.snippet, entry.sectionId, entry.sectionTitle, entry.engineScope);
  seed = qHashRange(entry.notAvailableOn.begin(), entry.notAvailableOn.end(), seed);
  seed = qHashMulti(seed, entry.prerequisites);
  seed = qHashRange(entry.keywords.begin(), entry.keywords.end(), seed);
  seed = qHashMulti(seed, entry.clusterId, entry.resultKind);
  seed = hashOptionalValue(entry.catalogItemId, seed);
  seed = hashOptionalValue(entry.diagramGuideID, seed);
  seed = hashOptionalValue(entry.diagramAnchorId, seed);
  seed = qHashRange(entry.accessPathLabels.begin(), entry.accessPathLabels.end(), seed);
  seed = qHashRange(entry.accessPathSteps.begin(), entry.accessPathSteps.end(), seed);
  seed = hashOptionalValue(entry.visibilityNote, seed);
  return hashOptionalValue(entry.inlineAction, seed);
}

size_t qHash(const FeatureSearchCluster& cluster, size_t seed) noexcept {
  seed = qHashMulti(seed, cluster.id, cluster.title);
  return qHashRange(cluster.entries.begin(), cluster.entries.end(), seed);
}

size_t qHash(const FeatureSearchResponse& response, size_t seed) noexcept {
  seed = qHashMulti(seed, response.header);
  seed = qHashRange(response.clusters.begin(), response.clusters.end(), seed);
  return qHashMulti(seed, response.query);
}
