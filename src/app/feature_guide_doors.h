#pragma once

#include "guide/catalog/feature_guide_actions.h"

// The windows the feature guide's inline actions and "Change setting…" buttons open: the tools
// launcher, the Settings Sections hub, guide windows, Media Studio in Archive mode and settings
// cards in their slice windows. Installed at start-up.
class FeatureGuideDoors final : public FeatureGuideActions {
 public:
  static FeatureGuideDoors& shared();
  static void install();

  void showToolsLauncher(bool force) override;
  void showSettingsSectionsHub() override;
  void showGuideWindow(GuideWindowID id, const std::optional<FeatureGuideFocus>& focus) override;
  void openMediaStudioArchive() override;
  void showSettingsCard(SettingsPopoutCardID card) override;
};
