#include "recording/engine/seamless/multi_stream_sink.h"

#include "platform/foundation/log.h"

#include <QMutexLocker>
#include <QSize>

void MultiStreamSink::receive(const PixelBuffer& frame, MediaTime time) {
  QMutexLocker locker(&m_lock);
  if (m_width == 0) {
    m_width = frame.width();
    m_height = frame.height();
    qlog(QStringLiteral("MultiStreamSink[%1]: First frame received - %2x%3").arg(displayID).arg(m_width).arg(m_height));
  }
  m_latestFrame = frame;
  m_latestPTS = time;
  ++m_frameCount;
  if (m_isActive && m_onFrameReady) m_onFrameReady(frame, time);
}

void MultiStreamSink::setActive(bool active) {
  bool changed = false;
  {
    QMutexLocker locker(&m_lock);
    changed = m_isActive != active;
    m_isActive = active;
  }
  if (!changed) return;
  qlog(QStringLiteral("MultiStreamSink[%1]: %2").arg(displayID).arg(active ? QStringLiteral("Activated")
                                                                           : QStringLiteral("Deactivated")));
}

bool MultiStreamSink::isActive() const {
  QMutexLocker locker(&m_lock);
  return m_isActive;
}

qint64 MultiStreamSink::frameCount() const {
  QMutexLocker locker(&m_lock);
  return m_frameCount;
}

QSize MultiStreamSink::size() const {
  QMutexLocker locker(&m_lock);
  return QSize(int(m_width), int(m_height));
}

bool MultiStreamSink::latest(PixelBuffer* frame, MediaTime* time) const {
  QMutexLocker locker(&m_lock);
  if (m_latestFrame.isNull() || !m_latestPTS.isValid()) return false;
  *frame = m_latestFrame;
  *time = m_latestPTS;
  return true;
}

void MultiStreamSink::setOnFrameReady(FrameCallback callback) {
  QMutexLocker locker(&m_lock);
  m_onFrameReady = std::move(callback);
}

bool MultiStreamSink::resetForRouter() {
  QMutexLocker locker(&m_lock);
  const bool wasActive = m_isActive;
  m_isActive = false;
  m_onFrameReady = nullptr;
  return wasActive;
}
