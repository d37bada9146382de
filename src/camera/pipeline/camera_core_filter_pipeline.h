#pragma once

#include "camera/model/camera_core_overlay_payload.h"
#include "platform/media/pixel_buffer.h"
#include "settings/store/setting_enums.h"

#include <QMutex>
#include <QPointF>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// The path of every camera frame: Camera 1's gets mirroring, the active look, up to three
// overlay documents and the video loupe; Camera 2's only the mirroring. The engine calls the
// frame operations on its session queue, one frame at a time; the setters may be called from
// any thread. The lock guards the payloads and the loupe state and is held only to copy them.
//
// Drawing the documents and the loupe belongs to the compositing that extends this class; until
// then a frame that needs only them passes through unchanged.
class CameraCoreFilterPipeline {
 public:
  struct VideoLoupeState {
    bool enabled = false;
    double zoom = 2.0;
    double sizePercent = 0.28;
    QPointF centerNormalized{0.5, 0.5};

    bool operator==(const VideoLoupeState&) const = default;
  };

  CameraCoreFilterPipeline();

  // A byte written by the engine and read once per frame without the lock.
  std::atomic<CameraCoreFilterID> activeFilter{CameraCoreFilterID::none};

  // Slots 0…2; others are ignored.
  void setOverlayPayloads(const std::map<int, CameraCoreOverlayPayload>& payloads);
  void setOverlayPayload(const std::optional<CameraCoreOverlayPayload>& payload, int slot);
  void removeOverlayPayload(int slot);
  void clearOverlayPayloads();
  std::optional<CameraCoreOverlayLayout> overlayLayout(int slot) const;
  std::optional<QSizeF> overlayImagePixelSize(int slot) const;
  std::vector<int> activeOverlaySlots() const;
  void updateOverlayLayout(int slot, const CameraCoreOverlayLayout& layout);  // nothing on an empty slot

  // Zoom clamped to 1.5…4.0, size to 0.18…0.45, each centre component to 0…1.
  void setVideoLoupe(bool enabled, double zoom, double sizePercent, QPointF centerNormalized);
  void setVideoLoupeCenter(QPointF centerNormalized);
  QPointF videoLoupeCenter() const;
  VideoLoupeState videoLoupeState() const;

  // Camera 1: the input itself when nothing applies (no look, no mirroring); otherwise the frame
  // mirrored and with the look applied, in a pooled BGRA buffer of the same size, or the input
  // unprocessed when no pooled buffer is free.
  PixelBuffer processPrimaryFrame(const PixelBuffer& frame, bool mirrored);
  // Camera 2: mirrored into a pooled buffer when asked, else the input.
  PixelBuffer processSecondaryFrame(const PixelBuffer& frame, bool mirrored);

 private:
  static bool isOverlaySlot(int slot) { return slot >= 0 && slot <= 2; }
  // The frame (mirrored when asked) in a buffer of the pool; null when none is free.
  PixelBuffer pooledCopy(const PixelBuffer& frame, std::unique_ptr<PixelBufferPool>& pool, bool mirrored);

  mutable QMutex m_overlayLock;
  std::map<int, CameraCoreOverlayPayload> m_overlayPayloads;
  VideoLoupeState m_videoLoupeState;
  // One pool per camera: the two cameras' frames may differ in size.
  std::unique_ptr<PixelBufferPool> m_primaryPool;
  std::unique_ptr<PixelBufferPool> m_secondaryPool;
};
