#include "guide/contents/guide_window_contents.h"

#include "colour_vision/colour_vision_mapping.h"
#include "capture_targets/views/app_core_custom_launcher_games_guide_sheet.h"
#include "capture_targets/views/running_launchers_sheet.h"
#include "diagnostics/diagnostics_window.h"
#include "guide/contents/views/about_uninstall_first_step_view.h"
#include "guide/contents/views/all_displays_audio_guide_sheet.h"
#include "guide/contents/views/camera_core_capture_settings_guide.h"
#include "guide/contents/views/floating_toolkit_look_settings_sheet.h"
#include "guide/contents/views/guide_content_parts.h"
#include "guide/contents/views/in_app_browser_guide_pages.h"
#include "guide/contents/views/open_source_licenses_detail_content.h"
#include "guide/contents/views/web_capture_browser_theme_picker_guide.h"
#include "guide/views/about_privacy_and_credits_content.h"
#include "guide/views/feature_navigation_diagrams.h"
#include "guide/views/quillora_features_guide_view.h"
#include "guide_windows/guide_window_session.h"
#include "guide_windows/views/guide_window_controller.h"
#include "guide_windows/views/screenshot_guide_panels.h"
#include "hotkeys/hotkey_manager.h"
#include "settings/store/app_settings.h"
#include "settings/store/system_colors.h"
#include "settings_window/guides/views/display_quality_popup_view.h"
#include "settings_window/guides/views/engine_comparison_popup_view.h"
#include "settings_window/guides/views/format_info_popup_view.h"
#include "settings_window/menu_page/views/settings_window_style_sheet_view.h"
#include "tools/magnifier/views/magnifier_controls_guide_content.h"

#include <QWidget>
#include <functional>

namespace guide_contents_detail {

struct GuideContentRow {
  GuideWindowID id;
  GuideWindowController::ContentFactory factory;
};

QWidget* diagnosticsExportContent(GuideWindowID, GuideWindowSession& session) {
  const GuideWindowDiagnostics* diagnostics = session.payload() ? session.payload()->diagnosticsText() : nullptr;
  if (!diagnostics) return nullptr;
  return new DiagnosticsTextExportSheet(diagnostics->title, diagnostics->text, QStringLiteral("Copy diagnostics"));
}

QWidget* customLauncherGamesContent(GuideWindowID, GuideWindowSession&) { return new AppCoreCustomLauncherGamesGuideSheet; }

QWidget* runningLaunchersContent(GuideWindowID, GuideWindowSession&) { return new RunningLaunchersSheet(AppSettings::shared()); }

QWidget* settingsWindowStyleContent(GuideWindowID, GuideWindowSession&) {
  return SettingsWindowStyleSheetView::makeGuideContent();
}

void presentScreenshotAvailability() { ScreenshotAvailabilityGuidePanelController::shared().present(); }

QWidget* screenshotFormatContent(GuideWindowID, GuideWindowSession&) {
  return new FormatInfoPopupView(true, presentScreenshotAvailability);
}

QWidget* engineComparisonContent(GuideWindowID, GuideWindowSession&) { return new EngineComparisonPopupView; }

QWidget* displayQualityContent(GuideWindowID id, GuideWindowSession&) {
  return new DisplayQualityPopupView(
      id == GuideWindowID::displayQualityMulti ? DisplayQualityGuideMode::multi : DisplayQualityGuideMode::single,
      GuideWindowController::environmentSettings());
}

QWidget* magnifierControlsContent(GuideWindowID, GuideWindowSession&) { return new MagnifierControlsGuideContent; }

QWidget* featuresGuideContent(GuideWindowID, GuideWindowSession&) {
  QuilloraFeaturesGuideView::Services services;
  services.settings = &GuideWindowController::environmentSettings();
  services.hotkeys = &HotkeyManager::shared();
  return new QuilloraFeaturesGuideView(services);
}

QWidget* privacyAndCreditsContent(GuideWindowID, GuideWindowSession&) { return new AboutPrivacyAndCreditsContent; }

QWidget* allDisplaysAudioContent(GuideWindowID, GuideWindowSession&) { return new AllDisplaysAudioGuideSheet; }

QWidget* openSourceLicensesContent(GuideWindowID, GuideWindowSession&) { return new OpenSourceLicensesDetailContent; }

// The appearance, browser and camera guides of the run floatingToolkitLook … windowCaptureExclusionRemove
// that are built here, chosen by the window's own identifier; any other identifier gets none.
QWidget* appearanceBrowserContent(GuideWindowID, GuideWindowSession& session) {
  AppSettings& settings = GuideWindowController::environmentSettings();
  switch (session.guideID()) {
    case GuideWindowID::floatingToolkitLook: return new FloatingToolkitLookSettingsSheet;
    case GuideWindowID::webCaptureBrowserTheme: return new WebCaptureBrowserThemePickerGuide(settings);
    case GuideWindowID::cameraCoreCaptureSettings:
      return new CameraCoreCaptureSettingsGuide(settings, GuideWindowController::environmentRecordingManager(),
                                                colorblindAdjustedColor(SystemColors::purple()));
    case GuideWindowID::usingRecordingBrowser: return new UsingRecordingBrowserGuide;
    case GuideWindowID::webCaptureBrowserWindowsAndTabs: return new WebCaptureBrowserWindowsAndTabsGuide;
    default: return nullptr;
  }
}

// The uninstall confirmation on the state its opener stored in the session; without one, only
// the fallback text (no way on to the uninstall).
QWidget* aboutUninstallContent(GuideWindowID, GuideWindowSession& session) {
  if (session.guideID() != GuideWindowID::aboutUninstall) return nullptr;
  if (const std::shared_ptr<AboutUninstallSessionState> state = session.aboutUninstallState())
    return new AboutUninstallFirstStepView(state);
  return GuideContentParts::contextFallback(QStringLiteral("Uninstall confirmation is unavailable."));
}

// The five navigation diagrams over the guide windows' settings and the shared shortcut table,
// their accents adjusted for colour vision as they are made.
QWidget* navigationDiagramContent(GuideWindowID id, GuideWindowSession&) {
  AppSettings& settings = GuideWindowController::environmentSettings();
  HotkeyManager* hotkeys = &HotkeyManager::shared();
  auto adjusted = [](const QColor& colour) { return colorblindAdjustedColor(colour); };
  switch (id) {
    case GuideWindowID::featureNavAppBehavior:
      return new FeatureNavigationAppBehaviorDiagram(settings, hotkeys, adjusted(SystemColors::orange()));
    case GuideWindowID::featureNavSettingsSections:
      return new FeatureNavigationSettingsSectionsDiagram(settings, hotkeys, adjusted(SystemColors::teal()),
                                                          adjusted(SystemColors::blue()));
    case GuideWindowID::featureNavAppearance:
      return new FeatureNavigationAppearanceDiagram(settings, hotkeys, adjusted(SystemColors::blue()));
    case GuideWindowID::featureNavBuriedTools:
      return new FeatureNavigationBuriedToolsDiagram(settings, hotkeys, adjusted(SystemColors::teal()));
    case GuideWindowID::featureNavRecordingDepth:
      return new FeatureNavigationRecordingDepthGuide(
          settings, {adjusted(SystemColors::teal()), adjusted(SystemColors::red()), adjusted(SystemColors::green()),
                     adjusted(SystemColors::orange())});
    default: return nullptr;
  }
}

// In declaration order. The rows of identifiers whose views are not built yet are listed in the
// README of this folder and added by the issues that build them.
const QList<GuideContentRow>& guideContentRows() {
  static const QList<GuideContentRow> rows{
      {GuideWindowID::screenshotFormat, screenshotFormatContent},
      {GuideWindowID::engineComparison, engineComparisonContent},
      {GuideWindowID::displayQualitySingle, displayQualityContent},
      {GuideWindowID::displayQualityMulti, displayQualityContent},
      {GuideWindowID::allDisplaysAudio, allDisplaysAudioContent},
      {GuideWindowID::openSourceLicenses, openSourceLicensesContent},
      {GuideWindowID::privacyAndCredits, privacyAndCreditsContent},
      {GuideWindowID::quilloraFeatures, featuresGuideContent},
      {GuideWindowID::appCoreGamesGuide, customLauncherGamesContent},
      {GuideWindowID::runningLaunchers, runningLaunchersContent},
      {GuideWindowID::floatingToolkitLook, appearanceBrowserContent},
      {GuideWindowID::webCaptureBrowserTheme, appearanceBrowserContent},
      {GuideWindowID::cameraCoreCaptureSettings, appearanceBrowserContent},
      {GuideWindowID::usingRecordingBrowser, appearanceBrowserContent},
      {GuideWindowID::webCaptureBrowserWindowsAndTabs, appearanceBrowserContent},
      {GuideWindowID::settingsWindowStyle, settingsWindowStyleContent},
      {GuideWindowID::diagnosticsExport, diagnosticsExportContent},
      {GuideWindowID::aboutUninstall, aboutUninstallContent},
      {GuideWindowID::magnifierControls, magnifierControlsContent},
      {GuideWindowID::featureNavAppBehavior, navigationDiagramContent},
      {GuideWindowID::featureNavSettingsSections, navigationDiagramContent},
      {GuideWindowID::featureNavAppearance, navigationDiagramContent},
      {GuideWindowID::featureNavBuriedTools, navigationDiagramContent},
      {GuideWindowID::featureNavRecordingDepth, navigationDiagramContent},
  };
  return rows;
}

}  // namespace guide_contents_detail

using namespace guide_contents_detail;

namespace GuideWindowContents {

void registerAll() {
  for (const GuideContentRow& row : guideContentRows()) GuideWindowController::registerContentFactory(row.id, row.factory);
  // The screenshot format guide as a panel: the same cards under the panel's own title, and the
  // same way on to the availability guide (the format panel stays open).
  ScreenshotFormatGuidePanelController::shared().setContentFactory(
      [] { return new FormatInfoPopupView(false, presentScreenshotAvailability); });
  ScreenshotGuidePanelController::installDismisser();
}

QList<GuideWindowID> registeredIDs() {
  QList<GuideWindowID> ids;
  for (const GuideContentRow& row : guideContentRows()) ids << row.id;
  return ids;
}

}  // namespace GuideWindowContents
