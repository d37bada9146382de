#pragma once

#include "recording/overlays/overlay_screen_layout.h"
#include "recording/overlays/views/recording_paused_overlay.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <functional>
#include <optional>

class CaptureExclusionRegistry;
class QuilloraBorderlessWindowMovementController;
class Scheduler;

// Shows and hides the paused panel for the recording manager. The panel goes centred 16 px below
// the top of the primary screen's visible frame, or where the user dropped it earlier in the same
// recording (the manager forgets that place when the recording ends); a drag is kept on screen.
// Left out of captures while shown. Main thread.
class RecordingPausedOverlayController : public QObject {
  Q_OBJECT
 public:
  static constexpr double kTopGap = 16;

  struct Services {
    Scheduler* scheduler = nullptr;
    CaptureExclusionRegistry* exclusions = nullptr;
    QuilloraBorderlessWindowMovementController* mover = nullptr;
    std::function<OverlayScreenLayout()> screens = &OverlayScreenLayout::current;
    std::function<void()> resumeRecording;
    // The pause hot key's display text, empty when it has none.
    std::function<QString()> pauseShortcutText;
  };

  static RecordingPausedOverlayController& shared();
  // Start-up gives the shared controller the hot-key text of "recording_pause_toggle".
  static void setPauseShortcutSource(std::function<QString()> source);

  explicit RecordingPausedOverlayController(Services services, QObject* parent = nullptr);
  ~RecordingPausedOverlayController() override;

  void setVisible(bool visible);
  RecordingPausedOverlay* overlay() const { return m_overlay; }

  std::optional<QPointF> sessionPlacedOrigin;

  QPointF defaultOrigin(const QSizeF& size) const;
  QPointF clampedOrigin(const QPointF& point, const QSizeF& size) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Services m_services;
  QPointer<RecordingPausedOverlay> m_overlay;
  bool m_placing = false;
};
