#include "app/camera_cards_wiring.h"

#include "app/menu_bar/menu_bar_manager.h"
#include "camera/cards/camera_capture_card.h"
#include "camera/cards/camera_core_capture_cards.h"
#include "settings/store/app_settings.h"
#include "settings/ui/cards/views/settings_slice_card_content.h"
#include "settings/ui/cardwindows/views/settings_parked_camera_capture_header_controls.h"

#include <QVBoxLayout>

void installCameraCards() {
  CameraCaptureCardServices services;
  services.refreshStatusMenu = [] { MenuBarManager::shared().scheduleStatusMenuRefresh(); };
  CameraCaptureCardServices::install(std::move(services));
  SettingsSliceCardContent::registerCardView(SettingsPopoutCardID::cameraCapture, []() -> QWidget* {
    const auto engine = AppSettings::shared().recordingEngine() == QLatin1String("sc") ? CameraCaptureCard::Engine::screen
                                                                                      : CameraCaptureCard::Engine::appCore;
    return new CameraCaptureCard(engine, new SettingsParkedCameraCaptureHeaderControls);
  });
  SettingsSliceCardContent::registerCardView(SettingsPopoutCardID::cameraCoreCameraSelection, []() -> QWidget* {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(new CameraCoreCaptureCard);
    layout->addWidget(new CameraCoreModeCard);
    return column;
  });
}
