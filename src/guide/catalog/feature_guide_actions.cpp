#include "guide/catalog/feature_guide_actions.h"

#include "platform/foundation/log.h"

namespace {

FeatureGuideActions* featureGuideDoors(const QString& door) {
  FeatureGuideActions* actions = FeatureGuideActions::installed();
  if (!actions) qlog(QStringLiteral("🧭 FeatureGuide: ") + door + QStringLiteral(" not wired"));
  return actions;
}

}  // namespace

namespace QuilloraFeatureActions {

void perform(QuilloraFeatureInlineAction action, const CapabilityQuery& supported) {
  switch (action) {
    case QuilloraFeatureInlineAction::openQuilloraTools:
      if (auto* doors = featureGuideDoors(QStringLiteral("Quillora Tools launcher"))) doors->showToolsLauncher(true);
      return;
    case QuilloraFeatureInlineAction::openSettingsSections:
      if (auto* doors = featureGuideDoors(QStringLiteral("Settings Sections hub"))) doors->showSettingsSectionsHub();
      return;
    case QuilloraFeatureInlineAction::openMagnifierControls: {
      const bool offered = supported ? supported(ToolkitHostCapability::magnifierHostUI)
                                     : ToolkitHostCapabilities::isSupported(ToolkitHostCapability::magnifierHostUI);
      if (!offered) return;
      if (auto* doors = featureGuideDoors(QStringLiteral("Magnifier Controls")))
        doors->showGuideWindow(GuideWindowID::magnifierControls, std::nullopt);
      return;
    }
    case QuilloraFeatureInlineAction::openMediaStudioArchive:
      if (auto* doors = featureGuideDoors(QStringLiteral("Media Studio Archive"))) doors->openMediaStudioArchive();
      return;
  }
}

void perform(const QuilloraFeatureSettingsChange& change) {
  if (change.isSettingsCard()) {
    if (auto* doors = featureGuideDoors(QStringLiteral("settings card ") + SettingsPopoutCardIDs::rawValue(change.card())))
      doors->showSettingsCard(change.card());
    return;
  }
  if (auto* doors = featureGuideDoors(QStringLiteral("Settings Window & Menu")))
    doors->showGuideWindow(GuideWindowID::settingsWindowStyle, FeatureGuideFocus{change.anchorId(), std::nullopt});
}

}  // namespace QuilloraFeatureActions
