#include "guide/catalog/quillora_feature_settings_change.h"

#include <QHashFunctions>

QString inlineActionName(QuilloraFeatureInlineAction action) {
  switch (action) {
    case QuilloraFeatureInlineAction::openQuilloraTools: return QStringLiteral("openQuilloraTools");
    case QuilloraFeatureInlineAction::openSettingsSections: return QStringLiteral("openSettingsSections");
    case QuilloraFeatureInlineAction::openMagnifierControls: return QStringLiteral("openMagnifierControls");
    case QuilloraFeatureInlineAction::openMediaStudioArchive: return QStringLiteral("openMediaStudioArchive");
  }
  return {};
}

size_t qHash(const QuilloraFeatureSettingsChange& change, size_t seed) noexcept {
  QtPrivate::QHashCombine combine;
  if (change.isSettingsCard()) {
    seed = combine(seed, 0);
    return combine(seed, SettingsPopoutCardIDs::rawValue(change.card()));
  }
  seed = combine(seed, 1);
  return combine(seed, change.anchorId());
}
