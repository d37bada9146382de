#include "guide/search/feature_search_json.h"

#include "guide/search/feature_search_scoring.h"

#include <QJsonArray>

namespace {

QString headerName(FeatureSearchResponseHeader header) {
  switch (header) {
    case FeatureSearchResponseHeader::helpful: return QStringLiteral("helpful");
    case FeatureSearchResponseHeader::disambiguation: return QStringLiteral("disambiguation");
    case FeatureSearchResponseHeader::noResults: break;
  }
  return QStringLiteral("noResults");
}

QString tierName(FeatureSearchScoring::Tier tier) {
  using FeatureSearchScoring::Tier;
  switch (tier) {
    case Tier::titleExact: return QStringLiteral("titleExact");
    case Tier::titlePrefix: return QStringLiteral("titlePrefix");
    case Tier::keyword: return QStringLiteral("keyword");
    case Tier::snippetToken: return QStringLiteral("snippetToken");
    case Tier::none: break;
  }
  return QStringLiteral("none");
}

QJsonObject searchEntryJson(const FeatureSearchEntry& entry, const QString& query) {
  QJsonArray notOn;
  for (FeatureSearchEngineScope scope : entry.notAvailableOn) notOn.append(FeatureSearchEngineScopes::rawValue(scope));
  QJsonObject object{{"id", entry.id},
                     {"title", entry.title},
                     {"snippet", entry.snippet},
                     {"sectionId", entry.sectionId},
                     {"kind", FeatureSearchResultKinds::rawValue(entry.resultKind)},
                     {"engineScope", FeatureSearchEngineScopes::rawValue(entry.engineScope)},
                     {"notAvailableOn", notOn}};
  if (const auto scored = FeatureSearchScoring::score(entry, query)) object.insert("tier", tierName(scored->tier));
  if (entry.diagramGuideID) object.insert("diagramGuideID", GuideWindowIDs::rawValue(*entry.diagramGuideID));
  if (entry.diagramAnchorId) object.insert("diagramAnchorId", *entry.diagramAnchorId);
  return object;
}

}  // namespace

QJsonObject featureSearchResponseJson(const FeatureSearchResponse& response) {
  QJsonArray clusters;
  for (const FeatureSearchCluster& cluster : response.clusters) {
    QJsonArray entries;
    for (const FeatureSearchEntry& entry : cluster.entries) entries.append(searchEntryJson(entry, response.query));
    clusters.append(QJsonObject{{"id", cluster.id}, {"title", cluster.title}, {"entries", entries}});
  }
  return QJsonObject{{"header", headerName(response.header)}, {"query", response.query}, {"clusters", clusters}};
}
