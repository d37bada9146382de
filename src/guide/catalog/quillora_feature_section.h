#pragma once

#include "guide/catalog/feature_accent.h"
#include "guide/catalog/feature_access_path.h"
#include "guide/catalog/quillora_feature_settings_change.h"
#include "guide_windows/model/guide_window_id.h"

#include <QList>
#include <QString>
#include <optional>

// One feature of the catalogue. The id is unique across the catalogue: the guide derives its
// scroll target from it and the search keys its tables by it.
struct QuilloraFeatureItem {
  QString id;
  QString symbolName;
  FeatureAccent accent = FeatureAccent::blue;
  QString title;
  QString howItWorks;
  std::optional<FeatureAccessPath> accessPath;
  std::optional<GuideWindowID> diagramGuideID;
  std::optional<QString> diagramAnchorId;  // only with diagramGuideID
  std::optional<QuilloraFeatureInlineAction> inlineAction;
  std::optional<QuilloraFeatureSettingsChange> settingsChange;
  bool operator==(const QuilloraFeatureItem&) const = default;
};

// A group of items in display order.
struct QuilloraFeatureSection {
  QString id;
  QString title;
  QString symbolName;
  FeatureAccent accent = FeatureAccent::blue;
  QString summary;
  QList<QuilloraFeatureItem> items;
  bool operator==(const QuilloraFeatureSection&) const = default;
};
