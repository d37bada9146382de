#include "settings_window/cardwindows/views/settings_card_windows_startup.h"

#include "hotkeys/hotkey_action_targets.h"
#include "settings/store/unpublished_settings.h"
#include "settings_window/cards/parked_card_pop_in_setting.h"
#include "settings_window/cards/settings_parked_companions_store.h"
#include "settings_window/cards/views/recording_tab_cards_view.h"
#include "settings_window/cards/views/settings_popout_camera_capture_cards.h"
#include "settings_window/cards/views/settings_popout_display_setup_card.h"
#include "settings_window/cards/views/settings_popout_engine_and_quality_card.h"
#include "settings_window/cards/views/settings_popout_recording_target_card.h"
#include "settings_window/cards/views/settings_popout_web_capture_settings_card.h"
#include "settings_window/cardwindows/views/settings_card_slice_windows.h"
#include "settings_window/cardwindows/views/settings_parked_camera_capture_header_controls.h"
#include "settings_window/cardwindows/views/settings_parked_card_modeless_prompt.h"
#include "settings_window/cardwindows/views/settings_undocked_card_windows.h"
#include "settings_window/cardwindows/views/settings_windows_manager_sources.h"
#include "settings_window/window/settings_window_view.h"

namespace SettingsCardWindowsStartup {

void install(AppSettings& settings, RecordingManager& recordingManager, NotificationCenter& center,
             SettingsCardSliceWindows& cardWindows, std::function<void(SettingsTab)> openSettingsWindow) {
  cardWindows.environment().openSettingsWindow = std::move(openSettingsWindow);
  SettingsCardWindows::install(&cardWindows);

  AppSettings* s = &settings;
  RecordingManager* m = &recordingManager;
  NotificationCenter* c = &center;
  cardWindows.registerCard(SettingsPopoutCardID::engineAndQuality,
                           [s, m] { return new SettingsPopoutEngineAndQualityCard(*s, *m); });
  cardWindows.registerCard(SettingsPopoutCardID::recordingTarget,
                           [s] { return new SettingsPopoutRecordingTargetCard(*s); });
  cardWindows.registerCard(SettingsPopoutCardID::displaySetup, [s] { return new SettingsPopoutDisplaySetupCard(*s); });
  cardWindows.registerCard(SettingsPopoutCardID::cameraCapture, [s] { return new SettingsPopoutCameraCaptureCard(*s); });
  CameraCaptureParkedHeaderSlot::setContentFactory(
      [](QWidget*) -> QWidget* { return new SettingsParkedCameraCaptureHeaderControls; });
  cardWindows.registerCard(SettingsPopoutCardID::cameraCoreCameraSelection,
                           [s] { return new SettingsPopoutCameraCoreCaptureCard(*s); });
  cardWindows.registerCard(SettingsPopoutCardID::webCaptureSettings,
                           [s] { return new SettingsPopoutWebCaptureSettingsCard(*s); });

  // Other tabs keep whatever page the factory installed before gives them.
  SettingsWindowView::TabContentFactory previous = SettingsWindowView::tabContentFactory();
  SettingsWindowView::setTabContentFactory([m, c, previous](SettingsTab tab, AppSettings& tabSettings) -> QWidget* {
    if (tab == SettingsTab::recording) return new RecordingTabCardsView(tabSettings, *m, *c);
    return previous ? previous(tab, tabSettings) : nullptr;
  });
}

void installParkedCards() {
  SettingsWindowsManagerOwnSources::install(SettingsCardSliceWindows::shared(), SettingsUndockedCardWindows::shared());
  ParkedCardTurnOffAskPrompt::install(&SettingsParkedCardModelessPromptController::shared());
}

void connectParkedCards(HotkeySettings& settings) {
  settings.hasParkedCards = [] { return SettingsParkedCompanionsStore::hasParkedCards(); };
  settings.observeParkedCards = [](std::function<void(bool)> handler) {
    SettingsParkedCompanionsStore& store = SettingsParkedCompanionsStore::shared();
    QObject::connect(&store, &SettingsParkedCompanionsStore::openCardIDsChanged, &store,
                     [handler](const QList<SettingsPopoutCardID>& ids) { handler(!ids.isEmpty()); });
    handler(!store.openCardIDs().isEmpty());
  };
}

}  // namespace SettingsCardWindowsStartup
