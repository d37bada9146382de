#pragma once

#include "camera/pipeline/camera_core_preview_drag.h"
#include "camera/pipeline/camera_core_preview_presenting.h"

#include <QImage>
#include <QMutex>
#include <QWidget>
#include <atomic>
#include <functional>

// Shows the latest processed camera frame, scaled to fill the view and cropped, exactly as it is
// recorded. Frames may arrive on any thread: the newest is kept under a lock and one repaint is
// queued (a burst shows its newest frame). Before the first frame the view's own black shows;
// when frames stop the last one stays. With an interaction target (Camera 1) the user drags the
// documents and the loupe; without one the mouse events go on to the parent.
class CameraCoreFilteredPreviewView : public QWidget, public CameraCorePreviewPresenting {
  Q_OBJECT
 public:
  explicit CameraCoreFilteredPreviewView(QWidget* parent = nullptr);
  ~CameraCoreFilteredPreviewView() override;

  void presentPreviewImage(const QImage& image) override;
  QImage latestImage() const;
  // Forgets the frame it shows (its camera stopped or another one is filmed now): black until
  // the next frame comes, never the old camera's last picture.
  void clearImage();
  // Painted frames so far (tests and the pattern check).
  int paintedFrameCount() const { return m_paintedFrames; }

  // Not owned; whoever sets it clears it before the target goes.
  void setOverlayInteractionTarget(CameraCoreOverlayInteractionTarget* target) { m_overlayInteractionTarget = target; }
  CameraCoreOverlayInteractionTarget* overlayInteractionTarget() const { return m_overlayInteractionTarget; }
  const CameraCorePreviewDragTracker& dragTracker() const { return m_drag; }

  // Called once as the view goes (before its pixels and members do): the owner detaches it from
  // the engine there, so no frame is handed to a half-destroyed view.
  void setDismantleHandler(std::function<void(CameraCoreFilteredPreviewView*)> handler) {
    m_dismantle = std::move(handler);
  }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void applyLatestImage();

  mutable QMutex m_frameLock;
  QImage m_latestImage;
  std::atomic<bool> m_updateQueued{false};
  int m_paintedFrames = 0;
  CameraCoreOverlayInteractionTarget* m_overlayInteractionTarget = nullptr;
  CameraCorePreviewDragTracker m_drag;
  std::function<void(CameraCoreFilteredPreviewView*)> m_dismantle;
};
