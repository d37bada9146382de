#include "app/feature_guide_doors.h"

#include "app/menu_bar/menu_bar_manager.h"
#include "guide_windows/views/guide_window_controller.h"
#include "platform/foundation/log.h"
#include "settings/store/settings_card_windows.h"
#include "tools/launcher/views/quillora_tools_launcher_window.h"
#include "tools/mediastudio/views/media_studio_window.h"

FeatureGuideDoors& FeatureGuideDoors::shared() {
  static FeatureGuideDoors doors;
  return doors;
}

void FeatureGuideDoors::install() { FeatureGuideActions::install(&shared()); }

void FeatureGuideDoors::showToolsLauncher(bool force) { QuilloraToolsLauncherWindowController::showLauncher(force); }

void FeatureGuideDoors::showSettingsSectionsHub() { MenuBarManager::shared().showSettingsPopoutLauncher(); }

void FeatureGuideDoors::showGuideWindow(GuideWindowID id, const std::optional<FeatureGuideFocus>& focus) {
  GuideWindowController::show(id, std::nullopt, focus);
}

void FeatureGuideDoors::openMediaStudioArchive() { openMediaStudioWindow(MediaStudioMode::archive); }

void FeatureGuideDoors::showSettingsCard(SettingsPopoutCardID card) {
  SettingsCardWindows* windows = SettingsCardWindows::installed();
  if (!windows) {
    qlog(QStringLiteral("🧭 FeatureGuide: settings card windows not wired"));
    return;
  }
  windows->showCard(SettingsPopoutCardIDs::rawValue(card));
}
