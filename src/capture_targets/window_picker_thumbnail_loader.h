#pragma once

#include "capture/screenshot/window_selection_eligibility.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QRect>
#include <QSet>
#include <functional>
#include <optional>

class Scheduler;

// The window picker's small pictures: one window at a time, off the interface thread, at most
// 192 pixels on a side, with one retry 0.3 s after a failure, and the previous picture shown
// while a newer one is captured. Main thread only.
class WindowPickerThumbnailLoader : public QObject {
  Q_OBJECT
 public:
  struct PendingRequest {
    quint32 windowID = 0;
    bool isRetry = false;
  };

  // The capture chain's steps. `still` runs on a worker thread and returns within its own time
  // limit (the window still waits at most 5 s); `ownWindow` runs on the main thread. Where the
  // desktop alone reads its pixels, `desktopCut` (a worker thread, bounded likewise) takes the
  // place of `still`: the window's frame (root pixels) cut from a still of the whole desktop; a
  // window whose frame is not known has no picture then.
  struct Capturer {
    std::function<std::optional<QImage>(quint32 windowID, int maxPixelDimension)> still;
    std::function<std::optional<QImage>(quint32 windowID)> ownWindow;
    std::function<std::optional<QImage>(const QRect& frame, int maxPixelDimension)> desktopCut;
    static Capturer standard();
  };

  static constexpr int kDirectMaxPixels = 192;
  static constexpr int kFallbackMaxPixels = 128;
  static constexpr int kRetryDelayMs = 300;

  explicit WindowPickerThumbnailLoader(QObject* parent = nullptr);
  WindowPickerThumbnailLoader(Capturer capturer, Scheduler& scheduler, QObject* parent = nullptr);

  std::optional<QImage> thumbnail(quint32 windowID) const;
  bool isLoading(quint32 windowID) const;
  void request(quint32 windowID, bool isRetry = false);
  void invalidate(const QSet<quint32>& windowIDs);
  void forget(const QSet<quint32>& windowIDs);
  void updateShareableWindows(const QHash<quint32, ShareableWindow>& windows, const QSet<quint32>& removing);
  void setShareableWindows(const QHash<quint32, ShareableWindow>& windows) { m_scWindowsByID = windows; }
  void reset();
  void processNext();

  const QHash<quint32, QImage>& thumbnails() const { return m_thumbnails; }
  const QSet<quint32>& failedWindowIDs() const { return m_failedWindowIDs; }
  const QList<PendingRequest>& pendingQueue() const { return m_pendingQueue; }
  std::optional<quint32> inFlight() const { return m_inFlight; }
  qint64 generation() const { return m_generation; }
  bool isProcessing() const { return m_isProcessing; }

  // The bitmap scaled to fit `maxPixelDimension` (sides rounded half away from zero, at least 1),
  // or nothing when it already fits or is empty.
  static std::optional<QImage> downscaled(const QImage& image, int maxPixelDimension);

 signals:
  // Any published state (thumbnails, failures) is about to change or has changed.
  void changed();

 private:
  void finish(quint32 windowID, std::optional<QImage> image, qint64 generation, bool isRetry);

  Capturer m_capturer;
  Scheduler& m_scheduler;
  QHash<quint32, QImage> m_thumbnails;
  QSet<quint32> m_failedWindowIDs;
  QHash<quint32, QImage> m_staleDisplayThumbnails;
  QHash<quint32, ShareableWindow> m_scWindowsByID;
  QList<PendingRequest> m_pendingQueue;
  std::optional<quint32> m_inFlight;
  qint64 m_generation = 0;
  bool m_isProcessing = false;
};
