#include "settings_window/tabs/recording/views/recording_tab_startup.h"

#include "recording/overlays/views/recording_overlay_size_preview_controller.h"
#include "settings/store/app_settings.h"
#include "settings_window/cards/views/settings_slice_card_content.h"
#include "settings_window/menu_page/views/settings_window_style_sheet_view.h"
#include "settings_window/tabs/recording/views/app_core_audio_education_sheet.h"
#include "settings_window/tabs/recording/views/recording_overlay_size_settings_section.h"
#include "settings_window/tabs/recording/views/recording_tab_view.h"
#include "settings_window/window/settings_window_view.h"

namespace RecordingTabStartup {

void install(AppSettings&, RecordingManager& recordingManager, NotificationCenter& center) {
  RecordingManager* m = &recordingManager;
  NotificationCenter* c = &center;
  AppCoreAudioEducationSheet::registerContent();
  SettingsWindowStyleSheetView::setOverlaySizeSectionFactory([](AppSettings& sheetSettings) -> QWidget* {
    return new RecordingOverlaySizeSettingsSection(sheetSettings, RecordingOverlaySizePreviewController::shared());
  });

  // Other tabs keep whatever page the factory installed before gives them.
  SettingsWindowView::TabContentFactory previous = SettingsWindowView::tabContentFactory();
  SettingsWindowView::setTabContentFactory([m, c, previous](SettingsTab tab, AppSettings& tabSettings) -> QWidget* {
    if (tab == SettingsTab::recording) return new RecordingTabView(tabSettings, *m, *c);
    return previous ? previous(tab, tabSettings) : nullptr;
  });
}

}  // namespace RecordingTabStartup
