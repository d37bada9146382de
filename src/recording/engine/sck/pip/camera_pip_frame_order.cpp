#include "recording/engine/sck/pip/camera_pip_frame_order.h"

#include "platform/foundation/scheduler.h"
#include "recording/engine/core/pip_camera_feed.h"
#include "recording/engine/sck/pip/camera_pip_compositor_service.h"

#include <QMutexLocker>
#include <vector>

quint64 CameraPiPFrameOrder::take() {
  QMutexLocker locker(&m_mutex);
  return m_nextTaken++;
}

void CameraPiPFrameOrder::deliver(quint64 number, const PixelBuffer& buffer, MediaTime time, const Emit& handOver) {
  std::vector<Entry> ready;
  {
    QMutexLocker locker(&m_mutex);
    m_waiting[number] = Entry{buffer, time};
    for (auto it = m_waiting.find(m_nextEmitted); it != m_waiting.end(); it = m_waiting.find(m_nextEmitted)) {
      ready.push_back(std::move(it->second));
      m_waiting.erase(it);
      ++m_nextEmitted;
    }
  }
  for (const Entry& entry : ready) handOver(entry.buffer, entry.time);
}

std::optional<quint32> CameraPiPFrameOrder::fileDisplay() const {
  const qint64 display = m_fileDisplay.load();
  return display < 0 ? std::nullopt : std::optional<quint32>(quint32(display));
}

int CameraPiPFrameOrder::waiting() const {
  QMutexLocker locker(&m_mutex);
  return int(m_waiting.size());
}

void CameraPiPFrameOrder::submit(bool allowCamera, const PixelBuffer& buffer, MediaTime time,
                                 std::weak_ptr<const void> owner, SerialQueue* queue, Emit handOver) {
  PipCameraFeed* camera = PipCameraFeed::installed();
  if (!allowCamera || !camera) {  // the camera and the shared compositor stay untouched
    const quint64 number = take();
    queue->async([this, owner, number, handOver, buffer, time] {
      if (const auto alive = owner.lock()) deliver(number, buffer, time, handOver);
    });
    return;
  }
  submit(allowCamera, buffer, time, std::move(owner), queue, std::move(handOver), CameraPiPCompositorService::shared(),
         *camera);
}

void CameraPiPFrameOrder::submit(bool allowCamera, const PixelBuffer& buffer, MediaTime time,
                                 std::weak_ptr<const void> owner, SerialQueue* queue, Emit handOver,
                                 CameraPiPCompositorService& compositor, PipCameraFeed& camera) {
  const quint64 number = take();
  auto handOn = [this, owner, number, handOver](const PixelBuffer& frame, MediaTime at) {
    if (const auto alive = owner.lock()) deliver(number, frame, at, handOver);
  };
  if (allowCamera && compositor.isCameraEnabledForCurrentEngine() && compositor.insetGoesTo(fileDisplay()) &&
      camera.isDeliveringFrames()) {
    if (const std::optional<PixelBuffer> cameraFrame = camera.latestFrame()) {
      compositor.compositeAsync(buffer, *cameraFrame, buffer.width(), buffer.height(),
                                [owner, queue, handOn, buffer, time](std::optional<PixelBuffer> composite) {
                                  if (const auto alive = owner.lock())
                                    queue->async([handOn, buffer, time, composite] {
                                      handOn(composite ? *composite : buffer, time);
                                    });
                                });
      return;
    }
  }
  queue->async([handOn, buffer, time] { handOn(buffer, time); });
}
