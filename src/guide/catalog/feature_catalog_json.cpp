#include "guide/catalog/feature_catalog_json.h"

#include <QJsonObject>

namespace {

QJsonObject featureItemJson(const QuilloraFeatureItem& item) {
  QJsonObject object{{"id", item.id},
                     {"symbolName", item.symbolName},
                     {"accent", FeatureAccents::name(item.accent)},
                     {"title", item.title},
                     {"howItWorks", item.howItWorks}};
  if (item.accessPath) {
    QJsonArray steps;
    for (const FeatureAccessStep& step : item.accessPath->steps) {
      QJsonObject s{{"id", step.id}, {"label", step.label}};
      if (step.symbolName) s.insert("symbolName", *step.symbolName);
      steps.append(s);
    }
    QJsonObject path{{"steps", steps}};
    if (item.accessPath->visibilityNote) path.insert("visibilityNote", *item.accessPath->visibilityNote);
    object.insert("accessPath", path);
  }
  if (item.diagramGuideID) object.insert("diagramGuideID", GuideWindowIDs::rawValue(*item.diagramGuideID));
  if (item.diagramAnchorId) object.insert("diagramAnchorId", *item.diagramAnchorId);
  if (item.inlineAction) object.insert("inlineAction", inlineActionName(*item.inlineAction));
  if (item.settingsChange) {
    const QuilloraFeatureSettingsChange& change = *item.settingsChange;
    object.insert("settingsChange", change.isSettingsCard()
                                        ? QJsonObject{{"settingsCard", SettingsPopoutCardIDs::rawValue(change.card())}}
                                        : QJsonObject{{"settingsWindowAndMenu", change.anchorId()}});
  }
  return object;
}

}  // namespace

QJsonArray featureCatalogJson(const QList<QuilloraFeatureSection>& sections) {
  QJsonArray array;
  for (const QuilloraFeatureSection& section : sections) {
    QJsonArray items;
    for (const QuilloraFeatureItem& item : section.items) items.append(featureItemJson(item));
    array.append(QJsonObject{{"id", section.id},
                             {"title", section.title},
                             {"symbolName", section.symbolName},
                             {"accent", FeatureAccents::name(section.accent)},
                             {"summary", section.summary},
                             {"items", items}});
  }
  return array;
}
