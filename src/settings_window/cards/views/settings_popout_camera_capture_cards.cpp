#include "settings_window/cards/views/settings_popout_camera_capture_cards.h"

#include "platform/foundation/log.h"
#include "recording/manager/recording_target_catalog.h"
#include "settings/store/app_settings.h"
#include "settings/store/settings_keys_displays.h"
#include "settings_window/cards/settings_popout_card_id.h"
#include "settings_window/cards/views/settings_popout_ineligible_message.h"
#include "ui/theme/views/settings_card_host.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace camera_capture_cards_detail {

CameraSettingsCards::Factory& cameraCardFactory() {
  static CameraSettingsCards::Factory factory;
  return factory;
}

CameraCaptureParkedHeaderSlot::ContentFactory& parkedControlsFactory() {
  static CameraCaptureParkedHeaderSlot::ContentFactory factory;
  return factory;
}

const QList<SettingId> kCameraCardSettings{SettingId::recordingEngine, SettingId::recordingTarget,
                                            SettingId::appCoreCaptureShape};

QVBoxLayout* bareColumn(QWidget* widget, int spacing = 0) {
  auto* column = new QVBoxLayout(widget);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  return column;
}

}  // namespace camera_capture_cards_detail

using namespace camera_capture_cards_detail;

namespace CameraSettingsCards {

void setFactory(Factory factory) { cameraCardFactory() = std::move(factory); }
bool hasFactory() { return static_cast<bool>(cameraCardFactory()); }

QWidget* make(CameraSettingsCardKind kind, AppSettings& settings) {
  if (!cameraCardFactory()) {
    qlog(QStringLiteral("ℹ️ CameraCaptureCard: no camera settings card is installed"));
    return nullptr;
  }
  return cameraCardFactory()(kind, settings);
}

}  // namespace CameraSettingsCards

// --- Parked header controls --------------------------------------------------------------------

void CameraCaptureParkedHeaderSlot::setContentFactory(ContentFactory factory) {
  parkedControlsFactory() = std::move(factory);
}

CameraCaptureParkedHeaderSlot::CameraCaptureParkedHeaderSlot(QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("CameraCaptureParkedHeaderSlot"));
  setAccessibleName(QStringLiteral("CameraCaptureParkedHeaderSlot"));
  bareColumn(this);
}

void CameraCaptureParkedHeaderSlot::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The parked panel holding the card is only known once the row is on screen.
  if (m_filled || !parkedControlsFactory()) return;
  m_filled = true;
  if (QWidget* content = parkedControlsFactory()(this)) layout()->addWidget(content);
}

// --- Camera capture ---------------------------------------------------------------------------

SettingsPopoutCameraCaptureCard::SettingsPopoutCameraCaptureCard(AppSettings& settings, QWidget* parent)
    : SettingsPopoutGatedCard(settings, kCameraCardSettings, parent) {
  setObjectName(QStringLiteral("SettingsPopoutCameraCaptureCard"));
  reload();
}

std::optional<CameraSettingsCardKind> SettingsPopoutCameraCaptureCard::applicableKind(const AppSettings& settings) {
  const QString engine = settings.recordingEngine();
  if (RecordingTargetCatalog::isSelectionTarget(settings.recordingTarget())) return std::nullopt;
  if (engine == QLatin1String("sc")) return CameraSettingsCardKind::cameraCapture;
  if (engine == QLatin1String("appcore") && !isAppCoreAudioOnlyCapture(settings))
    return CameraSettingsCardKind::appCoreCamera;
  return std::nullopt;
}

QWidget* SettingsPopoutCameraCaptureCard::makeShownView() {
  if (const auto kind = applicableKind(settings())) return CameraSettingsCards::make(*kind, settings());
  if (!hostIsSeparateWindow()) return nullptr;
  auto* notice = new QWidget;
  notice->setObjectName(QStringLiteral("CameraCaptureUnavailable"));
  QVBoxLayout* column = bareColumn(notice, 12);
  if (SettingsCardHost::hostMode(this) == SettingsCardPopoutHostMode::undockedCompanion) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(new CameraCaptureParkedHeaderSlot);
    column->addLayout(row);
  }
  column->addWidget(new SettingsPopoutIneligibleMessage(
      tr("Camera Capture is not available for the current recording engine or target. Open All Settings to change "
         "the engine or target.")));
  return notice;
}

// --- CameraCore camera selection ---------------------------------------------------------------

SettingsPopoutCameraCoreCaptureCard::SettingsPopoutCameraCoreCaptureCard(AppSettings& settings, QWidget* parent)
    : SettingsPopoutGatedCard(settings, kCameraCardSettings, parent) {
  setObjectName(QStringLiteral("SettingsPopoutCameraCoreCaptureCard"));
  reload();
}

QWidget* SettingsPopoutCameraCoreCaptureCard::makeShownView() {
  if (SettingsPopoutCardIDs::isEligibleForPopout(SettingsPopoutCardID::cameraCoreCameraSelection, settings()))
    return CameraSettingsCards::make(CameraSettingsCardKind::cameraCoreCapture, settings());
  if (!hostIsSeparateWindow()) return nullptr;
  return new SettingsPopoutIneligibleMessage(
      tr("CameraCore Camera Selection applies to the CameraCore engine. Choose CameraCore in Engine & Quality to pick "
         "its cameras here."));
}
