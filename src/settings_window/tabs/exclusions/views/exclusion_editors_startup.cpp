#include "settings_window/tabs/exclusions/views/exclusion_editors_startup.h"

#include "guide_windows/views/guide_window_controller.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "settings_window/cardwindows/views/settings_card_slice_windows.h"
#include "settings_window/tabs/exclusions/views/exclusion_cards.h"
#include "settings_window/tabs/exclusions/views/remove_application_sheet.h"
#include "settings_window/tabs/exclusions/views/remove_recording_application_sheet.h"

#include <QPointer>

namespace ExclusionEditorsStartup {

void install(AppSettings& settings, RecordingManager& recordingManager, SettingsCardSliceWindows& cardWindows) {
  AppSettings* s = &settings;
  RecordingManager* m = &recordingManager;
  GuideWindowController::registerContentFactory(GuideWindowID::windowCaptureExclusionRemove,
                                                [s](GuideWindowID, GuideWindowSession&) -> QWidget* {
                                                  return new WindowCaptureExclusionRemoveGuideContent(*s);
                                                });
  GuideWindowController::registerContentFactory(GuideWindowID::recordingExclusionRemove,
                                                [s, m](GuideWindowID, GuideWindowSession&) -> QWidget* {
                                                  return new RecordingExclusionRemoveGuideWindowContent(*s, *m);
                                                });
  cardWindows.registerCard(SettingsPopoutCardID::applicationExclusions,
                           [s] { return new SettingsPopoutApplicationExclusionsCard(*s); });
  cardWindows.registerCard(SettingsPopoutCardID::recordingExclusions,
                           [s, m] { return new SettingsPopoutRecordingExclusionsCard(*s, *m); });
}

}  // namespace ExclusionEditorsStartup
