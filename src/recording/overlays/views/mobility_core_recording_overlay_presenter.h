#pragma once

#include "platform/desktop/global_hotkey_facility.h"
#include "platform/foundation/notification_center.h"
#include "recording/engine/mobility_core_state.h"
#include "recording/overlays/mobility_core_recording_overlay_controller.h"
#include "recording/overlays/recording_overlay_position_store.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class AppSettings;
class CaptureExclusionRegistry;
class QuilloraBorderlessWindowMovementController;
class RecordingManager;
class ResizableWindowView;
class Scheduler;
class UserDefaults;

// The window side of the recording control bar: it decides when the bar may show, builds the
// frameless, resizable "MobilityCoreRecordingOverlayHUD" panel with the bar's view, places it
// (the saved origin, else 20 px inside the main screen's top-right corner), keeps it in step
// with the recording and the settings, tears it down (saving its origin) and, for window
// recordings, lets Escape stop the recording. Escape is watched passively on the whole desktop
// (our windows included), so one handler serves both and a press stops once; it is never
// grabbed. Installed as MobilityCoreRecordingOverlayController's presenter. Main thread.
class MobilityCoreRecordingOverlayPresenter : public QObject, public MobilityCoreRecordingOverlayController::Presenter {
  Q_OBJECT
 public:
  static constexpr const char* kOverlayWindowIdentifier = "MobilityCoreRecordingOverlayHUD";
  static constexpr const char* kSizePreviewIdentifier = "RecordingOverlaySizePreview";

  using EscapeMonitorFactory = std::function<std::unique_ptr<GlobalHotkeyRegistration>(std::function<void()> onEscape)>;

  struct Services {
    AppSettings* settings = nullptr;
    NotificationCenter* center = nullptr;
    Scheduler* scheduler = nullptr;
    RecordingManager* manager = nullptr;
    UserDefaults* defaults = nullptr;  // where the bar's origin is kept
    CaptureExclusionRegistry* exclusions = nullptr;
    QuilloraBorderlessWindowMovementController* mover = nullptr;
    RecordingOverlayPositionStore::ScreenSource screens = &OverlayScreenLayout::current;
    std::function<MobilityCoreState()> facadeState;
    std::function<void()> pauseRecording;
    std::function<void()> resumeRecording;
    std::function<void()> stopRecording;
    EscapeMonitorFactory addEscapeMonitor;
    std::function<void()> dismissSizePreview;
  };

  // The application's presenter over the shared services; the first call installs it.
  static MobilityCoreRecordingOverlayPresenter& shared();
  explicit MobilityCoreRecordingOverlayPresenter(Services services, QObject* parent = nullptr);
  ~MobilityCoreRecordingOverlayPresenter() override;

  void show() override;
  void hide() override;
  bool isSuppressedForTarget() override;
  void showForWindowRecording() override;
  bool hasOverlayWindow() const override { return !m_overlayWindow.isNull(); }

  QWidget* overlayWindow() const { return m_overlayWindow; }
  RecordingOverlayPositionStore& positionStore() { return m_positionStore; }
  bool isEscapeMonitoringInstalled() const { return m_escapeMonitoring; }
  void stopRecordingViaEscapeKey();
  void applyOverlaySizeFromSettings();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool shouldShowOverlay() const;
  bool isRegionFlowActive() const;
  bool isHiddenByPreference(const QString& target) const;
  bool isScreenEngine() const;
  void cancelAndHide();
  void closeBarWindow(QWidget* window);
  void installEscapeKeyMonitoring();
  void removeEscapeKeyMonitoring();
  void setupObservers();
  void onMainQueue(std::function<void()> task);
  ResizableWindowView* resizableViewOf(QWidget* window) const;

  Services m_services;
  QPointer<QWidget> m_overlayWindow;
  RecordingOverlayPositionStore m_positionStore;
  NotificationObserverSet m_observers;
  std::unique_ptr<GlobalHotkeyRegistration> m_escapeMonitor;
  bool m_escapeMonitoring = false;
};
