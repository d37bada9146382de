#pragma once

#include "guide/catalog/feature_access_path.h"
#include "guide/catalog/quillora_feature_settings_change.h"
#include "guide_windows/model/guide_window_id.h"

#include <QList>
#include <QString>
#include <optional>

// The values that pass between the search's index, its scoring and the guide that shows the
// results. Plain values: nothing here is stored.

// Which recording engines a result applies to. Order matters: allCases() follows it.
enum class FeatureSearchEngineScope { mobilityCore, appCore, cameraCore, bothScreenEngines, allEngines, notApplicable };

// What a result opens.
enum class FeatureSearchResultKind { article, diagram, relatedGuide };

inline size_t qHash(FeatureSearchEngineScope scope, size_t seed = 0) noexcept { return ::qHash(int(scope), seed); }
inline size_t qHash(FeatureSearchResultKind kind, size_t seed = 0) noexcept { return ::qHash(int(kind), seed); }

namespace FeatureSearchEngineScopes {
const QList<FeatureSearchEngineScope>& allCases();
QString rawValue(FeatureSearchEngineScope scope);  // the case name
// Only a case name exactly as spelt ("mobilityCore"); nothing for any other text.
std::optional<FeatureSearchEngineScope> fromRawValue(const QString& raw);
}  // namespace FeatureSearchEngineScopes

namespace FeatureSearchResultKinds {
const QList<FeatureSearchResultKind>& allCases();
QString rawValue(FeatureSearchResultKind kind);
std::optional<FeatureSearchResultKind> fromRawValue(const QString& raw);
}  // namespace FeatureSearchResultKinds

// What a feature needs besides its engine; both false for most.
struct FeatureSearchPrerequisites {
  bool requiresMultiDisplay = false;
  bool requiresPerAppAudio = false;
  bool operator==(const FeatureSearchPrerequisites&) const = default;
};

size_t qHash(const FeatureSearchPrerequisites& prerequisites, size_t seed = 0) noexcept;

// One searchable result: a feature article, a navigation diagram or a related guide window.
struct FeatureSearchEntry {
  QString id;  // "article.<section>.<item>", "diagram.<window>" or "relatedGuide.<window>"
  QString title;
  QString snippet;  // at most 120 characters, then "…" when it was cut
  QString sectionId;
  QString sectionTitle;
  FeatureSearchEngineScope engineScope = FeatureSearchEngineScope::notApplicable;
  QList<FeatureSearchEngineScope> notAvailableOn;
  FeatureSearchPrerequisites prerequisites;
  QStringList keywords;  // lower-case tokens of two or more characters, each once, in no order
  QString clusterId;
  FeatureSearchResultKind resultKind = FeatureSearchResultKind::article;
  std::optional<QString> catalogItemId;
  std::optional<GuideWindowID> diagramGuideID;
  std::optional<QString> diagramAnchorId;
  QStringList accessPathLabels;
  QList<FeatureAccessStep> accessPathSteps;
  std::optional<QString> visibilityNote;
  std::optional<QuilloraFeatureInlineAction> inlineAction;
  bool operator==(const FeatureSearchEntry&) const = default;
};

size_t qHash(const FeatureSearchEntry& entry, size_t seed = 0) noexcept;

// The results under one heading, best first.
struct FeatureSearchCluster {
  QString id;
  QString title;
  QList<FeatureSearchEntry> entries;
  bool operator==(const FeatureSearchCluster&) const = default;
};

size_t qHash(const FeatureSearchCluster& cluster, size_t seed = 0) noexcept;

// Which message heads the results; the guide chooses the wording.
enum class FeatureSearchResponseHeader { helpful, disambiguation, noResults };

inline size_t qHash(FeatureSearchResponseHeader header, size_t seed = 0) noexcept { return ::qHash(int(header), seed); }

// The answer to one query: `query` is the cleaned text that was searched.
struct FeatureSearchResponse {
  FeatureSearchResponseHeader header = FeatureSearchResponseHeader::noResults;
  QList<FeatureSearchCluster> clusters;
  QString query;
  bool operator==(const FeatureSearchResponse&) const = default;
};

size_t qHash(const FeatureSearchResponse& response, size_t seed = 0) noexcept;
