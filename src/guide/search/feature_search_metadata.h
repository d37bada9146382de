#pragma once

#include "guide_windows/model/guide_window_id.h"
#include "guide/search/feature_search_model.h"

#include <QHash>
#include <QString>
#include <QStringList>

// Search facts the catalogue does not hold: the engines a feature belongs to, what it needs,
// the heading its results fall under and extra words for it. Fixed tables, built on first use.
namespace FeatureSearchMetadata {

struct ItemMetadata {
  FeatureSearchEngineScope engineScope = FeatureSearchEngineScope::notApplicable;
  QList<FeatureSearchEngineScope> notAvailableOn;
  FeatureSearchPrerequisites prerequisites;
  QString clusterId = QStringLiteral("general");
  QStringList extraKeywords;  // added to the keywords as they stand
  bool operator==(const ItemMetadata&) const = default;
};

// An item the table does not list: no engine, no prerequisite, cluster "general".
ItemMetadata fallback();
// The cluster of an unlisted item by the id of its catalogue section.
const QHash<QString, QString>& clusterBySection();
const QHash<QString, ItemMetadata>& itemMetadataByID();

// The item's row; else the fallback under its section's cluster when that section is known.
ItemMetadata metadata(const QString& itemID, const QString& sectionID);
// A navigation diagram entry: cluster "diagrams-guides"; the recording map belongs to the two
// screen engines.
ItemMetadata diagramMetadata(GuideWindowID id);

}  // namespace FeatureSearchMetadata
