#pragma once

#include "platform/foundation/notification_center.h"
#include "platform/media/pixel_buffer.h"

#include <QMutex>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppSettings;
class QThreadPool;

// Burns the headless camera's newest frame into each recorded screen frame as a rounded
// picture-in-picture, on the CPU over BGRA: the camera is scaled (bilinear) to the PiP size,
// mirrored when asked, and blended through a rounded mask into a copy of the screen frame drawn
// from the compositor's own pool. Layout and switches come from a cache of the settings that is
// filled on the main thread only (at creation, on the settings notifications and at each
// recording start), so the compositing threads never read the settings themselves.
class CameraPiPCompositorService {
 public:
  using Completion = std::function<void(std::optional<PixelBuffer>)>;

  // Observes `settings`' notification centre; the cache is filled here, on the calling (main)
  // thread.
  CameraPiPCompositorService(AppSettings& settings, NotificationCenter& center);
  ~CameraPiPCompositorService();
  CameraPiPCompositorService(const CameraPiPCompositorService&) = delete;
  CameraPiPCompositorService& operator=(const CameraPiPCompositorService&) = delete;

  // The application's compositor over the shared settings. Created at start-up on the main thread.
  static CameraPiPCompositorService& shared();

  // Copies the layout and the two camera switches into the cache. On the main thread it runs at
  // once; from another thread it is queued to the main thread.
  void refreshSettings();
  // Schedules a refresh on the main queue (the notification handler).
  void updateSettings();

  bool isCameraEnabledForCurrentEngine() const;

  // The display the camera bubble is on, or opens on while it is not up (the overlay manager
  // keeps it, from the main thread). A recording that writes one file per display lays its inset
  // into that display's file only: the picture is where the user sees the bubble.
  void setBubbleDisplay(quint32 displayID);
  // Whether the file of `fileDisplay` carries the inset: every file that is not one of several
  // displays' (none), and every one while no bubble display is known.
  bool insetGoesTo(std::optional<quint32> fileDisplay) const;

  // On one of the compositor's two threads; the completion runs there too.
  void compositeAsync(const PixelBuffer& screen, const PixelBuffer& camera, int width, int height, Completion done);
  // The composite of one frame, or none (the engine writes its frame unchanged).
  std::optional<PixelBuffer> composite(const PixelBuffer& screen, const PixelBuffer& camera, int width, int height);

  // Blocks until every queued composite ran (tests, the benchmark).
  void waitForIdle();

  // What the last composite placed, for the log and for tests.
  struct Placement {
    int x = 0;  // top-left origin, rows downward
    int y = 0;
    int width = 0;
    int height = 0;
    double cornerRadius = 0;
  };
  static Placement place(int frameWidth, int frameHeight, double pipWidth, double pipHeight, double normalizedX,
                         double normalizedY);

 private:
  struct Cache {
    bool mirror = false;
    double pipWidth = 0;
    double pipHeight = 0;
    double normalizedX = 0;
    double normalizedY = 0;
    bool mobilityCoreCameraEnabled = false;
    bool appCoreCameraEnabled = false;
    QString engine = QStringLiteral("sc");
  };
  struct RadiusKey {
    int frameWidth = 0;
    int frameHeight = 0;
    int pipWidth = 0;
    int pipHeight = 0;
    bool operator==(const RadiusKey&) const = default;
  };
  struct Mask {
    int width = 0;
    int height = 0;
    double radius = 0;
    std::vector<uint8_t> alpha;
  };

  double cornerRadiusFor(const RadiusKey& key, double pipWidth, double pipHeight);
  std::shared_ptr<const Mask> maskFor(int width, int height, double radius);
  PixelBuffer outputBuffer(int width, int height);

  AppSettings& m_settings;
  NotificationCenter& m_center;
  std::vector<NotificationCenter::Token> m_observers;
  std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);

  static constexpr qint64 kNoDisplay = -1;
  std::atomic<qint64> m_bubbleDisplay{kNoDisplay};

  mutable QMutex m_settingsLock;  // cache, radius cache, mask, counters
  Cache m_cache;
  RadiusKey m_radiusKey;
  double m_cachedCornerRadius = 0;
  std::shared_ptr<const Mask> m_mask;
  qint64 m_compositeCount = 0;
  qint64 m_lastLoggedCount = 0;

  QMutex m_poolLock;
  std::unique_ptr<PixelBufferPool> m_pool;

  std::unique_ptr<QThreadPool> m_compositorQueue;  // last: waits for running composites first
};
