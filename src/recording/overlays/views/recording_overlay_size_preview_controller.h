#pragma once

#include "platform/foundation/notification_center.h"
#include "recording/overlays/overlay_screen_layout.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

class AppSettings;
class CaptureExclusionRegistry;
class RecordingManager;
class Scheduler;

// The "Preview on screen" sample of the control bar: a bar in its preview form at the size the
// settings choose, beside the settings window-style guide window (12 px to its right, tops level;
// to its left when the right side lacks room), following the size settings and resizable by its
// edges, which stores the size. It never shows while a recording is active or the real bar is
// on screen (the request is kept and the sample returns after), and the request is dropped when
// the settings window closes or hides. Left out of captures. Main thread.
class RecordingOverlaySizePreviewController : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kWindowIdentifier = "RecordingOverlaySizePreview";
  static constexpr double kGap = 12;
  static constexpr double kInset = 20;

  struct Services {
    AppSettings* settings = nullptr;
    NotificationCenter* center = nullptr;
    Scheduler* scheduler = nullptr;
    RecordingManager* manager = nullptr;
    CaptureExclusionRegistry* exclusions = nullptr;
    std::function<OverlayScreenLayout()> screens = &OverlayScreenLayout::current;
    // The settings window-style guide window while it is open (else null).
    std::function<QWidget*()> settingsWindow;
    // Whether the real control bar is on screen.
    std::function<bool()> hasControlBar;
  };

  static RecordingOverlaySizePreviewController& shared();
  // Start-up gives the shared controller the guide window it sits beside.
  static void setSettingsWindowSource(std::function<QWidget*()> source);

  explicit RecordingOverlaySizePreviewController(Services services, QObject* parent = nullptr);
  ~RecordingOverlaySizePreviewController() override;

  bool isPreviewRequested() const { return m_isPreviewRequested; }
  void setPreviewRequested(bool requested);
  bool isPreviewVisible() const { return m_isPreviewVisible; }
  QWidget* previewWindow() const { return m_previewWindow; }

  void updatePreviewPresentation();
  void dismissPreview();

  // Where a new sample of `size` goes (global top-left).
  QPointF placementOrigin(const QSizeF& size) const;

 signals:
  void previewRequestedChanged(bool requested);
  void previewVisibleChanged(bool visible);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool isSettingsWindowVisible() const;
  bool isRecordingActive() const;
  void presentPreview();
  void followSizeSettings();
  void setPreviewVisible(bool visible);
  void onMainQueue(std::function<void()> task);

  Services m_services;
  bool m_isPreviewRequested = false;
  bool m_isPreviewVisible = false;
  QPointer<QWidget> m_previewWindow;
  NotificationObserverSet m_observers;
};
