#pragma once

#include "guide/search/feature_search_model.h"

#include <QJsonObject>

// A search response as plain JSON for guide-dump: header and cleaned query, the clusters in
// order, and each entry with its id, title, kind, engine facts and the tier it matched at.
QJsonObject featureSearchResponseJson(const FeatureSearchResponse& response);
