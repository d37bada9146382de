#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class AppSettings;
class CameraCoreDeviceCatalog;
class NotificationCenter;
class QVBoxLayout;
class RecordingManager;

// Why the default camera picker is shown: its title and explanatory line.
enum class CameraCoreDefaultCameraPickerReason { firstLaunchOrMissing, changeDefault, disconnected };

QString cameraCoreDefaultCameraPickerTitle(CameraCoreDefaultCameraPickerReason reason);
QString cameraCoreDefaultCameraPickerMessage(CameraCoreDefaultCameraPickerReason reason);

// The picker's content: the connected cameras as rows (the stored default marked), or a line
// saying there is none, and Cancel. It follows the catalogue live.
class CameraCoreDefaultCameraPickerView : public QWidget {
  Q_OBJECT
 public:
  CameraCoreDefaultCameraPickerView(CameraCoreDefaultCameraPickerReason reason, AppSettings& settings,
                                    CameraCoreDeviceCatalog* catalog, QWidget* parent = nullptr);
  void setReason(CameraCoreDefaultCameraPickerReason reason);
  CameraCoreDefaultCameraPickerReason reason() const { return m_reason; }

 signals:
  void picked(const QString& uniqueID);
  void cancelled();

 private:
  void rebuildRows();

  CameraCoreDefaultCameraPickerReason m_reason;
  AppSettings& m_settings;
  CameraCoreDeviceCatalog* m_catalog;
  class QLabel* m_message = nullptr;
  QVBoxLayout* m_rows = nullptr;
};

// The one default camera picker window: a pick stores "CameraCoreCameraID", moves an open camera
// window's Camera 1 to it, re-evaluates the camera windows and closes the picker.
class CameraCoreDefaultCameraPickerWindowController : public QObject {
  Q_OBJECT
 public:
  struct Services {
    AppSettings* settings = nullptr;              // null: the shared settings
    RecordingManager* recordingManager = nullptr;  // null: the shared manager
    NotificationCenter* center = nullptr;         // null: the default centre
    CameraCoreDeviceCatalog* catalog = nullptr;   // null: a catalogue of the application's devices
  };
  // Tests point the picker at their own settings, manager and cameras.
  static void installServices(Services services);

  static void show(CameraCoreDefaultCameraPickerReason reason, std::function<void()> onSelected = {});
  static CameraCoreDefaultCameraPickerWindowController* current();

  QWidget* window() const { return m_window; }
  CameraCoreDefaultCameraPickerView* view() const { return m_view; }
  CameraCoreDefaultCameraPickerReason reason() const { return m_reason; }
  void close();
  void pick(const QString& uniqueID);

 private:
  CameraCoreDefaultCameraPickerWindowController(CameraCoreDefaultCameraPickerReason reason,
                                                std::function<void()> onSelected);
  ~CameraCoreDefaultCameraPickerWindowController() override;
  void retarget(CameraCoreDefaultCameraPickerReason reason, std::function<void()> onSelected);

  CameraCoreDefaultCameraPickerReason m_reason;
  std::function<void()> m_onSelected;
  QPointer<QWidget> m_window;
  QPointer<CameraCoreDefaultCameraPickerView> m_view;
  class QuilloraImmersiveWindowChrome* m_chrome = nullptr;
  CameraCoreDeviceCatalog* m_ownCatalog = nullptr;
};
