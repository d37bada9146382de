#pragma once

#include "camera/model/camera_core_overlay_payload.h"
#include "platform/media/pixel_buffer.h"
#include "settings/store/setting_enums.h"

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPointF>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// The path of every camera frame: Camera 1's gets mirroring, the active look, up to three
// overlay documents and the video loupe; Camera 2's only the mirroring. The engine calls the
// frame operations on its session queue, one frame at a time; the setters may be called from
// any thread. The lock guards the payloads and the loupe state and is held only to copy them.
// Output buffers come from the application's pixel-buffer pool cache; when it has none free a
// buffer of the frame's own is made. A frame that needs processing is never handed on
// unprocessed: without memory for its copy the result is a null buffer (the frame is dropped).
class CameraCoreFilterPipeline {
 public:
  // A BGRA buffer of that size, or a null one when none can be had.
  using BufferSource = std::function<PixelBuffer(int width, int height)>;

  // Where the lens goes on a frame, in frame pixels (origin top left): the clamped centre, the
  // lens diameter, the side of the magnified source square, the rim width and the radius inside
  // the rim. None when the frame or the lens is too small to draw.
  struct LensGeometry {
    QPointF center;
    double diameter = 0;
    double sourceSide = 0;
    double rimWidth = 0;
    double innerRadius = 0;
  };
  static std::optional<LensGeometry> lensGeometry(double zoom, double sizePercent, QPointF centerNormalized,
                                                  QSizeF frameSize);

  struct VideoLoupeState {
    bool enabled = false;
    double zoom = 2.0;
    double sizePercent = 0.28;
    QPointF centerNormalized{0.5, 0.5};

    bool operator==(const VideoLoupeState&) const = default;
  };

  // Null source: the shared pool cache.
  explicit CameraCoreFilterPipeline(BufferSource bufferSource = {});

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

  // Camera 1: the input itself when nothing applies (no look, no document, no loupe, no
  // mirroring); otherwise the frame mirrored, with the look applied, the documents drawn over it
  // in slot order (slot 2 on top) and the loupe over all, in a pooled BGRA buffer of the same
  // size, or the input unprocessed when no pooled buffer is free.
  PixelBuffer processPrimaryFrame(const PixelBuffer& frame, bool mirrored);
  // Camera 2: mirrored into a pooled buffer when asked, else the input.
  PixelBuffer processSecondaryFrame(const PixelBuffer& frame, bool mirrored);

 private:
  static bool isOverlaySlot(int slot) { return slot >= 0 && slot <= 2; }
  // The frame (mirrored when asked) in a buffer of the pool; null when none is free.
  PixelBuffer pooledCopy(const PixelBuffer& frame, bool mirrored);
  void compositeDocument(QImage& canvas, int slot, const CameraCoreOverlayPayload& payload);
  static void drawVideoLoupe(QImage& canvas, const VideoLoupeState& loupe);

  // A document scaled to its place once, reused while its picture and size stay; frame thread only.
  struct ScaledDocument {
    qint64 sourceKey = 0;
    QSize size;
    QImage image;
  };

  mutable QMutex m_overlayLock;
  std::map<int, CameraCoreOverlayPayload> m_overlayPayloads;
  VideoLoupeState m_videoLoupeState;
  BufferSource m_bufferSource;
  QHash<int, ScaledDocument> m_scaledDocuments;
};
