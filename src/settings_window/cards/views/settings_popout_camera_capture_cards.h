#pragma once

#include "settings_window/cards/views/settings_popout_gated_card.h"

#include <QWidget>
#include <functional>
#include <optional>


// The camera settings card a camera card hosts, by the engine it belongs to.
enum class CameraSettingsCardKind {
  cameraCapture,      // MobilityCore
  appCoreCamera,      // AppCore
  cameraCoreCapture,  // CameraCore camera selection
};

// Where the camera area's own settings cards come in: the camera area installs the factory at
// start-up. Without one the card shows nothing in the camera card's place.
namespace CameraSettingsCards {
using Factory = std::function<QWidget*(CameraSettingsCardKind kind, AppSettings& settings)>;
void setFactory(Factory factory);
bool hasFactory();
QWidget* make(CameraSettingsCardKind kind, AppSettings& settings);
}  // namespace CameraSettingsCards

// Where a parked camera card's header controls go: the card windows install what fills it (the
// parked panel's pin and pop-in controls); empty while nothing is installed.
class CameraCaptureParkedHeaderSlot : public QWidget {
  Q_OBJECT
 public:
  // Builds the controls for the parked card that holds `anchor`; none: nothing to show.
  using ContentFactory = std::function<QWidget*(QWidget* anchor)>;
  static void setContentFactory(ContentFactory factory);

  explicit CameraCaptureParkedHeaderSlot(QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool m_filled = false;
};

// The Camera Capture card: the camera card of the current engine when the target is a display
// (main, current or all); otherwise a notice in a window of its own, with the parked header
// controls above it in a parked panel, and nothing in the settings window.
class SettingsPopoutCameraCaptureCard : public SettingsPopoutGatedCard {
  Q_OBJECT
 public:
  explicit SettingsPopoutCameraCaptureCard(AppSettings& settings, QWidget* parent = nullptr);

  // The camera card of the engine that applies now; none.
  static std::optional<CameraSettingsCardKind> applicableKind(const AppSettings& settings);

 protected:
  QWidget* makeShownView() override;
};

// The CameraCore camera selection card: the CameraCore camera card while the card is eligible
// (never in this release); otherwise a notice in a window of its own and nothing in the settings
// window.
class SettingsPopoutCameraCoreCaptureCard : public SettingsPopoutGatedCard {
  Q_OBJECT
 public:
  explicit SettingsPopoutCameraCoreCaptureCard(AppSettings& settings, QWidget* parent = nullptr);

 protected:
  QWidget* makeShownView() override;
};
