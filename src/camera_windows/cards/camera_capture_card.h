#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class AppSettings;
class CameraDevice;
class CameraPiPPowerButton;
class ModernGroupBox;
class QToolButton;

// What the camera cards reach outside themselves; the defaults are the application's own (the
// shared settings, power controller, overlay manager and camera registry).
struct CameraCaptureCardServices {
  AppSettings* settings = nullptr;
  std::function<void(bool enabled, const QString& source)> setScreenCameraEnabled;
  std::function<void(bool enabled, const QString& source)> setAppCoreCameraEnabled;
  std::function<void()> showOverlay;
  std::function<void()> hideOverlay;
  std::function<bool()> overlayWindowExists;
  std::function<std::vector<std::shared_ptr<CameraDevice>>()> videoDevices;
  // Refreshes the status menu's camera entries after a power toggle, a little later (the
  // application installs it).
  std::function<void()> refreshStatusMenu;

  static CameraCaptureCardServices& current();
  static void install(CameraCaptureCardServices services);
};

// The camera of the screen engine ("Camera Capture") or of the application-audio engine
// ("AppCore Camera"): power button and status badge in the header, the status row, and while the
// camera is on the size chips and the camera menu. It keeps no state: everything lives in the
// settings, and it keeps the camera bubble in step while it is on screen.
class CameraCaptureCard : public QWidget {
  Q_OBJECT
 public:
  enum class Engine { screen, appCore };
  struct SizeChoice {
    const char* label;
    const char* value;
  };
  static const SizeChoice kSizeChoices[5];

  // `headerControls` (optional) follows the power button: the parked panel's own controls.
  explicit CameraCaptureCard(Engine engine, QWidget* headerControls = nullptr, QWidget* parent = nullptr);

  Engine engine() const { return m_engine; }
  bool isCameraEnabled() const;
  QString chosenCameraID() const;
  // The camera menu's label: the chosen camera's name, else "Select camera…".
  QString cameraMenuTitle() const;
  QString statusText() const { return isCameraEnabled() ? QStringLiteral("Active") : QStringLiteral("Disabled"); }
  ModernGroupBox* groupBox() const { return m_box; }
  CameraPiPPowerButton* powerButton() const { return m_power; }

  void togglePower();
  void chooseSize(const QString& value);
  void chooseCamera(const QString& uniqueID);
  // The bubble rule, run on showing and on each change of a trigger setting.
  void syncOverlayVisibility();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void rebuildBody();
  void refreshHeader();
  void fillCameraMenu();

  Engine m_engine;
  ModernGroupBox* m_box = nullptr;
  CameraPiPPowerButton* m_power = nullptr;
  QWidget* m_badge = nullptr;
  QWidget* m_body = nullptr;
  QToolButton* m_cameraMenu = nullptr;
};
