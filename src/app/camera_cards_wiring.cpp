#include "app/camera_cards_wiring.h"

#include "app/menu_bar/menu_bar_manager.h"
#include "camera_windows/cards/camera_capture_card.h"
#include "camera_windows/cards/camera_core_capture_cards.h"
#include "settings/store/app_settings.h"
#include "settings_window/cards/views/settings_popout_camera_capture_cards.h"
#include "settings_window/cardwindows/views/settings_parked_camera_capture_header_controls.h"
#include "settings_window/tabs/recording/views/recording_tab_view.h"

#include <QVBoxLayout>

void installCameraCards() {
  CameraCaptureCardServices services;
  services.refreshStatusMenu = [] { MenuBarManager::shared().scheduleStatusMenuRefresh(); };
  CameraCaptureCardServices::install(std::move(services));
  // The settings cards decide when a camera card applies (engine, target, card window or tab);
  // the camera area makes the card itself.
  CameraSettingsCards::setFactory([](CameraSettingsCardKind kind, AppSettings&) -> QWidget* {
    switch (kind) {
      case CameraSettingsCardKind::cameraCapture:
        return new CameraCaptureCard(CameraCaptureCard::Engine::screen, new SettingsParkedCameraCaptureHeaderControls);
      case CameraSettingsCardKind::appCoreCamera:
        return new CameraCaptureCard(CameraCaptureCard::Engine::appCore, new SettingsParkedCameraCaptureHeaderControls);
      case CameraSettingsCardKind::cameraCoreCapture: {
        // No card places the mode card: it stands under the selection card.
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(16);
        layout->addWidget(new CameraCoreCaptureCard);
        layout->addWidget(new CameraCoreModeCard);
        return column;
      }
    }
    return nullptr;
  });
  RecordingTabView::setCameraCoreMicrophoneLevelCardBuilder([] { return new CameraCoreMicrophoneLevelCard; });
}
